#!/usr/bin/env python3
"""Checks that every include in src/ points to its own folder or below.

The folders of src/ form five layers (HACKING.md draws them). A quoted
include "folder/name.h" in src/<module>/ must name the module itself or a
folder of a lower layer: never one of the same layer, never one above.
"testing/..." (the helpers shared by the test binaries) is allowed in test
files only. A folder the table does not know fails too, so that a new
module is placed on purpose.
"""

import argparse
import os
import re
import sys

LAYERS = {
    "settings": 0, "text": 0, "lls": 0, "dates": 0, "files": 0,
    "calendars": 1, "events": 1, "entries": 1,
    "bsd": 2, "vcard": 2, "ical": 2, "years": 2,
    "writer": 3,
    "driver": 4, "check": 4, "import": 4, "ahead": 4,
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')


def is_test(name):
    return name.endswith("_test.cc") or name.endswith("_testing.h")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("src", help="the src/ folder")
    src = parser.parse_args().src

    problems = []
    for module in sorted(os.listdir(src)):
        folder = os.path.join(src, module)
        if not os.path.isdir(folder):
            continue
        if module not in LAYERS:
            problems.append(f"{module}/: a folder tests/layers.py does not place")
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".h", ".cc")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = match.group(1)
                    if target == module or LAYERS.get(target, 99) < LAYERS[module]:
                        continue
                    if target == "testing" and is_test(name):
                        continue
                    problems.append(f"{module}/{name}:{number}: includes "
                                    f"{target}/, which is not below {module}")
    for problem in problems:
        print(problem)
    print(f"layers: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
