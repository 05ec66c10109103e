#!/usr/bin/env bash
# Runs the README's console-font commands exactly as it gives them: its
# PSF to PF function on PSF1 and PSF2 fonts made here and on every font in
# /usr/share/consolefonts, each converted once, each usable one through
# fontpack and fontunpack back to the same PF, each other (and a missing
# file) refused with a one-line message, the shell left as it was; and its
# PF to PSF1 commands, byte for byte.
#
#   psf_commands_test.sh README SAMPLE_PF FONTPACK FONTUNPACK [EMULATOR...]
set -euo pipefail
readme=$1
sample=$(realpath "$2")
fontpack=$(realpath "$3")
fontunpack=$(realpath "$4")
shift 4
emulator=("$@")

# commands NAME: the indented lines between <!-- NAME --> and <!-- end -->
commands() {
  awk -v start="<!-- $1 -->" '$0 == start { on = 1; next } on && $0 == "<!-- end -->" { exit } on { sub(/^    /, ""); print }' "$readme"
}
to_pf=$(commands psf-to-pf)
to_psf=$(commands pf-to-psf1)
[ -n "$to_pf" ] && [ -n "$to_psf" ] || { echo "the README has no console-font commands"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The function as the README defines it, without the example call after
# it, in a shell of its own with no options set, as it is pasted into one.
definition=$(sed '$d' <<< "$to_pf")
psf_to_pf() { bash -c "$definition"$'\n''psf_to_pf "$@"' psf_to_pf "$@"; }

# convert FONT: PSF to PF, once, into font.pf; its message in `message`.
convert() {
  rm -f font.pf font.fnt copy.pf
  converted=0
  psf_to_pf "$1" font.pf 2> message || converted=$?
}

# usable FONT: converted, then through both programs back to the same PF.
usable() {
  [ "$converted" = 0 ] || { fail "$1 was refused: $(cat message)"; return; }
  local size
  size=$(stat -c %s font.pf)
  if [ "$size" = 0 ] || [ $((size % 256)) != 0 ]; then fail "$1 gave a PF of $size bytes"; return; fi
  printf 'font.pf\n\n' | "${emulator[@]}" "$fontpack" > /dev/null || { fail "$1: fontpack"; return; }
  printf 'font.fnt\ncopy\n' | "${emulator[@]}" "$fontunpack" > /dev/null || { fail "$1: fontunpack"; return; }
  cmp -s font.pf copy.pf || fail "$1 did not come back the same"
}

# refused FONT: converted with a one-line message, status 1 and no PF.
refused() {
  if [ "$converted" = 0 ]; then fail "$1 was taken"; return; fi
  [ "$(wc -l < message)" = 1 ] && [ ! -e font.pf ] &&
    grep -qE "^$1: (cannot be read|not a PSF font|glyphs [0-9]+ pixels wide, a PF holds 8|[0-9]+ glyphs, a PF holds 256)$" message ||
    fail "$1: the message was: $(cat message)"
}

u32() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $(($1 >> 8 & 255)))\\$(printf %03o $(($1 >> 16 & 255)))\\$(printf %03o $(($1 >> 24)))"; }
# psf2 COUNT HEIGHT WIDTH: a PSF2 header of 32 bytes and some padding after it
psf2() { printf '\162\265\112\206'; u32 0; u32 36; u32 0; u32 "$1"; u32 $(($2 * (($3 + 7) / 8))); u32 "$2"; u32 "$3"; printf 'pad!'; }

# Fonts made from the sample font (height 16): PSF1, with a mode byte for
# 512 glyphs and a Unicode table after them, plain and gzipped; PSF2 with
# a header longer than its 32 bytes.
{ printf '\066\004\003\020'; cat "$sample" "$sample"; printf 'unicode table'; } > sample.psf
gzip -9nc sample.psf > sample.psf.gz
{ psf2 256 16 8; cat "$sample"; } > sample2.psf
for made in sample.psf sample.psf.gz sample2.psf; do
  convert "$made"
  usable "$made"
  cmp -s font.pf "$sample" || fail "$made did not give the sample font"
done
{ psf2 256 16 12; head -c 8192 /dev/zero; } > wide.psf
{ psf2 128 16 8; head -c 2048 /dev/zero; } > few.psf
printf 'not a font at all' > other.psf
gzip -9nc "$sample" > raw.pf.gz
for made in wide.psf few.psf other.psf raw.pf.gz missing.psf.gz; do convert "$made"; refused "$made"; done

# The function leaves the shell as it was: no variable or function of its
# own is left defined, whether it converts or refuses.
for made in sample.psf.gz other.psf; do
  left=$(bash -c "$definition"$'\n''psf_to_pf "$1" left.pf 2> /dev/null
    for name in psf pf header count height width; do [ -z "${!name+set}" ] || echo "$name"; done
    declare -F read_psf number; true' _ "$made")
  [ -z "$left" ] || fail "converting $made left defined: $left"
done

# Every console font Debian ships, and the README's own example.
fonts=/usr/share/consolefonts
if [ -d "$fonts" ]; then
  taken=0 others=0
  for font in "$fonts"/*.psf.gz; do
    convert "$font"
    if [ "$converted" = 0 ]; then usable "$font"; taken=$((taken + 1)); else refused "$font"; others=$((others + 1)); fi
  done
  echo "console fonts: $taken converted there and back, $others refused"
  rm -f font.pf
  bash -c "$to_pf" || fail "the README's example failed"
  [ -s font.pf ] || fail "the README's example gave no PF"
else
  echo "skipped: $fonts is missing (package console-setup-linux); only the fonts made here were converted"
fi

# PF to PSF1.
cp "$sample" font.pf
printf '\066\004\000\020' > expected.psf
cat "$sample" >> expected.psf
bash -c "set -e; $to_psf"
cmp -s font.psf expected.psf || fail "the PF did not become the PSF1 expected"

if [ "$failures" != 0 ]; then echo "$failures failures"; exit 1; fi
echo "every console-font command did as the README says"
