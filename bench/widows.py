#!/usr/bin/env python3
"""Paragraphs that MAKELST fills anew and that end in one word after a long line, against GNU
`fmt -w 66` on the same paragraphs.

Usage: bench/widows.py MAKELST [FORTUNE-DIR]   (FORTUNE-DIR: /usr/share/games/fortunes)

The paragraphs are those of Debian's Italian, English, Debian-hints and Chinese collections that
hold a line wider than the box, split as MAKELST splits a quote into paragraphs. Each goes to
MAKELST alone, as an entry under a tag line of its own, and the words MAKELST wrote for it go to
fmt, so both fill the same words in the same code page. A paragraph counts when it is laid out
on two lines or more, its last line holds one word, and the line before reaches column 44 (two
thirds of the box) or beyond. Paragraphs MAKELST leaves out (drawn, mostly question marks) or
keeps as they are (its lines fit once escape sequences are gone) are not counted for either.
"""
import os
import re
import subprocess
import sys
import tempfile

WIDTH = 66        # the last column a line of text may reach
SHORT_LINE = 44   # a line that ends before this column ends its paragraph

def collections(root):
    def files(names):
        return [os.path.join(root, n) for n in names if os.path.isfile(os.path.join(root, n))]

    minimal = ["fortunes", "literature", "riddles"]
    chinese = ["chinese", "song100", "tang300"]
    italian_dir = os.path.join(root, "it")
    italian = sorted(os.path.join(italian_dir, n) for n in os.listdir(italian_dir)
                     if not n.endswith((".dat", ".u8")) and n != "debian-hints") \
        if os.path.isdir(italian_dir) else []
    hints = files(["debian-hints"]) + sorted(
        os.path.join(root, d, "debian-hints") for d in os.listdir(root)
        if os.path.isfile(os.path.join(root, d, "debian-hints")))
    taken = set(minimal + chinese + ["debian-hints"])
    english = sorted(os.path.join(root, n) for n in os.listdir(root)
                     if n not in taken and not n.endswith((".dat", ".u8"))
                     and os.path.isfile(os.path.join(root, n))
                     and not os.path.islink(os.path.join(root, n)))
    return [("Italian", italian), ("English (fortunes)", english),
            ("English (fortunes-min)", files(minimal)), ("Debian hints", hints),
            ("Chinese", files(chinese))]

def entries(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8", errors="replace")
    entry = []
    for line in text.split("\n"):
        if line.rstrip("\r") == "%":
            yield entry
            entry = []
        else:
            entry.append(visible(line))
    yield entry

def visible(line):
    """A line as the layout sees it: escape sequences and control characters gone, TABs
    expanded, trailing blanks dropped."""
    line = re.sub(r"\x1b(\[[\x20-\x3f]*[\x40-\x7e]?|[\x20-\x2f]*[\x30-\x7e]?)", "", line)
    line = "".join(c for c in line if c == "\t" or ord(c) >= 0x20 and c != "\x7f")
    return line.expandtabs(8).rstrip()

def looks_drawn(line):
    gaps = len(re.findall(r" {3,}", line))
    letters = sum(1 for c in line if c.isalnum() or ord(c) >= 0x80)
    symbols = sum(1 for c in line if c != " " and not c.isalnum() and ord(c) < 0x80
                  and c not in ".,;:!?'\"()-")
    return gaps >= 2 or symbols > letters

def paragraphs(entry):
    """The paragraphs of text of an entry that hold a line wider than the box."""
    lines, kind, body = [], None, 0

    def end():
        nonlocal lines, kind
        if kind == "text" and any(len(l) > WIDTH for l in lines) \
                and not any(looks_drawn(l) for l in lines if len(l) > WIDTH):
            yield list(lines)
        lines, kind = [], None

    for line in entry:
        if not line.strip():
            yield from end()
            continue
        indent = len(line) - len(line.lstrip(" "))
        rest = line[indent:]
        head = rest.startswith("--")
        label = re.match(r"\S+ {2,}\S", rest) is not None
        dialogue = rest.startswith("- ")
        goes_on = False
        if not (head or label or dialogue):
            if kind == "text":
                goes_on = len(lines) == 1 or indent == body
            elif kind == "attribution":
                goes_on = indent > 0
        if goes_on:
            if kind == "text" and len(lines) == 1:
                body = indent
        else:
            yield from end()
            kind = "attribution" if head else "text"
            body = len(re.match(r"\S+ +", rest).group(0)) + indent if label else indent
        lines.append(line)
        if kind == "text" and len(line) <= WIDTH and len(line) < SHORT_LINE:
            yield from end()
    yield from end()

def refilled(before, after):
    """Whether MAKELST filled the paragraph anew rather than keeping its lines."""
    return [len(l.split()) for l in before] != [len(l.split()) for l in after]

def widowed(lines):
    lines = [l.rstrip() for l in lines if l.strip()]
    return len(lines) >= 2 and len(lines[-1].split()) == 1 and len(lines[-2]) >= SHORT_LINE

def made(makelst, chosen):
    """The lines MAKELST writes for each paragraph, by its tag; None where it left one out."""
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "in.txt")
        with open(source, "w", encoding="utf-8") as f:
            for k, lines in enumerate(chosen):
                f.write("=tag %d\n\n%s\n%%\n" % (k, "\n".join(lines)))
        library = os.path.join(work, "out.lst")
        subprocess.run([makelst, "--max-lines", "999", source, "-o", library],
                       stderr=subprocess.DEVNULL, check=False)
        quotes = [None] * len(chosen)
        current, body = None, []
        with open(library, "rb") as f:
            for raw in f.read().split(b"\r\n"):
                line = raw.decode("latin-1")
                if line.startswith("=tag "):
                    current, body = int(line[5:]), []
                elif line.startswith("~"):
                    if current is not None:
                        quotes[current] = [l for l in body if l.strip()]
                    current = None
                elif current is not None:
                    body.append(line)
        return quotes

def fmt(lines):
    indent = len(lines[-1]) - len(lines[-1].lstrip(" ")) if len(lines) > 1 else 0
    words = " ".join(" ".join(l.split()) for l in lines)
    out = subprocess.run(["fmt", "-w", str(WIDTH - indent)], input=words.encode("latin-1"),
                         stdout=subprocess.PIPE, check=True).stdout.decode("latin-1")
    return [" " * indent + l for l in out.split("\n") if l.strip()]

def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    makelst = sys.argv[1]
    root = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/games/fortunes"
    print("| collection | files | paragraphs filled | one word last, MAKELST | fmt -w 66 |")
    print("|---|---|---|---|---|")
    totals = [0, 0, 0, 0]
    for name, paths in collections(root):
        chosen = [p for path in paths for e in entries(path) for p in paragraphs(e)]
        quotes = made(makelst, chosen)
        filled = [q for p, q in zip(chosen, quotes) if q and refilled(p, q)]
        ours = sum(1 for q in filled if widowed(q))
        theirs = sum(1 for q in filled if widowed(fmt(q)))
        row = [len(paths), len(filled), ours, theirs]
        totals = [a + b for a, b in zip(totals, row)]
        print("| %s | %d | %d | %d | %d |" % (name, *row))
    print("| all | %d | %d | %d | %d |" % tuple(totals))

if __name__ == "__main__":
    main()
