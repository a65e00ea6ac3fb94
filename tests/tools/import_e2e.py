#!/usr/bin/env python3
"""End-to-end test of orvo-import on the BSD calendar fixtures in import/.

Imports history.txt (which includes a file beside it, one from ~/.calendar
and one from a system directory given with -I) and german.txt into a
temporary library, then checks that:
  - the summary on standard error is the expected one (expected/summary);
  - the one-database form on standard output is, byte for byte, the
    expected database (expected/IMPORT.ALL);
  - orvo-check finds nothing wrong in either result;
  - orvo -F2007 on the library prints the events of 20 July sorted by year
    (expected/july20, the report from its first heading on);
  - with --years 2027-2028, the summary and each year file's lines are the
    expected ones (expected/years), orvo-check finds nothing wrong, and
    orvo on Easter Sunday 2027 with the year's folder prints
    expected/easter2027.

Usage: import_e2e.py --import BIN --check BIN --orvo BIN [--update]
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from import_runner import compare, environment, parse_programs, report_section, run  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "import")
EXPECTED = os.path.join(FIXTURES, "expected")
# Where the event report starts: the first of these that stands in it.
HEADINGS = (b"\nHappy Birthday to...\n", b"\nOn this day...\n")


def main():
    options = parse_programs()
    env = environment(TZ="UTC", HOME=os.path.join(FIXTURES, "home"))
    # Relative names, so that messages do not depend on the checkout's place.
    inputs = ["-I", "sys", "history.txt", "german.txt"]
    failures = []
    actual = {}
    with tempfile.TemporaryDirectory(prefix="orvo-import-") as tmp:
        lib = os.path.join(tmp, "lib")
        to_dir = run([options.importer, "-o", lib] + inputs, cwd=FIXTURES, env=env)
        if to_dir.returncode != 0:
            failures.append(f"orvo-import -o: status {to_dir.returncode}")
        actual["summary"] = to_dir.stderr
        to_stdout = run([options.importer] + inputs, cwd=FIXTURES, env=env)
        # The same summary, but for the name of the files, which a database
        # on standard output has not.
        named = (b"orvo-import: the 2 inputs went into HISTORY.JAN .. HISTORY.DEC, "
                 b"named after the first (-n NAME names them)\n")
        if (to_stdout.returncode != 0 or named not in to_dir.stderr or
                to_stdout.stderr != to_dir.stderr.replace(named, b"")):
            failures.append("orvo-import to standard output: other status or summary")
        actual["IMPORT.ALL"] = to_stdout.stdout
        single = os.path.join(tmp, "IMPORT.ALL")
        with open(single, "wb") as f:
            f.write(to_stdout.stdout)
        for target in (lib, single):
            check = run([options.check, target], env=env)
            if check.returncode != 0:
                failures.append(f"orvo-check {os.path.basename(target)}: status "
                                f"{check.returncode}\n{check.stdout.decode()}")
        orvo = run([options.orvo, "-F2007", "-LIB=" + lib + "/"], env=env)
        if orvo.returncode != 0:
            failures.append(f"orvo: status {orvo.returncode}")
        actual["july20"] = report_section(orvo.stdout, HEADINGS)

        # With year folders: each year's lines, file by file, and what orvo
        # shows on Easter Sunday 2027 from the library and its year folder.
        years_lib = os.path.join(tmp, "years")
        to_years = run([options.importer, "-o", years_lib, "--years",
                        "2027-2028"] + inputs, cwd=FIXTURES, env=env)
        if to_years.returncode != 0:
            failures.append(f"orvo-import --years: status {to_years.returncode}")
        listing = to_years.stderr
        for year in sorted(os.listdir(years_lib)):
            folder = os.path.join(years_lib, year)
            if not os.path.isdir(folder):
                continue
            for name in sorted(os.listdir(folder)):
                # The lines after the header (its first line, and the
                # sources, which name this checkout's paths).
                with open(os.path.join(folder, name), "rb") as f:
                    lines = b"".join(line for line in f.readlines()
                                     if not line.startswith(b"*"))
                if lines:
                    listing += f"== {year}/{name}\n".encode() + lines
        actual["years"] = listing
        check = run([options.check, years_lib], env=env)
        if check.returncode != 0:
            failures.append(f"orvo-check of the year folders: status "
                            f"{check.returncode}\n{check.stdout.decode()}")
        orvo = run([options.orvo, "-F28032027", "-LIB=" + years_lib + "/",
                    "-LIB=" + years_lib + "/2027/"], env=env)
        actual["easter2027"] = report_section(orvo.stdout, HEADINGS)

    compare(actual, EXPECTED, options.update, failures)
    for failure in failures:
        print(failure)
    if options.update:
        print("updated")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
