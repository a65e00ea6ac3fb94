#!/usr/bin/env python3
"""orvo-ahead against calendar(1): the default span and the Friday rule.

For every today of 2027, calendar(1) run with -t and no other option shows
today and tomorrow, and on a Friday the days through Monday. Two checks:

1. The days. A calendar file with one entry on every day of the year, and
   an orvo library with one line on every day: for each today, the days
   orvo-ahead lists must be the days calendar lists; with --no-today, the
   same less today (which orvo shows); with -B 0 alone (the default span,
   as calendar cannot tell it from no -B) and -B 1 alone (yesterday and
   today) the days calendar lists with the same option.
2. The entries. The English files of the installed collection (the
   calendar.world family and the national holidays in English) are
   imported with orvo-import into one library. For each today, every entry
   calendar shows on each day must be shown by orvo-ahead under that day,
   and nothing else: texts compared without letter case, blanks and
   punctuation, the year orvo-ahead shows (as "In 1969" or as an age) put
   back at the end of the text. An entry calendar shows that orvo-import
   skipped for a reason orvo cannot express, or a 29 February line other
   than a birthday that calendar shows on 1 March of a common year, is
   counted by its reason, not failed. When orvo-import writes year folders
   (--years), it is given 2027 and 2028 and those counts fall to the
   differences orvo-import makes on purpose, counted apart as the oracle of
   orvo-import counts them: a file that names its year, which calendar shows
   in every year, and "MM/LastSun", which calendar shows on the 1st.

Exit status 0 when everything agrees, 1 otherwise, 77 (skipped) when
calendar or its collection is not installed.

Usage: ahead_oracle.py --ahead BIN --import BIN [--jobs N] [--verbose]
"""

import argparse
import collections
import concurrent.futures
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from calendar_oracle import (CANNOT_EXPRESS, COLLECTION,  # noqa: E402
                             LAST_AFTER_SLASH, MONTHS, YEAR_FILE, keys_of,
                             normal, skipped_lines)

YEAR = 2027
# English files that calendar reads in its C locale as orvo-import does;
# calendar.world includes the birthdays, history, music, holidays and more.
FILES = ["calendar.world", "calendar.usholiday", "calendar.unitedkingdom",
         "calendar.australia", "calendar.newzealand", "calendar.southafrica",
         "calendar.freebsd", "calendar.debian", "calendar.eu"]

WEEKDAYS = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
            "Saturday", "Sunday"]
MONTH_NAMES = ["January", "February", "March", "April", "May", "June", "July",
               "August", "September", "October", "November", "December"]
HEADING = re.compile(r"^(%s), (\d+) (%s) (\d+)$" % ("|".join(WEEKDAYS),
                                                    "|".join(MONTH_NAMES)))
AGE = re.compile(r"^(.*?)(?:, | \()(?:turns (\d+)|is born)\)?$", re.S)


def todays():
    first = datetime.date(YEAR, 1, 1)
    return [first + datetime.timedelta(days=n) for n in range(365)]


def run(command, cwd=None, env=None):
    r = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       stdin=subprocess.DEVNULL, cwd=cwd,
                       env=env or {"PATH": "/usr/bin:/bin", "TZ": "UTC",
                                   "LANG": "C.UTF-8"})
    return r.returncode, r.stdout.decode("utf-8", "replace"), \
        r.stderr.decode("utf-8", "replace")


def calendar_shows(folder, today, extra=()):
    """{date: [text]} of what calendar shows with -t today, in folder."""
    env = {"PATH": "/usr/bin:/bin", "TZ": "UTC", "LANG": "C.UTF-8",
           "HOME": folder}
    _, out, _ = run(["calendar", "-t", today.strftime("%Y%m%d"), *extra],
                    cwd=folder, env=env)
    days = collections.defaultdict(list)
    current = None
    for line in out.split("\n"):
        m = re.match(r"^(\S+) +(\d\d)[ *]\t(.*)$", line)
        if m and m.group(1) in MONTHS:
            month = MONTHS[m.group(1)]
            # The span is a few days: a month far before today's is next
            # year's, one far after it last year's.
            year = today.year + (1 if month < today.month - 6 else
                                 -1 if month > today.month + 6 else 0)
            date = datetime.date(year, month, int(m.group(2)))
            current = [m.group(3)]
            days[date].append(current)
        elif line.startswith("\t") and current is not None:
            current.append(line[1:])
    return {d: [" ".join(p) for p in entries] for d, entries in days.items()}


def ahead_shows(ahead, lib, today, extra=()):
    """(status, {date: [(year, text)]}, stderr) of orvo-ahead with -t."""
    code, out, err = run([ahead, "-t", today.strftime("%Y%m%d"), *extra,
                          lib + "/"])
    days = collections.OrderedDict()
    date = None
    last = None
    for line in out.split("\n"):
        m = HEADING.match(line)
        if m:
            date = datetime.date(int(m.group(4)),
                                 MONTH_NAMES.index(m.group(3)) + 1,
                                 int(m.group(2)))
            if date.strftime("%A") != m.group(1):
                raise AssertionError(f"{line}: not that weekday")
            days[date] = []
            continue
        if date is None or not line:
            continue
        if line.startswith("    ") and last is not None:
            last[1] += " " + line.strip()
            continue
        if line.startswith("  "):
            last = [0, line[2:]]
            days[date].append(last)
    shown = {}
    for date, entries in days.items():
        shown[date] = []
        for year, text in entries:
            m = re.match(r"^In +(-?\d+) (.*)$", text, re.S)
            if m:
                shown[date].append((int(m.group(1)), m.group(2)))
                continue
            m = AGE.match(text)
            if m:
                age = int(m.group(2)) if m.group(2) else 0
                born = date.year - age
                if born < 1:
                    born -= 1  # no year 0 between 1 BC and AD 1
                shown[date].append((born, m.group(1)))
                continue
            shown[date].append((0, text))
    return code, shown, err


def check_days(options, tmp, failures):
    """The span alone: one entry a day, in both programs."""
    folder = os.path.join(tmp, "days")
    lib = os.path.join(folder, "lib")
    os.makedirs(lib)
    with open(os.path.join(folder, "calendar"), "w") as cal, \
            open(os.path.join(lib, "DAYS.ALL"), "w") as db:
        for month in range(1, 13):
            for day in range(1, 32):
                try:
                    datetime.date(2027, month, day)
                except ValueError:
                    continue  # 29 February would show on 1 March
                cal.write(f"{month:02d}/{day:02d}\tday {month:02d}{day:02d}\n")
                db.write(f"S{month:02d}{day:02d}     day {month:02d}{day:02d}\n")

    def one(today):
        wanted = sorted(calendar_shows(folder, today))
        code, shown, err = ahead_shows(options.ahead, lib, today)
        code2, without, err2 = ahead_shows(options.ahead, lib, today,
                                           ["--no-today"])
        # -B alone as calendar takes it: -B 0 keeps the span, -B 1 replaces
        # it with yesterday and today.
        for back in ("0", "1"):
            days = sorted(calendar_shows(folder, today, ["-B", back]))
            code3, alone, err3 = ahead_shows(options.ahead, lib, today,
                                             ["-B", back])
            if code3 != 0 or err3 or sorted(alone) != days:
                failures.append(f"{today} -B {back}: status {code3}: {err3}"
                                f"days {sorted(alone)}, calendar {days}")
        return today, wanted, code, sorted(shown), err, code2, \
            sorted(without), err2

    spans = collections.Counter()
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        for today, wanted, code, shown, err, code2, without, err2 in \
                pool.map(one, todays()):
            spans[(today.strftime("%A"), len(wanted))] += 1
            if code != 0 or err or code2 != 0 or err2:
                failures.append(f"{today}: status {code}/{code2}: {err}{err2}")
            if shown != wanted:
                failures.append(f"{today}: days {shown}, calendar {wanted}")
            if without != [d for d in wanted if d != today]:
                failures.append(f"{today} --no-today: days {without}")
    print("days shown, by weekday of today:",
          ", ".join(f"{w} {n} ({count} todays)"
                    for (w, n), count in sorted(spans.items())))


def check_entries(options, tmp, failures):
    folder = os.path.join(tmp, "entries")
    lib = os.path.join(folder, "lib")
    os.makedirs(folder)
    files = [f for f in FILES if os.path.exists(os.path.join(COLLECTION, f))]
    with open(os.path.join(folder, "calendar"), "w") as cal:
        for f in files:
            cal.write(f"#include <{f}>\n")
    _, usage, usage_err = run([options.importer, "--help"])
    years = ["--years", f"{YEAR}-{YEAR + 1}"] if "--years" in usage + usage_err \
        else []
    code, _, err = run([options.importer, "-v", "-o", lib, "-n", "IMP", *years]
                       + [os.path.join(COLLECTION, f) for f in files],
                       env={"PATH": "/usr/bin:/bin", "LC_ALL": "C",
                            "HOME": folder})
    print("import:", err.strip().split("\n")[-1] if err.strip() else "",
          "(with year folders)" if years else "(no year folders)")
    if code != 0:
        failures.append(f"orvo-import status {code}")
    skips = skipped_lines(err.encode())
    # The texts of the 29 February lines written, by kind.
    leap_day = collections.defaultdict(set)
    for name in os.listdir(lib):
        path = os.path.join(lib, name)
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line[1:5] == "0229":
                    leap_day[line[0]].add(normal(line[10:]))

    # The texts of lines that calendar reads as the month alone, and of the
    # files that name another year, wherever they are included.
    last_after_slash = set()
    year_file_texts = set()
    for name in os.listdir(COLLECTION):
        path = os.path.join(COLLECTION, name)
        if not os.path.isfile(path):
            continue
        named = re.search(r"\.(\d{4})$", os.path.realpath(path))
        with open(path, "rb") as f:
            for line in f.read().decode("utf-8", "replace").split("\n"):
                if re.match(r"^\d+/Last[A-Za-z]+\t", line):
                    last_after_slash.add(normal(line.split("\t", 1)[1]))
                if (named and int(named.group(1)) not in (YEAR, YEAR + 1) and
                        "\t" in line and not line.startswith("\t")):
                    year_file_texts.add(normal(line.split("\t", 1)[1]))

    def one(today):
        return today, calendar_shows(folder, today), \
            ahead_shows(options.ahead, lib, today)

    agree = 0
    counted = collections.Counter()
    examples = collections.defaultdict(list)
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        for today, cal, (code, shown, err) in pool.map(one, todays()):
            if code != 0 or err:
                failures.append(f"{today}: orvo-ahead status {code}: {err}")
            for date in sorted(set(cal) | set(shown)):
                wanted = collections.Counter(normal(t) for t in cal.get(date, []))
                for year, text in shown.get(date, []):
                    for key in keys_of(year, text):
                        if wanted[key] > 0:
                            wanted[key] -= 1
                            agree += 1
                            break
                    else:
                        if normal(text) in last_after_slash:
                            counted[LAST_AFTER_SLASH] += 1
                            continue
                        examples["extra"].append(f"{today} {date}: {year} {text}")
                for key, count in wanted.items():
                    if count <= 0:
                        continue
                    reason = next((r for s, r in skips
                                   if s and key.startswith(s)), None)
                    if key in last_after_slash:
                        label = LAST_AFTER_SLASH
                    elif key in year_file_texts:
                        label = YEAR_FILE
                    elif reason in CANNOT_EXPRESS:
                        label = reason
                    elif (date.month, date.day) == (3, 1) and any(
                            key.startswith(s) for s in leap_day["S"] if s):
                        label = "29 February event in a common year"
                    else:
                        label = "missing"
                        examples["missing"].append(
                            f"{today} {date}: {key} ({reason or 'not skipped'})")
                    counted[label] += count
    print(f"entries over the default spans of {YEAR}: {agree} agree, "
          f"{counted['missing']} missing, {len(examples['extra'])} extra")
    print("shown by calendar, not by orvo-ahead:",
          ", ".join(f"{r} ({n})" for r, n in counted.most_common()
                    if r != "missing") or "none")
    for kind in ("missing", "extra"):
        for line in examples[kind][:None if options.verbose else 20]:
            print(f"  {kind}: {line}")
    if counted["missing"]:
        failures.append(f"{counted['missing']} entries of calendar missing")
    if examples["extra"]:
        failures.append(f"{len(examples['extra'])} entries calendar does not show")
    if agree == 0:
        failures.append("no entry compared")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ahead", required=True)
    parser.add_argument("--import", dest="importer", required=True)
    parser.add_argument("--jobs", type=int, default=min(os.cpu_count() or 4, 8))
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args()
    if shutil.which("calendar") is None or not os.path.isdir(COLLECTION):
        print("skipped: calendar(1) or its collection in /usr/share/calendar "
              "is not installed (scripts/deps installs the package calendar)")
        return 77
    failures = []
    with tempfile.TemporaryDirectory(prefix="orvo-ahead-oracle-") as tmp:
        check_days(options, tmp, failures)
        check_entries(options, tmp, failures)
    for failure in failures[:50]:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
