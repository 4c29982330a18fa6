#!/usr/bin/env python3
"""Checks the README and the pages under docs/ as a reader follows them.

Every relative link of README.md and docs/*.md must name a file or folder that exists, and where
it names an anchor (page.md#heading, or #heading on the same page) a heading of that page must
give that anchor as GitHub makes them. The README keeps to --readme-lines lines; no line of
these pages is wider than --width characters. Links inside code (fenced blocks, `spans`) are
text, not links. Each problem is printed as "<file>:<line>: <what>"; the exit status is 1 when
there is any.

    CheckDocs.py <source tree> [--readme-lines N] [--width N]
"""
import argparse
import functools
import re
import sys
from pathlib import Path

FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")
# [text](target) and ![alt](target), with an optional "title" after the target.
INLINE_LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_DEFINITION = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s+\"[^\"]*\")?\s*$")
HTML_ANCHOR = re.compile(r"<a\s+(?:id|name)=\"([^\"]+)\"")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def prose_lines(text):
    """The lines of a page with their numbers, fenced code blocks left out."""
    fenced = False
    for number, line in enumerate(text.splitlines(), start=1):
        if FENCE.match(line):
            fenced = not fenced
            continue
        if not fenced:
            yield number, line


def slug(heading):
    """The anchor GitHub gives a heading: its text in lower case, links reduced to their text,
    code shown as text and HTML tags left out, every character that is not a letter, digit,
    space, hyphen or underscore dropped, spaces made hyphens."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = CODE_SPAN.sub(lambda span: span.group(0).strip("`").replace("<", "").replace(">", ""), text)
    text = re.sub(r"<[^>]+>", "", text).strip().lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


@functools.cache
def anchors_of(path):
    """The anchors a page offers: one per heading (a repeated one numbered -1, -2, ... as GitHub
    numbers it) and the explicit <a id="..."> ones."""
    found, seen = set(), {}
    for _, line in prose_lines(path.read_text(encoding="utf-8")):
        heading = HEADING.match(line)
        if heading:
            base = slug(heading.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            found.add(base if count == 0 else f"{base}-{count}")
        found.update(HTML_ANCHOR.findall(line))
    return frozenset(found)


def targets(line):
    """The link targets of one line of prose, code spans left out."""
    line = CODE_SPAN.sub("", line)
    definition = REFERENCE_DEFINITION.match(line)
    if definition:
        return [definition.group(1)]
    return INLINE_LINK.findall(line)


def check_page(page, root, width, problems):
    name = page.relative_to(root).as_posix()
    text = page.read_text(encoding="utf-8")
    for number, line in enumerate(text.splitlines(), start=1):
        if len(line) > width:
            problems.append(f"{name}:{number}: the line is {len(line)} characters wide, more than {width}")
    links = 0
    for number, line in prose_lines(text):
        for target in targets(line):
            if SCHEME.match(target):
                continue
            links += 1
            file_part, _, anchor = target.partition("#")
            linked = (page.parent / file_part).resolve() if file_part else page
            if not linked.exists():
                problems.append(f"{name}:{number}: the link '{target}' names no file")
            elif anchor and linked.suffix == ".md" and anchor not in anchors_of(linked):
                problems.append(f"{name}:{number}: the link '{target}' names no heading of {linked.name}")
    return links


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root", type=Path)
    parser.add_argument("--readme-lines", type=int, default=300)
    parser.add_argument("--width", type=int, default=120)
    arguments = parser.parse_args()
    root = arguments.root.resolve()
    readme = root / "README.md"
    if not readme.is_file():
        print(f"{root} holds no README.md")
        return 1
    pages = [readme] + sorted((root / "docs").glob("*.md"))
    problems = []
    links = sum(check_page(page, root, arguments.width, problems) for page in pages)
    lines = len(readme.read_text(encoding="utf-8").splitlines())
    if lines > arguments.readme_lines:
        problems.append(f"README.md: {lines} lines, more than {arguments.readme_lines}")
    for problem in problems:
        print(problem)
    print(f"{links} links checked in {len(pages)} pages, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
