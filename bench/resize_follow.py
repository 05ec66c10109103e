#!/usr/bin/python3
"""How soon fontpack draws its answer again after a resize.

usage: resize_follow.py FONTPACK [RESIZES]

Runs fontpack at a pseudo-terminal, types an answer, then resizes the
terminal RESIZES times (20 by default), each alone, 0.4 s after the last
drawing, between 80 and 60 columns. The terminal answers the question where
the cursor is at once. Prints the time from each resize (the window size
set, which signals the program) to the drawing that follows it: the fewest,
the median and the most milliseconds. No target: a resize alone is asked
about at once, so the time is the program's and the pseudo-terminal's, a
few milliseconds.
"""

import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import termios
import time

PROMPT = b'Enter PF font file name: '
QUESTION = b'\x1b[6n\x1b[5n'
ANSWER = b'abc'


def read_until(fd, shown, text, start, bound=5.0):
    """Reads into `shown` until `text` appears after `start`; where it ends."""
    deadline = time.monotonic() + bound
    while True:
        at = shown.find(text, start)
        if at >= 0:
            return at + len(text)
        left = deadline - time.monotonic()
        if left <= 0:
            sys.exit(f'resize_follow: {text!r} not shown in time')
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            shown += os.read(fd, 4096)


def set_size(fd, columns, rows=24):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', rows, columns, 0, 0))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    program = sys.argv[1]
    resizes = int(sys.argv[2]) if len(sys.argv) == 3 else 20
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(program, [program], {'PATH': '/usr/bin:/bin', 'LANG': 'C.UTF-8'})
    set_size(fd, 80)
    shown = bytearray()
    at = read_until(fd, shown, PROMPT, 0)
    os.write(fd, ANSWER)
    at = read_until(fd, shown, ANSWER, at)
    times = []
    for i in range(resizes):
        time.sleep(0.4)
        columns = 60 if i % 2 == 0 else 80
        set_size(fd, columns)
        resized = time.perf_counter()
        at = read_until(fd, shown, QUESTION, at)
        # The cursor after the answer, on the drawing's first row.
        column = len(PROMPT) + len(ANSWER) + 1
        os.write(fd, b'\x1b[1;%dR\x1b[0n' % column)
        at = read_until(fd, shown, PROMPT + ANSWER, at)
        times.append((time.perf_counter() - resized) * 1000)
    os.write(fd, b'\r\r')
    os.waitpid(pid, 0)
    print(f'{"resize to its drawing (ms), reply at once":44} '
          f'{min(times):8.1f} fewest {statistics.median(times):8.1f} median {max(times):8.1f} most')


if __name__ == '__main__':
    main()
