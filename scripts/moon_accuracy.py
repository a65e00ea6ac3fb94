#!/usr/bin/python3
"""Measures how well orvo's Moon line follows the real Moon, 1600 to 2300.

For every day of the span (or of every n-th year with --year-step), the
phase orvo prints is compared with the true phase eighth worked out from
the times of new moon that PyEphem (Debian's python3-ephem) computes:

    age      = time since the last new moon, at 12:00 UT of the day
    lunation = time from that new moon to the next
    true k   = floor(age / lunation * 8 + 0.5) mod 8

with the names orvo uses: 0 new, 1 waxing crescent, 2 first quarter,
3 waxing gibbous, 4 full, 5 waning gibbous, 6 third quarter, 7 waning
crescent. The error of a day in days is how far the true age lies outside
the eighth of the lunation that orvo named (0 when orvo is right).

orvo's phases come from the built binary, one run per day with only the Moon
line on and the date forced; the runs go in parallel worker processes.

    /usr/bin/python3 scripts/moon_accuracy.py --orvo build/dev/orvo
    /usr/bin/python3 scripts/moon_accuracy.py --orvo build/dev/orvo --write doc/moon-accuracy.md
"""

import argparse
import bisect
import concurrent.futures
import datetime
import math
import os
import subprocess
import sys
import time

import ephem

PHASE_NAMES = [
    "new", "waxing crescent", "first quarter", "waxing gibbous",
    "full", "waning gibbous", "third quarter", "waning crescent",
]
PHASE_BY_NAME = {name: k for k, name in enumerate(PHASE_NAMES)}


def orvo_phase(orvo, day):
    """The phase orvo prints for a date, as 0..7."""
    arg = "-F%02d%02d%04d" % (day.day, day.month, day.year)
    result = subprocess.run(
        [orvo, "-C", "+CM", "-L", arg],
        capture_output=True, text=True, env={"TZ": "UTC0"}, check=False)
    if result.returncode != 0:
        raise RuntimeError("%s %s: exit status %d: %s"
                           % (orvo, arg, result.returncode, result.stderr))
    for line in result.stdout.splitlines():
        if line.startswith("Moon:"):
            name = line[len("Moon:"):].strip()
            # "full (Wolf Moon)": the month's moon name follows in parentheses.
            name = name.split(" (")[0]
            return PHASE_BY_NAME[name]
    raise RuntimeError("%s %s printed no Moon line:\n%s"
                       % (orvo, arg, result.stdout))


def orvo_phases_of_chunk(orvo, days):
    return [orvo_phase(orvo, d) for d in days]


def orvo_phases(orvo, days, jobs):
    # One process per day is the slow part; worker processes spawn them in
    # parallel, a chunk of days each.
    chunk = 1000
    chunks = [days[i:i + chunk] for i in range(0, len(days), chunk)]
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        parts = pool.map(orvo_phases_of_chunk, [orvo] * len(chunks), chunks)
        return [k for part in parts for k in part]


def new_moons(first, last):
    """Times (ephem.Date floats) of every new moon from before first to after last."""
    t = ephem.previous_new_moon(ephem.Date(first) - 1)
    end = ephem.Date(last) + 31
    times = [float(t)]
    while times[-1] < end:
        times.append(float(ephem.next_new_moon(ephem.Date(times[-1] + 1))))
    return times


def true_phase(moons, day):
    """(eighth 0..7, age in days, lunation length) at 12:00 UT of the day."""
    t = float(ephem.Date(datetime.datetime(day.year, day.month, day.day, 12)))
    i = bisect.bisect_right(moons, t) - 1
    age = t - moons[i]
    lunation = moons[i + 1] - moons[i]
    k = math.floor(age / lunation * 8 + 0.5) % 8
    return k, age, lunation


def error_days(k, age, lunation):
    """How far the true age lies outside the eighth k of the lunation."""
    eighth = lunation / 8
    # The eighth k covers ages (k - 1/2) to (k + 1/2) eighths, new moon
    # wrapping round from the end of the lunation.
    centre = k * eighth
    d = (age - centre) % lunation
    d = min(d, lunation - d)  # circular distance to the eighth's centre
    return max(0.0, d - eighth / 2)


def measure(orvo, first_year, last_year, year_step, jobs):
    days = []
    for year in range(first_year, last_year + 1, year_step):
        d = datetime.date(year, 1, 1)
        while d.year == year:
            days.append(d)
            d += datetime.timedelta(days=1)
    started = time.monotonic()
    printed = orvo_phases(orvo, days, jobs)
    moons = new_moons(datetime.date(first_year, 1, 1),
                      datetime.date(last_year, 12, 31))
    rows = []
    for day, k_orvo in zip(days, printed):
        k_true, age, lunation = true_phase(moons, day)
        off = (k_orvo - k_true) % 8
        off = min(off, 8 - off)
        rows.append((day, k_orvo, k_true, off, error_days(k_orvo, age, lunation)))
    return rows, time.monotonic() - started


def run_lengths(rows, phase):
    """Mean, shortest and longest run of consecutive days showing a phase.

    A run cut by the start or end of a sampled span is not counted."""
    runs, current, partial, previous = [], 0, True, None
    for day, k, _, _, _ in rows:
        if previous is None or (day - previous).days != 1:
            current, partial = 0, True
        if k == phase:
            current += 1
        else:
            if current and not partial:
                runs.append(current)
            current, partial = 0, False
        previous = day
    if not runs:
        return 0.0, 0, 0
    return sum(runs) / len(runs), min(runs), max(runs)


def backward_steps(rows):
    """The days on which orvo's phase is one eighth behind the day before."""
    return [b[0] for a, b in zip(rows, rows[1:])
            if (b[0] - a[0]).days == 1 and (b[1] - a[1]) % 8 == 7]


def percent(n, total):
    return "%.1f %%" % (100.0 * n / total)


def report(rows, args, seconds):
    total = len(rows)
    by_off = [sum(1 for r in rows if r[3] == o) for o in range(5)]
    worst = max(rows, key=lambda r: r[4])
    mean_error = sum(r[4] for r in rows) / total
    span = "%d to %d" % (args.first_year, args.last_year)
    sample = ("every day" if args.year_step == 1
              else "every day of every %d. year" % args.year_step)
    full_mean, full_min, full_max = run_lengths(rows, 4)
    out = []
    out.append("# Accuracy of the Moon line")
    out.append("")
    out.append("orvo names the Moon's phase with a small whole-number estimate "
               "from the year and the day of the year. This table compares it "
               "with the true phase, worked out with PyEphem (Debian's "
               "python3-ephem) from the times of new moon, at 12:00 UT of "
               "each day: the true eighth is floor(age / lunation * 8 + 0.5) "
               "mod 8, numbered as orvo names them (0 new ... 4 full ... "
               "7 waning crescent).")
    out.append("")
    out.append("Days compared: %s, %s (%d days)." % (span, sample, total))
    out.append("")
    out.append("| orvo's phase against the true eighth | days | share |")
    out.append("|---|---:|---:|")
    labels = ["the true eighth", "off by one eighth", "off by two eighths",
              "off by three eighths", "off by four eighths (opposite)"]
    for o in range(5):
        if o <= 2 or by_off[o]:
            out.append("| %s | %d | %s |" % (labels[o], by_off[o],
                                             percent(by_off[o], total)))
    out.append("| worse than one eighth off | %d | %s |"
               % (sum(by_off[2:]), percent(sum(by_off[2:]), total)))
    out.append("")
    out.append("| error in days | |")
    out.append("|---|---:|")
    out.append("| mean over all days (0 on a day orvo is right) | %.2f |"
               % mean_error)
    out.append("| largest | %.2f (%s: orvo \"%s\", true \"%s\") |"
               % (worst[4], worst[0].isoformat(), PHASE_NAMES[worst[1]],
                  PHASE_NAMES[worst[2]]))
    out.append("")
    out.append("The error of a day is how far the true age of the Moon lies "
               "outside the eighth of the lunation that orvo names.")
    out.append("")
    out.append("| runs of \"full\" on consecutive days | days |")
    out.append("|---|---:|")
    out.append("| mean | %.2f |" % full_mean)
    out.append("| shortest, longest | %d, %d |" % (full_min, full_max))
    out.append("")
    back = backward_steps(rows)
    on_new_year = sum(1 for d in back if d.month == 1 and d.day == 1)
    skips = sum(1 for a, b in zip(rows, rows[1:])
                if (b[0] - a[0]).days == 1 and 2 <= (b[1] - a[1]) % 8 <= 6)
    out.append("From one day to the next orvo's phase stays or moves on by one "
               "eighth; it skips an eighth on %d days, and steps back by one "
               "on %d days, %d of them a 1 January, where the estimate starts "
               "afresh from the new year's number." % (skips, len(back),
                                                         on_new_year))
    out.append("")
    out.append("By century (share of days on the true eighth, and worse than "
               "one eighth off):")
    out.append("")
    out.append("| years | days | true eighth | worse than one off | largest error (days) |")
    out.append("|---|---:|---:|---:|---:|")
    for start in range(args.first_year - args.first_year % 100,
                       args.last_year + 1, 100):
        part = [r for r in rows if start <= r[0].year < start + 100]
        if not part:
            continue
        exact = sum(1 for r in part if r[3] == 0)
        bad = sum(1 for r in part if r[3] >= 2)
        out.append("| %d-%d | %d | %s | %s | %.2f |"
                   % (start, min(start + 99, args.last_year), len(part),
                      percent(exact, len(part)), percent(bad, len(part)),
                      max(r[4] for r in part)))
    out.append("")
    out.append("Re-run (needs python3-ephem and a built orvo; took %.0f s here):"
               % seconds)
    out.append("")
    command = "/usr/bin/python3 scripts/moon_accuracy.py --orvo build/dev/orvo"
    if args.year_step != 1:
        command += " --year-step %d" % args.year_step
    out.append("    " + command + " --write doc/moon-accuracy.md")
    out.append("")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--orvo", required=True, help="the built orvo binary")
    parser.add_argument("--first-year", type=int, default=1600)
    parser.add_argument("--last-year", type=int, default=2300)
    parser.add_argument("--year-step", type=int, default=1,
                        help="compare every day of every n-th year only")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--write", help="write the table to this file")
    args = parser.parse_args()
    if args.first_year < 1 or args.last_year < args.first_year:
        parser.error("the years must run forwards from 1 on")
    rows, seconds = measure(os.path.abspath(args.orvo), args.first_year,
                            args.last_year, args.year_step, args.jobs)
    text = report(rows, args, seconds)
    if args.write:
        with open(args.write, "w", encoding="ascii") as f:
            f.write(text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
