#!/usr/bin/env python3
"""Checks orvo's calendar panel against conversions nobody here wrote.

For every day of the Gregorian years 1583 to 2400 (which hold the whole
French Republican range, 22 September 1792 to 22 September 1806, and the
days on either side of it) the panel's Discordian, French Republican,
Gregorian and Julian lines are compared with lines built from:

  - Debian's python3-convertdate: the Julian Day Number, the Julian calendar
    date and the French Republican date;
  - Python's datetime and calendar modules: weekday, month name, day of the
    year, leap years, and the week number (through strftime's %U);
  - the Discordian rule, written here from the calendar's own description
    and not from orvo's code (ddate, whose week skips St. Tib's Day, checks
    only the year count, in ddate_years.py): five seasons of 73 days from
    1 January, St. Tib's Day on 29 February outside the seasons, a five-day
    week.

The panels come from orvo_panel_dump, which prints the panel of every day of
a span through the same library code the program uses; a sample of a few
hundred dates is also run through the orvo binary itself, whose panel must
equal both the dump and the expected lines.
"""

import argparse
import calendar
import datetime
import os
import subprocess
import sys
import unicodedata

from convertdate import french_republican, gregorian, julian

FIRST_YEAR = 1583
LAST_YEAR = 2400
FRENCH_FIRST = datetime.date(1792, 9, 22)
FRENCH_LAST = datetime.date(1806, 9, 22)

DISCORDIAN_SEASONS = ["Chaos", "Discord", "Confusion", "Bureaucracy",
                      "The Aftermath"]
DISCORDIAN_DAYS = ["Sweetmorn", "Boomtime", "Pungenday", "Prickle-Prickle",
                   "Setting Orange"]


def ordinal(n):
    if n % 100 in (11, 12, 13):
        return f"{n}th"
    return f"{n}" + {1: "st", 2: "nd", 3: "rd"}.get(n % 10, "th")


def ascii_name(text):
    """'Vendémiaire' -> 'Vendemiaire': the panel writes its names in ASCII."""
    return unicodedata.normalize("NFKD", text).encode("ascii", "ignore").decode()


# convertdate calls the complementary days "Sansculottides"; the panel's
# name for that thirteenth month is "Extra".
FRENCH_MONTHS = [ascii_name(name) for name in french_republican.MOIS[:12]] + ["Extra"]


def label(text):
    return f"{text:<15}"


def discordian_line(date):
    year_text = f"yC {date.year + 1166}"
    doy = date.timetuple().tm_yday
    leap = calendar.isleap(date.year)
    if leap and date.month == 2 and date.day == 29:
        return label("Discordian:") + f"St. Tib's Day, {year_text}"
    # The day within the 365 days of the seasons, St. Tib's Day taken out.
    day_of_seasons = doy - 1 if leap and doy > 60 else doy
    season, day = divmod(day_of_seasons - 1, 73)
    weekday = (day_of_seasons - 1) % 5
    # Where orvo deliberately differs: it takes the weekday from the day of
    # the Gregorian year, so St. Tib's Day counts as a weekday and every later
    # day of a leap year falls one weekday later than the calendar's own rule
    # gives. That shift is expected exactly, and only there.
    if leap and doy > 60:
        weekday = (weekday + 1) % 5
    return (label("Discordian:") + f"{DISCORDIAN_DAYS[weekday]}, "
            f"{DISCORDIAN_SEASONS[season]} {ordinal(day + 1)}, {year_text}")


def french_line(date):
    if not FRENCH_FIRST <= date <= FRENCH_LAST:
        return None
    year, month, day = french_republican.from_gregorian(
        date.year, date.month, date.day, method="romme")
    return label("French Rep.:") + f"{FRENCH_MONTHS[month - 1]} {ordinal(day)}, FR {year}"


def gregorian_line(date):
    doy = date.timetuple().tm_yday
    # %U numbers weeks from the first Sunday (days before it are week 0);
    # the panel's week 1 is the week that holds 1 January.
    january_first = datetime.date(date.year, 1, 1)
    week = int(date.strftime("%U")) + (0 if january_first.weekday() == 6 else 1)
    return (label("Gregorian:") + f"{date.strftime('%A')}, {date.strftime('%B')} "
            f"{ordinal(date.day)}, AD {date.year} (day #{doy}, week #{week})")


def julian_line(date):
    jd = gregorian.to_jd(date.year, date.month, date.day)  # midnight, x.5
    jdn = int(jd + 0.5)
    year, month, day = julian.from_jd(jd)
    if year <= 0:
        year -= 1  # convertdate counts astronomically; the panel has no year 0
    return (label("Julian:") + f"{calendar.month_name[month]} {ordinal(day)}, {year} "
            f"(JDN {jdn:,})")


def expected_panel(date):
    lines = [discordian_line(date), french_line(date), gregorian_line(date),
             julian_line(date)]
    return "\n" + "".join(line + "\n" for line in lines if line is not None)


def every_day():
    date = datetime.date(FIRST_YEAR, 1, 1)
    last = datetime.date(LAST_YEAR, 12, 31)
    while date <= last:
        yield date
        date += datetime.timedelta(days=1)


def read_dump(dump):
    result = subprocess.run([dump, str(FIRST_YEAR), str(LAST_YEAR)],
                            stdout=subprocess.PIPE, check=True)
    panels = {}
    for block in result.stdout.decode("ascii").split("@ ")[1:]:
        head, _, panel = block.partition("\n")
        year, month, day = (int(field) for field in head.split())
        panels[datetime.date(year, month, day)] = panel
    return panels


def run_orvo(orvo, date):
    args = [orvo, f"-F{date.day:02d}{date.month:02d}{date.year:04d}",
            "-C", "+CD", "+CF", "+CG", "+CJ", "-L"]
    env = dict(os.environ, TZ="UTC", LC_ALL="C")
    out = subprocess.run(args, stdout=subprocess.PIPE, env=env,
                         check=True).stdout.decode("ascii")
    # Banner: an empty line, the version line, the credit line.
    banner_end = out.index("\n", out.index("\n", 1) + 1) + 1
    closing = "\nThat's all for today.\n"
    if not out.endswith(closing):
        raise ValueError(f"no closing line: {out!r}")
    return out[banner_end:-len(closing)]


def sample_dates():
    dates = set()
    date = datetime.date(FIRST_YEAR, 1, 1)
    while date.year <= LAST_YEAR:
        dates.add(date)
        date += datetime.timedelta(days=997)
    for year, month, day in [
            (1583, 1, 1), (2400, 12, 31), (1600, 2, 29), (1700, 3, 1),
            (1792, 9, 21), (1792, 9, 22), (1795, 9, 22), (1795, 9, 23),
            (1799, 11, 9), (1806, 9, 22), (1806, 9, 23), (2000, 2, 29),
            (2000, 3, 1), (1999, 4, 8), (2100, 2, 28), (2100, 3, 1)]:
        dates.add(datetime.date(year, month, day))
    return sorted(dates)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--dump", required=True, help="orvo_panel_dump")
    parser.add_argument("--orvo", required=True, help="the orvo binary")
    options = parser.parse_args()

    failures = []

    def fail(message):
        failures.append(message)
        if len(failures) <= 20:
            print(message)

    # The day-by-day French dates use Romme's rule, which is fast; over the
    # years I to XV it gives the same new year's days as convertdate's
    # default, the autumnal equinox, which the calendar itself followed.
    for year in range(1, 16):
        if (french_republican.to_gregorian(year, 1, 1) !=
                french_republican.to_gregorian(year, 1, 1, method="romme")):
            fail(f"convertdate's French methods disagree on year {year}")

    panels = read_dump(options.dump)
    days = 0
    for date in every_day():
        days += 1
        expected = expected_panel(date)
        actual = panels.pop(date, None)
        if actual != expected:
            fail(f"{date}: expected {expected!r}, dump printed {actual!r}")
    if panels:
        fail(f"dump printed {len(panels)} dates outside the calendar, "
             f"e.g. {sorted(panels)[0]}")

    samples = sample_dates()
    for date in samples:
        expected = expected_panel(date)
        actual = run_orvo(options.orvo, date)
        if actual != expected:
            fail(f"{date}: expected {expected!r}, orvo printed {actual!r}")

    print(f"{days} days compared through the dump, {len(samples)} through orvo; "
          f"{len(failures)} disagreements")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
