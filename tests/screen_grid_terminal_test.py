#!/usr/bin/python3
"""The line editor fuzzer's screen grid, held against the real terminal it
stands for.

usage: screen_grid_terminal_test.py TERMINAL REPLAY

TERMINAL is tmux (a terminal that reflows its lines when resized) or xterm
(one that cuts its rows), the latter under an Xvfb of its own as in
terminal_resize_test.py, whose terminals this test drives. REPLAY is the
screen_grid_replay tool: each case of the table below is given to it, and it
prints the bytes each operation writes and what the grid shows at each
'show'. The same bytes are written to the terminal, which runs nothing but
a sleep, its pseudo-terminal in raw mode, and the same resizes made; at
each 'show' the terminal's history and screen, read back as text, and where
it says its cursor is (asked with ESC [ 6 n) must be the grid's. A case
passes when every 'show' agrees.
"""

import os
import select
import shlex
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_resize_test as terminals  # noqa: E402

WIDE = '\u6f22'  # a character two columns wide
TEN = '0123456789'

# A case: its name, the size it starts at (COLSxROWS) and its steps, as
# screen_grid_replay takes them.
CASES = [
    ('autowrap at the margin, the wrap pending until the next character', '10x4',
     ['t:' + TEN, 'show', 't:ab', 'show', 'up:1', 'col:9', 't:X', 'show', 'col:0', 't:Y', 'show']),
    ('scrolling into the scrollback', '10x3',
     ['t:one', 'nl', 't:two', 'nl', 't:three', 'nl', 'show', 't:' + TEN * 2 + 'x', 'show', 'row:0', 't:top', 'show']),
    ('a wide character at the margin', '10x4',
     ['t:' + 'x' * 10, 'nl', 'up:1', 'col:0', 't:012345678' + WIDE + 'z', 'show',
      'nl', 't:01234567' + WIDE, 'show', 't:y', 'show']),
    ('narrower and wider again', '10x5',
     ['t:one', 'nl', 't:' + TEN + TEN[:5], 'show', 'size:6x5', 'show', 't:ab', 'show', 'size:14x5', 'show']),
    ('narrower with the cursor mid-line and a wrap pending', '10x6',
     ['t:abc', 'nl', 't:' + TEN * 2, 'up:1', 'col:4', 'show', 'size:7x6', 'show', 'size:10x6', 'show',
      'row:3', 'col:2', 't:' + 'q' * 8, 'show', 'size:4x6', 'show']),
    ('a wide character moved by a reflow', '10x4',
     ['t:012345678' + WIDE + 'z', 'show', 'size:9x4', 'show', 'size:12x4', 'show']),
    ('a row erased from its first column is joined no more', '10x4',
     ['t:' + TEN + 'ab', 'up:1', 'col:0', 'k', 't:xyz', 'show', 'size:5x4', 'show', 'size:10x4', 'show']),
    ('a row erased from its middle stays joined', '10x4',
     ['t:' + TEN + 'ab', 'up:1', 'col:3', 'k', 'show', 'size:5x4', 'show']),
    ('an erase at a narrower width', '10x4',
     ['t:' + TEN, 'nl', 't:' + TEN, 'size:5x4', 'row:0', 'col:2', 'k', 'row:1', 'col:0', 'k', 't:ab', 'show',
      'size:10x4', 'show']),
    ('narrower with rows in the scrollback', '10x3',
     ['t:' + TEN, 'nl', 't:' + TEN, 'nl', 't:' + TEN, 'nl', 't:' + TEN, 'show', 'size:5x3', 'show', 'size:10x3',
      'show']),
    ('narrower, then scrolled onto the bottom', '10x3',
     ['t:' + TEN, 'nl', 't:' + TEN, 'nl', 'size:5x3', 'row:2', 't:x', 'nl', 't:y', 'nl', 't:z', 'show',
      'size:10x3', 'show']),
    ('narrower and shorter at once', '10x3', ['t:' + TEN, 'nl', 't:' + TEN, 'nl', 'size:5x2', 'show',
                                              'size:10x3', 'show']),
    ('the cursor after a narrower width and a wider one', '10x4',
     ['t:abc', 'nl', 't:' + TEN[:8], 'show', 'size:4x4', 'show', 'size:10x4', 'show', 't:x', 'show']),
    ('a wrap pending through a narrower width and a wider one', '10x4',
     ['t:abc', 'nl', 't:' + TEN, 'size:6x4', 'show', 't:x', 'show', 'up:1', 'col:5', 't:y', 'size:12x4', 'show',
      't:z', 'show']),
    ('a move left after the space past a full row', '10x4',
     ['t:' + TEN, 't: ', 'left:1', 'show', 't:y', 'show', 't:abc', 'left:2', 't:X', 'show']),
    ('shorter and taller', '10x5',
     ['t:one', 'nl', 't:two', 'nl', 't:three', 'nl', 't:four', 'up:2', 'show', 'size:10x2', 'show',
      'size:10x6', 'show']),
    ('narrower at the bottom, the lines above scrolled away', '8x4',
     ['t:one', 'nl', 't:two', 'nl', 't:' + TEN, 'show', 'size:4x4', 'show', 'size:8x4', 'show']),
]


def replay(tool, kind, size, steps):
    cols, rows = terminals.size_of(size)
    out = subprocess.run([tool, kind, str(cols), str(rows), *steps], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    return [line.split(' ') for line in out.splitlines()]


class Pty:
    """The terminal's pseudo-terminal, in raw mode, written and asked."""

    def __init__(self, pid):
        self.fd = os.open(f'/proc/{pid}/fd/0', os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.fd)
        termios.tcflush(self.fd, termios.TCIFLUSH)

    def write(self, data):
        while data:
            data = data[os.write(self.fd, data):]

    def cursor(self, seconds=10):
        """Where the terminal says its cursor is, once it has read all that
        was written before: (row, column) from 0."""
        self.write(b'\x1b[6n')
        reply, deadline = b'', time.monotonic() + seconds
        while not reply.endswith(b'R') and time.monotonic() < deadline:
            if select.select([self.fd], [], [], 0.1)[0]:
                reply += os.read(self.fd, 64)
        start = reply.rfind(b'\x1b[')
        if not reply.endswith(b'R') or start < 0:
            raise RuntimeError(f'no cursor position report: {reply!r}')
        row, column = reply[start + 2:-1].split(b';')
        return int(row) - 1, int(column) - 1

    def close(self):
        os.close(self.fd)


def shown(rows):
    """Rows as text, without the blanks at each one's end and the blank rows
    at the end."""
    rows = [row.rstrip() for row in rows]
    while rows and not rows[-1]:
        rows.pop()
    return rows


def run_case(make_terminal, work, tool, kind, case):
    name, size, steps = case
    grid_kind = 'rewrap' if kind == 'tmux' else 'cut'
    script = replay(tool, grid_kind, size, steps)
    problems = []
    own = tempfile.mkdtemp(prefix='run-', dir=work)
    pid_file = os.path.join(own, 'pid')
    term = make_terminal(own)
    pty = None
    try:
        cols, rows = terminals.size_of(size)
        term.start(cols, rows, own, f'echo $$ > {shlex.quote(pid_file)}; exec sleep 600')

        def started():
            try:
                with open(pid_file) as f:
                    return int(f.read())
            except (FileNotFoundError, ValueError):
                return None
        pid = terminals.wait_for(term, started, 30)
        if not pid:
            return ['the terminal did not start its command']
        pty = Pty(pid)
        pty.cursor()
        shows = 0
        for line in script:
            if line[0] == 'bytes':
                pty.write(bytes.fromhex(line[1]))
            elif line[0] == 'resize':
                # The bytes before the resize are the terminal's at the size
                # they were written at, as the grid has them, once it has read
                # them all: it answers a cursor position request after them.
                pty.cursor()
                size_now = int(line[1]), int(line[2])
                term.resize(*size_now)
                tty_size = terminals.Tty(pid)
                try:
                    if not terminals.wait_for(term, lambda: tty_size.size() == size_now, 10):
                        problems.append(f'the terminal did not take the size {size_now}')
                finally:
                    tty_size.close()
                term.sleep(0.3)  # xterm redraws its screen after it tells the size
            elif line[0] == 'show':
                shows += 1
                cursor = pty.cursor()
                want_cursor = int(line[1]), int(line[2])
                want = shown(['' if row == '-' else bytes.fromhex(row).decode() for row in line[3:]])
                got = shown(term.read())
                if got != want or cursor != want_cursor:
                    problems.append(f'at show {shows}: the terminal shows {got} with the cursor at {cursor}, '
                                    f'the grid {want} with the cursor at {want_cursor}')
        return problems
    finally:
        if pty:
            pty.close()
        term.close()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ('tmux', 'xterm'):
        sys.exit(__doc__.split('\n\n')[1])
    kind, tool = sys.argv[1], os.path.realpath(sys.argv[2])
    os.environ.pop('TMUX', None)
    work = tempfile.mkdtemp(prefix='screen-grid-')
    xvfb = None
    failed = 0
    try:
        if kind == 'xterm':
            xvfb = terminals.XDisplay(os.environ.get('TERMINAL_RESIZE_DISPLAY'), exclusive=True)
            make_terminal = lambda own: terminals.Xterm(own, xvfb)
        else:
            make_terminal = terminals.Tmux
        for case in CASES:
            try:
                problems = run_case(make_terminal, work, tool, kind, case)
            except (OSError, RuntimeError, subprocess.SubprocessError) as error:
                problems = [f'the terminal could not be driven: {error!r}']
            if problems:
                failed += 1
                print(f'FAILED: {kind}: {case[0]}: ' + '; '.join(problems))
            else:
                print(f'ok: {kind}: {case[0]}')
            sys.stdout.flush()
    finally:
        if xvfb:
            xvfb.close()
        shutil.rmtree(work, ignore_errors=True)
    print(f'{kind}: {len(CASES) - failed} passed, {failed} failed')
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
