#!/usr/bin/env python3
"""Checks the Discordian year count of orvo's panel against ddate(1).

ddate, Debian's Discordian date program, counts 1 YOLD from 1166 BC and
takes a negative year as a year before Christ, 1 BC being 1166 YOLD, so the
count runs on through the turn of the era without a gap. For the first and
the last day of every year from 1300 BC to AD 10, and of a sample of later
years, the year after "yC" on the panel's Discordian line must be the year
ddate prints for that day. Only the year is compared: the two programs
differ, on purpose, in how a Discordian weekday counts St. Tib's Day and in
which years before Christ are leap years.
"""

import argparse
import subprocess
import sys

FIRST_YEAR = -1300
LAST_YEAR = 10
LATER_YEARS = list(range(11, 3001, 97)) + [1999, 2000, 2024]


def dump_years(dump, first, last):
    """{(year, month, day): yC year} for 1 January and 31 December."""
    out = subprocess.run([dump, str(first), str(last)], check=True,
                         capture_output=True, text=True).stdout
    years = {}
    date = None
    for line in out.splitlines():
        if line.startswith("@ "):
            y, m, d = (int(part) for part in line[2:].split())
            date = (y, m, d) if (m, d) in ((1, 1), (12, 31)) else None
        elif date is not None and line.startswith("Discordian:"):
            years[date] = int(line.rsplit("yC ", 1)[1])
    return years


def ddate_year(year, month, day):
    out = subprocess.run(["ddate", "+%Y", str(day), str(month), str(year)],
                         check=True, capture_output=True, text=True).stdout
    return int(out.strip())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dump", required=True, help="orvo_panel_dump")
    options = parser.parse_args()

    years = dump_years(options.dump, FIRST_YEAR, LAST_YEAR)
    for year in LATER_YEARS:
        years.update(dump_years(options.dump, year, year))
    expected = 2 * (LAST_YEAR - FIRST_YEAR) + 2 * len(set(LATER_YEARS))
    if len(years) != expected:
        print(f"ddate_years: {len(years)} dates from the dump, expected "
              f"{expected}")
        return 1
    failures = 0
    for (year, month, day), orvo_year in sorted(years.items()):
        oracle = ddate_year(year, month, day)
        if orvo_year != oracle:
            failures += 1
            if failures <= 20:
                print(f"{year}-{month:02}-{day:02}: orvo yC {orvo_year}, "
                      f"ddate {oracle} YOLD")
    print(f"ddate_years: {len(years)} dates, {failures} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
