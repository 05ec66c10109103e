#!/usr/bin/env bash
# fontpack.exe at wine's console, driven from a terminal that tmux runs:
# keys go in as a terminal sends them (wine's console turns them into key
# events), and the screen, the files left and the console's modes after
# the run are checked. Every run goes through console_probe.exe, which
# reports the console's modes and code pages before and after and the
# program's exit status.
#
#   wine_console_test.sh FONTPACK_EXE CONSOLE_PROBE_EXE SAMPLE_PF
set -euo pipefail
fontpack=$(realpath "$1")
probe=$(realpath "$2")
sample=$(realpath "$3")
export WINEDEBUG=${WINEDEBUG:--all}
export LANG=C.UTF-8

# Each run has a tmux server of its own.
socket=
work=$(mktemp -d)
trap 'if [ -n "$socket" ]; then tmux -L "$socket" kill-server 2>/dev/null || true; fi; rm -rf "$work"' EXIT
failures=0
passed=0
case_name=
# A wait that runs out ends the script: it says where.
trap 'echo "FAILED ${case_name:-setup}: gave up at line $LINENO"' ERR

screen() { tmux -L "$socket" capture-pane -t run -p -J; }
wait_for() {
  local deadline=$((SECONDS + ${2:-60}))
  until screen | grep -qF -- "$1"; do
    if [ $SECONDS -gt $deadline ]; then return 1; fi
    sleep 0.2
  done
}
# What the console shows, with where its cursor is.
state() { screen; tmux -L "$socket" display -p -t run '#{cursor_x} #{cursor_y}'; }
# keys KEYS...: sends them, and waits until the console shows that they came
# (every key here changes the screen or moves the cursor), at most 10 s.
keys() {
  local before deadline=$((SECONDS + 10))
  before=$(state)
  tmux -L "$socket" send-keys -t run "$@"
  while [ "$(state)" = "$before" ] && [ $SECONDS -le $deadline ]; do sleep 0.02; done
}
hex() { keys -H "$@"; }
# A Unix path as wine's drive Z: names it.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
readonly LEFT="1b 5b 44" RIGHT="1b 5b 43" HOME_KEY="1b 5b 48" END_KEY="1b 5b 46" DELETE="1b 5b 33 7e"
readonly BACKSPACE=7f ESC=1b TAB=09 ENTER=0d LINE_FEED=0a

# start NAME [REDIRECT [COMMAND [ROWS]]]: a fresh folder with the sample
# font and fontpack in a new console; REDIRECT is a shell redirection of
# fontpack's standard output, whose prompts then show only there; COMMAND
# starts it instead of the probe; ROWS is the terminal's height (24)
start() {
  case_name=$1
  folder=$work/$1
  mkdir -p "$folder"
  cp "$sample" "$folder/font.pf"
  if [ -n "$socket" ]; then tmux -L "$socket" kill-server 2>/dev/null || true; fi
  socket=fontconv-wine-$$-$1
  tmux -L "$socket" new-session -d -s run -x 80 -y "${4:-24}" -c "$folder" \
    "${3:-wine '$probe' '$fontpack' ${2:-}}; sleep 600"
  if [ -n "${2:-}" ]; then
    local deadline=$((SECONDS + 120))
    until grep -qF "Enter PF font file name:" "$folder/log.txt" 2>/dev/null; do
      if [ $SECONDS -gt $deadline ]; then echo "FAILED $1: no prompt"; exit 1; fi
      sleep 0.2
    done
  elif ! wait_for "Enter PF font file name:" 120; then
    echo "FAILED $1: no prompt"
    screen | sed 's/^/  | /'
    exit 1
  fi
}

check() {
  if eval "$1"; then return 0; fi
  echo "FAILED $case_name: $1"
  screen | sed 's/^/  | /'
  failures=$((failures + 1))
  return 1
}

# finish STATUS: waits for the probe's report; the run ended with STATUS and
# left the console as it found it, which it shares with the probe: it asked
# for no key to close the window
finish() {
  if ! wait_for "probe: console" 30; then check false; return; fi
  check "screen | grep -qF 'probe: status $1'" && check "screen | grep -qF 'probe: console as it was'" &&
    check "! screen | grep -qF 'Press any key'" && passed=$((passed + 1))
}

start moves_and_delete
keys -l fxnt; hex $LEFT $LEFT $LEFT $DELETE; keys -l o; hex $ENTER
wait_for "Enter FNT file name:"; hex $ENTER
wait_for "Write successful!" 30 || true
check "screen | grep -qF 'Enter PF font file name: font'" && check "[ \$(stat -c %s '$folder/font.fnt') = 4630 ]"
finish 0

start home_end_backspace
keys -l abc; hex $HOME_KEY; keys -l X; hex $END_KEY; keys -l Y; hex $LEFT $BACKSPACE $RIGHT $ENTER
wait_for "Enter FNT file name:"; hex $ENTER
wait_for "not found" 30 || true
check "screen | grep -qF \"Error: File 'XabY.pf' not found!\""
finish 1

start esc_and_tab
keys -l junk; hex $ESC; keys -l ab; hex $TAB; keys -l c; hex $ENTER
wait_for "Enter FNT file name:"; hex $ENTER
wait_for "not found" 30 || true
check "screen | grep -qF \"Error: File 'ab      c.pf' not found!\""
finish 1

# A line feed, as Ctrl+Enter or a terminal's typed-ahead Enter gives it, is Enter.
start line_feed
keys -l font; hex $LINE_FEED
wait_for "Enter FNT file name:"; hex $LINE_FEED
wait_for "Write successful!" 30 || true
check "[ \$(stat -c %s '$folder/font.fnt') = 4630 ]"
finish 0

# A line pasted with CR LF ends is one Enter: the LF after the Enter key is
# no second one. The probe types the keys as the console gives a paste.
# What follows the last answer's Enter stays in the console's input, for
# the shell.
start crlf_paste "" "wine '$probe' '$fontpack' \"\$(printf 'font~\\nout~\\nls~')\""
wait_for "Write successful!" 30 || true
check "[ \$(stat -c %s '$folder/out.fnt') = 4630 ]"
wait_for "probe: keys left" 30 || true
check "screen | grep -qF 'probe: keys left: [ls]'"
finish 0

start other_scripts
cp "$sample" "$folder/café字.pf"
keys -l 'café字'; hex $ENTER
wait_for "Enter FNT file name:"; hex $ENTER
wait_for "Write successful!" 30 || true
check "screen | grep -qF 'Enter PF font file name: café字'" && check "[ -f '$folder/café字.fnt' ]"
finish 0

start long_answer_wraps
long=$(printf 'n%.0s' $(seq 1 70))
keys -l "$long"; hex $HOME_KEY
wait_for "$(printf 'n%.0s' $(seq 1 15))"
# Home puts the cursor after the prompt, on the prompt's row; the answer
# wraps onto the next.
row=$(screen | grep -n "^Enter PF font file name: n" | cut -d: -f1)
check "[ \"\$(tmux -L '$socket' display -p -t run '#{cursor_x} #{cursor_y}')\" = '25 $((row - 1))' ]"
check "screen | grep -qx 'n\{15\}'"
keys -l X; hex $END_KEY; keys -l Y; hex $ENTER
wait_for "Enter FNT file name:"; hex $ENTER
wait_for "not found" 30 || true
# The message wraps on the screen like any long line.
check "screen | tr -d '\\n' | grep -qF \"Error: File 'X${long}Y.pf' not found!\""
finish 1

# A buffer wider than its window, as the console's Properties or PowerShell
# set it: the console wraps at the buffer's width, and the answer is laid
# out at it. A long answer, edited at both ends, is drawn on the prompt's
# row of the buffer, past the window's width, and one longer still wraps
# at the buffer's width; the row above the prompt is untouched.
for length in 70 110; do
  start wide_buffer_$length "" "wine '$probe' --width 120 '$fontpack'"
  wide=$(printf 'n%.0s' $(seq 1 $length))
  keys -l "$wide"; hex $HOME_KEY; keys -l X; hex $END_KEY; keys -l Y; hex $ENTER
  wait_for "Enter FNT file name:"; hex $ENTER
  wait_for "probe: console" 30 || true
  printf '%s\n' 'probe: above the prompt' "Enter PF font file name: X${wide}Y" 'Enter FNT file name:' '' \
    "Error: File 'X${wide}Y.pf' not found!" '' '' | fold -w 120 > "$work/wide_buffer.txt"
  check "diff '$work/wide_buffer.txt' '$folder/buffer.txt'" && finish 1
done

# A console 10 rows high, cleared by cmd's cls: an answer that fills it to
# its last column, then Home and a key. The prompt's row is the top row,
# with the key after the prompt and the cursor after the key.
start home_in_a_full_console "" \
  "wine cmd /c \"cls & $(windows_path "$probe") $(windows_path "$fontpack")\"" 10
letters=$(printf 'abcdefghijklmnopqrstuvwxyz%.0s' $(seq 1 30) | head -c 774)
keys -l "$letters"; hex $HOME_KEY; keys -l X
wait_for "Enter PF font file name: Xabc" 10 || true
check "tmux -L '$socket' capture-pane -t run -p | head -n 1 | grep -q '^Enter PF font file name: Xabc'" &&
  check "[ \"\$(tmux -L '$socket' display -p -t run '#{cursor_x} #{cursor_y}')\" = '26 0' ]"
hex $ENTER
wait_for "Enter FNT file name:"; hex $ENTER
finish 1

# Standard output redirected: the console's own line input, read in UTF-16
# whatever the console's code pages, the prompt on the console too, and the
# answers echoed into the file.
start redirected "> log.txt"
check "screen | grep -qF 'Enter PF font file name:'"
cp "$sample" "$folder/café字.pf"
keys -l 'café字'; hex $ENTER; keys -l 'out'; hex $ENTER
wait_for "probe: console" 30 || true
check "[ -f '$folder/out.fnt' ]" && check "[ \"\$(stat -c %s '$folder/out.fnt')\" = 4630 ]" &&
  check "grep -qF 'Enter PF font file name: café字' '$folder/log.txt'" &&
  check "grep -qF 'Write successful!' '$folder/log.txt'"
finish 0

start ctrl_c
printf keep > "$folder/font.fnt"
keys -l font; hex $ENTER
wait_for "Enter FNT file name:"; keys -l half; keys C-c
finish c000013a
check "[ \"\$(cat '$folder/font.fnt')\" = keep ]"

# Standard output redirected, Ctrl-C ends the run as at the console.
start ctrl_c_redirected "> log.txt"
printf keep > "$folder/font.fnt"
keys -l font; hex $ENTER
keys C-c
finish c000013a
check "[ \"\$(cat '$folder/font.fnt')\" = keep ]"

# Windows takes left Ctrl and Alt for AltGr: a character they bring is typed.
start altgr "" "wine '$probe' '$fontpack' 'f^@n^\\t~~'"
finish 1
check "screen | grep -qF \"Error: File 'f@n\\t.pf' not found!\""

# A console made for the program alone, as Explorer makes one: it asks for a
# key after its last line, and closes only then, with the run's status.
start own_console "" "wine '$fontpack'; echo \"exit status \$?\""
keys -l nothing; hex $ENTER; hex $ENTER
if wait_for "Press any key to close this window." 30; then
  check "! screen | grep -qF 'exit status'"
  hex 61
  wait_for "exit status" 30 || true
  check "screen | grep -qF 'exit status 1'" && passed=$((passed + 1))
else
  check false
fi

# Shift, Ctrl, Alt, the Windows key and the lock keys pressed alone, as on
# the way to Alt+Tab, leave that window open; a letter then closes it. The
# probe finds the program by its file's name, which no other test's
# program has.
alone=$work/fontpack-alone-$$.exe
cp "$fontpack" "$alone"
start own_console_keys_alone "" "wine '$alone'; echo \"exit status \$?\""
keys -l nothing; hex $ENTER; hex $ENTER
if wait_for "Press any key to close this window." 30; then
  check "wine '$probe' --alone '$(basename "$alone")'" && check "! screen | grep -qF 'exit status'"
  hex 61
  wait_for "exit status" 30 || true
  check "screen | grep -qF 'exit status 1'" && passed=$((passed + 1))
else
  check false
fi

# Ctrl-C while that window waits for its key: the run's status stands.
start own_console_ctrl_c "" "wine '$fontpack'; echo \"exit status \$?\""
keys -l nothing; hex $ENTER; hex $ENTER
if wait_for "Press any key to close this window." 30; then
  keys C-c
  wait_for "exit status" 30 || true
  check "screen | grep -qF 'exit status 1'" && passed=$((passed + 1))
else
  check false
fi

echo "$passed passed, $failures failed"
trap - ERR  # the failures are counted above, and no wait gave up
[ "$failures" = 0 ]
