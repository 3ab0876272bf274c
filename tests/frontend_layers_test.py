#!/usr/bin/env python3
"""The compiler front end's modules in layers, in the order a compile runs: each module includes
only modules of its own floor that stand before it in the table below, or of a lower floor, so no
include runs back up and no two modules include each other. A module is a file's name without
its extension (a header and its sources); the sources of one phase split over several files
(preprocessor_*.cpp, symbol_*.cpp, constant_*.cpp, source_file_messages.cpp) belong to the
phase's module. Argument: the source tree's root."""
import os
import re
import sys

root = sys.argv[1]
FRONTEND = 'compiler/frontend'

# The floors from the lowest up, each module in its order: a module includes only those before it.
FLOORS = [
    ('state and reporting', ['compile_state', 'compile_interfaces', 'compile_fields', 'compile_messages']),
    ('characters, tokens and files', ['token', 'operator_table', 'token_tables', 'tokenizer', 'source_file',
                                      'source_file_list', 'precompiled_headers', 'parser_state']),
    ('symbols and types', ['symbol_base', 'types', 'symbol_table', 'symbols', 'type_texts']),
    ('preprocessor and macros', ['input_frame', 'macros', 'preprocessor', 'config_compile', 'symbol_match_list']),
    ('syntax nodes', ['syntax_node', 'initializer_queries', 'expressions', 'statements', 'call_expressions',
                      'code_segments', 'initializers', 'calls']),
    ('the compiler\'s tables', ['compiler_tables']),
    ('parsers', ['parser']),
    ('checks and folding', ['expression_checks', 'operand_type_checks', 'statement_checks', 'constant_folding', 'symbol_report']),
    ('the program', ['program_node', 'compile_reset']),
]

# Files that are parts of one module.
PARTS = {
    'preprocessor': re.compile(r'preprocessor_(helpers|conditionals|directives|macro_definitions|macro_expansion|pragmas|'
                               r'predefined_symbols)$'),
    'symbols': re.compile(r'symbol_(factories|library_items|operand_names|procedures|typedefs|variables)$'),
    'parser': re.compile(r'(declaration|expression|initializer|procedure|statement|type)_parser$'),
    'constant_folding': re.compile(r'constant_(evaluation|folding_helpers)$'),
    'expressions': re.compile(r'reference_expressions$'),
    'tokenizer': re.compile(r'token_recording$'),
    'source_file_list': re.compile(r'source_file_messages$'),
}

# The includes that still run up, each to be undone by an interface the higher module installs or
# by moving what the lower one needs down: none is left, none may be added, and one that is gone
# leaves the list.
STILL_UPWARD = set()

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
    for line in failures:
        print(line)
    if not failures:
        print('%d front-end files on %d floors, every include below its module but %d listed: ok' %
              (len(files), len(FLOORS), len(STILL_UPWARD)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
