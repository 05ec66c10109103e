#!/usr/bin/env bash
# Follows the README's install commands as it gives them, in the source
# folder: the Debian package built, the prefix install, the package built
# again, then the prefix install removed. What needs root (apt-get) is
# left out, and the home folder is a scratch one, so ~/.local is too:
# every path the removal reads must lie in that prefix, and no file the
# install put there may be left.
#
#   tests/install_commands_test.sh     (builds build/release if needed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# commands NAME: the indented lines between <!-- NAME --> and <!-- end -->
commands() {
  awk -v start="<!-- $1 -->" '$0 == start { on = 1; next } on && $0 == "<!-- end -->" { exit } on { sub(/^    /, ""); print }' README.md
}
package=$(commands debian-package | grep -v '^apt-get ' || true)
install=$(commands prefix-install | grep '^cmake --install ' || true)
remove=$(commands prefix-install | grep '^xargs rm ' || true)
[ -n "$package" ] && [ -n "$install" ] && [ -n "$remove" ] || { echo "the README has no install commands"; exit 1; }

home=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$home" "$log"' EXIT
prefix=$home/.local
# run COMMAND: a README command in a shell of its own, its output kept for
# a failure.
run() { HOME=$home bash -ec "$1" > "$log" 2>&1 || { cat "$log"; echo "FAILED: $1"; exit 1; }; }

run "$package"
run "$install"
[ -x "$prefix/bin/fontpack" ] && [ -x "$prefix/bin/fontunpack" ] || { echo "the prefix install put no programs in $prefix"; exit 1; }
run "$package"

# The list the removal reads, after its "<".
read -r manifest _ <<< "${remove#*<}"
listed=$(cat "$manifest")
[ -n "$listed" ] || { echo "$manifest is empty"; exit 1; }
outside=$(grep -v "^$prefix/" <<< "$listed" || true)
if [ -n "$outside" ]; then
  echo "FAILED: $manifest, which the README's removal reads, lists paths outside the prefix:"
  echo "$outside"
  exit 1
fi
run "$remove"
left=$(find "$prefix" -type f)
[ -z "$left" ] || { echo "FAILED: the removal left"; echo "$left"; exit 1; }
echo "the README's prefix install was removed whole after the Debian package was built again, and nothing else"
