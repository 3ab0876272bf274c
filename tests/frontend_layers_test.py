#!/usr/bin/env python3
"""The compiler front end's modules in layers, in the order a compile runs: each module includes
only modules of its own floor that stand before it in the table below, or of a lower floor, so no
include runs back up and no two modules include each other. A module is a file's name without
its extension (a header and its sources); the sources of one phase split over several files
(preprocessor_*.cpp, symbol_*.cpp, constant_*.cpp, source_file_messages.cpp) belong to the
phase's module.

The floors hold for calls too: read from the symbols of the front end's objects built source by
source, no object needs a function or variable that only a module above its own defines, but for
the few upward calls listed below with their reasons (a lower phase that truly needs a higher
one, as the preprocessor's #if needs the parser's constant-expression evaluator).
Arguments: the source tree's root, and the folder of the front end's objects built source by source
(the test build's; the call check is left out without it)."""
import os
import re
import subprocess
import sys
import tempfile

root = sys.argv[1]
FRONTEND = 'compiler/frontend'

# The floors from the lowest up, each module in its order: a module includes only those before it.
FLOORS = [
    ('state and reporting', ['compile_state', 'compile_interfaces', 'compile_fields', 'compile_messages']),
    ('characters, tokens and files', ['token', 'operator_table', 'token_tables', 'tokenizer', 'source_file',
                                      'precompiled_headers', 'parser_state']),
    # A variable holds its initialiser and asks it whether it is constant: the initialiser's base
    # stands below the symbols, its item and list with the syntax nodes.
    ('symbols and types', ['symbol_base', 'types', 'initializer_queries', 'symbols']),
    ('preprocessor and macros', ['input_frame', 'preprocessor', 'symbol_match_list']),
    # A node's checks and folding are its own methods: they stand with its class.
    ('syntax nodes', ['syntax_node', 'operand_type_checks', 'expressions', 'statements',
                      'call_expressions', 'code_segments', 'initializers', 'calls']),
    ('the compiler\'s tables', ['compiler_tables']),
    ('parsers', ['parser']),
    ('the symbol report', ['symbol_report']),
    ('the program', ['program_node', 'compile_reset']),
]

# Files that are parts of one module.
PARTS = {
    'source_file': re.compile(r'source_file_(list|messages)$'),
    'preprocessor': re.compile(r'(macros|config_compile|preprocessor_(helpers|conditionals|directives|macro_definitions|'
                               r'macro_expansion|pragmas|predefined_symbols|system_include))$'),
    'symbols': re.compile(r'(symbol_(factories|library_items|operand_names|procedures|table|typedefs|variables)|type_texts)$'),
    'parser': re.compile(r'(declaration|expression|initializer|procedure|statement|type)_parser$'),
    'expressions': re.compile(r'(reference_expressions|expression_checks|constant_(folding|evaluation|folding_helpers))$'),
    'statements': re.compile(r'statement_checks$'),
    'call_expressions': re.compile(r'call_expression_checks$'),
    'tokenizer': re.compile(r'token_recording$'),
}

# The includes that still run up, each to be undone by an interface the higher module installs or
# by moving what the lower one needs down: none is left, none may be added, and one that is gone
# leaves the list.
STILL_UPWARD = set()

# The calls that run up the floors on purpose, (calling module, module called): why.
ALLOWED_UPWARD_CALLS = {
    ('compile_messages', 'source_file'):
        'a report lands in the message list of the file it names, which the registry keeps; the '
        'registry stands above the reports since it reports too (AddCompileMessage)',
    ('tokenizer', 'source_file'):
        'the scanner\'s trace lines land in the registry as the reports do (AddCompileMessage)',
    ('preprocessor', 'parser'):
        'a condition of #if and #elif and a duration pragma is a constant expression, read with the '
        'parser\'s own rules as a C preprocessor reads its conditions (ReadConstantExpression)',
    ('symbols', 'code_segments'):
        'a symbol\'s qualified name, the home of a static and the address of a local are its '
        'block\'s, which the code segment around the block answers (GetEnclosingSegmentName, '
        'GetStaticStorageBlock, GetBlockBaseAddress)',
    ('statements', 'code_segments'):
        'a name declared again may reuse the earlier variable only when that one lives in a task\'s '
        'or procedure\'s frame, which the code segment around its block says (GetEnclosingSegmentBlock)',
    ('expressions', 'call_expressions'):
        'a call is an expression, and its own questions (is it a constant, may it read or change '
        'this, are its arguments sound) walk the called body, whose statements stand above the '
        'expressions',
}

# A line of nm: the address (none for an undefined name), the kind, and the name, which spaces may
# part once demangled.
NM_LINE = re.compile(r'^[0-9a-fA-F]*\s+([A-Za-z])\s+(.+)$')
INCLUDE = re.compile(r'^\s*#\s*include\s+"compiler/frontend/([A-Za-z0-9_]+)\.h"', re.M)


def module_of(stem):
    for module, pattern in PARTS.items():
        if pattern.match(stem):
            return module
    return stem


def ranks(floors):
    """Each module's floor and its place in the whole order."""
    table = {}
    for floor, (_, modules) in enumerate(floors):
        for module in modules:
            table[module] = (floor, len(table))
    return table


def upward_includes(files, floors, still_upward=frozenset()):
    """Every include of files (name -> text) that does not lie below the including module but for
    those of still_upward (file, included module), every entry of still_upward that no longer runs
    up, and every file whose module has no floor, as failure lines."""
    table = ranks(floors)
    failures = []
    seen = set()
    for name in sorted(files):
        stem = os.path.splitext(name)[0]
        module = module_of(stem)
        if module not in table:
            failures.append('%s: module %s has no floor' % (name, module))
            continue
        for included in INCLUDE.findall(files[name]):
            target = module_of(included)
            if target == module:
                continue
            if target not in table:
                failures.append('%s includes %s.h, which has no floor' % (name, included))
            elif table[target][1] > table[module][1]:
                if (name, included) in still_upward:
                    seen.add((name, included))
                    continue
                failures.append('%s (floor %d, %s) includes %s.h (floor %d, %s), which lies above it' %
                                (name, table[module][0] + 1, floors[table[module][0]][0], included,
                                 table[target][0] + 1, floors[table[target][0]][0]))
    for name, included in sorted(still_upward - seen):
        failures.append('%s no longer includes %s.h from below: take it off the list' % (name, included))
    return failures


def object_symbols(path):
    """The strong definitions and the undefined names of one object file, as nm names them.
    Weak and inline definitions (W, V, u) come from shared headers and prove nothing."""
    out = subprocess.run(['nm', '-C', path], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        match = NM_LINE.match(line)
        if not match:
            continue
        kind, name = match.group(1), match.group(2)
        if kind in ('T', 'D', 'B', 'R'):
            defined.add(name)
        elif kind == 'U':
            undefined.add(name)
    return defined, undefined


def upward_calls(objects, floors, allowed=None):
    """Every call of objects (module stem -> (defined, undefined)) to a name only a module above
    it defines but for the pairs of allowed, and every allowed pair no call uses any more, as
    failure lines."""
    allowed = allowed or {}
    table = ranks(floors)
    owners = {}
    for stem, (defined, _) in objects.items():
        for symbol in defined:
            owners.setdefault(symbol, set()).add(module_of(stem))
    failures = []
    used = set()
    for stem in sorted(objects):
        module = module_of(stem)
        if module not in table:
            failures.append('%s.o: module %s has no floor' % (stem, module))
            continue
        calls = {}
        for symbol in objects[stem][1]:
            for owner in owners.get(symbol, ()):
                if owner != module and owner in table and table[owner][1] > table[module][1]:
                    calls.setdefault(owner, []).append(symbol)
        for owner, symbols in sorted(calls.items()):
            if (module, owner) in allowed:
                used.add((module, owner))
                continue
            failures.append('%s.o (floor %d) calls up into %s (floor %d): %s' %
                            (stem, table[module][0] + 1, owner, table[owner][0] + 1,
                             '; '.join(sorted(symbols)[:4]) + (' ...' if len(symbols) > 4 else '')))
    for pair in sorted(set(allowed) - used):
        failures.append('no call of %s reaches %s any more: take it off the list' % pair)
    return failures


def read_objects(folder):
    objects = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith('.o'):
            objects[name.split('.')[0]] = object_symbols(os.path.join(folder, name))
    return objects


NM_LINE_ROWS = [
    ('                 U AddMessage(CSourcePosition const&, int)', ('U', 'AddMessage(CSourcePosition const&, int)')),
    ('00000000000000b0 T AddMessage(CSourcePosition const&, int)', ('T', 'AddMessage(CSourcePosition const&, int)')),
    ('0000000000000000 r .LC0', ('r', '.LC0')),
]


def self_check_calls():
    """The call check still sees a lower module's object calling a function only a higher one
    defines, passes the call once it is listed, and names a listed call that is gone."""
    floors = [('low', ['a']), ('high', ['c'])]
    failures = []
    for line, expected in NM_LINE_ROWS:
        match = NM_LINE.match(line)
        if not match or match.groups() != expected:
            failures.append('the call check reads %r as %r' % (line, match and match.groups()))
    with tempfile.TemporaryDirectory() as folder:
        sources = {'a': 'int veltra_high(void);\nint veltra_low(void) { return veltra_high(); }\n',
                   'c': 'int veltra_high(void) { return 1; }\n'}
        # (C names: no spaces; the demangled C++ names with spaces are read by the same pattern,
        # which the rows of NM_LINE_ROWS check.)
        for stem, text in sources.items():
            with open(os.path.join(folder, stem + '.c'), 'w') as fh:
                fh.write(text)
            subprocess.run([os.environ.get('CC', 'cc'), '-c', stem + '.c', '-o', stem + '.cpp.o'], cwd=folder,
                           check=True)
        objects = read_objects(folder)
    if not upward_calls(objects, floors):
        failures.append('the call check misses a lower object calling up')
    if upward_calls(objects, floors, {('a', 'c'): 'listed'}):
        failures.append('the call check refuses a listed upward call')
    if not upward_calls({'a': (set(), set()), 'c': (set(), set())}, floors, {('a', 'c'): 'listed'}):
        failures.append('the call check keeps a listed call that is gone')
    return failures


def self_check():
    """The check still sees what it is for: a lower module including a higher one, a module including
    one after it on its own floor, a file of no floor, and a listed upward include that is gone;
    includes downwards pass, and a listed one that still runs up."""
    floors = [('low', ['a', 'b']), ('high', ['c'])]
    rows = [
        ({'a.cpp': '#include "compiler/frontend/c.h"\n'}, set(), True),
        ({'a.cpp': '#include "compiler/frontend/c.h"\n'}, {('a.cpp', 'c')}, False),
        ({'a.cpp': '#include "compiler/frontend/b.h"\n'}, {('a.cpp', 'c')}, True),
        ({'a.h': '#include "compiler/frontend/b.h"\n'}, set(), True),
        ({'d.cpp': '#include "compiler/frontend/a.h"\n'}, set(), True),
        ({'c.cpp': '#include "compiler/frontend/a.h"\n#include "compiler/frontend/b.h"\n',
          'b.h': '#include "compiler/frontend/a.h"\n', 'a.cpp': '#include "compiler/frontend/a.h"\n'}, set(), False),
    ]
    failures = []
    for files, still_upward, upward in rows:
        if bool(upward_includes(files, floors, still_upward)) != upward:
            failures.append('the check %s %s' % ('misses' if upward else 'refuses', sorted(files)))
    return failures


def main():
    failures = self_check()
    folder = os.path.join(root, FRONTEND)
    files = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(('.h', '.cpp')):
            with open(os.path.join(folder, name), encoding='utf-8', errors='replace') as fh:
                files[name] = fh.read()
    failures += upward_includes(files, FLOORS, STILL_UPWARD)
    objects = {}
    if len(sys.argv) > 2:
        failures += self_check_calls()
        objects = read_objects(sys.argv[2])
        if len(objects) < len(files) // 3:
            failures.append('%s holds %d objects: the front end is not built source by source there' %
                            (sys.argv[2], len(objects)))
        failures += upward_calls(objects, FLOORS, ALLOWED_UPWARD_CALLS)
    for line in failures:
        print(line)
    if not failures:
        print('%d front-end files on %d floors, every include below its module but %d listed: ok' %
              (len(files), len(FLOORS), len(STILL_UPWARD)))
        if objects:
            print('%d objects, every call below its module but %d listed: ok' %
                  (len(objects), len(ALLOWED_UPWARD_CALLS)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
