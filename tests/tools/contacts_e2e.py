#!/usr/bin/env python3
"""End-to-end test of orvo-import on the address books and calendar files of
contacts/: one export in the shape each exporter writes (Google, Apple,
Thunderbird and Nextcloud, Android and Outlook) and a holiday calendar.

Checks that:
  - each file imported on its own says what the expected summary says
    (expected/NAME.err: the messages with card and line, the counts), with
    status 0, and the format is told by the content, not the name (a copy
    named .txt gives the same); so do the files of faults/ (a card cut
    short, an unknown version, another charset, 31 February, dates libical
    cannot read, an hourly rule, a change of all later occurrences);
  - all of them imported into one library with --years 2027-2028, orvo-check
    finds nothing wrong there, year folders included;
  - orvo's report on a few days of 2027 and 2028 (expected/DDMMYYYY) holds
    the birthdays, anniversaries, events and reminders of those days;
  - an orvo-import without its iCalendar module (a copy of the program in a
    folder of its own) refuses a calendar file with a message and status 1
    and writes nothing, and still reads an address book.

Usage: contacts_e2e.py --import BIN --check BIN --orvo BIN [--update]
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from import_runner import compare, environment, parse_programs, report_section, run  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "contacts")
EXPECTED = os.path.join(FIXTURES, "expected")
DAYS = ["20072027", "14032027", "15032027", "29022028", "11022027",
        "05062028", "25122028"]
# Where the event report starts: the first of these that stands in it.
HEADINGS = (b"\nHappy Birthday to...\n", b"\nDon't forget...\n",
            b"\nOn this day...\n", b"No birthdays")


def main():
    options = parse_programs()
    env = environment(TZ="Europe/Berlin")
    inputs = sorted(n for n in os.listdir(FIXTURES) if n.endswith((".vcf", ".ics")))
    faults = [os.path.join("faults", n) for n in sorted(os.listdir(os.path.join(FIXTURES, "faults")))]
    failures = []
    actual = {}

    with tempfile.TemporaryDirectory(prefix="orvo-contacts-") as tmp:
        # Each file on its own: its summary, written to standard output.
        for name in inputs + faults:
            r = run([options.importer, "--years", "2027-2028", "-o",
                     os.path.join(tmp, "one", name), name], cwd=FIXTURES, env=env)
            if r.returncode != 0:
                failures.append(f"{name}: status {r.returncode}")
            actual[os.path.basename(name) + ".err"] = r.stderr
            # The same bytes under another name are read the same way.
            shutil.copy(os.path.join(FIXTURES, name), os.path.join(tmp, "renamed.txt"))
            r2 = run([options.importer, "--years", "2027-2028", "-n", "X", "-o",
                      os.path.join(tmp, "renamed", name), "renamed.txt"], cwd=tmp, env=env)
            if r2.stderr.replace(b"renamed.txt", name.encode()) != r.stderr and \
                    not name.startswith("faults"):
                failures.append(f"{name}: read otherwise under the name renamed.txt")
            # Saved as UTF-16 (as Windows tools may save it), with a byte
            # order mark either way round or none: read as in UTF-8.
            with open(os.path.join(FIXTURES, name), "rb") as f:
                data = f.read()
            try:
                text = data.decode("utf-8")
            except UnicodeDecodeError:
                continue  # 8-bit text of a charset the card names
            for encoding in ("utf-16", "utf-16-be", "utf-16-le"):
                wide = os.path.join(tmp, "wide.txt")
                with open(wide, "wb") as f:
                    mark = "\ufeff" if encoding == "utf-16-be" else ""
                    f.write((mark + text).encode(encoding))
                r3 = run([options.importer, "--years", "2027-2028", "-n", "X", "-o",
                          os.path.join(tmp, "wide", encoding, name), "wide.txt"],
                         cwd=tmp, env=env)
                if r3.returncode != r.returncode or \
                        r3.stderr.replace(b"wide.txt", name.encode()) != r.stderr:
                    failures.append(f"{name}: read otherwise in {encoding}: "
                                    f"{r3.stderr.decode(errors='replace')}")

        library = os.path.join(tmp, "days")
        for name in inputs:
            # apple.vcf and apple.ics would both be APPLE by default.
            r = run([options.importer, "--years", "2027-2028", "-o", library,
                     "-n", name.replace(".", "-").upper(), name],
                    cwd=FIXTURES, env=env)
            if r.returncode != 0:
                failures.append(f"import {name} into one library: status "
                                f"{r.returncode}: {r.stderr.decode(errors='replace')}")
        for folder in (library, os.path.join(library, "2027"),
                       os.path.join(library, "2028")):
            r = run([options.check, folder], env=env)
            if r.returncode != 0:
                problems = [line for line in r.stdout.decode(errors="replace").split("\n")
                            if ": " in line and "read in" not in line and "note" not in line]
                failures.append(f"orvo-check {os.path.relpath(folder, tmp)}: status "
                                f"{r.returncode}\n" + "\n".join(problems))
        for day in DAYS:
            year = day[4:]
            r = run([options.orvo, "-C", "-F" + day, "-LIB=" + library + "/",
                     "-LIB=" + os.path.join(library, year) + "/"], env=env)
            if r.returncode != 0 or r.stderr:
                failures.append(f"orvo -F{day}: status {r.returncode} "
                                f"{r.stderr.decode(errors='replace')}")
            actual[day] = report_section(r.stdout, HEADINGS)

        # UTF-32 is refused, the library kept as it was.
        wide = os.path.join(tmp, "wide.vcf")
        with open(os.path.join(FIXTURES, "google.vcf"), encoding="utf-8") as f:
            text = f.read()
        with open(wide, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        kept = os.path.join(tmp, "kept")
        run([options.importer, "-o", kept, wide], env=env)
        before = sorted((n, open(os.path.join(kept, n), "rb").read()) for n in os.listdir(kept))
        with open(wide, "w", encoding="utf-32", newline="") as f:
            f.write(text)
        r = run([options.importer, "-o", kept, wide], cwd=tmp, env=env)
        actual["utf-32.err"] = r.stderr.replace(tmp.encode(), b"TMP")
        after = sorted((n, open(os.path.join(kept, n), "rb").read()) for n in os.listdir(kept))
        if r.returncode != 1 or after != before:
            failures.append(f"UTF-32: status {r.returncode}, "
                            f"{'library kept' if after == before else 'library changed'}")

        # Standard input records what it held: a calendar piped in does not
        # replace the contacts piped in before it under the default name,
        # the same kind of input does; files that recorded a plain "-"
        # stay replaceable.
        piped = os.path.join(tmp, "piped")

        def pipe(name, *extra):
            with open(os.path.join(FIXTURES, name), "rb") as f:
                return subprocess.run([options.importer, "-o", "piped", *extra, "-"],
                                      input=f.read(), capture_output=True, env=env,
                                      cwd=tmp)

        def library_files():
            return sorted((n, open(os.path.join(piped, n), "rb").read())
                          for n in os.listdir(piped) if n.startswith("IMPORT."))

        first = pipe("google.vcf")
        contacts = library_files()
        second = pipe("holidays.ics", "--years", "2027-2028")
        actual["standard-input-kinds.err"] = second.stderr
        if first.returncode != 0 or second.returncode != 1 or library_files() != contacts:
            failures.append(f"standard input: a calendar replaced contacts "
                            f"(status {first.returncode}, {second.returncode})")
        again = pipe("google.vcf")
        if again.returncode != 0 or library_files() != contacts:
            failures.append(f"standard input: the same kind not replaced: "
                            f"{again.stderr.decode(errors='replace')}")
        for name, data in contacts:
            with open(os.path.join(piped, name), "wb") as f:
                f.write(data.replace(b"*  source: - (vCard)\n", b"*  source: -\n"))
        old = pipe("google.vcf")
        if old.returncode != 0 or library_files() != contacts:
            failures.append(f"standard input: a file recorded as - not replaced: "
                            f"{old.stderr.decode(errors='replace')}")

        # Without the module beside it, a calendar file is refused.
        alone = os.path.join(tmp, "alone")
        os.makedirs(alone)
        shutil.copy(options.importer, alone)
        program = os.path.join(alone, os.path.basename(options.importer))
        target = os.path.join(tmp, "refused")
        r = run([program, "-o", target, "holidays.ics"], cwd=FIXTURES, env=env)
        actual["without-module.err"] = r.stderr
        if r.returncode != 1 or os.path.exists(target):
            failures.append(f"without the module: status {r.returncode}, "
                            f"{'a library written' if os.path.exists(target) else ''}")
        r = run([program, "google.vcf"], cwd=FIXTURES, env=env)
        if r.returncode != 0 or b"Ada Example" not in r.stdout:
            failures.append("without the module: an address book not read")

    compare(actual, EXPECTED, options.update, failures)
    for failure in failures:
        print(failure)
    print(f"contacts_e2e: {len(inputs)} files, {len(DAYS)} days: "
          f"{'ok' if not failures else str(len(failures)) + ' failures'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
