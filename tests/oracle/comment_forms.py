#!/usr/bin/env python3
"""orvo-import against calendar(1) on comments and line ends, text for text.

A small calendar file of our own holds comments in every position that
matters: over lines with text before and after them, several on one line,
one that swallows a continuation's tab, slashes inside one, one left open,
and blanks and tabs at the end of lines. calendar shows each day's entries
from it; orvo-import turns it into one database on standard output. Every
entry's text, and each of its continuation lines, must be the very same
bytes in both.

Exit status 0 when they agree, 1 otherwise, 77 (skipped) when calendar is
not installed.

Usage: comment_forms.py --import BIN
"""

import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

# No years in the texts, so that nothing moves into orvo's year field.
FIXTURE = (
    "07/12\tText /* a note\n"
    "that goes on */ and the rest\n"
    "07/13\tOne /* c */ two /* d\n"
    "*/\n"
    "07/14\tA /* x */ /* y\n"
    "z */ B /* w\n"
    "*/\n"
    "07/15\tBlanks at the end  \t\n"
    "\tand on the next line \n"
    "/* open\n"
    "//*/07/16\tAfter slashes\n"
    "07/17\tXy /* a\n"
    "*/\n"
    "07/18\tY /* a\n"
    "\tcont */ more\n"
    "07/19\tFirst\n"
    "/* a\n"
    "*/\tsecond\n"
    "07/20\tbefore a comment left open /* open\n"
    "07/21\tnever seen\n"
)


def calendar_entries(path, env):
    r = subprocess.run(["calendar", "-f", path, "-t", "20270712", "-A", "9",
                        "-B", "0"], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env)
    entries = collections.defaultdict(list)
    current = None
    for line in r.stdout.decode("utf-8").split("\n"):
        m = re.match(r"^Jul (\d\d)[ *]\t(.*)$", line)
        if m:
            current = [m.group(2)]
            entries[int(m.group(1))].append(current)
        elif line.startswith("\t") and current is not None:
            current.append(line[1:])
    return entries


def import_entries(importer, path, env):
    r = subprocess.run([importer, path], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env)
    entries = collections.defaultdict(list)
    current = None
    for line in r.stdout.decode("utf-8").split("\n"):
        if len(line) < 10 or line[0] not in "BS":
            continue
        day = int(line[3:5])
        if line[9] == "C" and current is not None:
            current.append(line[10:])
        else:
            current = [line[10:]]
            entries[day].append(current)
    return r.returncode, r.stderr.decode("utf-8"), entries


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--import", dest="importer", required=True)
    importer = os.path.abspath(parser.parse_args().importer)
    if shutil.which("calendar") is None:
        print("skipped: calendar(1) is not installed (scripts/deps installs "
              "the package calendar)")
        return 77
    failures = []
    with tempfile.TemporaryDirectory(prefix="orvo-comments-") as tmp:
        path = os.path.join(tmp, "calendar.comments")
        with open(path, "w", encoding="utf-8") as f:
            f.write(FIXTURE)
        env = {"PATH": "/usr/bin:/bin", "HOME": tmp, "LC_ALL": "C.UTF-8",
               "TZ": "UTC"}
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        shown = calendar_entries(path, env)
        status, stderr, imported = import_entries(importer, path, env)
    if len(shown) < 9:
        failures.append(f"calendar showed only days {sorted(shown)}")
    # The comment left open is reported, and makes the status 1.
    if status != 1 or "comment not closed" not in stderr:
        failures.append(f"orvo-import status {status}: {stderr.strip()}")
    for day in sorted(set(shown) | set(imported)):
        if shown.get(day) != imported.get(day):
            failures.append(f"07/{day}: calendar {shown.get(day)!r}, "
                            f"orvo-import {imported.get(day)!r}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(shown)} days compared, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
