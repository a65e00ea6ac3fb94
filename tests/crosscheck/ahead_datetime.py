#!/usr/bin/env python3
"""orvo-ahead's ages, day counts and headings against Python's datetime.

A library of birthdays and reminders on random days of random AD years
(29 February among them) is made, then orvo-ahead is run with random
todays and spans (-A, -B) over years 1 to 9999. For every day of each
span, counted with datetime.timedelta from today, the heading must name
that date and its weekday, and the day must hold exactly:
- every birthday of that month and day, saying the age datetime's years
  give ("turns 40", "is born" in the year of birth; "turned 40", "was
  born" on a day before today; the birth year as "In YYYY" before it); a 29 February birthday on 1 March of a common
  year, as --leap-day=mar1 (the default) has it;
- every reminder of that month and day whose year field is blank or that
  day's year, saying in how many days it falls (datetime's difference
  from today: "today", "tomorrow", "in N days", "yesterday", "N days ago").

The cases are drawn from a fixed seed, so a failure is repeatable.
Exit status 0 when everything agrees, 1 otherwise.

Usage: ahead_datetime.py --ahead BIN [--runs N] [--seed N]
"""

import argparse
import calendar
import collections
import concurrent.futures
import datetime
import os
import random
import subprocess
import sys
import tempfile

PUNCTUATION = ".,;:!?"


def joined(text, note):
    """The text with its note, as orvo-ahead(1) documents the join."""
    if text[-1] in PUNCTUATION:
        return f"{text} ({note})"
    return f"{text}, {note}"


def days_note(offset):
    if offset == 0:
        return "today"
    if offset == 1:
        return "tomorrow"
    if offset == -1:
        return "yesterday"
    if offset > 0:
        return f"in {offset} days"
    return f"{-offset} days ago"


def random_day(rng, year):
    month = rng.randint(1, 12)
    return month, rng.randint(1, calendar.monthrange(year, month)[1])


def make_library(rng, folder):
    birthdays = []  # (month, day, year, text)
    reminders = []  # (month, day, year or 0, text)
    for k in range(600):
        year = rng.randint(1, 9999)
        month, day = random_day(rng, year)
        if k % 20 == 0:
            while not calendar.isleap(year):
                year = rng.randint(1, 2499) * 4
            month, day = 2, 29
        text = f"Person {k}" + ("." if k % 3 == 0 else "")
        birthdays.append((month, day, year, text))
    for k in range(300):
        year = rng.randint(1, 9999) if k % 2 else 0
        month, day = random_day(rng, year or 2000)
        reminders.append((month, day, year, f"Reminder {k}"))
    with open(os.path.join(folder, "RANDOM.ALL"), "w") as f:
        for month, day, year, text in birthdays:
            f.write(f"B{month:02d}{day:02d}{year:04d} {text}\n")
        for month, day, year, text in reminders:
            f.write(f"R{month:02d}{day:02d}{year:04d} {text}\n")
    return birthdays, reminders


def expected_day(date, today, birthdays, reminders):
    lines = []
    for month, day, year, text in birthdays:
        falls = (month, day) == (date.month, date.day) or (
            (month, day) == (2, 29) and (date.month, date.day) == (3, 1)
            and not calendar.isleap(date.year))
        if not falls:
            continue
        age = date.year - year
        if age < 0:
            lines.append(f"In {year:4d} {text}")
        else:
            past = date < today
            if age == 0:
                note = "was born" if past else "is born"
            else:
                note = f"turned {age}" if past else f"turns {age}"
            lines.append(joined(text, note))
    for month, day, year, text in reminders:
        if (month, day) == (date.month, date.day) and year in (0, date.year):
            lines.append(joined(text, days_note((date - today).days)))
    return sorted(lines)


def shown_days(out):
    """[(heading, [entry])] with wrapped entries joined again."""
    days = []
    for line in out.split("\n"):
        if not line:
            continue
        if not line.startswith(" "):
            days.append((line, []))
        elif line.startswith("    ") and days and days[-1][1]:
            days[-1][1][-1] += " " + line.strip()
        else:
            days[-1][1].append(line[2:])
    return days


def heading(date):
    return f"{date.strftime('%A')}, {date.day} {date.strftime('%B')} {date.year}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ahead", required=True)
    parser.add_argument("--runs", type=int, default=400)
    parser.add_argument("--seed", type=int, default=20270101)
    options = parser.parse_args()
    rng = random.Random(options.seed)
    failures = []
    with tempfile.TemporaryDirectory(prefix="orvo-ahead-datetime-") as tmp:
        birthdays, reminders = make_library(rng, tmp)
        # Todays on the library's own days, so that the spans hold entries.
        anchors = [(m, d) for m, d, _, _ in birthdays + reminders]
        runs = []
        for _ in range(options.runs):
            year = rng.randint(1, 9990)
            month, day = rng.choice(anchors)
            if not calendar.isleap(year) and (month, day) == (2, 29):
                day = 28
            today = datetime.date(year, month, day)
            back = min(rng.randint(0, 40), (today - datetime.date(1, 1, 1)).days)
            runs.append((today, rng.randint(0, 40), back))

        def one(run):
            today, ahead, back = run
            r = subprocess.run(
                [options.ahead, "-t", f"{today.year:04d}{today.month:02d}"
                 f"{today.day:02d}", "-A", str(ahead), "-B", str(back), tmp],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                stdin=subprocess.DEVNULL, env={"TZ": "UTC", "LC_ALL": "C"})
            return run, r.returncode, r.stdout.decode(), r.stderr.decode()

        checked = collections.Counter()
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            for (today, ahead, back), code, out, err in pool.map(one, runs):
                name = f"-t {today} -A {ahead} -B {back}"
                if code != 0 or err:
                    failures.append(f"{name}: status {code}: {err}")
                    continue
                wanted = []
                for offset in range(-back, ahead + 1):
                    date = today + datetime.timedelta(days=offset)
                    lines = expected_day(date, today, birthdays, reminders)
                    if lines:
                        wanted.append((heading(date), lines))
                shown = [(h, sorted(lines)) for h, lines in shown_days(out)]
                if not wanted:
                    shown = [] if len(shown) == 1 and shown[0][0].startswith(
                        "Nothing found") else shown
                if shown != wanted:
                    failures.append(f"{name}:\n  shown  {shown}\n  wanted {wanted}")
                for _, lines in wanted:
                    for line in lines:
                        checked["ages" if "turn" in line or "born" in line
                                else "day counts" if "Reminder" in line
                                else "not born yet"] += 1
    print(f"{options.runs} runs: " +
          ", ".join(f"{n} {what}" for what, n in sorted(checked.items())))
    for failure in failures[:20]:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
