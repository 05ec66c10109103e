#!/usr/bin/env python3
"""Where the instructions of a run go, from callgrind's output files.

    bench/breakdown.py NAME=CALLGRIND_FILE=PROGRAM...
    bench/breakdown.py --imports PROGRAM   (its symbol relocations: how many)

Prints one column for each run named, and one row for each part of a run:
the dynamic loader's start (its relocations and, among them, its symbol
look-ups), the C library's start-up, the static initialisers (where the
C++ library starts up), main, and exit; then symbols bound at their first
call, which a program bound lazily pays for inside main and exit; and how
many of the program's own relocations name a symbol, looked up at start
or at first call. The parts are found by the functions that begin them,
so a program without symbols (a system's cat) is measured as well as one
with them.
"""

import collections
import subprocess
import sys

# The functions that begin each part, in the dynamic loader and the C library.
LOADER_START = '_dl_start'
RELOCATE = '_dl_relocate_object'
LOOKUP = '_dl_lookup_symbol_x'
LAZY_PREFIX = '_dl_runtime_resolve'  # the trampolines of lazy binding
START_MAIN_PREFIX = '__libc_start_main'
CALL_MAIN = '(below main)'  # callgrind's name for __libc_start_call_main
EXIT = 'exit'


class Profile:
    """Costs of one callgrind run: each function's own, and each call's."""

    def __init__(self, path):
        self.path = path
        self.total = 0
        self.own = collections.Counter()    # (object, function) -> instructions
        self.calls = collections.Counter()  # (caller, callee) -> instructions
        self._read(path)

    def _read(self, path):
        names = {}  # ('ob' | 'fl' | 'fn', id) -> name
        def name(kind, value):
            value = value.strip()
            if value.startswith('('):
                key, _, rest = value[1:].partition(')')
                rest = rest.strip()
                if rest:
                    names[(kind, key)] = rest
                return names[(kind, key)]
            return value
        kinds = {'ob': 'ob', 'cob': 'ob', 'fl': 'fl', 'fi': 'fl', 'fe': 'fl', 'cfi': 'fl', 'cfl': 'fl',
                 'fn': 'fn', 'cfn': 'fn'}
        obj = function = called_obj = called_fn = None
        call_pending = False
        with open(path, encoding='utf-8', errors='replace') as lines:
            for line in lines:
                first = line[:1]
                if first.isdigit() or first in '+-*':
                    fields = line.split()
                    cost = int(fields[1]) if len(fields) > 1 else 0
                    if call_pending:
                        self.calls[((obj, function), (called_obj or obj, called_fn))] += cost
                        call_pending = False
                        called_obj = None
                    else:
                        self.own[(obj, function)] += cost
                    continue
                key, equals, value = line.partition('=')
                if not equals:
                    key, colon, value = line.partition(':')
                    if colon and key == 'summary':
                        self.total = int(value)
                    continue
                if key == 'calls':
                    call_pending = True
                elif key in kinds:
                    resolved = name(kinds[key], value)
                    if key == 'ob':
                        obj = resolved
                    elif key == 'fn':
                        function = resolved
                    elif key == 'cob':
                        called_obj = resolved
                    elif key == 'cfn':
                        called_fn = resolved

    def functions(self, test):
        every = set(self.own) | {f for call in self.calls for f in call}
        return [f for f in every if test(f[1])]

    def inclusive(self, function):
        """A function's own instructions and those of the calls it makes."""
        return self.own[function] + sum(cost for (caller, callee), cost in self.calls.items()
                                        if caller == function and callee != function)

    def called(self, callers, test):
        """Instructions of the calls from `callers` to the functions that pass `test`."""
        return sum(cost for (caller, callee), cost in self.calls.items()
                   if caller in callers and callee not in callers and test(callee))


def parts(profile):
    named = lambda wanted: profile.functions(lambda fn: fn == wanted)
    loader = sum(profile.inclusive(f) for f in named(LOADER_START))
    relocate = named(RELOCATE)
    relocations = sum(profile.inclusive(f) for f in relocate)
    lookups = profile.called(relocate, lambda f: f[1] == LOOKUP)
    lazy = sum(profile.inclusive(f) for f in profile.functions(lambda fn: fn.startswith(LAZY_PREFIX)))
    start_main = profile.functions(lambda fn: fn.startswith(START_MAIN_PREFIX))
    libc = {obj for obj, _ in start_main}
    call_main = [f for f in named(CALL_MAIN) if f[0] in libc]
    # What the C library calls in the program: before main its static
    # initialisers, then main, whose return goes to exit.
    program = {obj for (caller, (obj, _)) in profile.calls if caller in call_main and obj not in libc}
    initialisers = profile.called(start_main, lambda f: f[0] in program)
    main = profile.called(call_main, lambda f: f[0] in program)
    exit_ = profile.called(call_main, lambda f: f[1] == EXIT)
    c_start = profile.total - loader - initialisers - main - exit_
    if min(loader, relocations, lookups, initialisers, main, exit_, c_start) < 0 or lookups > relocations:
        sys.exit('breakdown: the parts of %s do not add up' % profile.path)
    return [
        ('the dynamic loader, before main', loader),
        ('  relocations', relocations),
        ('    of them, symbol look-ups', lookups),
        ('  loading, versions, processor features', loader - relocations),
        ("the C library's start-up", c_start),
        ("static initialisers (the C++ library's start)", initialisers),
        ("main: the program's own work", main),
        ('exit', exit_),
        ('total', profile.total),
        ('symbols bound at first call (in the rows above)', lazy),
    ]


def symbol_relocations(program):
    """The program's relocations that name a symbol: looked up at start, and
    at first call (the procedure linkage table's, unless bound at start)."""
    dynamic = subprocess.run(['readelf', '-dW', program], capture_output=True, text=True, check=True).stdout
    relocations = subprocess.run(['readelf', '-rW', program], capture_output=True, text=True, check=True).stdout
    # (FLAGS) BIND_NOW, or (FLAGS_1) Flags: NOW
    immediate = any('BIND_NOW' in line.split() or ('(FLAGS_1)' in line and 'NOW' in line.split())
                    for line in dynamic.splitlines())
    at_start = at_call = 0
    for line in relocations.splitlines():
        fields = line.split()
        # A relocation's line: its offset, info, type (R_...) and symbol; the
        # sections' titles and column heads are not relocations.
        if len(fields) < 5 or not fields[2].startswith('R_') or 'RELATIVE' in fields[2]:
            continue
        if 'JUMP_SLOT' in fields[2] or 'JMP_SLOT' in fields[2]:
            at_call += 1
        else:
            at_start += 1
    return (at_start + at_call, 0) if immediate else (at_start, at_call)


def main(arguments):
    runs = [argument.split('=', 2) for argument in arguments]
    columns = [(label, parts(Profile(path)), symbol_relocations(program)) for label, path, program in runs]
    print('%-46s' % 'where the instructions go' + ''.join('%14s' % label for label, _, _ in columns))
    for row, (title, _) in enumerate(columns[0][1]):
        print('%-46s' % title + ''.join('%14d' % counts[row][1] for _, counts, _ in columns))
    print('%-46s' % "its symbol relocations: at start / first call" +
          ''.join('%14s' % ('%d / %d' % symbols) for _, _, symbols in columns))


if __name__ == '__main__':
    if sys.argv[1:2] == ['--imports'] and len(sys.argv) == 3:
        print(sum(symbol_relocations(sys.argv[2])))
    else:
        main(sys.argv[1:])
