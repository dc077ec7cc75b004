#!/usr/bin/env python3
"""Every link between the README and the documents in docs/ leads somewhere: a relative link
names a file of the tree, and a #fragment names a heading of the document it points into (as
GitHub makes heading anchors: lower case, punctuation dropped, spaces as hyphens). Links to
other sites are not followed.

    documentation_links.py SOURCE_DIR
"""
import pathlib
import re
import sys

LINK = re.compile(r"\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#+\s+(.*?)\s*$", re.MULTILINE)
FENCE = re.compile(r"^```.*?^```", re.MULTILINE | re.DOTALL)


def anchors(path):
    text = FENCE.sub("", path.read_text(encoding="utf-8"))
    found = set()
    for heading in HEADING.findall(text):
        slug = re.sub(r"[^\w\- ]", "", heading.lower()).replace(" ", "-")
        found.add(slug)
    return found


def main():
    source = pathlib.Path(sys.argv[1]).resolve()
    documents = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
    failures = []
    for document in documents:
        text = FENCE.sub("", document.read_text(encoding="utf-8"))
        for target in LINK.findall(text):
            if re.match(r"^[a-z]+:", target) or target.startswith("<"):
                continue
            name, _, fragment = target.partition("#")
            linked = (document.parent / name).resolve() if name else document
            where = f"{document.relative_to(source)}: ({target})"
            if not linked.exists():
                failures.append(f"{where} names no file")
            elif fragment and (linked.suffix != ".md" or fragment not in anchors(linked)):
                failures.append(f"{where} names no heading of {linked.relative_to(source)}")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        return 1
    print(f"documentation links: all links of {len(documents)} documents lead somewhere")
    return 0


if __name__ == "__main__":
    sys.exit(main())
