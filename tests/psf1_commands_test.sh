#!/usr/bin/env bash
# Runs the README's PSF1 commands, exactly as it gives them, on a PSF1 font
# made from the sample font, and checks both directions byte for byte.
#
#   psf1_commands_test.sh README SAMPLE_PF
set -euo pipefail
readme=$1
sample=$2

# commands NAME: the indented lines between <!-- NAME --> and <!-- end -->
commands() {
  awk -v start="<!-- $1 -->" '$0 == start { on = 1; next } on && $0 == "<!-- end -->" { exit } on { sub(/^    /, ""); print }' "$readme"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

to_pf=$(commands psf1-to-pf)
to_psf=$(commands pf-to-psf1)
[ -n "$to_pf" ] && [ -n "$to_psf" ] || { echo "the README has no PSF1 commands"; exit 1; }

# A PSF1 of the sample font (height 16) with a Unicode table after its glyphs.
{ printf '\066\004\002\020'; cat "$sample"; printf 'unicode table'; } > font.psf
bash -c "set -e; $to_pf"
cmp font.pf "$sample"

printf '\066\004\000\020' > expected.psf
cat "$sample" >> expected.psf
rm font.psf
bash -c "set -e; $to_psf"
cmp font.psf expected.psf
