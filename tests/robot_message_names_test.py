#!/usr/bin/env python3
"""Every robot message and every instruction the program builds starts from its named opcode
(core/opcodes.h), so that a search for the name finds where it is built: no braced byte list in the
program's folders opens with a bare number, and no byte array has its first byte set to one. The
sources are read as C++ tokens (comments, strings and character literals apart), and functions'
parameter and return types from universal-ctags, so a list counts whatever its variable is called,
over any number of lines: a list given to a byte array, vector or initializer list, assigned to a
variable declared as one, passed straight to a byte parameter or container, or returned as bytes.
In the code generator no opcode is a bare number either: not as an argument of an opcode
parameter, not compared with an opcode, not as a case of a switch on one. The tests and the
simulated robots name the messages they send, expect and answer too: there a byte list opens
with a bare number only as data (a message's bytes are written in hex, as the protocol's tables
print them, so a decimal list is a value), a switch on a message's first byte or an opcode has no
bare case, and a first byte or opcode is neither compared with nor passed as a bare number that
names one; a test that sends an opcode the robot does not know on purpose says so on its line
("an unknown opcode", "a malformed message"). Argument: the source tree's root."""
import os
import re
import sys
import tempfile

import parsed_sources

CODE_GENERATOR = os.path.join('compiler', 'codegen') + os.sep
# The folders that build robot messages or instructions (the compiler's front end emits the
# configuration's instruction).
FOLDERS = ('robot_tools', 'debugger', 'link', 'app', 'compiler')
# Byte lists that are not messages, by file and the name they are given to: value indices, a
# firmware code pattern, the line's fill and a frame's preamble, a sound file's format code, the
# type rules of the operators.
NOT_MESSAGES = {('robot_tools/link_test_windows.cpp', 'kGetErrorsCodes'),
                ('robot_tools/rcx_firmware_download.cpp', 'kPattern'), ('link/byte_protocol.cpp', 'kFill'),
                ('link/byte_protocol.cpp', 'frame'), ('robot_tools/nxt_file_manager.cpp', 'image'),
                ('compiler/frontend/types.cpp', 'g_operatorRules')}
# The tests and the simulated robots, and their data that opens with a number that is also an
# opcode's: a sensor hub's records, NXT telegrams and system commands, files and sound samples on
# the brick, a number's bytes, a firmware record, a screen's pixels, a reply.
TEST_FOLDERS = ('tests',)
# The compiler's own tests hold the opcode table and the instructions' encodings against their
# numbers, as a reference that does not share the names.
NOT_TESTED_AS_MESSAGES = tuple(os.path.join('tests', 'compiler', d) + os.sep for d in ('codegen', 'ir', 'frontend'))
NOT_MESSAGES |= {('tests/ui/device_windows_ui_test.cpp', 'rows'), ('tests/debugger/servo_panel_test.cpp', 'rows'),
                 ('tests/platform/nxt_protocol_test.cpp', 'aby'),
                 ('tests/platform/nxt_protocol_test.cpp', 'vector'),
                 ('tests/robot_tools/ui/link_tool_views_ui_test.cpp', 'sound'),
                 ('tests/robot_tools/nxt_file_manager_test.cpp', 'AddFile'),
                 ('tests/robot_tools/nxt_file_manager_test.cpp', 'HasWholeFile'),
                 ('tests/robot_tools/nxt_file_manager_test.cpp', 'out'),
                 ('tests/core/format_test.cpp', 'bytes'), ('tests/robot_tools/image_buffer_test.cpp', 'Record'),
                 ('tests/ui/device_windows_ui_test.cpp', 'screen'), ('tests/link/byte_protocol_test.cpp', 'Bytes')}
# A line that sends an opcode the robot does not know, or a message out of shape, on purpose.
MARKED = re.compile(r'//.*\b(unknown opcode|malformed message)')
# The checks of a test that compare two values, and what a checked first byte or opcode ends in.
CHECK_MACRO = re.compile(r'(EXPECT|ASSERT)_(EQ|NE)')
CHECKED_FIRST_BYTE = re.compile(r'\[ 0 \]( & 0xF7)?$|(?i:opcode)$')
# What a switch or comparison on a message's first byte reads it as: m[0], (m[0] & 0xF7), b(0),
# or a name for an opcode.
FIRST_BYTE = re.compile(r'\[ 0 \]|\bb \( 0 \)|(?i:opcode)|(?<![.>] )\bop\b(?! \.| ->)|\bnOp\b')
# The folders whose functions a list may be passed to.
DECLARING = ('platform', 'core', 'compiler', 'link', 'robot_tools', 'debugger', 'editor', 'app')
BYTE_TYPES = {'uint8_t', 'int8_t', 'byte', 'BYTE', 'UBYTE'}

TOKEN = re.compile(r"""
    (?P<directive>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<space>[ \t\r\f\v]+|\n|//[^\n]*|/\*.*?\*/)
  | (?P<string>R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])*')
  | (?P<number>(?:0[xX][0-9A-Fa-f']+|\d[\d']*)[uUlL]*\b)
  | (?P<name>[A-Za-z_]\w*)
  | (?P<punct>::|->|==|!=|<=|>=|.)
""", re.VERBOSE | re.DOTALL | re.MULTILINE)
CASTS = {'static_cast', 'uint8_t', 'int8_t', 'char', 'unsigned', 'int', 'uint16_t', 'int16_t', 'BYTE', 'UBYTE'}
OPENERS = {'(': ')', '[': ']', '{': '}'}
NOT_A_LIST = {'struct', 'class', 'enum', 'union', 'namespace'}
# What names an opcode in the code generator: a parameter or variable named for one, or its getter.
OPCODE_NAME = re.compile(r'(?i)opcode|operation')
# The operators whose right-hand number is a mask, shift or bound of a value, not an opcode.
NOT_AN_OPCODE_AFTER = {'&', '|', '^', '<<', '>>', '%', '*', '/'}


def tokens(text):
    """(kind, text, line) of every token, comments and preprocessor lines left out."""
    out = []
    line = 1
    for m in TOKEN.finditer(text):
        kind = m.lastgroup if m.lastgroup != 'delim' else 'string'
        if kind not in ('space', 'directive'):
            out.append((kind, m.group(), line))
        line += m.group().count('\n')
    return out


def matching(toks, i):
    """The index of the bracket that closes the one at i (the last token when none does)."""
    depth = 0
    for j in range(i, len(toks)):
        if toks[j][1] == toks[i][1]:
            depth += 1
        elif toks[j][1] == OPENERS[toks[i][1]]:
            depth -= 1
            if depth == 0:
                return j
    return len(toks) - 1


def enclosing(toks, i):
    """The index of the innermost bracket left open before token i; -1 at file level."""
    depth = 0
    for j in range(i - 1, -1, -1):
        t = toks[j][1]
        if t in (')', ']', '}'):
            depth += 1
        elif t in OPENERS:
            if depth == 0:
                return j
            depth -= 1
    return -1


def statement_head(toks, i):
    """The tokens of the statement before token i: from the last ";", "{" or "}" at its level."""
    return toks[expression_start(toks, i, (';', '{', '}')):i]


def expression_start(toks, i, stops):
    """The index of the first token after the last of stops (or an open bracket) at the level of token i."""
    depth = 0
    for j in range(i - 1, -1, -1):
        t = toks[j][1]
        if t in (')', ']'):
            depth += 1
        elif t in ('(', '['):
            if depth == 0:
                return j + 1
            depth -= 1
        elif depth == 0 and t in stops:
            return j + 1
    return 0


def first_element(toks, i):
    """The tokens of the first element of the braced list opened at i."""
    depth = 0
    element = []
    for j in range(i + 1, len(toks)):
        t = toks[j][1]
        if t in OPENERS:
            depth += 1
        elif t in (')', ']', '}'):
            if depth == 0:
                break
            depth -= 1
        elif t == ',' and depth == 0:
            break
        element.append(toks[j])
    return element


def is_bare_number(element):
    """A literal, perhaps cast or signed: 0x12, uint8_t(0x12), static_cast<uint8_t>(18), -1."""
    numbers = [t for k, t, _ in element if k == 'number']
    return (len(numbers) == 1 and all(t in CASTS for k, t, _ in element if k == 'name') and
            all(t in '()<>-+' for k, t, _ in element if k not in ('name', 'number')))


def byte_names(toks):
    """Every name the file declares with a byte type: uint8_t x, const uint8_t* x, std::vector<uint8_t>& x."""
    found = set()
    for n, (kind, text, _) in enumerate(toks):
        if kind != 'name' or text not in BYTE_TYPES:
            continue
        j = n + 1
        if j < len(toks) and toks[j][1] in (',', '>'):
            # A template argument: the name follows the template's closing ">".
            depth = 1
            while j < len(toks) and depth > 0 and toks[j][1] not in (';', '(', '{'):
                depth += {'<': 1, '>': -1}.get(toks[j][1], 0)
                j += 1
        while j < len(toks) and toks[j][1] in ('*', '&', 'const'):
            j += 1
        if j < len(toks) and toks[j][0] == 'name' and toks[j][1] not in CASTS:
            found.add(toks[j][1])
    return found


def declared_name(head):
    """The name a declaration or assignment before "=" or "{" gives: the last name not in brackets."""
    depth = 0
    for k, t, _ in reversed(head):
        if t in (']', ')', '>'):
            depth += 1
        elif t in ('[', '(', '<'):
            depth -= 1
        elif depth == 0 and k == 'name' and t not in ('const', 'constexpr', 'static'):
            return t
    return ''


def parameters(paths):
    """Two maps of the functions the parser finds in paths (declarations and definitions, all
    overloads together), by name: the positions of their byte parameters, and of their opcode
    parameters (a parameter named for an opcode or operation, or the one of a function so named)."""
    byte_positions, opcode_positions = {}, {}
    for tag in parsed_sources.tags(paths, 'fp', '+S'):
        signature = tag.get('signature', '')
        if not signature.startswith('('):
            continue
        depth, k, start, names = 0, 0, 1, []
        for n, c in enumerate(signature):
            if c in '(<[{':
                depth += 1
            elif c in ')>]}':
                depth -= 1
            if (c == ',' and depth == 1) or (c == ')' and depth == 0):
                words = re.findall(r'\w+', signature[start:n].split('=')[0])
                if set(words) & BYTE_TYPES:
                    byte_positions.setdefault(tag['name'], set()).add(k)
                names.append(words[-1] if words else '')
                k, start = k + 1, n + 1
        for k, name in enumerate(names):
            if OPCODE_NAME.search(name) or (len(names) == 1 and tag['name'].endswith('Opcode') and name):
                opcode_positions.setdefault(tag['name'], set()).add(k)
    return byte_positions, opcode_positions


def call_of(toks, opener):
    """The called name of the call whose "(" is at opener, and its receiver: the object before "." or
    "->", or the template argument text before a "(" that follows ">"."""
    if opener < 1:
        return '', ''
    before = toks[opener - 1]
    if before[1] == '>':
        depth, j = 0, opener - 1
        while j >= 0:
            depth += {'>': 1, '<': -1}.get(toks[j][1], 0)
            if depth == 0:
                break
            j -= 1
        return 'template', ' '.join(t for _, t, _ in toks[j:opener])
    if before[0] != 'name':
        return '', ''
    receiver = toks[opener - 3][1] if opener >= 3 and toks[opener - 2][1] in ('.', '->') else ''
    return before[1], receiver


def byte_returning_lines(text):
    """The line ranges of the functions in text that return bytes (a byte vector, array or list),
    as the parser reads their return types."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'source.cpp')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        found = parsed_sources.tags([path], 'f', '+ne')
    return [(tag['line'], tag['end']) for tag in found
            if 'end' in tag and set(re.findall(r'\w+', tag.get('typeref', ''))) & BYTE_TYPES]


def byte_list_context(toks, i, context):
    """(why, name) when the braced list opened at i is a list of bytes: why it is, and the name it is
    given to (a variable, or a call's receiver or function); None when it is not one (or no list)."""
    bytes_declared, byte_lists, byte_parameters_, returning = context
    prev_kind, prev, _ = toks[i - 1] if i else ('', '', 0)
    if prev == 'return':
        # The innermost function around the list says what it returns.
        at = toks[i][2]
        around = [r for r in returning() if r[0] <= at <= r[1]]
        return ('a list returned as bytes', 'return') if around else None
    if prev in ('(', ',', '{'):
        opener = enclosing(toks, i)
        if opener in byte_lists:
            return 'a row of a byte table', byte_lists[opener]
        if opener < 0 or toks[opener][1] != '(':
            return None
        name, receiver = call_of(toks, opener)
        argument = sum(1 for j in range(opener + 1, i) if toks[j][1] == ',' and enclosing(toks, j) == opener)
        if name == 'template':
            if set(re.findall(r'\w+', receiver)) & BYTE_TYPES:
                return 'a list passed to a byte container', receiver
        elif receiver in bytes_declared:
            return 'a list passed to a byte container', receiver
        elif argument in byte_parameters_.get(name, ()):
            return 'a list passed to a call', name
        return None
    head = statement_head(toks, i)
    words = {t for _, t, _ in head}
    if words & NOT_A_LIST:
        return None
    if prev == '=':
        assigned = head[:-1]
        name = declared_name(assigned)
        if any(t in BYTE_TYPES for _, t, _ in assigned):
            return 'a byte list', name
        if name in bytes_declared:
            return 'a list assigned to a byte variable', name
        return None
    if (prev_kind == 'name' and prev not in CASTS) or prev in (']', '>'):
        # A braced initialiser: T name{...}, T name[N]{...}, std::vector<uint8_t>{...}; not a body.
        if words & BYTE_TYPES and '(' not in words and prev not in ('const', 'override', 'noexcept', 'else', 'do',
                                                                     'try'):
            return 'a byte list', declared_name(head)
    return None


def violations(text, path='', byte_parameters_=None):
    """(line, what) of every byte list or first byte in text that opens with a bare number."""
    return [(at, what) for at, what, _ in bare_first_bytes(text, path, byte_parameters_)]


def bare_first_bytes(text, path='', byte_parameters_=None):
    """(line, what, the number) of every byte list or first byte in text that opens with a bare number."""
    toks = tokens(text)
    bytes_declared = byte_names(toks)
    byte_lists = {}
    # The parser reads the return types only of a file that returns a braced list at all, once.
    read = {}

    def returning():
        if 'ranges' not in read:
            read['ranges'] = byte_returning_lines(text)
        return read['ranges']

    context = (bytes_declared, byte_lists, byte_parameters_ or {}, returning)
    found = []
    for i, (kind, t, at) in enumerate(toks):
        if t == '{':
            given = byte_list_context(toks, i, context)
            if given and (path, given[1]) not in NOT_MESSAGES:
                byte_lists[i] = given[1]
                element = first_element(toks, i)
                if is_bare_number(element):
                    number = next(x for k, x, _ in element if k == 'number')
                    found.append((at, given[0] + ' opens with a bare number', number))
        elif kind == 'name' and t in bytes_declared and (path, t) not in NOT_MESSAGES and \
                [x for _, x, _ in toks[i + 1:i + 5]] == ['[', '0', ']', '='] and i + 5 < len(toks) and \
                toks[i + 5][0] == 'number':
            found.append((at, 'its first byte is set to a bare number', toks[i + 5][1]))
    return found


def names_an_opcode(toks, end):
    """Whether the operand that ends at token end is an opcode: GetOpcode(), or a name for one."""
    if end >= 2 and [t for _, t, _ in toks[end - 2:end + 1]] == ['GetOpcode', '(', ')']:
        return True
    return end >= 0 and toks[end][0] == 'name' and bool(OPCODE_NAME.search(toks[end][1]))


def bare_opcodes(text, opcode_positions):
    """(line, what) of every bare number the code generator uses as an opcode: an argument of an
    opcode parameter, a number an opcode is compared with, a case of a switch on an opcode."""
    def compared(toks, i):
        return i >= 2 and toks[i - 1][1] in ('==', '!=', '<', '>', '<=', '>=') and \
            toks[i - 2][1] not in ('<', '>') and names_an_opcode(toks, i - 2)

    return bare_numbers_as_opcodes(tokens(text), opcode_positions, lambda toks, a, b: names_an_opcode(toks, b - 1),
                                   compared, bare_in_argument)


def bare_numbers_as_opcodes(toks, opcode_positions, switch_reads_one, compared, bare_argument):
    """(line, what) of every case of a switch whose subject (tokens a to b) switch_reads_one names
    an opcode that is a bare number, every number that compared(toks, i) finds compared with an
    opcode, and every argument of an opcode parameter that bare_argument(toks, start, end) finds bare."""
    found = []
    braces = []  # per open "{": whether it is the body of a switch on an opcode (None: no switch)
    switch_on = None
    for i, (kind, t, at) in enumerate(toks):
        if t == 'switch' and i + 1 < len(toks) and toks[i + 1][1] == '(':
            switch_on = switch_reads_one(toks, i + 2, matching(toks, i + 1))
        elif t == '{':
            braces.append(switch_on)
            switch_on = None
        elif t == '}' and braces:
            braces.pop()
        elif t == 'case' and i + 1 < len(toks) and toks[i + 1][0] == 'number':
            inner = next((b for b in reversed(braces) if b is not None), False)
            if inner:
                found.append((at, 'a case of a switch on an opcode is a bare number'))
        elif kind == 'number' and compared(toks, i):
            found.append((at, 'an opcode is compared with a bare number'))
        elif t == '(' and i > 0 and toks[i - 1][0] == 'name' and toks[i - 1][1] in opcode_positions:
            for argument, (start, end) in enumerate(arguments(toks, i)):
                if argument in opcode_positions[toks[i - 1][1]] and bare_argument(toks, start, end):
                    found.append((at, 'an opcode argument is a bare number'))
    return found


def arguments(toks, opener):
    """(start, end) of each argument of the call whose "(" is at opener: its tokens [start, end)."""
    close = matching(toks, opener)
    found, depth, start = [], 0, opener + 1
    for j in range(opener + 1, close + 1):
        c = toks[j][1]
        if c in ('(', '[', '{'):
            depth += 1
        elif c in (')', ']', '}') and j < close:
            depth -= 1
        if (c == ',' and depth == 0) or j == close:
            found.append((start, j))
            start = j + 1
    return found


def bare_in_argument(toks, start, end):
    """Whether the argument tokens [start, end) give a bare number as their value (a number not
    compared, masked or shifted, and not inside an index or a call of its own)."""
    depth = 0
    for j in range(start, end):
        kind, t, _ = toks[j]
        if t in ('(', '['):
            inner_call = t == '[' or (j > start and toks[j - 1][0] == 'name' and toks[j - 1][1] not in CASTS)
            depth += 1 if inner_call or depth else 0
        elif t in (')', ']') and depth:
            depth -= 1
        elif kind == 'number' and depth == 0:
            # A sign belongs to its number: "v >= -128" compares.
            k = j - 1 if j > start and toks[j - 1][1] in ('-', '+') and (
                j - 1 == start or toks[j - 2][0] == 'punct' and toks[j - 2][1] not in (')', ']')) else j
            before = toks[k - 1][1] if k > start else ''
            after = toks[j + 1][1] if j + 1 < end else ''
            if before in NOT_AN_OPCODE_AFTER or before in ('==', '!=', '<=', '>=') or \
                    after in ('==', '!=', '<=', '>=', '<', '>') or (before in ('<', '>') and toks[j - 2][1] == before):
                continue
            if before in ('<', '>'):
                continue
            return True
    return False


def opcode_names(root):
    """The named opcodes of core/opcodes.h by value (the first name of a value), and the values the
    opcode table marks as robot messages."""
    with open(os.path.join(root, 'core', 'opcodes.h'), encoding='utf-8') as f:
        enum = re.search(r'enum eOpcode : uint8_t \{(.*?)\n\};', f.read(), re.S).group(1)
    names = {}
    for name, value in re.findall(r'\b(opc\w+)\s*=\s*(0x[0-9A-Fa-f]+|\d+)', enum):
        names.setdefault(int(value, 0), name)
    with open(os.path.join(root, 'core', 'opcodes.cpp'), encoding='utf-8') as f:
        rows = re.findall(r'\{(0x[0-9A-F]{2}), (?:"[^"]*"|nullptr), \d+, \w+, (\w+)', f.read())
    messages = {int(code, 16) for code, kind in rows if kind != 'opTypeMessageNone'} & set(names)
    return names, messages - {0}


def hex_value(text):
    """The value of a hexadecimal literal, None for any other."""
    return int(text.rstrip('uUlL').replace("'", ''), 16) if text.lower().startswith('0x') else None


def left_operand(toks, op):
    """The index of the first token of the operand left of the operator at op."""
    return expression_start(toks, op, ('&', '|', ',', ';', '{', '}', '?', ':', '=', 'return', '!', '<<'))


def first_byte_reading(toks, start, end):
    """Whether the tokens [start, end) read a message's first byte or an opcode."""
    return bool(FIRST_BYTE.search(' '.join(t for _, t, _ in toks[start:end])))


def test_violations(text, path, byte_parameters_, opcode_positions, names, messages):
    """(line, what) of every robot message in a test or simulated robot that a bare number spells:
    a byte list or first byte in hex naming a message, a case of a switch on a first byte or an
    opcode, a first byte or opcode compared with a named opcode's number, a named opcode's number
    passed as an opcode. Lines marked as sending an unknown opcode on purpose pass."""
    toks = tokens(text)
    lines = text.split('\n')
    found = []
    for at, what, number in bare_first_bytes(text, path, byte_parameters_):
        if hex_value(number) in messages:
            found.append((at, what + ' naming ' + names[hex_value(number)]))
    found += bare_numbers_as_opcodes(
        toks, opcode_positions, first_byte_reading,
        lambda toks, i: hex_value(toks[i][1]) in names and i >= 2 and toks[i - 1][1] in ('==', '!=') and
        first_byte_reading(toks, left_operand(toks, i - 1), i - 1),
        lambda toks, start, end: end == start + 1 and hex_value(toks[start][1]) in messages)
    found += bare_expected_first_bytes(toks, path, messages)
    return sorted({(at, what) for at, what in found if not MARKED.search(lines[at - 1])})


def bare_expected_first_bytes(toks, path, messages):
    """(line, what) of every check (EXPECT_EQ, ASSERT_NE, ...) of a message's first byte or an
    opcode against a bare number that names a message: the other argument ends in [0] (masked with
    & 0xF7 or not) or in a name for an opcode, and it is not data the file names in NOT_MESSAGES."""
    found = []
    for i, (kind, t, at) in enumerate(toks):
        if not (kind == 'name' and CHECK_MACRO.fullmatch(t) and i + 1 < len(toks) and toks[i + 1][1] == '('):
            continue
        args = [toks[start:end] for start, end in arguments(toks, i + 1)]
        if len(args) != 2:
            continue
        for number, other in (args, args[::-1]):
            if len(number) == 1 and number[0][0] == 'number' and hex_value(number[0][1]) in messages and \
                    CHECKED_FIRST_BYTE.search(' '.join(x for _, x, _ in other)) and \
                    (path, other[0][1]) not in NOT_MESSAGES:
                found.append((at, 'a first byte or opcode is checked against a bare number'))
    return found


def sources(root, folders=FOLDERS):
    for top in folders:
        for d, _, names in os.walk(os.path.join(root, top)):
            for n in sorted(names):
                if n.endswith(('.h', '.cpp')):
                    yield os.path.relpath(os.path.join(d, n), root)


def self_check():
    """The check still sees the shapes it is for, whatever their names, and passes the named forms and
    the lists that are no bytes."""
    declarations = '\n'.join([
        'void Send(const char* pszName, std::initializer_list<uint8_t> bytes);',
        'struct CLink { bool Write(const std::vector<uint8_t>& request, int nRetries); };',
        'void MoveTo(CPoint where);', 'bool Contains(std::initializer_list<int> set, int n);',
        'void EncodeOpcodeOperands(int nOpcode);', 'void SetOpcode(int nCode);', 'void SetOwnOpcode(int nCode);',
        'void EmitOperation(const CSyntaxObject* pNode, COperand& destination, int nOperation, COperand& source,',
        '                   std::string_view strComment = {});'])
    caught = ['uint8_t msg[] = {0x12, uint8_t(nSource)};', 'const uint8_t request[6] = {\n    0xE6,\n    1};',
              'std::vector<uint8_t> bytes = {69, 1};', 'std::array<uint8_t, 2> reply{0x12, 3};',
              'std::vector<uint8_t> v;\nvoid F() { v = {0x63, 1}; }', 'void F() { Send("x", {0x71, n}); }',
              'void F() { link.Write({static_cast<uint8_t>(0x12), 3}, 2); }',
              'void F(std::vector<uint8_t>& out) { out.insert(out.end(), {0x12, 3}); }',
              'void F() { G(std::vector<uint8_t>{0x12, 3}); }', 'const uint8_t kRows[][2] = {{0x12, 3}, {0x63, 1}};',
              'uint8_t b[3];\nvoid F() { b[0] = 0x63; }',
              'std::vector<uint8_t> F(int n) {\n    if (n)\n        return {0x12, 3};\n    return {};\n}']
    passed = ['uint8_t msg[] = {opcGetValue, uint8_t(nSource)};', 'void F() { Send("x", {opcBStartTask, n}); }',
              'const uint8_t kRows[][2] = {{opcGetValue, 3}, {opcUploadMemoryContents, 1}};',
              'int F() { if (x) { return 0; } }', 'std::vector<std::string> names = {"a"};',
              'void F() { for (int i : {1, 2}) G(i); }', 'void F() { MoveTo({0, nLine}); }',
              'bool F(int a) { return Contains({0, 45}, a); }', 'void F() { std::fill(p, q, uint8_t{1}); }',
              'enum eKind : uint8_t { kindA = 1 };', 'struct CBytes { uint8_t a = 1; };',
              'std::vector<uint8_t> F() {\n    return {opcGetValue, 3};\n}',
              'std::pair<int, int> F() {\n    return {0, 1};\n}']
    with tempfile.TemporaryDirectory() as folder:
        header = os.path.join(folder, 'declarations.h')
        with open(header, 'w', encoding='utf-8') as f:
            f.write(declarations + '\n')
        byte_positions, opcode_positions = parameters([header])
    missed = []
    for sample in caught:
        if not violations(sample, '', byte_positions):
            missed.append('the check misses: ' + sample.replace('\n', ' '))
    for sample in passed:
        if violations(sample, '', byte_positions):
            missed.append('the check takes for a bare message: ' + sample.replace('\n', ' '))
    # The code generator's opcodes: arguments, comparisons and cases.
    caught = ['void F() { EncodeOpcodeOperands(0x76); }', 'void F() { EmitOperation(p, d, 0x7D, s); }',
              'void F() { EncodeOpcodeOperands((bSigned ? 0x48 : 0x30) + k); }', 'void F() { SetOpcode(0x27); }',
              'bool F() { return p->GetOpcode() != 0xA8; }', 'bool F(int nOperation) { return nOperation == 0xA0; }',
              'int F(int nOpcode) { switch (nOpcode) { case 0xA7: return 1; default: return 0; } }']
    passed = ['void F() { EncodeOpcodeOperands(opcAssignByte + k); }', 'void F() { SetOwnOpcode(n == 0 && m ? m : f); }',
              'void F() { SetOpcode(nCode & 0xFF); }', 'void F() { EmitOperation(p, d, gopAssign, s, "x"); }',
              'void F() { EncodeOpcodeOperands(kForms[2]); }', 'int F(int nType) { switch (nType) { case 2: return 1; } }',
              'bool F(int nCount) { return nCount == 3; }',
              'int F(int nOpcode) { switch (nOpcode) { case opcReturn: { switch (n) { case 1: return 1; } } } }',
              'void F() { EncodeOpcodeOperands(v >= -128 && v <= 127 ? opcAssignLong : opcAssignByte); }']
    for sample in caught:
        if not bare_opcodes(sample, opcode_positions):
            missed.append('the check misses: ' + sample)
    for sample in passed:
        if bare_opcodes(sample, opcode_positions):
            missed.append('the check takes for a bare opcode: ' + sample)
    # The tests' messages: a list in hex naming one, a case of a switch on a first byte or an
    # opcode, a first byte or opcode compared with or passed as a named opcode's number; data,
    # decimals, replies and a line marked as an unknown opcode on purpose pass.
    with tempfile.TemporaryDirectory() as folder:
        header = os.path.join(folder, 'fixture.h')
        with open(header, 'w', encoding='utf-8') as f:
            f.write('bool Exchange(std::initializer_list<uint8_t> msg, int nReply);\n'
                    'std::vector<Bytes> Sent(uint8_t nOpcode);\n')
        byte_positions, opcode_positions = parameters([header])
    names = {0x10: 'opcAlive', 0x12: 'opcGetValue', 0xC5: 'opcPlayTone', 0x2B: 'opcAssignByByteConstant'}
    messages = {0x10, 0x12, 0xC5}
    caught = ['void F() { Exchange({0x10}, 1); }', 'void F() { uint8_t msg[] = {0x12, 0, 1}; }',
              'void F() { const std::vector<uint8_t> m = {\n    0x12,\n    0, 1}; }',
              'uint8_t m[3];\nvoid F() { m[0] = 0x12; }', 'void F() { Sent(0x12); }',
              'int F(const uint8_t* m) { switch (m[0] & 0xF7) { case 0xC5: return 1; } return 0; }',
              'int F(int nOpcode) { switch (nOpcode) { case 0x99: return 1; } return 0; }',
              'bool F(const Bytes& m) { return !m.empty() && (m[0] & 0xF7) == 0x12; }',
              'void F() { EXPECT_EQ(0x12, Sent()[0][0]); }', 'void F() { ASSERT_NE(m[0] & 0xF7, 0xC5) << 1; }',
              'void F() { EXPECT_EQ(0x10, pair.nPreviousOpcode); }',
              'bool F(int op) { return op == 0x2B; }', 'int F() { return b(0) != 0xC5 ? 1 : 2; }']
    passed = ['void F() { Exchange({opcAlive}, 1); }', 'void F() { uint8_t msg[] = {18, 0, 1}; }',
              'void F() { uint8_t reply[] = {0xED, 0, 1}; }', 'void F() { Sent(opcGetValue); }',
              'int F(const uint8_t* m) { switch (m[0] & 0xF7) { case opcPlayTone: return 1; } return 0; }',
              'int F(const uint8_t* m) {\n    switch (m[0]) {\n    case 0x99: // an unknown opcode\n        return 1;\n'
              '    }\n    return 0;\n}',
              'int F(const COperand& op) { switch (op.nType) { case 2: return 1; } return 0; }',
              'bool F(const Bytes& m) { return m[1] == 0x12; }', 'bool F(int nCount) { return nCount == 0x12; }',
              'void F() { EXPECT_EQ(0x12, sent[2][1]); }', 'void F() { EXPECT_EQ(0x12, ports[0].nMode); }',
              'void F() { EXPECT_EQ(0x2B, m[0]); }']
    for sample in caught:
        if not test_violations(sample, '', byte_positions, opcode_positions, names, messages):
            missed.append('the check misses in a test: ' + sample.replace('\n', ' '))
    for sample in passed:
        if test_violations(sample, '', byte_positions, opcode_positions, names, messages):
            missed.append('the check takes for a bare message in a test: ' + sample.replace('\n', ' '))
    return missed


def main():
    root = sys.argv[1]
    if not parsed_sources.have_ctags():
        print('robot_message_names_test needs universal-ctags (scripts/setup.sh installs it)')
        sys.exit(1)
    failures = self_check()
    declaring = [os.path.join(d, n) for top in DECLARING for d, _, names in os.walk(os.path.join(root, top))
                 for n in sorted(names) if n.endswith(('.h', '.cpp'))]
    byte_positions, opcode_positions = parameters(declaring)
    for path in sources(root):
        with open(os.path.join(root, path), encoding='utf-8') as f:
            text = f.read()
        lines = text.split('\n')
        found = violations(text, path, byte_positions)
        if path.startswith(CODE_GENERATOR):
            found += bare_opcodes(text, opcode_positions)
        for at, what in found:
            failures.append(f'{path}:{at}: {what}: {lines[at - 1].strip()}')
    # The tests pass lists to their own helpers too (Send, Exchange, Sent(nOpcode)).
    test_paths = [p for p in sources(root, TEST_FOLDERS) if not p.startswith(NOT_TESTED_AS_MESSAGES)]
    byte_positions, opcode_positions = parameters(declaring + [os.path.join(root, p) for p in test_paths])
    names, messages = opcode_names(root)
    for path in test_paths:
        with open(os.path.join(root, path), encoding='utf-8') as f:
            text = f.read()
        lines = text.split('\n')
        for at, what in test_violations(text, path, byte_positions, opcode_positions, names, messages):
            failures.append(f'{path}:{at}: {what}: {lines[at - 1].strip()}')

    if failures:
        print('robot messages and instructions that open with a bare number instead of their opcode\'s name:')
        print('\n'.join(failures))
        sys.exit(1)
    print('every robot message and instruction opens with its named opcode')


if __name__ == '__main__':
    main()
