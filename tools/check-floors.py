#!/usr/bin/env python3
"""Checks the includes of src/: each points to the same or a lower floor, and no two
folders include each other, directly or round a circle. Prints each fault; exits 1 on any."""
import os
import re
import sys

FLOORS = [["platform/runtime"], ["platform/bytes"], ["platform/gui"], ["platform/net"], ["platform/desktop"], ["xml"],
          ["dtd"], ["text"], ["validation"], ["services"], ["document"], ["widgets"],
          ["ui/properties", "ui/toolbar", "ui/utility", "ui/preferences", "ui/validation", "find", "holders"],
          ["editor"], ["shell"]]
FLOOR = {folder: level for level, folders in enumerate(FLOORS) for folder in folders}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(path):
    for folder in sorted(FLOOR, key=len, reverse=True):
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    faults = []
    edges = {}
    for dirpath, _, names in os.walk(root):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(dirpath, name), root)
            here = folder_of(path)
            if here is None:
                faults.append(f"{path}: folder has no floor")
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    there = folder_of(m.group(1))
                    if there is None or there == here:
                        continue
                    if FLOOR[there] > FLOOR[here]:
                        faults.append(f"{path}:{number}: {here} includes {m.group(1)} of the higher {there}")
                    edges.setdefault(here, set()).add(there)
    # A circle between folders: a folder that reaches itself.
    def reaches(start):
        seen, todo = set(), list(edges.get(start, ()))
        while todo:
            folder = todo.pop()
            if folder in seen:
                continue
            seen.add(folder)
            todo.extend(edges.get(folder, ()))
        return seen
    for folder in sorted(edges):
        if folder in reaches(folder):
            faults.append(f"{folder}: in a circle of folders ({', '.join(sorted(f for f in edges[folder] if folder in reaches(f)))})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
