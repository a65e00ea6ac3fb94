#!/usr/bin/env python3
"""Checks the event databases of a library folder and counts their entries.

Usage: check_library.py [FOLDER]   (default: the library beside this script)

Every file whose extension is .ALL, .OWN or a month's first three letters
(any case) is a database. Each of its lines must be a comment (`*` in column
0) or an entry laid out as

    K MM DD YYYY M text...
    0 12 34 5678 9 10...

with K the kind (B birthday, S event), MM a month 01-12, DD a day that the
month has (29 February allowed; when a year is given, the day must exist in
that year), YYYY a year right-aligned in its four columns (an optional sign
and digits) or four blanks for none, M a blank, a weekday digit 1-6 (Monday
to Saturday) or C for a line that continues the entry before it. A
continuation must follow an entry of the same kind and date that is not tied
to a weekday, or else the program would join it to whatever was stored last.
Lines are plain printable ASCII, end in a line feed, hold fewer than 512
characters and at least 13; texts have no blank at either end and no double
blanks, so that joined and wrapped texts read cleanly. A monthly file holds
entries of its own month only.

Prints the entries per file and per month and every fault found; the exit
status is 1 when there is a fault.
"""

import calendar
import os
import re
import sys

MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN",
          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]
DAYS_IN_MONTH = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
YEAR_FIELD = re.compile(r"^ *[+-]?[0-9]+$|^ {4}$")
MAX_LINE = 511  # the reader takes at most this many characters, line feed included
MIN_LINE = 13   # shorter lines are passed over by the reader


def database_month(name):
    """None for a file read every day, 1-12 for a monthly file, 0 for no database."""
    base, dot, ext = name.rpartition(".")
    if not dot or not base:
        return 0
    ext = ext.upper()
    if ext in ("ALL", "OWN"):
        return None
    if ext in MONTHS:
        return MONTHS.index(ext) + 1
    return 0


def check_entry(line, where, faults):
    """Checks the fields of one entry line; returns (kind, month, day, year, marker, text)."""
    kind = line[0]
    month_field, day_field, year_field = line[1:3], line[3:5], line[5:9]
    marker, text = line[9], line[10:]
    if not (month_field.isdigit() and 1 <= int(month_field) <= 12):
        faults.append(f"{where}: month field {month_field!r} is not 01-12")
        return None
    month = int(month_field)
    if not (day_field.isdigit() and 1 <= int(day_field) <= DAYS_IN_MONTH[month - 1]):
        faults.append(f"{where}: day field {day_field!r} is not a day of month {month}")
        return None
    day = int(day_field)
    if not YEAR_FIELD.match(year_field):
        faults.append(f"{where}: year field {year_field!r} is not a right-aligned year or blank")
        return None
    year = int(year_field) if year_field.strip() else 0
    if year > 0 and month == 2 and day == 29 and not calendar.isleap(year):
        faults.append(f"{where}: {year} has no 29 February")
    if marker not in " 123456C":
        faults.append(f"{where}: marker {marker!r} is none of blank, 1-6, C")
    if not text:
        faults.append(f"{where}: empty text")
    elif text != text.strip(" ") or "  " in text:
        faults.append(f"{where}: blank at the end of the text, at its start or twice in a row")
    return kind, month, day, year, marker, text


def check_file(path, month_of_file, faults):
    """Checks one database; returns the number of entries (continuations not counted) per month."""
    name = os.path.basename(path)
    per_month = [0] * 13
    with open(path, "rb") as f:
        data = f.read()
    if data and not data.endswith(b"\n"):
        faults.append(f"{name}: the last line has no line feed")
    previous = None  # the entry line before this one, or None after a comment
    for number, raw in enumerate(data.split(b"\n")[:-1] if data.endswith(b"\n")
                                 else data.split(b"\n"), start=1):
        where = f"{name}:{number}"
        if len(raw) + 1 > MAX_LINE:
            faults.append(f"{where}: {len(raw) + 1} characters with the line feed (at most {MAX_LINE})")
        if any(b < 0x20 or b > 0x7E for b in raw):
            faults.append(f"{where}: a byte that is not printable ASCII (tab, CR, accent...)")
            previous = None
            continue
        line = raw.decode("ascii")
        if line.startswith("*"):
            previous = None
            continue
        if len(line) + 1 < MIN_LINE:
            faults.append(f"{where}: {len(line) + 1} characters, too short for an entry")
            previous = None
            continue
        if line[0] not in "BS":
            faults.append(f"{where}: kind letter {line[0]!r} is neither B nor S")
            previous = None
            continue
        entry = check_entry(line, where, faults)
        if entry is None:
            previous = None
            continue
        kind, month, day, year, marker, _ = entry
        if month_of_file is not None and month != month_of_file:
            faults.append(f"{where}: month {month} in the file of month {month_of_file}")
        if marker == "C":
            if previous is None:
                faults.append(f"{where}: continuation without an entry line before it")
            elif previous[:4] != (kind, month, day, year):
                faults.append(f"{where}: continuation of another kind, date or year than the line before")
            elif previous[4] in "123456":
                faults.append(f"{where}: continuation of an entry tied to a weekday")
        else:
            per_month[month] += 1
        previous = entry
    return per_month


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else \
        os.path.join(os.path.dirname(os.path.abspath(__file__)), "library")
    faults = []
    totals = [0] * 13
    print(f"{'file':<14}" + "".join(f"{m.title():>5}" for m in MONTHS) + f"{'all':>6}")
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        month_of_file = database_month(name)
        if month_of_file == 0 or not os.path.isfile(path):
            print(f"{name:<14} (not a database)")
            continue
        per_month = check_file(path, month_of_file, faults)
        totals = [a + b for a, b in zip(totals, per_month)]
        print(f"{name:<14}" + "".join(f"{n:>5}" for n in per_month[1:]) + f"{sum(per_month):>6}")
    print(f"{'all':<14}" + "".join(f"{n:>5}" for n in totals[1:]) + f"{sum(totals):>6}")
    for fault in faults:
        print(f"fault: {fault}")
    print(f"{len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
