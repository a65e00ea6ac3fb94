#!/usr/bin/env python3
"""orvo-ahead --month on a terminal and not, and the arguments it refuses.

- On a pseudo-terminal the days of the grid that hold entries are bold
  (ESC [1m .. ESC [22m) and today is in reverse video as cal shows it
  (ESC [7m .. ESC [27m, both characters of the day), and no other escape
  is sent; a text's own control characters are still shown as ^[.
- With NO_COLOR set on a terminal, and through a pipe, no ESC byte at all:
  the grid is cal's plain grid, and a pipe gets the texts as they are.
- --month with -A, -B, --since-last or --no-today, a month that is not
  YYYY-MM or lies outside 1583-01 to 9999-12 (named, or today's by -t),
  and --monday without --month: status 2, a message that says why, then
  the usage.

Exit status 0 when all holds, 1 otherwise.

Usage: month_e2e.py --ahead BIN
"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_terminal import ENV, on_terminal, piped  # noqa: E402

LIBRARY = (b"B01151987 Ada, my sister\n"
           b"R0103     Bins out\n"
           b"S01201969 The town library opens\n"
           b"B0131     Last of the month\n")
CONTROLS = b"S01201969 Title \x1b]0;owned\x07 bell\n"

BOLD, BOLD_OFF = b"\x1b[1m", b"\x1b[22m"
REVERSE, REVERSE_OFF = b"\x1b[7m", b"\x1b[27m"
# January 2027 from Sunday, today the 3rd: bold 3, 15, 20 and 31, the 3rd
# reversed too.
MARKED_GRID = (
    b"    January 2027\n"
    b"Su Mo Tu We Th Fr Sa\n"
    b"                1  2\n"
    + BOLD + REVERSE + b" 3" + REVERSE_OFF + BOLD_OFF
    + b"  4  5  6  7  8  9\n"
    b"10 11 12 13 14 " + BOLD + b"15" + BOLD_OFF + b" 16\n"
    b"17 18 19 " + BOLD + b"20" + BOLD_OFF + b" 21 22 23\n"
    b"24 25 26 27 28 29 30\n"
    + BOLD + b"31" + BOLD_OFF + b"\n")
PLAIN_GRID = (
    b"    January 2027\n"
    b"Su Mo Tu We Th Fr Sa\n"
    b"                1  2\n"
    b" 3  4  5  6  7  8  9\n"
    b"10 11 12 13 14 15 16\n"
    b"17 18 19 20 21 22 23\n"
    b"24 25 26 27 28 29 30\n"
    b"31\n")
DAYS = (b"\n"
        b"Sunday, 3 January 2027\n"
        b"  Bins out, today\n"
        b"\n"
        b"Friday, 15 January 2027\n"
        b"  Ada, my sister, turns 40\n"
        b"\n"
        b"Wednesday, 20 January 2027\n"
        b"  In 1969 The town library opens\n"
        b"\n"
        b"Sunday, 31 January 2027\n"
        b"  Last of the month\n")

USAGE_CASES = [
    (["--month", "-A", "3"], "--month shows every day of its month, today "
     "too: it takes no -A"),
    (["-B", "2", "--month"], "--month shows every day of its month, today "
     "too: it takes no -B"),
    (["--month", "--since-last"], "--month shows every day of its month, "
     "today too: it takes no --since-last"),
    (["--no-today", "--month=2027-01"], "--month shows every day of its "
     "month, today too: it takes no --no-today"),
    (["--month=1582-12"], "--month takes a month YYYY-MM from 1583-01 to "
     "9999-12: --month=1582-12"),
    (["--month=10000-01"], "--month takes a month YYYY-MM from 1583-01 to "
     "9999-12: --month=10000-01"),
    (["--month=2027-13"], "--month takes a month YYYY-MM from 1583-01 to "
     "9999-12: --month=2027-13"),
    (["--month=2027-1"], "--month takes a month YYYY-MM from 1583-01 to "
     "9999-12: --month=2027-1"),
    (["--month="], "--month takes a month YYYY-MM from 1583-01 to "
     "9999-12: --month="),
    (["-t", "15821231", "--month"], "--month takes a month YYYY-MM from "
     "1583-01 to 9999-12; today's is 1582-12"),
    (["--monday"], "--monday and --sunday start the weeks of --month's grid"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ahead", required=True)
    ahead = os.path.abspath(parser.parse_args().ahead)
    failures = []

    def expect(what, got, wanted):
        if got != wanted:
            failures.append(f"{what}:\n  got    {got!r}\n  wanted {wanted!r}")

    with tempfile.TemporaryDirectory(prefix="orvo-month-e2e-") as tmp:
        with open(os.path.join(tmp, "HOME.ALL"), "wb") as f:
            f.write(LIBRARY)
        month = [ahead, "-t", "20270103", "--month", "--sunday", tmp]

        # A terminal that shows attributes says so in TERM, as cal asks it.
        xterm = dict(ENV, TERM="xterm")
        status, out, _ = on_terminal(month, env=xterm)
        expect("on a terminal: status", status, 0)
        expect("on a terminal: the marked grid", out[:len(MARKED_GRID)],
               MARKED_GRID)
        expect("on a terminal: the days", out[len(MARKED_GRID):], DAYS)

        status, out, _ = on_terminal(month, env=dict(xterm, NO_COLOR="1"))
        expect("NO_COLOR on a terminal", (status, out), (0, PLAIN_GRID + DAYS))
        expect("NO_COLOR on a terminal: no ESC byte", b"\x1b" in out, False)

        status, out, err = piped(month)
        expect("through a pipe", (status, out, err),
               (0, PLAIN_GRID + DAYS, b""))
        expect("through a pipe: no ESC byte", b"\x1b" in out, False)
        # NO_COLOR set but empty is not set.
        status, out, _ = on_terminal(month, env=dict(xterm, NO_COLOR=""))
        expect("NO_COLOR empty on a terminal", out[:len(MARKED_GRID)],
               MARKED_GRID)

        # A terminal that takes no attributes, or says nothing of itself:
        # cal's plain grid, as ncal gives it there.
        for what, env in (("TERM=dumb", dict(ENV, TERM="dumb")),
                          ("TERM empty", dict(ENV, TERM="")),
                          ("no TERM", ENV)):
            status, out, _ = on_terminal(month, env=env)
            expect(f"{what} on a terminal", (status, out),
                   (0, PLAIN_GRID + DAYS))

        # A text's own controls: escaped on a terminal, as they are through
        # a pipe, beside the grid's marks.
        controls = os.path.join(tmp, "controls")
        os.mkdir(controls)
        with open(os.path.join(controls, "C.ALL"), "wb") as f:
            f.write(CONTROLS)
        with_controls = month[:-1] + [controls]
        _, out, _ = on_terminal(with_controls, env=xterm)
        expect("on a terminal: a text's controls escaped",
               out.endswith(b"  In 1969 Title ^[]0;owned^G bell\n"), True)
        _, out, _ = piped(with_controls)
        expect("through a pipe: a text's controls as they are",
               out.endswith(b"  In 1969 Title \x1b]0;owned\x07 bell\n"), True)

        # Today in another month: no day reversed.
        status, out, _ = on_terminal([ahead, "-t", "20261231", "--month=2027-01",
                                      "--sunday", tmp], env=xterm)
        expect("today outside the month: nothing reversed", REVERSE in out,
               False)
        expect("today outside the month: the entries still bold",
               out.count(BOLD), 4)

        for args, message in USAGE_CASES:
            status, out, err = piped([ahead] + args + [tmp])
            expect(f"{args}: status and stdout", (status, out), (2, b""))
            expect(f"{args}: message", err.split(b"\n")[0].decode(),
                   "orvo-ahead: " + message)
            expect(f"{args}: usage follows", err.split(b"\n")[1][:18],
                   b"usage: orvo-ahead ")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
