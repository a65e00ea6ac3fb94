#!/usr/bin/env python3
"""orvo-ahead --month against ncal(1), and against orvo-ahead's own span.

1. The grid. For a few hundred months drawn at random from 1800 to 2400,
   with the week starting on Monday and on Sunday, the title, the weekday
   header and the week rows of `orvo-ahead --month=YYYY-MM --monday` (and
   --sunday) must be the lines of `ncal -b -h -M` (-S) for that month,
   compared without blanks at their ends and without blank rows.
2. The first weekday of the locale. Where localedef can make the locales,
   the grid without --monday or --sunday starts the week where ncal -b does
   under the same LC_TIME (en_GB: Monday, en_US: Sunday; ar_EG, whose week
   starts on Saturday, gets Monday's rows in ncal), and on Sunday in the C
   locale, as ncal does.
3. The days. On a random library with year folders, for random months,
   everything `orvo-ahead -t YYYYMM01 -A N` prints for the whole month (N:
   its days less one) stands, byte for byte, below the grid of
   `orvo-ahead -t YYYYMM01 --month`; and with today in the middle of the
   month, what `-B` and `-A` print for its days before and after today,
   the days before it in the past tense.

Exit status 0 when everything agrees, 1 otherwise, 77 (skipped) when ncal
is not installed.

Usage: month_oracle.py --ahead BIN [--months N] [--seed N]
"""

import argparse
import calendar
import os
import random
import shutil
import subprocess
import sys
import tempfile

ENV = {"PATH": "/usr/bin:/bin", "TZ": "UTC", "LC_ALL": "C"}
for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
    if key in os.environ:
        ENV[key] = os.environ[key]


def run(command, env=None):
    r = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       stdin=subprocess.DEVNULL, env=env or ENV)
    return r.returncode, r.stdout.decode(), r.stderr.decode()


def lines_of(text):
    """The lines without blanks at their ends, blank lines left out."""
    return [line.rstrip() for line in text.split("\n") if line.strip()]


def grid_of(output):
    """What orvo-ahead prints before its first empty line."""
    return output.split("\n\n", 1)[0] + "\n"


def random_library(folder, rng):
    """Entries on random days of every kind, some in year folders."""
    def line(year_field):
        month = rng.randint(1, 12)
        day = rng.randint(1, calendar.monthrange(2000, month)[1])
        kind = rng.choice("BBSSR")
        year = year_field if kind != "R" else "    "
        marker = rng.choice("      C5")
        return (f"{kind}{month:02d}{day:02d}{year}{marker}"
                f"entry {rng.randint(0, 99999)}\n")
    os.makedirs(folder)
    with open(os.path.join(folder, "MANY.ALL"), "w") as f:
        for _ in range(1500):
            f.write(line(rng.choice([f"{rng.randint(1700, 2300):04d}",
                                     "    "])))
    for name in ("MANY.JAN", "MANY.FEB", "MANY.DEC"):
        with open(os.path.join(folder, name), "w") as f:
            for _ in range(200):
                f.write(line("    "))
    for year in (1999, 2000, 2027):
        os.makedirs(os.path.join(folder, str(year)))
        with open(os.path.join(folder, str(year), "MOVING.ALL"), "w") as f:
            for _ in range(200):
                f.write(line(str(year)))


def make_locales(folder):
    """LOCPATH with the locales localedef could make, by name."""
    made = []
    if shutil.which("localedef") is None:
        return made
    for name in ("en_GB", "en_US", "ar_EG"):
        r = subprocess.run(["localedef", "-i", name, "-f", "UTF-8",
                            os.path.join(folder, name + ".UTF-8")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if os.path.isdir(os.path.join(folder, name + ".UTF-8")):
            made.append(name + ".UTF-8")
    return made


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ahead", required=True)
    parser.add_argument("--months", type=int, default=300)
    parser.add_argument("--seed", type=int, default=29)
    options = parser.parse_args()
    if shutil.which("ncal") is None:
        print("month_oracle.py: ncal is not installed; skipped")
        return 77
    ahead = os.path.abspath(options.ahead)
    rng = random.Random(options.seed)
    failures = []

    with tempfile.TemporaryDirectory(prefix="orvo-month-") as tmp:
        empty = os.path.join(tmp, "empty")
        os.mkdir(empty)

        # 1. The grid, by both first weekdays.
        months = [(rng.randint(1800, 2400), rng.randint(1, 12))
                  for _ in range(options.months)]
        for year, month in months:
            for flag, ncal_flag in (("--monday", "-M"), ("--sunday", "-S")):
                status, out, err = run([ahead, f"--month={year:04d}-{month:02d}",
                                        flag, "-t", "20270101", empty])
                _, wanted, _ = run(["ncal", "-b", "-h", ncal_flag,
                                    str(month), str(year)])
                if status != 0 or lines_of(grid_of(out)) != lines_of(wanted):
                    failures.append(f"{year}-{month:02d} {flag}: status "
                                    f"{status} {err!r}\n{out}\nncal:\n{wanted}")

        # 2. The locale's first weekday, as ncal takes it.
        locales = os.path.join(tmp, "locales")
        os.mkdir(locales)
        for name in ["C"] + make_locales(locales):
            env = dict(ENV, LOCPATH=locales, LC_TIME=name)
            del env["LC_ALL"]
            _, out, _ = run([ahead, "--month=2027-01", "-t", "20270101",
                             empty], env=env)
            # ncal's header is in the locale's language: its first row of
            # days says where the week starts.
            _, wanted, _ = run(["ncal", "-b", "-h", "1", "2027"], env=env)
            if lines_of(grid_of(out))[2:] != lines_of(wanted)[2:]:
                failures.append(f"LC_TIME={name}:\n{out}\nncal:\n{wanted}")

        # 3. The days below the grid are those of the span of the month.
        library = os.path.join(tmp, "library")
        random_library(library, rng)
        for year, month in [(2027, 1), (2000, 2), (1999, 2), (2027, 12),
                            (1999, 12)] + months[:15]:
            days = calendar.monthrange(year, month)[1]
            middle = rng.randint(2, days)
            for day, leap in ((1, "mar1"), (1, "feb28"), (1, "skip"),
                              (middle, "mar1"), (middle, "feb28")):
                today = f"{year:04d}{month:02d}{day:02d}"
                s1, span, e1 = run([ahead, "-t", today, "-B", str(day - 1),
                                    "-A", str(days - day),
                                    f"--leap-day={leap}", library])
                s2, view, e2 = run([ahead, "-t", today, "--month", "--monday",
                                    f"--leap-day={leap}", library])
                grid = grid_of(view)
                if (s1, e1) != (0, "") or (s2, e2) != (0, "") or \
                        view != grid + span:
                    failures.append(f"{today} --leap-day={leap}: the month's "
                                    f"days differ from -B {day - 1} -A "
                                    f"{days - day}")
    for failure in failures[:10]:
        print(failure)
    print(f"month_oracle.py: {len(months)} months by two first weekdays, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
