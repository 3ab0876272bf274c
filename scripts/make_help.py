#!/usr/bin/env python3
"""Builds the help book's Function Library pages from the code-template file, so that the help and
the Function Library describe every built-in name alike: one page per category, one entry per
record (what it does, its declaration from the system include, its parameters and an example),
an overview page, the book's contents and index with these pages added, and the list of the
sample programs on the "Sample Programs" page, each with its opening comment.

    make_help.py DATA_FOLDER OUTPUT_FOLDER

DATA_FOLDER holds Includes/BuiltInVariables.txt, Includes/VeltraIncludes.h and the book's own
Veltra.hhc, Veltra.hhk and Veltra.hhp; OUTPUT_FOLDER receives those three files with the entries
added, the pages under "Veltra Documentation/Function Library" and the samples' page.
"""
import html
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_xref  # noqa: E402  (the template file's reading rules)

PAGES = "Veltra Documentation/Function Library"
OVERVIEW = "Veltra Documentation/Function Library.htm"
LEVELS = {"B": "Basic", "A": "Advanced", "S": "Super User", "I": "Internal"}


def records(text):
    """(category, subcategory, platforms, level, template text, help) of every record line."""
    for line in make_xref.logical_lines(text):
        if line.startswith("//"):
            continue
        fields = [f.strip(" \t") for f in line.split(",", 5)]
        if len(fields) < 6 or len(fields[4]) != 1 or fields[4] not in make_xref.LEVEL_LETTERS:
            continue
        rest = fields[5]
        comment = rest.find("//")
        help_text = rest[comment + 2:].strip(" \t").replace("\\n ", "\\n") if comment > 0 else ""
        yield fields[0], fields[1], fields[2], fields[4].upper(), make_xref.template_text(line), help_text


def platform_names(letters):
    if letters.upper() == "ALL":
        return "RCX, NXT and TETRIX"
    names = [n for letter, n in (("R", "RCX"), ("N", "NXT"), ("T", "TETRIX")) if letter in letters.upper()]
    return " and ".join([", ".join(names[:-1]), names[-1]]) if len(names) > 1 else "".join(names)


def declarations(include_text):
    """name -> declaration as a program would write it, from the system include's lines."""
    found = {}
    for line in include_text.split("\n"):
        m = re.match(r"\s*intrinsic\s+(\w+)\s+variable\((\w+),\s*\w+,\s*\w+,\s*(\w+)\)", line)
        if m:
            found.setdefault(m.group(2), "%s %s[%s]" % (m.group(1), m.group(2), m.group(3)))
            continue
        m = re.match(r"\s*intrinsic\s+(\w+)\s+variableIndex\((\w+),", line)
        if m:
            found.setdefault(m.group(2), "%s %s" % (m.group(1), m.group(2)))
            continue
        m = re.match(r"\s*(?:intrinsic|inline)\s+(\w+)\s+(\w+)\(([^)]*)\)", line)
        if m:
            found.setdefault(m.group(2), "%s %s(%s)" % (m.group(1), m.group(2), m.group(3).strip()))
            continue
        m = re.match(r"\s*const\s+(\w+)\s+(\w+)\s*=\s*(\w+);", line)
        if m:
            found.setdefault(m.group(2), "const %s %s = %s" % m.groups())
    return found


def parameters(declaration):
    m = re.search(r"\(([^)]*)\)", declaration or "")
    if not m or not m.group(1).strip():
        return []
    return [p.strip() for p in m.group(1).split(",")]


def page_name(category):
    return re.sub(r"[^A-Za-z0-9 ]", "", category)


def entry_html(record, declaration):
    category, _, letters, level, text, help_text = record
    keyword = make_xref.cut_keyword(text)
    lines = help_text.split("\\n")
    example = ""
    description = []
    for line in lines:
        if line.startswith("Example: "):
            example = line[len("Example: "):]
        else:
            description.append(line)
    out = ['<a name="%s"></a><h3>%s</h3>' % (html.escape(keyword), html.escape(text))]
    out.append("<p>%s</p>" % html.escape(" ".join(description), quote=False))
    if declaration:
        out.append("<p><b>Declaration:</b> <code>%s</code></p>" % html.escape(declaration))
    params = parameters(declaration)
    if params:
        out.append("<p><b>Parameters:</b></p><ul>")
        out.extend("<li><code>%s</code></li>" % html.escape(p) for p in params)
        out.append("</ul>")
    elif "[" in text:
        out.append("<p><b>Index:</b> the device, in square brackets.</p>")
    if example:
        out.append("<p><b>Example:</b></p><pre>%s</pre>" % html.escape(example))
    out.append("<p><i>%s; menu level %s.</i></p>" % (platform_names(letters), LEVELS[level]))
    return "\n".join(out)


def write_atomically(path, text):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "w", encoding="latin-1") as f:
        f.write(text)
    os.replace(temporary, path)


def sitemap_item(name, local):
    return ('<LI> <OBJECT type="text/sitemap">\n<param name="Name" value="%s">\n'
            '<param name="Local" value="%s">\n</OBJECT>\n' % (html.escape(name), html.escape(local)))


def sample_summary(path):
    """The sample's opening comment, up to its first empty comment line."""
    lines = []
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("//") or not line[2:].strip():
                break
            lines.append(line[2:].strip())
    return " ".join(lines)


def write_sample_list(data, output):
    """The "Sample Programs" page with the list of the samples, each with what it shows."""
    page = "Veltra Documentation/Sample Programs.htm"
    with open(os.path.join(data, page), encoding="latin-1") as f:
        text = f.read()
    samples = os.path.join(data, "Sample Programs")
    folders = [("RCX", "RCX"), ("NXT", "NXT"), ("NXT/TETRIX", "TETRIX")]
    listing = []
    for folder, title in folders:
        names = sorted(n for n in os.listdir(os.path.join(samples, folder)) if n.endswith(".c"))
        listing.append("<h3>%s (folder <code>%s</code>)</h3>\n<ul>" % (title, folder))
        for name in names:
            listing.append("<li><b>%s</b>: %s</li>" % (html.escape(name[:-2]), html.escape(
                sample_summary(os.path.join(samples, folder, name)).split(": ", 1)[-1], quote=False)))
        listing.append("</ul>")
    at = text.rfind("</body>")
    write_atomically(os.path.join(output, page), text[:at] + "\n".join(listing) + "\n" + text[at:])


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    data, output = sys.argv[1:]
    with open(os.path.join(data, "Includes", "BuiltInVariables.txt"), encoding="latin-1") as f:
        shown = [r for r in records(f.read()) if r[3] != "I"]  # the compiler's own names stay out
    with open(os.path.join(data, "Includes", "VeltraIncludes.h"), encoding="latin-1") as f:
        declared = declarations(f.read())
    categories = []
    for record in shown:
        if record[0] not in categories:
            categories.append(record[0])
    index = []
    for category in categories:
        page = "%s/%s.htm" % (PAGES, page_name(category))
        body = ["<html>\n<head><title>%s</title></head>\n<body>" % html.escape(category),
                "<h2>Function Library: %s</h2>" % html.escape(category),
                '<p><a href="../Function Library.htm">All the categories</a></p>']
        for record in shown:
            if record[0] == category:
                keyword = make_xref.cut_keyword(record[4])
                body.append(entry_html(record, declared.get(keyword)))
                index.append((keyword, "%s#%s" % (page, keyword)))
        body.append("</body>\n</html>\n")
        write_atomically(os.path.join(output, page), "\n".join(body))
    overview = ["<html>\n<head><title>Function Library</title></head>\n<body>", "<h2>Function Library</h2>",
                "<p>Every built-in name of the robot language, as the Function Library pane lists it: what it "
                "does, how it is declared, its parameters and an example. A name is shown only for the "
                "controllers it exists on and from the menu level given with it.</p>"]
    for category in categories:
        overview.append('<h3><a href="Function Library/%s.htm">%s</a></h3><p>' %
                        (page_name(category), html.escape(category)))
        names = [make_xref.cut_keyword(r[4]) for r in shown if r[0] == category]
        overview.append(", ".join('<a href="Function Library/%s.htm#%s"><code>%s</code></a>' %
                                  (page_name(category), n, n) for n in names) + "</p>")
    overview.append("</body>\n</html>\n")
    write_atomically(os.path.join(output, OVERVIEW), "\n".join(overview))

    write_sample_list(data, output)

    with open(os.path.join(data, "Veltra.hhc"), encoding="latin-1") as f:
        contents = f.read()
    book = sitemap_item("Function Library", OVERVIEW) + "<UL>\n" + "".join(
        sitemap_item(c, "%s/%s.htm" % (PAGES, page_name(c))) for c in categories) + "</UL>\n"
    at = contents.rfind("</UL>")
    write_atomically(os.path.join(output, "Veltra.hhc"), contents[:at] + book + contents[at:])

    with open(os.path.join(data, "Veltra.hhk"), encoding="latin-1") as f:
        keywords = f.read()
    taken = set(re.findall(r'<param name="Name" value="([^"]*)">', keywords))
    added = "".join(sitemap_item(name, local) for name, local in sorted(index, key=lambda e: e[0].lower())
                    if name not in taken)
    at = keywords.rfind("</UL>")
    write_atomically(os.path.join(output, "Veltra.hhk"), keywords[:at] + added + keywords[at:])

    with open(os.path.join(data, "Veltra.hhp"), encoding="latin-1") as f:
        project = f.read().rstrip("\n") + "\n"
    project += OVERVIEW + "\n" + "".join("%s/%s.htm\n" % (PAGES, page_name(c)) for c in categories)
    write_atomically(os.path.join(output, "Veltra.hhp"), project)


if __name__ == "__main__":
    main()
