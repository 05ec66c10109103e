#!/usr/bin/env bash
# fontpack in real tmux, resized while an answer is edited: each row of the
# table gives the size it starts at, the lines printed before it, the keys
# typed and the resizes with their pauses. After them, tmux's history and
# screen must hold those lines, in order and once each, and then the prompt
# and the answer once, as typed; the answer ends as the file name.
#
# usage: tmux_resize_test.sh FONTPACK [EMULATOR...]
set -u
fontpack=$(realpath "$1")
shift
emulator=${*:-}
socket=fontconv-resize-$$
scratch=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$scratch"' EXIT
tmux_() { tmux -L "$socket" -f /dev/null "$@"; }

# The answer typed: letters that show where any part of it went twice.
answer_of() { local n=$1 s=""; while [ ${#s} -lt "$n" ]; do s+=abcdefghijklmnopqrstuvwxyz0123456789; done; printf %s "${s:0:n}"; }

failures=0
# row NAME SIZE LINES TYPED STEPS...: a step is WxH (resize, then a pause
# for the program to follow), a pause in seconds, or keys:N (N keys typed,
# one every 15 ms, in the background while the steps after it run).
row() {
  local name=$1 size=$2 lines=$3 typed=$4
  shift 4
  tmux_ kill-server 2>/dev/null && sleep 0.2  # a server just ended can still hold its socket
  local printed="" i
  for ((i = 1; i <= lines; i++)); do printed+="line-$i\\n"; done
  tmux_ new-session -d -x "${size%x*}" -y "${size#*x}" -c "$scratch" \
    "printf '$printed'; $emulator '$fontpack'; sleep 5"
  tmux_ set -g window-size manual
  tmux_ set -g history-limit 5000
  local waited
  for waited in $(seq 50); do
    tmux_ capture-pane -p | grep -q "Enter PF" && break
    sleep 0.1
  done
  local answer
  answer=$(answer_of "$typed")
  [ "$typed" -gt 0 ] && tmux_ send-keys -l "$answer"
  sleep 0.3
  local keys_pid="" step extra
  for step in "$@"; do
    case $step in
      keys:*)
        extra=$(answer_of "${step#keys:}")
        extra=${extra^^}
        answer+=$extra
        (for ((i = 0; i < ${#extra}; i++)); do tmux_ send-keys -l "${extra:i:1}"; sleep 0.015; done) &
        keys_pid=$!
        ;;
      *x*) tmux_ resize-window -x "${step%x*}" -y "${step#*x}"; sleep 0.03 ;;
      *) sleep "$step" ;;
    esac
  done
  [ -n "$keys_pid" ] && wait "$keys_pid"
  # A resize is followed once it has settled for 300 ms: room for that, and
  # for a slow machine or an emulator.
  sleep 1
  # History and screen, wrapped lines joined, trailing blanks dropped.
  local capture
  capture=$(tmux_ capture-pane -p -J -S - -E - | sed 's/ *$//' | grep -v '^$')
  local expected_lines="" rest
  for ((i = 1; i <= lines; i++)); do expected_lines+="line-$i"$'\n'; done
  local head
  head=$(head -n "$lines" <<< "$capture")
  rest=$(tail -n +"$((lines + 1))" <<< "$capture" | tr -d ' \n')
  local problem=""
  [ "$lines" -gt 0 ] && [ "$head"$'\n' != "$expected_lines" ] && problem="the lines before are not all there, in order"
  [ "$rest" != "EnterPFfontfilename:$answer" ] && problem+="${problem:+; }the prompt and the answer are not shown once"
  tmux_ send-keys Enter Enter
  sleep 1
  tmux_ capture-pane -p -J -S - -E - | tr -d '\n' | grep -qF "Error: File '$answer.pf' not found!" ||
    { problem+="${problem:+; }the answer is not the name typed"; tmux_ capture-pane -p -J -S - -E - | tail -5 | sed "s/^/  end: /"; }
  if [ -n "$problem" ]; then
    echo "FAILED: $name: $problem"
    echo "  history and screen:"; sed 's/^/    | /' <<< "$capture"
    failures=$((failures + 1))
  else
    echo "ok: $name"
  fi
}

row "a shorter, wider terminal after one two columns wide" 46x3 3 0 2x5 0.3 54x9
row "one column wide and back, then shorter and taller" 80x24 5 200 1x24 0.3 80x24 0.3 80x10 0.3 80x24
row "narrowed and widened five columns at a time" 80x24 2 120 \
  75x24 70x24 65x24 60x24 55x24 50x24 45x24 40x24 35x24 30x24 0.3 \
  35x24 40x24 45x24 50x24 55x24 60x24 65x24 70x24 75x24 80x24
row "keys typed while the width changes" 80x24 2 10 keys:20 80x24 57x24 33x24 0.3
row "narrower and taller at once" 45x9 2 30 41x14
row "narrower once, with text after the cursor's row" 60x10 0 40 30x10
row "narrower at the screen's bottom" 60x6 8 80 30x6 0.3 60x6

if [ "$failures" -gt 0 ]; then echo "$failures rows failed"; exit 1; fi
echo "every row passed"
