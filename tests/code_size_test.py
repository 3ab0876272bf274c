#!/usr/bin/env python3
"""The program's sizes stay readable: no function over 150 lines and no source file over 1,000 lines
in the program's folders. A function's lines are the extent a C++ parser gives it (universal-ctags'
"end" field, from the line of its name to its closing brace; tests/parsed_sources.py), so member
functions defined inside their class, lambdas, templates and functions of any layout count alike.
Argument: the source tree's root."""
import os
import sys
import tempfile

import parsed_sources

root = sys.argv[1]
PROGRAM = ('platform', 'core', 'compiler', 'link', 'robot_tools', 'debugger', 'editor', 'app')
MAX_FUNCTION = 150
MAX_FILE = 1000


def sources(top):
    for d, _, names in os.walk(top):
        for n in sorted(names):
            if n.endswith(('.h', '.cpp')):
                yield os.path.join(d, n)


def too_long(paths, base):
    """Every function and file of paths over its limit, as failure lines relative to base."""
    failures = []
    for path in paths:
        with open(path, encoding='utf-8', errors='replace') as fh:
            lines = fh.read().split('\n')
        count = len(lines) - (1 if lines and lines[-1] == '' else 0)
        if count > MAX_FILE:
            failures.append('%s: %d lines (at most %d a file)' % (os.path.relpath(path, base), count, MAX_FILE))
    # One run of the parser over every file: each function definition (lambdas too) with its extent.
    for tag in parsed_sources.tags(paths, 'f', '+ne', base):
        where = '%s:%d' % (tag['path'], tag['line'])
        if 'end' not in tag:
            failures.append('%s: the parser found no end of %s' % (where, tag['name']))
            continue
        length = tag['end'] - tag['line'] + 1
        if length > MAX_FUNCTION:
            name = 'a lambda' if tag['name'].startswith('__anon') else tag['name']
            failures.append('%s: a function of %d lines (at most %d): %s' % (where, length, MAX_FUNCTION, name))
    return failures


def self_check():
    """The check still sees the shapes it is for: a long member function defined inside its class,
    a long lambda, a long function at the left margin, and a long file; a short function passes."""
    body = ['        x += 1;'] * 203
    shapes = {
        'member.h': ['struct S {', '    int Member(int x) {'] + body + ['        return x;', '    }', '};'],
        # At namespace scope, so that no enclosing function's length stands in for the lambda's.
        'lambda.cpp': ['const auto f = [](int x) {'] + body + ['    return x;', '};'],
        'plain.cpp': ['int G(int x,', '      int y) {'] + body + ['    return x;', '}'],
        'template.h': ['template <class T, class... Args> T* Make(Args&&... args) {'] + body + ['    return 0;',
                                                                                            '}'],
        'file.cpp': ['int v%d = 0;' % i for i in range(MAX_FILE + 1)],
        'short.cpp': ['int H(int x) {'] + body[:MAX_FUNCTION - 3] + ['    return x;', '}'],
    }
    missed = []
    with tempfile.TemporaryDirectory() as folder:
        for name, lines in shapes.items():
            with open(os.path.join(folder, name), 'w', encoding='utf-8') as fh:
                fh.write('\n'.join(lines) + '\n')
        found = too_long([os.path.join(folder, n) for n in sorted(shapes)], folder)
    for name in ('member.h', 'lambda.cpp', 'plain.cpp', 'template.h', 'file.cpp'):
        if not any(f.startswith(name + ':') for f in found):
            missed.append('the check misses the long %s' % name)
    missed += ['the check takes a short function for a long one: %s' % f for f in found if f.startswith('short.cpp')]
    return missed


if not parsed_sources.have_ctags():
    print('code_size_test needs universal-ctags (scripts/setup.sh installs it)')
    sys.exit(1)
failures = self_check()
failures += too_long([p for top in PROGRAM for p in sources(os.path.join(root, top))], root)
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
