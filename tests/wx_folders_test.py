#!/usr/bin/env python3
"""Only files in a wx/ folder see the toolkit: no other source of the program includes a wx header,
neither directly nor through one of our headers that does. A model that needs a window's header
shows up here with the chain of includes that brings wx in. Argument: the source tree's root."""
import os
import re
import sys
import tempfile

FOLDERS = ('app', 'core', 'link', 'compiler', 'robot_tools', 'debugger', 'editor', 'platform')
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
TOOLKIT = re.compile(r'^\s*#\s*include\s*<(wx/[^>]+)>', re.M)


def in_wx_folder(path):
    return 'wx' in path.split('/')[:-1]


def faults_in(root):
    """(files that see wx, a line for each file outside a wx/ folder that sees it, with its chain)."""
    files = []
    for top in FOLDERS:
        for d, _, names in os.walk(os.path.join(root, top)):
            files += [os.path.relpath(os.path.join(d, n), root) for n in names if n.endswith(('.h', '.cpp'))]
    known = set(files)

    # What each file brings in: the toolkit header it names, or our header it names.
    why = {}
    includes = {}
    for f in files:
        with open(os.path.join(root, f), encoding='utf-8', errors='replace') as fh:
            text = fh.read()
        wx = TOOLKIT.search(text)
        if wx:
            why[f] = '<%s>' % wx.group(1)
        targets = []
        for name in QUOTED.findall(text):
            beside = os.path.normpath(os.path.join(os.path.dirname(f), name))
            targets.append(beside if beside in known else name if name in known else None)
        includes[f] = [t for t in targets if t]

    # A file sees wx when a header it includes does: follow until nothing changes.
    changed = True
    while changed:
        changed = False
        for f, targets in includes.items():
            if f in why:
                continue
            for t in targets:
                if t in why:
                    why[f] = t
                    changed = True
                    break

    lines = []
    for f in sorted(f for f in why if not in_wx_folder(f)):
        chain = [f]
        while chain[-1] in why and not why[chain[-1]].startswith('<'):
            chain.append(why[chain[-1]])
        chain.append(why[chain[-1]])
        lines.append('%s sees wx outside a wx/ folder: %s' % (f, ' -> '.join(chain)))
    return why, lines


def self_check():
    """The check still sees the shape it is for: a model that reaches wx through a window's header
    (and the window beside it passes)."""
    with tempfile.TemporaryDirectory() as folder:
        shapes = {'editor/wx/view.h': '#pragma once\n#include <wx/window.h>\n',
                  'editor/wx/view.cpp': '#include "editor/wx/view.h"\n',
                  'editor/model.h': '#pragma once\n  #  include "editor/wx/view.h"\n'}
        for name, text in shapes.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), 'w', encoding='utf-8') as fh:
                fh.write(text)
        _, lines = faults_in(folder)
    if [line.split(' ')[0] for line in lines] != ['editor/model.h']:
        return ['the check misses a model that reaches wx through a window header: %s' % lines]
    return []


failures = self_check()
why, faults = faults_in(sys.argv[1])
for line in failures + faults:
    print(line)
print('%d files see wx, all in wx/ folders' % len(why) if not faults else '%d faults' % len(faults))
sys.exit(1 if failures or faults else 0)
