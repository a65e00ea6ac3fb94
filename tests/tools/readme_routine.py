#!/usr/bin/env python3
"""The README's "A library of one's own", run as its text says.

Every indented block of that section is run with bash, in order, in a home
folder of its own, with the programs of the build first on PATH and the
clock at a fixed day: the MINE.OWN it writes, the imports of Debian's
calendar files (with and without --years), of an address book and of a
calendar file (tests/tools/contacts/ stand in for the user's exports in
~/Downloads). Lines that need root (sudo) are left out. A block written as
a session ("$ command", then what it prints) must print what it shows,
"..." standing for any lines. Then, of the routine's check of the library:
  - `orvo-check ~/days/` exits 0 and prints at most a few lines;
  - `orvo-check -v ~/days/` names every file of the library, year folders
    included.
The commands of orvo-import in the section's text run as they stand, each
in a home of its own. Exit status 0 when all holds, 1 otherwise, 77 (skipped) without Debian's
calendar data or the iCalendar module.

Usage: readme_routine.py --import BIN --check BIN --orvo BIN
"""

import calendar
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from import_runner import environment, parse_programs, run  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
README = os.path.join(HERE, "..", "..", "README.md")
SECTION = "### A library of one's own"
# The user's exports, as the README names them.
DOWNLOADS = {"contacts.vcf": "google.vcf", "home.ics": "thunderbird.ics"}
TODAY = "2027-01-04 08:00:00"  # a Monday
MOST_LINES = 3


def blocks(text):
    """The indented blocks of the section, each as its lines unindented."""
    lines = text.split("\n")
    start = lines.index(SECTION) + 1
    end = next(i for i in range(start, len(lines)) if lines[i].startswith("#"))
    found, current = [], []
    for line in lines[start:end] + ["end"]:
        if line.startswith("    "):
            current.append(line[4:])
        elif current and line == "":
            current.append("")
        elif current:
            found.append(current)
            current = []
    return [b for b in found if any(b)]


def session(block):
    """A session's (command, lines it prints) pairs, or None for a script."""
    if not block[0].startswith("$ "):
        return None
    pairs = []
    for line in block:
        if line.startswith("$ "):
            pairs.append((line[2:], []))
        elif line or pairs[-1][1]:
            pairs[-1][1].append(line)
    for _, shown in pairs:
        while shown and shown[-1] == "":
            shown.pop()
    return pairs


def prints_as_shown(out, shown):
    """Whether out holds the lines shown, each "..." standing for any lines;
    the blanks that end a line are not shown."""
    got = [l.rstrip(" ") for l in out.rstrip("\n").split("\n")] if out else []
    runs = [[]]
    for line in shown:
        if line == "...":
            runs.append([])
        else:
            runs[-1].append(line)
    if len(runs) == 1:
        return got == shown
    first, last = runs[0], runs[-1]
    if got[:len(first)] != first:
        return False
    at = len(first)
    for run_ in runs[1:-1]:
        while at + len(run_) <= len(got) and got[at:at + len(run_)] != run_:
            at += 1
        if at + len(run_) > len(got):
            return False
        at += len(run_)
    return len(got) - at >= len(last) and (not last or got[-len(last):] == last)


def inline_imports(text):
    """The commands of orvo-import written in the section's text."""
    lines = text.split("\n")
    start = lines.index(SECTION) + 1
    end = next(i for i in range(start, len(lines)) if lines[i].startswith("#"))
    prose = " ".join(l for l in lines[start:end] if not l.startswith("    "))
    spans = prose.split("`")[1::2]
    return [span for span in spans if span.startswith("orvo-import ")]


def main():
    options = parse_programs()
    folder = os.path.dirname(options.check)
    for program in (options.importer, options.orvo):
        if os.path.dirname(program) != folder:
            print("readme_routine: the programs must be in one folder")
            return 1
    if not os.path.exists("/usr/share/calendar/calendar.christian"):
        print("SKIP: no /usr/share/calendar (Debian's calendar package)")
        return 77
    if not os.path.exists(os.path.join(folder, "orvo-ical.so")):
        print("SKIP: built without the iCalendar module")
        return 77
    with open(README, encoding="utf-8") as f:
        text = f.read()
    failures = []
    with tempfile.TemporaryDirectory(prefix="orvo-readme-") as home:
        downloads = os.path.join(home, "Downloads")
        os.mkdir(downloads)
        for name, fixture in DOWNLOADS.items():
            shutil.copy(os.path.join(HERE, "contacts", fixture),
                        os.path.join(downloads, name))
        env = environment(HOME=home, TZ="UTC",
                          PATH=folder + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"))
        offset = calendar.timegm(time.strptime(TODAY, "%Y-%m-%d %H:%M:%S")) - int(time.time())
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"

        def bash(script):
            r = run(["faketime", "-f", "%+ds" % offset, "bash", "-e", "-c", script],
                    cwd=home, env=env)
            return r.returncode, r.stdout.decode(), r.stderr.decode()

        checked = False
        for block in blocks(text):
            pairs = session(block)
            if pairs is None:
                script = "\n".join(l for l in block if not l.startswith("sudo "))
                if "orvo-check" in script:
                    checked = True
                    for line in script.split("\n"):
                        if line.startswith("orvo-check"):
                            status, out, err = bash(line)
                            check_output(line, status, out + err, home, failures)
                    continue
                status, out, err = bash(script)
                if status != 0:
                    failures.append(f"status {status} of\n{script}\n{err}")
                continue
            for command, shown in pairs:
                status, out, err = bash(command)
                printed = (err + out).replace(home, "/home/you")
                if not prints_as_shown(printed, shown):
                    failures.append(f"$ {command}: status {status}, printed\n{printed}"
                                    f"instead of\n" + "\n".join(shown))
        if not checked:
            failures.append("the section runs no orvo-check")
    # The commands in the text, each in a home of its own.
    for command in inline_imports(text):
        with tempfile.TemporaryDirectory(prefix="orvo-readme-") as home:
            env["HOME"] = home
            r = run(["bash", "-e", "-c", command], cwd=home, env=env)
            days = os.path.join(home, "days")
            if r.returncode != 0 or not os.path.isdir(days) or not os.listdir(days):
                failures.append(f"{command}: status {r.returncode}\n{r.stderr.decode()}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


def check_output(line, status, out, home, failures):
    lines = out.rstrip("\n").split("\n")
    if line.split()[1:2] != ["-v"]:
        if status != 0 or len(lines) > MOST_LINES:
            failures.append(f"{line}: status {status}, {len(lines)} lines:\n{out}")
        return
    library = os.path.join(home, "days")
    for top, _, names in os.walk(library):
        for name in names:
            path = os.path.join(top, name)
            if not any(l.startswith(path + ": read ") for l in lines):
                failures.append(f"{line} does not name {path}")
    if status != 0:
        failures.append(f"{line}: status {status}")


if __name__ == "__main__":
    sys.exit(main())
