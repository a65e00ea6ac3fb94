#!/usr/bin/env python3
"""What orvo-ahead leaves behind and how it fails, beyond the golden cases.

- --since-last keeps the date of the run in $XDG_STATE_HOME/orvo/ (an
  absolute XDG_STATE_HOME; else ~/.local/state/orvo/): "YYYY-MM-DD\\n",
  written whole through a temporary that does not stay, for its owner
  alone as the folders made for it are; a run a day later shows no days missed, one
  three days later the two between, under a heading that says since when.
- The stamp stays as it was when the report was not whole: standard output
  on a full device or closed, a library that could not be read. A state
  folder that cannot be made, or no HOME at all, is said so, with status 1,
  after the report.
- A library whose listing fails part-way (with --readdir-fault) is said
  so with orvo-ahead's name, status 1, and the stamp stays.
- On a terminal the control characters of a database's text are shown as
  escapes, through a pipe they go out as they are.

Exit status 0 when all holds, 1 otherwise.

Usage: ahead_e2e.py --ahead BIN [--readdir-fault LIBRARY]
"""

import argparse
import os
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_terminal import ENV, on_terminal  # noqa: E402

LIBRARY = (b"B01011987 Ada, my sister\n"
           b"S01021969 Title \x1b]0;owned\x07 bell\n"
           b"R0104     Bins out\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--ahead", required=True)
    parser.add_argument("--readdir-fault",
                        help="the readdir_fault library, for a listing error")
    options = parser.parse_args()
    ahead = os.path.abspath(options.ahead)
    failures = []

    def expect(what, got, wanted):
        if got != wanted:
            failures.append(f"{what}:\n  got    {got!r}\n  wanted {wanted!r}")

    with tempfile.TemporaryDirectory(prefix="orvo-ahead-e2e-") as tmp:
        lib = os.path.join(tmp, "lib")
        os.mkdir(lib)
        with open(os.path.join(lib, "HOME.ALL"), "wb") as f:
            f.write(LIBRARY)
        home = os.path.join(tmp, "home")
        os.mkdir(home)

        def run(today, *args, env=None, stdout=subprocess.PIPE):
            e = dict(ENV, HOME=home)
            e.update(env or {})
            for key in [k for k, v in e.items() if v is None]:
                del e[key]
            return subprocess.run([ahead, "-t", today, *args, lib],
                                  stdout=stdout, stderr=subprocess.PIPE,
                                  stdin=subprocess.DEVNULL, env=e)

        folder = os.path.join(home, ".local", "state", "orvo")
        stamp_path = os.path.join(folder, "ahead-last-run")

        def stamp():
            try:
                with open(stamp_path, "rb") as f:
                    return f.read()
            except FileNotFoundError:
                return None

        # The first run makes the folders, for their owner alone.
        r = run("20270101", "--since-last", "-A", "0")
        expect("first run: status", r.returncode, 0)
        expect("first run: stderr", r.stderr, b"")
        expect("first run: stamp", stamp(), b"2027-01-01\n")
        for path in (os.path.join(home, ".local", "state"), folder):
            expect(f"{path}: mode", stat.S_IMODE(os.stat(path).st_mode), 0o700)
        expect("stamp: mode", stat.S_IMODE(os.stat(stamp_path).st_mode), 0o600)
        expect("temporaries left", sorted(os.listdir(folder)),
               ["ahead-last-run"])
        # A day later nothing was missed; three days later two days were.
        r = run("20270102", "--since-last", "-A", "0")
        expect("next day", r.stdout, b"\nSaturday, 2 January 2027\n"
               b"  In 1969 Title \x1b]0;owned\x07 bell\n")
        r = run("20270105", "--since-last", "-A", "0")
        expect("three days later", r.stdout,
               b"\nSince your last run on Saturday, 2 January 2027:\n"
               b"\nMonday, 4 January 2027\n  Bins out, yesterday\n")
        expect("three days later: stamp", stamp(), b"2027-01-05\n")

        # A report that did not arrive leaves the stamp.
        with open("/dev/full", "wb") as full:
            r = run("20270110", "--since-last", stdout=full)
        expect("/dev/full: status", r.returncode, 1)
        expect("/dev/full: stderr", r.stderr,
               b"orvo-ahead: error writing standard output: "
               b"No space left on device\n")
        expect("/dev/full: stamp", stamp(), b"2027-01-05\n")
        r = subprocess.run(f'exec "{ahead}" -t 20270110 --since-last "{lib}" >&-',
                           shell=True, stderr=subprocess.PIPE,
                           env=dict(ENV, HOME=home))
        expect("closed output: status", r.returncode, 1)
        expect("closed output: stamp", stamp(), b"2027-01-05\n")
        # So does a library that could not be read.
        r = subprocess.run([ahead, "-t", "20270110", "--since-last",
                            os.path.join(tmp, "missing"), lib],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           env=dict(ENV, HOME=home))
        expect("missing library: status", r.returncode, 1)
        expect("missing library: stamp", stamp(), b"2027-01-05\n")

        # A listing that fails: at once, when the library is first looked
        # at; or after that look's one entry, for each day it fails on.
        for after, said in (("0", f"orvo-ahead: cannot read {lib}: "
                                   "Input/output error"),
                            ("1", f"orvo-ahead: error listing {lib}/: "
                                   "Input/output error")):
            if not options.readdir_fault:
                break
            r = run("20270110", "--since-last", "-A", "1", env={
                "LD_PRELOAD": os.path.abspath(options.readdir_fault),
                "ORVO_READDIR_FAIL_AFTER": after,
                "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") +
                ":verify_asan_link_order=0"})
            expect(f"listing error after {after}: status", r.returncode, 1)
            expect(f"listing error after {after}: stderr",
                   set(r.stderr.decode().splitlines()), {said})
            expect(f"listing error after {after}: stamp", stamp(),
                   b"2027-01-05\n")

        # XDG_STATE_HOME, when absolute, is where the stamp goes.
        xdg = os.path.join(tmp, "xdg")
        r = run("20270101", "--since-last", env={"XDG_STATE_HOME": xdg})
        expect("XDG_STATE_HOME", r.returncode, 0)
        expect("XDG_STATE_HOME: stamp",
               open(os.path.join(xdg, "orvo", "ahead-last-run"), "rb").read(),
               b"2027-01-01\n")
        r = run("20270106", "--since-last", env={"XDG_STATE_HOME": "relative"})
        expect("relative XDG_STATE_HOME: passed over", stamp(), b"2027-01-06\n")

        # No place to keep it, or a place that cannot be made.
        r = run("20270101", "--since-last", "-A", "0",
                env={"HOME": None, "XDG_STATE_HOME": None})
        expect("no HOME: status", r.returncode, 1)
        expect("no HOME: stderr", r.stderr,
               b"orvo-ahead: --since-last: neither XDG_STATE_HOME nor HOME "
               b"is set, so there is no place to keep the last run\n")
        expect("no HOME: the report all the same", r.stdout,
               b"\nFriday, 1 January 2027\n  Ada, my sister, turns 40\n")
        blocked = os.path.join(tmp, "blocked")
        with open(blocked, "w"):
            pass  # a file where the folder should be
        r = run("20270101", "--since-last", "-A", "0",
                env={"XDG_STATE_HOME": blocked})
        expect("blocked: status", r.returncode, 1)
        if not r.stderr.startswith(b"orvo-ahead: cannot keep the date of "
                                   b"this run in " + os.fsencode(blocked)):
            failures.append(f"blocked: stderr {r.stderr!r}")

        # Control characters: escaped on a terminal only.
        expect("terminal", on_terminal([ahead, "-t", "20270102", "-A", "0", lib]),
               (0, b"\nSaturday, 2 January 2027\n"
                b"  In 1969 Title ^[]0;owned^G bell\n", b""))

    for failure in failures:
        print("FAIL:", failure)
    print("ok" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
