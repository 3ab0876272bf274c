#!/usr/bin/env python3
"""The program's sizes stay readable: no function over 150 lines and no source file over 1,000 lines
in the program's folders. A function is a definition that starts at the
left margin (its signature possibly wrapped over a few lines, ending in "{") and ends at the next
"}" at the left margin, as clang-format lays them out. Argument: the source tree's root."""
import os
import sys

root = sys.argv[1]
PROGRAM = ('platform', 'core', 'compiler', 'link', 'robot_tools', 'debugger', 'editor', 'app')
MAX_FUNCTION = 150
MAX_FILE = 1000
NOT_A_FUNCTION = ('#', '//', '/*', '}', 'namespace', 'class ', 'struct ', 'enum ', 'union ', 'extern ',
                  'using ', 'typedef ')


def sources(top):
    for d, _, names in os.walk(os.path.join(root, top)):
        for n in sorted(names):
            if n.endswith(('.h', '.cpp')):
                yield os.path.relpath(os.path.join(d, n), root)


def long_functions(lines):
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line or line[0].isspace() or line.startswith(NOT_A_FUNCTION) or '(' not in line:
            i += 1
            continue
        # The signature ends in "{" within a few lines, before any ";".
        head_end = None
        for j in range(i, min(i + 6, len(lines))):
            text = lines[j].rstrip()
            if text.endswith(';') or (j > i and lines[j] and not lines[j][0].isspace()):
                break
            if text.endswith('{'):
                head_end = j
                break
        if head_end is None or '=' in line.split('(')[0]:
            i += 1
            continue
        end = head_end + 1
        while end < len(lines) and not lines[end].startswith('}'):
            end += 1
        length = end - i + 1
        if length > MAX_FUNCTION:
            yield i + 1, length, line.strip()[:90]
        i = end + 1


failures = []
for top in PROGRAM:
    for path in sources(top):
        with open(os.path.join(root, path), encoding='utf-8', errors='replace') as fh:
            lines = fh.read().split('\n')
        count = len(lines) - (1 if lines and lines[-1] == '' else 0)
        if count > MAX_FILE:
            failures.append('%s: %d lines (at most %d a file)' % (path, count, MAX_FILE))
        for at, length, head in long_functions(lines):
            failures.append('%s:%d: a function of %d lines (at most %d): %s' % (path, at, length, MAX_FUNCTION, head))
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
