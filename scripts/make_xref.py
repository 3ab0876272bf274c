#!/usr/bin/env python3
"""Builds the help cross-reference index "BuiltInVariables.XRef" from the code-template file and
the sample programs: for every template's keyword, the samples that use it as a whole word
outside comments.

    make_xref.py TEMPLATE_FILE SAMPLES_FOLDER OUTPUT_FILE

Format (little-endian, every count and index 16 bits; a string is a byte count and its bytes):
file count, file names (relative to the samples folder), keyword count, then per keyword its
name, its reference count and the file indexes.
"""
import os
import struct
import sys

LEVEL_LETTERS = set("BASIbasi")


def logical_lines(text):
    line = ""
    for physical in text.replace("\r\n", "\n").split("\n"):
        physical = physical.lstrip(" \t")
        if not physical:
            if line:
                yield line
                line = ""
            continue
        if physical.endswith("\\"):
            line += physical[:-1].rstrip(" \t") + " "
            continue
        yield line + physical
        line = ""
    if line:
        yield line


def template_text(line):
    rest = line
    fields = []
    after_four = ""
    for n in range(5):
        if n == 4:
            after_four = rest
        rest = rest.strip(" \t")
        comma = rest.find(",")
        if comma < 0:
            fields.append(rest)
            continue
        fields.append(rest[:comma])
        rest = rest[comma + 1:]
    if not (len(fields[4]) == 1 and fields[4] in LEVEL_LETTERS):
        rest = after_four
    comment = rest.find("//")
    return (rest[:comment] if comment > 0 else rest).strip(" \t")


def cut_keyword(text):
    cuts = [i for i in (text.find(c, 1) for c in ";[(") if i > 0]
    return text[:min(cuts)] if cuts else text


def is_word(c):
    return c.isalnum() or c == "_"


def occurs(keyword, text):
    """True when the keyword stands as a whole word outside comments."""
    block = line_comment = False
    previous = ""
    n = 0
    while n < len(text):
        c = text[n]
        nxt = text[n + 1] if n + 1 < len(text) else ""
        if block:
            if c == "*" and nxt == "/":
                block = False
                n += 1
                c = "/"
        elif line_comment:
            if c in "\r\n":
                line_comment = False
        elif c == "/" and nxt == "*":
            block = True
            n += 1
        elif c == "/" and nxt == "/":
            line_comment = True
            n += 1
        elif not is_word(previous) and text.startswith(keyword, n):
            after = n + len(keyword)
            if after >= len(text) or not is_word(text[after]):
                return True
        previous = c
        n += 1
    return False


def pack_string(text):
    data = text.encode("latin-1", "replace")[:199]
    return struct.pack("<H", len(data)) + data


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    template_path, samples_folder, output_path = sys.argv[1:]
    with open(template_path, encoding="latin-1") as f:
        keywords = []
        for line in logical_lines(f.read()):
            if line.startswith("//"):
                continue
            keyword = cut_keyword(template_text(line))
            if keyword and keyword not in keywords:
                keywords.append(keyword)
    samples = []
    for folder, _, names in os.walk(samples_folder):
        for name in names:
            if name.endswith((".c", ".h")):
                path = os.path.join(folder, name)
                samples.append(os.path.relpath(path, samples_folder).replace(os.sep, "/"))
    samples.sort()
    texts = []
    for name in samples:
        with open(os.path.join(samples_folder, name), encoding="latin-1") as f:
            texts.append(f.read())
    out = struct.pack("<H", len(samples)) + b"".join(pack_string(s) for s in samples)
    out += struct.pack("<H", len(keywords))
    for keyword in keywords:
        refs = [i for i, text in enumerate(texts) if occurs(keyword, text)]
        out += pack_string(keyword) + struct.pack("<H", len(refs)) + b"".join(struct.pack("<H", i) for i in refs)
    temporary = output_path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(out)
    os.replace(temporary, output_path)


if __name__ == "__main__":
    main()
