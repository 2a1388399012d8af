#!/usr/bin/env python3
"""Writes the entity-map files of data/Entities/ from the XHTML 1.0 entity sets.

The declarations come from Debian's w3c-sgml-lib package (xhtml-lat1.ent,
xhtml-symbol.ent, xhtml-special.ent under /usr/share/xml/w3c-sgml-lib). Each set
becomes one map file in the program's ".asc" format: a UTF-8 byte-order mark, the
magic "VMKO ISO" and a line break, then one line per entity

    <character> &<name>;          (both directions)
    <character> &#<number>; n     (entity to native only: the numeric form is read back,
                                   but a character always turns into its named entity)

The quotation marks map one way only (entity to native), so that converting text
to entities does not rewrite every quote. Run once; the output is committed.
Usage: tools/gen_entity_maps.py [output folder]
"""
import os
import re
import sys

SOURCES = [
    ("xhtml-lat1.ent", "XHTML Latin 1.asc"),
    ("xhtml-symbol.ent", "XHTML Symbols.asc"),
    ("xhtml-special.ent", "XHTML Markup and Typography.asc"),
]
ONE_WAY = {"quot", "apos"}
ROOT = "/usr/share/xml/w3c-sgml-lib"
DECLARATION = re.compile(r'<!ENTITY\s+([A-Za-z][A-Za-z0-9]*)\s+"([^"]*)"\s*>')
NUMERIC = re.compile(r"&#(x[0-9A-Fa-f]+|[0-9]+);")


def find(name):
    for folder, _, files in sorted(os.walk(ROOT)):
        if name in files:
            return os.path.join(folder, name)
    sys.exit(f"{name} not found under {ROOT}: install the w3c-sgml-lib package")


def expand(value):
    # Some values are escaped twice ("&#38;#60;" for "<"): expand until one character is left.
    while NUMERIC.search(value):
        value = NUMERIC.sub(lambda m: chr(int(m.group(1)[1:], 16) if m.group(1)[0] == "x"
                                          else int(m.group(1))), value, count=1)
        if len(value) == 1:
            break
    if len(value) != 1:
        sys.exit(f"unexpected entity value {value!r}")
    return value


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data", "Entities")
    os.makedirs(out_dir, exist_ok=True)
    total = 0
    for source, target in SOURCES:
        with open(find(source), encoding="utf-8") as f:
            entities = DECLARATION.findall(f.read())
        lines = ["VMKO ISO"]
        for name, value in entities:
            char = expand(value)
            both = " n" if name in ONE_WAY else ""
            lines.append(f"{char} &{name};{both}")
            lines.append(f"{char} &#{ord(char)}; n")
        with open(os.path.join(out_dir, target), "w", encoding="utf-8-sig", newline="\n") as f:
            f.write("\n".join(lines) + "\n")
        print(f"{target}: {len(entities)} entities")
        total += len(entities)
    print(f"total: {total} entities")


if __name__ == "__main__":
    main()
