#!/usr/bin/python3
"""A slow link between this terminal and a program, as ssh to a far host is.

usage: slow_link_relay.py MILLISECONDS COMMAND [ARG...]

Starts COMMAND on a pseudo-terminal of its own, with every signal at its
default, and relays the bytes both ways, each MILLISECONDS after it came. A
change of this terminal's size is passed on as late, in order with the keys:
setting the size of the program's terminal sends SIGWINCH to its foreground
process group, as sshd's does, so the program learns of a resize only then.
Ends with the program's status once all it wrote is shown here.
"""

import collections
import fcntl
import os
import select
import signal
import sys
import termios
import time
import tty


def size_of(fd):
    return fcntl.ioctl(fd, termios.TIOCGWINSZ, bytes(8))


def start(command, slave):
    """The program in a session of its own, its controlling terminal `slave`."""
    pid = os.fork()
    if pid:
        return pid
    try:
        for number in signal.valid_signals():
            if number not in (signal.SIGKILL, signal.SIGSTOP):
                signal.signal(number, signal.SIG_DFL)
        signal.pthread_sigmask(signal.SIG_SETMASK, set())
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.execvp(command[0], command)
    finally:
        os._exit(127)


def write_all(fd, data):
    while data:
        data = data[os.write(fd, data):]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.split('\n\n')[1])
    delay, command = int(sys.argv[1]) / 1000, sys.argv[2:]
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, size_of(0))
    saved = termios.tcgetattr(0)
    # The keys go to the program's terminal as typed, and it echoes them.
    tty.setraw(0)
    resized_r, resized_w = os.pipe()
    os.set_blocking(resized_w, False)
    signal.set_wakeup_fd(resized_w)
    signal.signal(signal.SIGWINCH, lambda *args: None)
    pid = start(command, slave)
    os.close(slave)
    inbound = collections.deque()   # (when, keys or a size) for the program
    outbound = collections.deque()  # (when, bytes) for this terminal
    reading = [0, master, resized_r]
    try:
        while master in reading or outbound:
            now = time.monotonic()
            while inbound and inbound[0][0] <= now:
                kind, data = inbound.popleft()[1:]
                try:
                    if kind == 'keys':
                        write_all(master, data)
                    else:
                        fcntl.ioctl(master, termios.TIOCSWINSZ, data)
                except OSError:  # the program has ended
                    pass
            while outbound and outbound[0][0] <= now:
                write_all(1, outbound.popleft()[1])
            due = [queue[0][0] for queue in (inbound, outbound) if queue]
            timeout = max(0, min(due) - now) if due else None
            for fd in select.select(reading, [], [], timeout)[0]:
                if fd == resized_r:
                    os.read(resized_r, 64)
                    inbound.append((time.monotonic() + delay, 'size', size_of(0)))
                    continue
                try:
                    data = os.read(fd, 4096)
                except OSError:  # the program's terminal once nothing has it open
                    data = b''
                if not data:
                    reading.remove(fd)
                elif fd == 0:
                    inbound.append((time.monotonic() + delay, 'keys', data))
                else:
                    outbound.append((time.monotonic() + delay, data))
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, saved)
    status = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == '__main__':
    main()
