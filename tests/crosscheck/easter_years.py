#!/usr/bin/env python3
"""Checks both Easters of orvo's computus against python3-dateutil.

dateutil's easter() gives Easter Sunday by the Gregorian computus
(EASTER_WESTERN) and Orthodox Easter by the Julian computus expressed as a
Gregorian date (EASTER_ORTHODOX), each valid from 1583 to 4099. orvo's
dates of every year of that span must be the same.
"""

import argparse
import datetime
import subprocess
import sys

FIRST_YEAR = 1583
LAST_YEAR = 4099


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dump", required=True, help="orvo_easter_dump")
    options = parser.parse_args()
    try:
        from dateutil.easter import easter, EASTER_ORTHODOX, EASTER_WESTERN
    except ImportError:
        print("python3-dateutil is not installed (scripts/deps installs it)")
        return 1

    out = subprocess.run([options.dump, str(FIRST_YEAR), str(LAST_YEAR)],
                         check=True, capture_output=True, text=True).stdout
    years = 0
    wrong = []
    for line in out.splitlines():
        year, west, east = line.split()
        year = int(year)
        years += 1
        for name, ours, method in (("western", west, EASTER_WESTERN),
                                   ("orthodox", east, EASTER_ORTHODOX)):
            theirs = easter(year, method).isoformat()
            if ours != theirs:
                wrong.append(f"{year} {name}: orvo {ours}, dateutil {theirs}")
    expected = LAST_YEAR - FIRST_YEAR + 1
    print(f"Easter of {years} years ({FIRST_YEAR}..{LAST_YEAR}), western and "
          f"orthodox: {len(wrong)} differ from dateutil")
    for line in wrong[:20]:
        print("  " + line)
    return 0 if years == expected and not wrong else 1


if __name__ == "__main__":
    sys.exit(main())
