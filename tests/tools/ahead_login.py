#!/usr/bin/env python3
"""A 29 February birthday at login in a common year, by the README's line.

The README's login line for bash (orvo for today, then orvo-ahead
--no-today --since-last) is taken from its section "The days ahead, and
those missed" and run with bash, the programs of the build first on PATH,
in a home folder of its own and under a fake clock. The birthday is in
~/days/ in each of the ways a user puts it there:
- a line of one's own in a plain database;
- a card's BDAY imported with the README's command (orvo-import -o ~/days
  -n CONTACTS), which writes it into the February file;
- the same with --years 2027-2028, whose year folder 2027/ holds it on
  1 March, where orvo shows it.
For each, logins on Saturday 27 February 2027 and Monday 1 March 2027 (so
that 28 February is a day missed): the birthday is shown at neither the
first login nor on 28 February, and exactly once at the second, whether
orvo or orvo-ahead shows it; so too at a first login on 1 March.

Exit status 0 when all holds, 1 otherwise.

Usage: ahead_login.py --ahead BIN --orvo BIN --import BIN
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
README = os.path.join(HERE, "..", "..", "README.md")
SECTION = "### The days ahead, and those missed"
NAME = "Gioachino Rossini"
CARD = ("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Gioachino Rossini\r\n"
        "N:Rossini;Gioachino;;;\r\nBDAY:1792-02-29\r\nEND:VCARD\r\n")
IMPORT = ["-o", "days", "-n", "CONTACTS", "Downloads/contacts.vcf"]
WAYS = {
    "a line of one's own": None,
    "a card": IMPORT,
    "a card, with year folders": IMPORT + ["--years", "2027-2028"],
}


def login_line():
    """The README's bash login block that runs orvo-ahead."""
    with open(README, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index(SECTION)
    block = []
    for line in lines[start + 1:]:
        if line.startswith("#"):
            break
        if line.startswith("    "):
            block.append(line[4:])
        elif block and "orvo-ahead" in "\n".join(block):
            return "\n".join(block)
        else:
            block = []
    raise SystemExit(f"no login block with orvo-ahead under {SECTION}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ahead", required=True)
    parser.add_argument("--orvo", required=True)
    parser.add_argument("--import", dest="importer", required=True)
    options = parser.parse_args()
    for name in ("ahead", "orvo", "importer"):
        setattr(options, name, os.path.abspath(getattr(options, name)))
    programs = {os.path.dirname(p)
                for p in (options.ahead, options.orvo, options.importer)}
    if len(programs) != 1:
        print("ahead_login: the programs must be in one folder")
        return 1
    folder = programs.pop()
    script = login_line()
    failures = []

    for way, import_args in WAYS.items():
        with tempfile.TemporaryDirectory(prefix="orvo-ahead-login-") as home:
            env = {"HOME": home, "TZ": "UTC", "LC_ALL": "C",
                   "PATH": folder + os.pathsep +
                   os.environ.get("PATH", "/usr/bin:/bin")}
            for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
                if key in os.environ:
                    env[key] = os.environ[key]
            # faketime is preloaded before an ASan build's runtime.
            env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") +
                                   ":verify_asan_link_order=0")
            os.makedirs(os.path.join(home, "days"))
            os.makedirs(os.path.join(home, "Downloads"))
            if import_args is None:
                with open(os.path.join(home, "days", "FAMILY.ALL"), "w") as f:
                    f.write(f"B02291792 {NAME}\n")
            else:
                with open(os.path.join(home, "Downloads", "contacts.vcf"),
                          "w", newline="") as f:
                    f.write(CARD)
                r = subprocess.run([options.importer, *import_args], cwd=home,
                                   env=env, capture_output=True)
                if r.returncode != 0:
                    failures.append(f"{way}: orvo-import: {r.stderr!r}")
                    continue

            def login(day):
                # An interactive shell, as the line runs only in one; bash
                # says on standard error that it has no terminal.
                r = subprocess.run(
                    ["faketime", f"{day} 08:00:00", "bash", "--norc",
                     "--noprofile", "-i", "-c", script],
                    cwd=home, env=env, capture_output=True,
                    stdin=subprocess.DEVNULL)
                err = [l for l in r.stderr.decode().split("\n")
                       if l and not l.startswith("bash: ")]
                if r.returncode != 0 or err:
                    failures.append(f"{way}, {day}: status {r.returncode}: "
                                    f"{err}")
                return r.stdout.decode()

            for day, times in (("2027-02-27", 0), ("2027-03-01", 1)):
                out = login(day)
                if out.count(NAME) != times:
                    failures.append(f"{way}, login on {day}: {NAME} "
                                    f"{out.count(NAME)} times, not {times}:"
                                    f"\n{out}")
            stamp = os.path.join(home, ".local", "state", "orvo",
                                 "ahead-last-run")
            if not os.path.exists(stamp):
                failures.append(f"{way}: no {stamp} after the logins")
                continue
            os.remove(stamp)
            out = login("2027-03-01")
            if out.count(NAME) != 1:
                failures.append(f"{way}, first login on 2027-03-01: {NAME} "
                                f"{out.count(NAME)} times:\n{out}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
