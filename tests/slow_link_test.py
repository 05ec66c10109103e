#!/usr/bin/python3
"""fontpack in tmux over a slow link, resized while keys are typed.

usage: slow_link_test.py FONTPACK [EMULATOR...]

slow_link_relay.py stands between tmux and the program and delays every byte
300 ms each way, and the window size as long: keys typed around a resize are
drawn by a program that does not know of it yet, in a terminal that has
already laid its rows out anew. Each row runs as terminal_resize_test.py runs
its rows, beside the stand-in that only echoes through the same relay, and is
judged the same way; after Enter, Enter the whole transcript must show the
prompt once, followed by the answer in full and the next prompt.
"""

import concurrent.futures
import os
import shutil
import signal
import sys
import tempfile

import terminal_resize_test as resize

RELAY = [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'slow_link_relay.py'), '300']
# Two rows of answer at 80 columns; keys typed on while the terminal goes to
# 33 columns reach the program, and its drawings of them come back, after
# the terminal has laid the rows out anew and before the program learns why.
# (At 33 columns the reply's column tells a terminal that reflows from one
# that cuts its rows.)
ROWS = [
    resize.Row('keys typed while a resize is on its way', '80x24', 2, 60, ['keys:20', '0.05', '33x24']),
    resize.Row('keys typed 10 ms apart, then wider', '33x24', 2, 40, ['keys:40@10', '0.2', '60x24']),
]
# Every wait is three times as long: after a resize the size, the program's
# question, the terminal's reply and the drawing each cross the link, and the
# screen stands still meanwhile.
SLOW = 3


def run_row(row, fontpack, emulator, slow, work):
    """Runs one row beside the stand-in and returns its problems, printing them."""
    pool = concurrent.futures.ThreadPoolExecutor(2)
    try:
        alone, with_fontpack = (
            pool.submit(resize.run_once, resize.Tmux, row, program, is_fontpack, slow, work, RELAY)
            for program, is_fontpack in ((resize.STAND_IN, False), (emulator + [fontpack], True)))
        alone, with_fontpack = alone.result(), with_fontpack.result()
    finally:
        pool.shutdown(wait=False, cancel_futures=True)
        with resize.OPEN_LOCK:
            for term in list(resize.OPEN):
                term.close()
    problems = alone.problems + resize.judge('tmux', resize.Tmux.shows, row, alone, with_fontpack)
    transcript = resize.joined(with_fontpack.after)
    count = transcript.count(resize.PROMPT_JOINED)
    if count != 1:
        problems.append(f'after Enter, Enter the transcript shows the prompt {count} times')
    if resize.PROMPT_JOINED + with_fontpack.answer + 'EnterFNTfilename:' not in transcript:
        problems.append('after Enter, Enter the transcript shows no prompt followed by the answer in full')
    if problems:
        print(f'FAILED: tmux: {row.name}: ' + '; '.join(problems))
        resize.print_rows('the terminal alone, history and screen', alone.rows)
        resize.print_rows('fontpack, history and screen', with_fontpack.rows)
        resize.print_rows('fontpack after Enter, Enter', with_fontpack.after)
    else:
        print(f'ok: tmux: {row.name}')
    return problems


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.split('\n\n')[1])
    fontpack, emulator = os.path.realpath(sys.argv[1]), sys.argv[2:]
    slow = SLOW * (3 if emulator else 1)
    os.environ.pop('TMUX', None)  # the test's own tmux servers, even when run inside tmux
    # A signal to stop still cleans up: the finally block runs.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda *args: sys.exit(3))
    work = tempfile.mkdtemp(prefix='slow-link-')
    try:
        failed = sum(1 for row in ROWS if run_row(row, fontpack, emulator, slow, work))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f'slow link: {len(ROWS) - failed} passed, {failed} failed')
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
