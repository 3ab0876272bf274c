#!/usr/bin/env python3
"""Every robot message the program builds starts from its named opcode (core/opcodes.h), so that a
search for the message's name finds where it is built: no message array, list or first-byte
assignment in the program's folders opens with a bare number. Argument: the source tree's root."""
import os
import re
import sys

root = sys.argv[1]
FOLDERS = ('robot_tools', 'debugger', 'link', 'app')
# A byte array or vector named as a message, built from a list whose first element is a number, or
# its first byte set to a number.
LIST = re.compile(r'\b(?:msg|message|command|k[A-Z]\w*)\s*(?:\[[^\]]*\])?\s*=?\s*\{\s*(?:0[xX][0-9A-Fa-f]+|\d+)\s*[,}]')
FIRST = re.compile(r'\b(?:msg|message|command)\[0\]\s*=\s*(?:0[xX][0-9A-Fa-f]+|\d+)\b')
BYTES = re.compile(r'\buint8_t\b|std::vector<uint8_t>')
# Byte tables that are not messages: value indices, a firmware code pattern, the line's fill.
NOT_MESSAGES = re.compile(r'\b(?:kGetErrorsCodes|kPattern|kFill)\s*\[\d*\]\s*=')


def sources():
    for top in FOLDERS:
        for d, _, names in os.walk(os.path.join(root, top)):
            for n in sorted(names):
                if n.endswith(('.h', '.cpp')):
                    yield os.path.relpath(os.path.join(d, n), root)


failures = []
for path in sources():
    with open(os.path.join(root, path), encoding='utf-8') as f:
        lines = f.read().split('\n')
        for number, line in enumerate(lines, 1):
            code = line.split('//')[0]
            # A list opened at the end of the line starts on the next.
            if re.search(r'=\s*\{\s*$', code) and number < len(lines):
                code = code.rstrip() + lines[number].split('//')[0]
            if NOT_MESSAGES.search(code):
                continue
            if (BYTES.search(code) and LIST.search(code)) or FIRST.search(code):
                failures.append(f'{path}:{number}: {line.strip()}')

# The check itself still sees the forms it is for.
for sample in ('uint8_t msg[] = {0x12, uint8_t(nSource)};', 'const uint8_t message[6] = {0xE6,',
               'std::vector<uint8_t> msg = {69, 1};', 'msg[0] = 0x63;',
               'const uint8_t msg[] = {0x12, 0x18, kGetErrorsCodes[n]};'):
    line = sample.split('//')[0]
    if not ((BYTES.search(line) and LIST.search(line)) or FIRST.search(line)):
        failures.append(f'the check misses: {sample}')

if failures:
    print('robot messages that open with a bare number instead of their opcode\'s name:')
    print('\n'.join(failures))
    sys.exit(1)
print('every robot message opens with its named opcode')
