"""What the guard tests ask of a C++ parser: the tags universal-ctags reads from the sources. Its C++
parser loses a function whose template head has more than one parameter and whose return type is
one of them ("template <class T, class U> T* F(...) {"), so every template head is blanked first,
line ends kept: a head changes neither a function's name, nor its parameters, nor its extent."""
import json
import os
import re
import shutil
import subprocess
import tempfile

TEMPLATE_HEAD = re.compile(r'\btemplate\s*<')


def have_ctags():
    return bool(shutil.which('ctags')) and 'Universal Ctags' in subprocess.run(
        ['ctags', '--version'], capture_output=True, text=True).stdout


def blank_template_heads(text):
    """text with every "template <...>" replaced by blanks, its line ends kept."""
    chars = list(text)
    for m in TEMPLATE_HEAD.finditer(text):
        j, depth = m.end(), 1
        while j < len(text) and depth:
            depth += {'<': 1, '>': -1}.get(text[j], 0)
            j += 1
        for k in range(m.start(), j):
            if chars[k] != '\n':
                chars[k] = ' '
    return ''.join(chars)


def tags(paths, kinds, fields, base=None):
    """The tags of kinds in paths, as dictionaries, each "path" relative to base (the paths as
    given when base is None)."""
    with tempfile.TemporaryDirectory() as folder:
        copies = {}
        for n, path in enumerate(paths):
            copy = os.path.join(folder, '%05d_%s' % (n, os.path.basename(path)))
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
            with open(copy, 'w', encoding='utf-8') as f:
                f.write(blank_template_heads(text))
            copies[copy] = path
        out = subprocess.run(['ctags', '--languages=C++', '--langmap=C++:.h.cpp', '--kinds-C++=' + kinds,
                              '--fields=' + fields, '--output-format=json', '-f', '-'] + sorted(copies),
                             check=True, capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        tag = json.loads(line)
        if tag.get('_type') != 'tag':
            continue
        tag['path'] = copies[tag['path']] if base is None else os.path.relpath(copies[tag['path']], base)
        found.append(tag)
    return found
