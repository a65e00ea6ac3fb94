#!/usr/bin/env python3
"""Checks that src/ stays a house of small rooms.

A folder that passes sixteen product files holds more than one concern, a
main that passes 300 lines computes what a unit a test can call should
hold, and a function that passes 120 lines has steps that want names.
Tests (*_test.cc, *_testing.h) are not counted. Function ends are
Universal Ctags' (its "end:" field), so a long function is found however it
is written.
"""

import argparse
import os
import subprocess
import sys

from layers import is_test

MOST_FILES = 16
MOST_MAIN_LINES = 300
MOST_FUNCTION_LINES = 120


def is_product(name):
    return name.endswith((".cc", ".h")) and not is_test(name)


def long_functions(paths):
    """(lines, name, path) of each function longer than the limit."""
    out = subprocess.run(
        ["ctags", "--fields=+ne", "--kinds-c++=f", "--language-force=c++",
         "-o", "-"] + paths,
        check=True, capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        fields = line.split("\t")
        start = end = None
        for field in fields[3:]:
            if field.startswith("line:"):
                start = int(field[5:])
            elif field.startswith("end:"):
                end = int(field[4:])
        if start is not None and end is not None:
            length = end - start + 1
            if length > MOST_FUNCTION_LINES:
                found.append((length, fields[0], fields[1]))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("src", help="the src/ folder")
    src = parser.parse_args().src

    problems = []
    products = []
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        names = sorted(n for n in os.listdir(path) if is_product(n))
        if len(names) > MOST_FILES:
            problems.append(f"{folder}/: {len(names)} product files, "
                            f"more than {MOST_FILES}")
        for name in names:
            file_path = os.path.join(path, name)
            products.append(file_path)
            if name.endswith("_main.cc"):
                with open(file_path, encoding="utf-8") as f:
                    count = sum(1 for _ in f)
                if count > MOST_MAIN_LINES:
                    problems.append(f"{folder}/{name}: {count} lines, more "
                                    f"than {MOST_MAIN_LINES}")
    for length, name, path in long_functions(products):
        problems.append(f"{os.path.relpath(path, src)}: {name} has {length} "
                        f"lines, more than {MOST_FUNCTION_LINES}")
    for problem in problems:
        print(problem)
    print(f"rooms: {len(problems)} problems in {len(products)} product files")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
