#!/usr/bin/python3
"""fontpack in a real terminal, resized while an answer is edited.

usage: terminal_resize_test.py TERMINAL FONTPACK [EMULATOR...]

TERMINAL is tmux, screen (GNU screen inside tmux, which is resized), xterm or
vte (a Gtk window holding a Vte.Terminal), the last two under an Xvfb of their
own. EMULATOR, if given, is the command fontpack is started through. VTE is
never narrower than 2 columns: a step to 1 column is 2 columns there.

Each row of the table starts the terminal at a size, prints the lines before
(line-1, line-2, ...) from the shell command that then starts the program,
types or pastes an answer at the program's first prompt, resizes the terminal
and presses editing keys in steps with pauses, and reads the terminal's
history and screen back as text. Each row runs twice: first with a stand-in
that prints the same prompt and lets the terminal echo the keys, which shows
what the terminal alone keeps of the lines before, then with fontpack. Either
run fails the row when what was typed does not show, the terminal does not
take a size or what it shows does not settle, and the stand-in's when no row
starts as the prompt does. fontpack passes a row when it shows exactly the
lines before that the terminal alone kept, the prompt once, the rows from the
prompt's row on reading the prompt and the answer as the keys left it, and
after Enter, Enter the whole history and screen read, from the prompt on, the
prompt and that answer once, the second prompt and the message that names the
answer as the file not found.

Every wait is for something the terminal shows, bounded; the one fixed wait is
the room a resize needs to settle (the program asks the terminal where its
cursor at once after a resize alone, and 300 ms after the last of resizes
that follow each other closely). The programs start
with every signal at its default (xterm leaves SIGTTOU ignored otherwise).
Set TERMINAL_RESIZE_ROWS to a comma-separated list of row numbers to run only
those, TERMINAL_RESIZE_VERBOSE to show every row's captures,
TERMINAL_RESIZE_JOBS to the runs to drive at once (2; VTE's one at a time), and
TERMINAL_RESIZE_DISPLAY to the X display xterm and VTE are to run on (:N or N)
instead of an Xvfb of the test's own on a free display; DISPLAY is never read.
"""

import collections
import concurrent.futures
import fcntl
import os
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unicodedata

PROMPT = 'Enter PF font file name: '
PROMPT_JOINED = PROMPT.replace(' ', '')
SECOND_PROMPT_JOINED = 'EnterFNTfilename:'
ALPHABET = 'abcdefghijklmnopqrstuvwxyz0123456789'
NO_PROMPT = 'no row starts as the prompt does'
STAND_IN = ['sh', '-c', 'printf "%s" "$0"; read -r answer', PROMPT]

# A row: its name, the size it starts at (COLSxROWS), the lines printed before
# the program, what is typed at the prompt (a count of characters, or the text
# itself), and the steps: 'WxH' resizes (and pauses 30 ms), a number pauses
# that many seconds, 'settle' waits for the terminal to settle as after the
# last step, 'keys:N' types N more keys (uppercase, so they stand out), one
# every 15 ms ('keys:N@MS': every MS ms) while the steps after it run, 'type:TEXT' types TEXT in one
# write once the keys before it are typed, 'key:Home', 'key:End' and
# 'key:Delete', 'key:Backspace' press that key then, and 'typed:N' waits until N of these
# writes and keys have gone in all. The answer
# expected follows the keys at the cursor's place. tie_width is the width
# at which a resize leaves the cursor's column the same whether the terminal
# cut its rows or wrapped them again, so that the program cannot tell which
# is true and goes up the fewer rows: one copy of the drawing's first row at
# that width may then stand directly above the drawing, and no more.
# stale_start names the terminals where a stale copy of any part of the
# drawing's start may stand there: GNU screen loses the joins of a line it
# wraps again several times (the terminal alone shows that line broken).
# cut_history names the terminals that cut the rows of their history at a
# narrower width, hiding their ends where no program can write them again:
# there the rows from the prompt's row on may lack what that hides, but no
# more, and nothing may stand there twice. A pasted row writes what is
# typed at the prompt in one go. A row taller
# than the screen prints enough lines before for GNU screen to keep the
# prompt's row: after a resize it keeps no more rows than its history held
# and the new height, the newest. whole_again names the terminals where rows
# of the drawing that the history holds may no longer read as the answer
# (an edit of a row gone from the screen, or the prompt's row dropped by the
# terminal itself): there the program may show the answer whole again below
# them at Enter, and only the lines before and, after Enter, Enter, the rows
# from the last prompt on are judged, which must read the prompt and the
# answer once, the second prompt and the message. terminals names those the
# row runs in, where the terminal alone keeps the prompt's row.
# dropped_lines names the terminals that drop lines before off the top on
# their own, as many as the timing of the keys and the resizes makes them:
# GNU screen keeps its cursor's screen row through a resize and lets the
# rows above that a narrower width wraps over more rows go, so that under
# load the terminal alone keeps a different number of them each run. There
# the lines before may be any of the last lines printed, in order, which
# still fails a drawing written over the line above the prompt.
ALL = ('tmux', 'screen', 'xterm', 'vte')
Row = collections.namedtuple('Row', 'name size lines typed steps stale_start tie_width pasted cut_history '
                             'whole_again terminals dropped_lines', defaults=((), None, False, (), (), ALL, ()))


def drag(turns, rows, key_every):
    """A drag of the window's edge: the width stepped 2 columns at a time
    from the first of turns through each of the others, an uppercase key
    typed after every key_every-th step."""
    widths = []
    for start, end in zip(turns, turns[1:]):
        step = 2 if end > start else -2
        widths += range(start + step, end + step, step)
    steps = []
    for n, width in enumerate(widths, 1):
        steps.append(f'{width}x{rows}')
        if n % key_every == 0:
            steps.append('type:' + ALPHABET[n // key_every % 26].upper())
    return steps


FIVE_AT_A_TIME = [f'{w}x24' for w in range(75, 29, -5)] + ['0.3'] + [f'{w}x24' for w in range(35, 81, 5)]
ROWS = [
    Row('cut rows, narrower', '80x10', 3, 60, ['60x10']),
    Row('narrower and back', '80x24', 2, 60, ['60x24', '0.5', '80x24']),
    Row('narrower twice at once', '55x8', 2, 90, ['43x8', '28x8']),
    Row('narrower then wider than before', '80x24', 2, 150, ['50x24', '0.5', '100x24']),
    Row('the oldest line above the prompt stays', '80x7', 6, 20, ['30x7', '0.5', '80x7']),
    Row('one row narrowed to half', '80x24', 1, 51, ['40x24']),
    Row('through tiny widths', '36x15', 2, 77, ['74x15', '0.5', '5x15', '0.5', '13x15']),
    Row('five columns at a time', '80x24', 2, 120, FIVE_AT_A_TIME, ('screen',)),
    Row('both readings remain', '80x24', 2, 72, ['40x24'], tie_width=40),
    Row('a shorter, wider terminal after one two columns wide', '46x3', 3, 0, ['2x5', '0.3', '54x9']),
    Row('shorter and taller', '80x24', 5, 200, ['80x10', '0.3', '80x24']),
    Row('keys typed while the width changes', '80x24', 2, 10, ['keys:20', '80x24', '57x24', '33x24', '0.3']),
    Row('narrower and taller at once', '45x9', 2, 30, ['41x14']),
    Row("narrower once, with text after the cursor's row", '60x10', 0, 40, ['30x10'], tie_width=30),
    Row("narrower at the screen's bottom", '60x6', 8, 80, ['30x6', '0.3', '60x6']),
    Row('taller than the screen, narrower', '30x6', 5, 200, ['20x6'], cut_history=('xterm',)),
    Row('taller than the screen, Home and End before narrower', '30x6', 5, 200,
        ['key:Home', 'settle', 'key:End', 'settle', '20x6'], cut_history=('xterm',)),
    Row('taller than the screen, Home before wider and End after', '30x6', 5, 200,
        ['key:Home', 'settle', '40x6', 'settle', 'key:End']),
    Row('pasted at once, taller than the screen', '40x5', 2, 250, [], pasted=True),
    Row('taller than the screen once narrower, then Home and End', '80x12', 14, 300,
        ['30x6', 'settle', 'key:Home', 'settle', 'key:End'], cut_history=('xterm',)),
    Row("a wide character moved off the row's last column by Delete at Home", '80x10', 2, 'a' * 55 + '漢字',
        ['key:Home', 'key:Delete']),
    Row('a tie, then wider twice', '80x24', 2, 60, ['40x24', '0.5', '57x24', '0.5', '80x24'], tie_width=40),
    Row('shorter, then taller than before', '80x24', 5, 150, ['80x6', '0.5', '80x30']),
    Row('keys typed through two quick resizes', '80x24', 1, 0,
        ['keys:40', 'typed:20', '57x24', 'typed:22', '33x24']),
    Row('bursts of keys between two quick resizes', '80x24', 1, 0,
        ['type:ABCDEFGH', '0.05', 'type:ABCDEFGH', '0.05', 'type:ABCD', 'typed:3', '57x24', 'type:ABCDEFGH',
         'typed:4', '33x24', 'type:ABCDEFGH', '0.05', 'type:ABCDEFGH']),
    Row('keys typed through a drag, narrower, wider and back', '80x24', 2, 90, drag([80, 40, 100, 40, 46], 24, 4),
        dropped_lines=('screen',)),
    Row('keys typed through a drag, a key every second step', '80x24', 2, 90, drag([80, 40, 100, 40, 46], 24, 2),
        tie_width=46, dropped_lines=('screen',)),
    Row('narrower and shorter, the whole answer on the screen', '60x12', 4, 80, ['30x6']),
    # At Home the screen shows the rows the scrollback holds too; tmux and
    # VTE reflow them narrower together with the rows before, and push the
    # screen's first rows, the prompt's among them, into the history.
    Row('taller than the screen, Home before narrower and End after', '30x6', 5, 300,
        ['key:Home', 'settle', '20x6', 'settle', 'key:End'], cut_history=('xterm',), whole_again=('tmux', 'vte'),
        terminals=('tmux', 'xterm', 'vte')),
    Row('taller than the screen, an edit at Home', '30x6', 5, 300, ['key:Home', 'settle', 'type:X'], whole_again=ALL),
    # GNU screen drops the prompt's row itself here, and in xterm the program
    # keeps the rows it cut out of the scrollback until Enter.
    Row('taller than the screen once narrower, few lines before', '36x7', 3, 220, ['24x7'],
        terminals=('tmux', 'vte')),
    Row("a key typed into the row's last column while the height changes", '80x24', 2, 54, ['80x12', 'type:X']),
    Row("a wide character that does not fit the first row's last column, one column narrower", '30x10', 2,
        'abcd漢字efgh漢', ['29x10']),
    # What a Backspace at the end erases is still the line's: narrower, the
    # prompt and the answer fill two rows, and tmux has the cursor at the
    # start of the third. VTE has it at the second's last column, where a
    # terminal that cuts its rows keeps it too: a tie there.
    Row('a Backspace at the end, then narrower where the text fills its rows', '80x24', 2, 36,
        ['key:Backspace', 'settle', '30x24'], terminals=('tmux', 'screen', 'xterm')),
    Row('a Backspace at the end, then narrower where the text fills its rows, a tie', '80x24', 2, 36,
        ['key:Backspace', 'settle', '30x24'], tie_width=30, terminals=('vte',)),
]


def answer_of(n):
    return (ALPHABET * (n // len(ALPHABET) + 1))[:n]


def typed_of(row):
    return answer_of(row.typed) if isinstance(row.typed, int) else row.typed


class Answer:
    """The answer as the keys make it, and the cursor's place in it."""

    def __init__(self, text):
        self.text, self.cursor = text, len(text)

    def type(self, text):
        self.text = self.text[:self.cursor] + text + self.text[self.cursor:]
        self.cursor += len(text)

    def key(self, name):
        if name == 'Home':
            self.cursor = 0
        elif name == 'End':
            self.cursor = len(self.text)
        elif name == 'Delete':
            self.text = self.text[:self.cursor] + self.text[self.cursor + 1:]
        elif name == 'Backspace':
            self.text = self.text[:self.cursor - 1] + self.text[self.cursor:]
            self.cursor -= 1
        else:
            raise ValueError(f'no key {name}')


def columns(character):
    return 2 if unicodedata.east_asian_width(character) in 'WF' else 1


def first_row(text, width):
    """The first row of text wrapped at width: a wide character that does not
    fit in the last column starts the next row."""
    used = 0
    for at, character in enumerate(text):
        used += columns(character)
        if used > width:
            return text[:at]
    return text


def size_of(text):
    cols, rows = text.split('x')
    return int(cols), int(rows)


def run(*argv, env=None, check=True):
    return subprocess.run(argv, env=env, check=check, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout


def die_with_parent():
    import ctypes
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def stop(proc):
    """Ends a process started here, killing it if it will not end."""
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class XDisplay:
    """The X server xterm and VTE run on: an Xvfb of the test's own, on a free
    display Xvfb picks itself, or the one TERMINAL_RESIZE_DISPLAY names.

    Xvfb binds the socket of each display it tries and takes the first it can
    have, so runs at once each get one of their own. On a display that is
    given, xterm's runs take turns through a lock file for that display,
    since they change the server's keyboard map and cut buffer; the keycodes
    they mapped are unmapped again at the end."""

    def __init__(self, given, exclusive):
        self.proc = self.lock = None
        self.mapped = []
        self.keyed, self.keyed_lock = set(), threading.Lock()
        if given:
            self.display = ':' + given if given.isdigit() else given
            ctypes, x11, display = self.x11()
            x11.XCloseDisplay(display)
            if exclusive:
                self.take_turn()
        else:
            self.display = self.start_xvfb()

    def take_turn(self):
        name = ''.join(c if c.isalnum() or c == '.' else '_' for c in self.display)
        path = os.path.join(tempfile.gettempdir(), f'terminal-resize-display{name}.lock')
        self.lock = os.open(path, os.O_RDONLY | os.O_CREAT, 0o644)
        try:
            fcntl.flock(self.lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            print(f'waiting for another run on the X display {self.display} ({path})')
            sys.stdout.flush()
            fcntl.flock(self.lock, fcntl.LOCK_EX)

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1920x1200x24', '-nolisten', 'tcp', '-noreset'],
            pass_fds=[write_end], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        os.close(write_end)
        number = b''
        deadline = time.monotonic() + 30
        while not number.endswith(b'\n') and time.monotonic() < deadline:
            if select.select([read_end], [], [], 0.5)[0]:
                got = os.read(read_end, 16)
                if not got:
                    break
                number += got
        os.close(read_end)
        if not number.strip():
            self.close()
            raise RuntimeError('Xvfb did not start')
        return ':' + number.decode().strip()

    def x11(self):
        import ctypes
        x11 = ctypes.CDLL('libX11.so.6')
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise RuntimeError(f'no connection to the X display {self.display}')
        return ctypes, x11, ctypes.c_void_p(display)

    def key_for(self, text):
        """Gives each character of text beyond ASCII a keycode of its own, so
        that xdotool types it without changing the keyboard for that one key,
        a change the terminal may read only after the key."""
        with self.keyed_lock:
            wanted = sorted({c for c in text if ord(c) > 127} - self.keyed)
            if not wanted:
                return
            ctypes, x11, display = self.x11()
            low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
            x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
            count = high.value - low.value + 1
            symbols = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
            free = [low.value + i for i in range(count)
                    if not any(symbols[i * per.value + j] for j in range(per.value))]
            x11.XFree(symbols)
            if len(free) < len(wanted):
                x11.XCloseDisplay(display)
                raise RuntimeError('no keycodes left for ' + ''.join(wanted))
            for code, character in zip(free, wanted):
                symbol = ord(character) if ord(character) < 256 else 0x1000000 + ord(character)
                x11.XChangeKeyboardMapping(display, code, 1, (ctypes.c_ulong * 1)(symbol), 1)
                self.mapped.append(code)
            x11.XSync(display, 0)
            x11.XCloseDisplay(display)
            self.keyed.update(wanted)

    def paste_from(self, text):
        """Puts text into the first cut buffer, which holds Latin-1: only
        ASCII pastes as itself."""
        if not text.isascii():
            raise RuntimeError(f'{text!r} cannot be pasted from a cut buffer')
        ctypes, x11, display = self.x11()
        data = text.encode()
        x11.XStoreBytes(display, data, len(data))
        x11.XSync(display, 0)
        x11.XCloseDisplay(display)

    def close(self):
        if self.proc:
            stop(self.proc)
            return
        if self.mapped:
            ctypes, x11, display = self.x11()
            for code in self.mapped:
                x11.XChangeKeyboardMapping(display, code, 1, (ctypes.c_ulong * 1)(0), 1)
            x11.XSync(display, 0)
            x11.XCloseDisplay(display)
        if self.lock is not None:
            os.close(self.lock)


class Terminal:
    """One terminal window: started with a shell command, typed at, resized,
    read back as its history and screen, one string a row."""

    def sleep(self, seconds):
        time.sleep(seconds)

    def paste(self, text):
        """Writes text to the program in one go: one command's keys are."""
        self.type(text)

    @staticmethod
    def shows(text):
        """text as a read gives it back."""
        return text


class Tmux(Terminal):
    def __init__(self, work):
        self.work = work
        self.socket = os.path.join(work, 'tmux')
        config = os.path.join(work, 'tmux.conf')
        with open(config, 'w') as f:
            f.write('set -g history-limit 5000\n')  # window-size manual here ends tmux 3.3a
        self.tmux = ['tmux', '-S', self.socket, '-f', config]

    def start(self, cols, rows, cwd, command):
        run(*self.tmux, 'new-session', '-d', '-x', str(cols), '-y', str(rows), '-c', cwd, command)
        run(*self.tmux, 'set', '-g', 'window-size', 'manual')

    def type(self, text):
        run(*self.tmux, 'send-keys', '-l', text)

    def enter(self):
        run(*self.tmux, 'send-keys', 'Enter')

    def key(self, name):
        run(*self.tmux, 'send-keys', {'Delete': 'DC', 'Backspace': 'BSpace'}.get(name, name))

    def resize(self, cols, rows):
        run(*self.tmux, 'resize-window', '-x', str(cols), '-y', str(rows))
        return cols, rows

    def read(self):
        return run(*self.tmux, 'capture-pane', '-p', '-S', '-', '-E', '-').split('\n')

    def close(self):
        run(*self.tmux, 'kill-server', check=False)


class Screen(Tmux):
    """GNU screen in a tmux pane: tmux is resized and screen follows; what is
    read is screen's own history and screen, never tmux's."""

    def __init__(self, work):
        super().__init__(work)
        self.env = dict(os.environ, SCREENDIR=os.path.join(work, 'screens'))
        os.mkdir(self.env['SCREENDIR'], 0o700)
        self.rc = os.path.join(work, 'screenrc')
        with open(self.rc, 'w') as f:
            f.write('startup_message off\ndefscrollback 5000\nautodetach off\nmsgwait 1\nmsgminwait 0\n')
        self.name = os.path.basename(work)
        self.reads = 0

    def start(self, cols, rows, cwd, command):
        inner = shlex.join(['screen', '-q', '-S', self.name, '-c', self.rc, 'sh', '-c', command])
        run(*self.tmux, 'new-session', '-d', '-x', str(cols), '-y', str(rows), '-c', cwd,
            '-e', 'SCREENDIR=' + self.env['SCREENDIR'], inner)
        run(*self.tmux, 'set', '-g', 'window-size', 'manual')

    def screen(self, *command):
        run('screen', '-S', self.name, '-X', *command, env=self.env, check=False)

    def read(self):
        # screen takes its commands in order: once the second copy is there,
        # the first one is written whole.
        self.reads += 1
        first, second = (os.path.join(self.work, f'hardcopy{self.reads}.{n}') for n in (1, 2))
        self.screen('hardcopy', '-h', first)
        self.screen('hardcopy', '-h', second)
        deadline = time.monotonic() + 10
        while not os.path.exists(second) and time.monotonic() < deadline:
            time.sleep(0.01)
        try:
            with open(first, encoding='latin-1') as f:
                return f.read().split('\n')
        except FileNotFoundError:
            return []
        finally:
            for name in (first, second):
                if os.path.exists(name):
                    os.unlink(name)

    @staticmethod
    def shows(text):
        """hardcopy writes a byte a cell: each character's lowest byte, and
        0xFF in a wide character's second cell."""
        return ''.join(c if ord(c) < 256 else chr(ord(c) & 0xFF) + '\xff' * (columns(c) - 1) for c in text)

    def close(self):
        self.screen('quit')
        super().close()


class Xterm(Terminal):
    """xterm prints its saved lines and screen as text through a command that
    renames the file once it is written whole, with U+FFFF in a wide
    character's second cell."""

    def __init__(self, work, xvfb):
        self.work, self.xvfb = work, xvfb
        self.env = dict(os.environ, DISPLAY=xvfb.display)
        self.printed = os.path.join(work, 'printed')
        self.proc = None
        self.window = None

    def start(self, cols, rows, cwd, command):
        title = f'resize-{os.getpid()}-{time.monotonic_ns()}'
        resources = {
            'printerCommand': 'cat > {0}.tmp && mv {0}.tmp {0}'.format(shlex.quote(self.printed)),
            'printAttributes': '0', 'allowSendEvents': 'true', 'saveLines': '5000',
            'VT100.translations': '#override <Key>F12: print-everything()\\n<Key>F11: insert-selection(CUT_BUFFER0)',
        }
        argv = ['xterm', '-geometry', f'{cols}x{rows}', '-T', title]
        for key, value in resources.items():
            argv += ['-xrm', f'XTerm*{key}: {value}']
        # Without its X server, which ends with this process, xterm ends too; on
        # a display that was given, the test's end closes it.
        self.proc = subprocess.Popen(argv + ['-e', 'sh', '-c', command], cwd=cwd, env=self.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while not self.window and time.monotonic() < deadline and self.proc.poll() is None:
            self.window = run('xdotool', 'search', '--name', f'^{title}$', env=self.env, check=False).strip()
            time.sleep(0.05)
        if not self.window:
            raise RuntimeError('no xterm window showed')

    def xdotool(self, *argv):
        run('xdotool', *argv, env=self.env)

    def type(self, text):
        self.xvfb.key_for(text)
        self.xdotool('type', '--window', self.window, '--delay', '1', text)

    def paste(self, text):
        """Pastes text from the first cut buffer, in one write."""
        self.xvfb.paste_from(text)
        self.xdotool('key', '--window', self.window, 'F11')

    def enter(self):
        self.xdotool('key', '--window', self.window, 'Return')

    def key(self, name):
        self.xdotool('key', '--window', self.window, {'Backspace': 'BackSpace'}.get(name, name))

    def resize(self, cols, rows):
        self.xdotool('windowsize', '--usehints', self.window, str(cols), str(rows))
        return cols, rows

    def read(self):
        if os.path.exists(self.printed):
            os.unlink(self.printed)
        self.xdotool('key', '--window', self.window, 'F12')
        deadline = time.monotonic() + 10
        while not os.path.exists(self.printed) and time.monotonic() < deadline:
            time.sleep(0.01)
        try:
            with open(self.printed, errors='replace') as f:
                return f.read().replace('\uffff', '').split('\n')
        except FileNotFoundError:
            return []

    def close(self):
        if self.proc:
            stop(self.proc)


class Vte(Terminal):
    """A Gtk window holding a Vte.Terminal, driven from this process: every
    wait runs Gtk's main loop, so the terminal reads and draws meanwhile."""

    gi = None

    def __init__(self, work, xvfb):
        if Vte.gi is None:
            os.environ.update(DISPLAY=xvfb.display, GDK_BACKEND='x11', NO_AT_BRIDGE='1')
            import gi
            gi.require_version('Gtk', '3.0')
            gi.require_version('Vte', '2.91')
            from gi.repository import GLib, Gtk, Vte as VteModule
            # Reading rows the 0.70 way warns that attributes are asked for.
            GLib.log_set_handler('VTE', GLib.LogLevelFlags.LEVEL_WARNING, lambda *args: None)
            GLib.timeout_add(5, lambda: True)  # a wait wakes at least this often
            Vte.gi = (GLib, Gtk, VteModule)
        self.GLib, self.Gtk, self.VteModule = Vte.gi
        self.window = self.terminal = self.child = None

    def sleep(self, seconds):
        context = self.GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            context.iteration(True)

    def start(self, cols, rows, cwd, command):
        self.window = self.Gtk.Window()
        self.window.set_resizable(False)  # the window follows the terminal's size
        self.terminal = self.VteModule.Terminal()
        self.terminal.set_scrollback_lines(5000)
        self.terminal.set_size(max(cols, 2), rows)
        self.window.add(self.terminal)
        self.window.show_all()
        spawned = []
        self.terminal.spawn_async(self.VteModule.PtyFlags.DEFAULT, cwd, ['/bin/sh', '-c', command], None,
                                  self.GLib.SpawnFlags.DEFAULT, None, None, -1, None,
                                  lambda terminal, pid, error, *data: spawned.append((pid, error)))
        deadline = time.monotonic() + 30
        while not spawned and time.monotonic() < deadline:
            self.sleep(0.01)
        if not spawned or spawned[0][0] <= 0:
            raise RuntimeError(f'VTE did not start the command: {spawned}')
        self.child = spawned[0][0]

    def type(self, text):
        self.terminal.feed_child(text.encode())

    def enter(self):
        self.terminal.feed_child(b'\r')

    def key(self, name):
        self.terminal.feed_child({'Home': b'\x1b[H', 'End': b'\x1b[F', 'Delete': b'\x1b[3~', 'Backspace': b'\x7f'}[name])

    def resize(self, cols, rows):
        cols = max(cols, 2)  # VTE is never narrower
        self.terminal.set_size(cols, rows)
        return cols, rows

    def read(self):
        adjustment = self.terminal.get_vadjustment()
        cols = self.terminal.get_column_count()
        return [self.terminal.get_text_range(row, 0, row, cols, None, None)[0].rstrip('\n')
                for row in range(int(adjustment.get_lower()), int(adjustment.get_upper()))]

    def close(self):
        if self.child:
            try:
                os.killpg(self.child, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.window:
            self.window.destroy()
            self.sleep(0.05)


class Tty:
    """The program's terminal as the program has it: its mode and size."""

    def __init__(self, pid):
        self.fd = os.open(f'/proc/{pid}/fd/0', os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)

    def raw(self):
        return not termios.tcgetattr(self.fd)[3] & termios.ICANON

    def size(self):
        rows, cols = struct.unpack('HHHH', fcntl.ioctl(self.fd, termios.TIOCGWINSZ, bytes(8)))[:2]
        return cols, rows

    def close(self):
        os.close(self.fd)


def shown(rows):
    """The rows that hold anything, trailing blanks dropped."""
    return [row.rstrip() for row in rows if row.strip()]


def joined(rows):
    return ''.join(rows).replace(' ', '')


def split_at_prompt(rows):
    """The rows above the drawing and the rest: the drawing starts at the first
    row that starts as the prompt does (no line before starts with E)."""
    at = next((i for i, row in enumerate(rows) if row.startswith('E')), len(rows))
    return rows[:at], rows[at:]


def wait_for(term, condition, seconds):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        term.sleep(0.05)


class Keys:
    """Keys typed one at a time at set moments while the steps run, in the
    order they were added."""

    def __init__(self, term):
        self.term, self.due, self.count = term, [], 0

    def add(self, text, every):
        start = time.monotonic()
        self.due += [(start + i * every, lambda key=key: self.term.type(key)) for i, key in enumerate(text)]

    def add_key(self, name):
        """A named key, pressed once the keys before it are typed."""
        self.due.append((self.next(), lambda: self.term.key(name)))

    def add_text(self, text):
        """Text typed in one write once the keys before it are typed."""
        self.due.append((self.next(), lambda: self.term.type(text)))

    def next(self):
        return max([time.monotonic()] + [when for when, _ in self.due[-1:]])

    def pause(self, seconds, until_typed=False, until_count=0):
        deadline = time.monotonic() + seconds
        while True:
            now = time.monotonic()
            while self.due and self.due[0][0] <= now:
                self.due.pop(0)[1]()
                self.count += 1
            if now >= deadline and not (until_typed and self.due) and not (self.due and self.count < until_count):
                return
            wake = min([deadline] + [when for when, _ in self.due[:1]])
            self.term.sleep(max(0.001, min(wake - now, 0.05)))


def settle(term, tty, size, resized_at, slow, problems):
    """What the terminal shows once the last resize has settled: at least a
    second after it, then until the terminal shows the same for half a
    second."""
    if not wait_for(term, lambda: tty.size() == size, 10 * slow):
        problems.append('the terminal did not take the size %dx%d: it has %dx%d' % (size + tty.size()))
    settled_at = resized_at + 1.0 * slow
    last, same_since = None, time.monotonic()
    deadline = time.monotonic() + 15 * slow
    while True:
        now, now_shown = time.monotonic(), term.read()
        if now_shown != last:
            last, same_since = now_shown, now
        elif now >= settled_at and now - same_since >= 0.5 * slow:
            return last
        if now > deadline:
            problems.append('what the terminal shows kept changing')
            return last
        term.sleep(0.1)


Outcome = collections.namedtuple('Outcome', 'rows after answer problems')
OPEN = set()  # the terminals open now, closed at the end whatever happens
OPEN_LOCK = threading.Lock()


def run_once(make_terminal, row, program, is_fontpack, slow, work, relay=()):
    """One run of a row with one program: the rows shown once the resizes have
    settled and, for fontpack, after Enter, Enter. A relay, if given, is the
    command that stands between the terminal and the program's shell."""
    problems = []
    scratch = tempfile.mkdtemp(prefix='scratch-', dir=work)  # the program's folder, empty
    own = tempfile.mkdtemp(prefix='run-', dir=work)  # the terminal's and this run's files
    pid_file, signals_file = os.path.join(own, 'pid'), os.path.join(own, 'signals')
    # The program inherits the inner shell's signal dispositions and mask,
    # and env sets every signal to its default first.
    inner = (f'echo $$ > {shlex.quote(pid_file)}; grep "^Sig\\(Ign\\|Blk\\)" /proc/self/status > '
             f'{shlex.quote(signals_file)}; exec {shlex.join(program)}')
    before = ''.join(f'line-{i}\\n' for i in range(1, row.lines + 1))
    command = (f"printf '{before}'; " if before else '') + \
        f'{shlex.join([*relay, "env", "--default-signal", "sh", "-c", inner])}; exec sleep 60'
    term = make_terminal(own)
    with OPEN_LOCK:
        OPEN.add(term)
    tty = None
    answer = Answer(typed_of(row))
    try:
        cols, rows = size_of(row.size)
        term.start(cols, rows, scratch, command)

        def started():
            try:
                with open(pid_file) as f, open(signals_file) as g:
                    pid, signals = int(f.read()), g.read()
                return (pid, signals) if signals.endswith('\n') and 'SigIgn' in signals else None
            except (FileNotFoundError, ValueError):
                return None
        got = wait_for(term, started, 30 * slow)
        if not got:
            return Outcome(shown(term.read()), [], answer.text, ['the program did not start'])
        pid, signals = got
        if any(line.split()[1].strip('0') for line in signals.splitlines()):
            problems.append('the program was started with signals ignored or blocked: ' + signals.replace('\n', ' '))
        tty = Tty(pid)
        if not wait_for(term, lambda: PROMPT_JOINED in joined(term.read()) and (tty.raw() or not is_fontpack),
                        30 * slow):
            return Outcome(shown(term.read()), [], answer.text, problems + ['no prompt showed'])
        if answer.text:
            (term.paste if row.pasted else term.type)(answer.text)
            shown_text = PROMPT_JOINED + term.shows(answer.text)
            if not wait_for(term, lambda: joined(term.read()).endswith(shown_text), 10 * slow):
                problems.append('what was typed did not show after the prompt')
        keys = Keys(term)
        last_size, resized_at = (cols, rows), time.monotonic()
        for step in row.steps:
            if step.startswith('keys:'):
                count, _, every = step[5:].partition('@')
                extra = answer_of(int(count)).upper()
                answer.type(extra)
                keys.add(extra, int(every or 15) / 1000)
            elif step.startswith('type:'):
                answer.type(step[5:])
                keys.add_text(step[5:])
            elif step.startswith('key:'):
                answer.key(step[4:])
                keys.add_key(step[4:])
            elif step.startswith('typed:'):
                keys.pause(0, until_count=int(step[6:]))
            elif step == 'settle':
                keys.pause(0, until_typed=True)
                settle(term, tty, last_size, resized_at, slow, problems)
            elif 'x' in step:
                last_size = term.resize(*size_of(step))
                resized_at = time.monotonic()
                keys.pause(0.03)
            else:
                keys.pause(float(step))
        keys.pause(0, until_typed=True)
        settled = shown(settle(term, tty, last_size, resized_at, slow, problems))
        if not is_fontpack and not split_at_prompt(settled)[1]:
            problems.append(NO_PROMPT)  # nor shows what was kept above it
        after = []
        if is_fontpack:
            term.enter()
            term.enter()
            wait_for(term, lambda: 'notfound!' in joined(term.read()), 15 * slow)
            after = shown(term.read())
        return Outcome(settled, after, answer.text, problems)
    finally:
        if tty:
            tty.close()
        term.close()
        with OPEN_LOCK:
            OPEN.discard(term)
        shutil.rmtree(scratch, ignore_errors=True)
        shutil.rmtree(own, ignore_errors=True)


def without_copy(kind, row, got, answer, shows):
    """The text from the prompt's row on, without the stale copy of the
    drawing's start that the row allows directly above the drawing."""
    last_prompt = got.rfind(PROMPT_JOINED)
    copy = got[:last_prompt]
    if row.tie_width:
        allowed = copy == joined([shows(first_row(PROMPT + answer, row.tie_width))])
    else:
        allowed = kind in row.stale_start and (PROMPT_JOINED + shows(answer)).startswith(copy)
    return got[last_prompt:] if last_prompt > 0 and allowed else got


def reads_as(kind, row, got, expected):
    """Whether the text from the prompt's row on reads as expected: in a
    terminal that cuts its history, with the ends of rows missing, but each
    character at most once and in order, from the prompt's start to the
    answer's end."""
    if kind not in row.cut_history:
        return got == expected
    rest = iter(expected)
    return got[:7] == expected[:7] and got[-20:] == expected[-20:] and all(c in rest for c in got)


def prompts_in(kind, row, text):
    return text.count(PROMPT_JOINED[:7] if kind in row.cut_history else PROMPT_JOINED)


def differs(got, expected):
    parting = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b), min(len(got), len(expected)))
    return f'{got!r}, not {expected!r} (from character {parting} on)'


def judge(kind, shows, row, alone, fontpack):
    """Why fontpack's run fails the row, given what the terminal alone kept and
    how a read shows text."""
    problems = list(fontpack.problems)
    kept, _ = split_at_prompt(alone.rows)
    if kind in row.dropped_lines:
        printed = [f'line-{n}' for n in range(1, row.lines + 1)]
        above, _ = split_at_prompt(fontpack.rows)
        # The last lines printed, as many as fontpack's run kept: judged as
        # though the terminal alone had kept those.
        kept = printed[len(printed) - len(above):] if len(above) <= len(printed) else printed
    told = PROMPT_JOINED + shows(fontpack.answer) + SECOND_PROMPT_JOINED + \
        shows(f"Error:File'{fontpack.answer}.pf'notfound!")
    if kind in row.whole_again:
        def lines(rows):
            return [text for text in split_at_prompt(rows)[0] if text.startswith('line-')]
        if lines(fontpack.after) != lines(alone.rows):
            problems.append(f'after Enter, Enter the lines before are {lines(fontpack.after)}, not '
                            f'{lines(alone.rows)} as the terminal alone kept them')
        story = joined(fontpack.after)
        last = story.rfind(PROMPT_JOINED)
        if last < 0:
            problems.append('after Enter, Enter the prompt does not show')
        elif story[last:] != told:
            problems.append(f"after Enter, Enter the rows from the last prompt on read {differs(story[last:], told)}")
        return problems
    above, drawing = split_at_prompt(fontpack.rows)
    if above != kept:
        problems.append(f'the rows above the prompt are {above}, not {kept} as the terminal alone kept them')
    expected = PROMPT_JOINED + shows(fontpack.answer)
    got = without_copy(kind, row, joined(drawing), fontpack.answer, shows)
    count = prompts_in(kind, row, joined(above) + got)
    if count != 1:
        problems.append(f'the prompt shows {count} times')
    if not reads_as(kind, row, got, expected):
        problems.append(f"the rows from the prompt's row on read {differs(got, expected)}")
    # The whole history and screen after Enter, Enter: the lines before as
    # the terminal alone kept them, then the prompt and the answer once, the
    # second prompt and the message.
    story = joined(fontpack.after)
    at = story.find(PROMPT_JOINED[:7] if kind in row.cut_history else PROMPT_JOINED)
    if at < 0:
        problems.append('after Enter, Enter the prompt does not show')
        return problems
    if story[:at] != joined(kept):
        problems.append(f'after Enter, Enter the rows above the prompt read {differs(story[:at], joined(kept))}')
    story = without_copy(kind, row, story[at:], fontpack.answer, shows)
    count = prompts_in(kind, row, story)
    if count != 1:
        problems.append(f'after Enter, Enter the prompt shows {count} times')
    if not reads_as(kind, row, story, told):
        problems.append(f"after Enter, Enter the rows from the prompt's row on read {differs(story, told)}")
    return problems


def print_rows(title, rows):
    print(f'  {title}:')
    for row in rows:
        print(f'    | {row}')


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ('tmux', 'screen', 'xterm', 'vte'):
        sys.exit(__doc__.split('\n\n')[1])
    kind, fontpack, emulator = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3:]
    slow = 3 if emulator else 1
    only = os.environ.get('TERMINAL_RESIZE_ROWS')
    verbose = os.environ.get('TERMINAL_RESIZE_VERBOSE')
    # Runs at once: VTE's are driven from this thread's main loop, one at a time.
    jobs = 1 if kind == 'vte' else int(os.environ.get('TERMINAL_RESIZE_JOBS', 2))
    table = [row for n, row in enumerate(ROWS, 1)
             if (not only or str(n) in only.split(',')) and kind in row.terminals]
    # A signal to stop still cleans up: the finally blocks run.
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda *args: sys.exit(3))
    os.environ.pop('TMUX', None)  # the test's own tmux servers, even when run inside tmux
    work = tempfile.mkdtemp(prefix='terminal-resize-')
    xvfb = pool = None
    failed = 0
    try:
        if kind in ('xterm', 'vte'):
            try:
                xvfb = XDisplay(os.environ.get('TERMINAL_RESIZE_DISPLAY'), exclusive=kind == 'xterm')
            except (OSError, RuntimeError) as error:
                print(f'FAILED: {kind}: no X server: {error}')
                sys.exit(1)
            print(f'{kind}: on the X display {xvfb.display}' + ('' if xvfb.proc else ', as given'))
        kinds = {'tmux': Tmux, 'screen': Screen, 'xterm': Xterm, 'vte': Vte}
        make_terminal = (lambda own: kinds[kind](own, xvfb)) if xvfb else kinds[kind]

        def attempt(row, program, is_fontpack, slowness):
            try:
                return run_once(make_terminal, row, program, is_fontpack, slowness, work)
            except (OSError, RuntimeError, subprocess.SubprocessError) as error:
                return Outcome([], [], typed_of(row), [f'the terminal could not be driven: {error!r}'])
        if jobs > 1:
            pool = concurrent.futures.ThreadPoolExecutor(jobs)
            later = lambda *run: pool.submit(attempt, *run).result
        else:
            later = lambda *run: lambda: attempt(*run)
        runs = [(row, later(row, STAND_IN, False, 1), later(row, emulator + [fontpack], True, slow))
                for row in table]
        for row, alone_run, fontpack_run in runs:
            alone, with_fontpack = alone_run(), fontpack_run()
            problems = ['the terminal alone: ' + problem for problem in alone.problems
                        if not (kind in row.whole_again and problem == NO_PROMPT)] + \
                judge(kind, kinds[kind].shows, row, alone, with_fontpack)
            if problems:
                failed += 1
                print(f'FAILED: {kind}: {row.name}: ' + '; '.join(problems))
            else:
                print(f'ok: {kind}: {row.name}')
            if problems or verbose:
                print_rows('the terminal alone, history and screen', alone.rows)
                print_rows('fontpack, history and screen', with_fontpack.rows)
                print_rows('fontpack after Enter, Enter', with_fontpack.after)
            sys.stdout.flush()
    finally:
        if pool:
            pool.shutdown(wait=False, cancel_futures=True)
        with OPEN_LOCK:
            for term in list(OPEN):
                term.close()
        if xvfb:
            xvfb.close()
        shutil.rmtree(work, ignore_errors=True)
    print(f'{kind}: {len(table) - failed} passed, {failed} failed')
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
