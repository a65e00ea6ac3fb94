#!/usr/bin/env python3
"""Control characters of databases and file names, on a terminal and not.

On a pseudo-terminal orvo shows the control characters of database text
(ESC, BEL, CR, DEL, C1 controls) as visible escapes (^[, ^G, ^M, ^?, \\x9B),
and both orvo and orvo-check show those of file names so, as orvo-import
does with the database it prints, and orvo's information screen shows
those of TZ so; through a pipe the text goes out byte
for byte. orvo-check escapes names always: its
FILE:LINE: lines cannot be forged by a name. orvo-check ends with a message
and status 1 when its output cannot be written (/dev/full, a closed
descriptor), and with status 2, naming the folder, when it may not list one.

Usage: check_terminal.py --orvo BIN --check BIN --import BIN
"""

import argparse
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import tty

ENV = {"PATH": "/usr/bin:/bin", "TZ": "UTC", "LC_ALL": "C"}
for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
    if key in os.environ:
        ENV[key] = os.environ[key]

TEXT = (b"S07201969 Title \x1b]0;owned\x07 clear \x1b[2J bell\n"
        b"S07201970 overwritten\rS07201970 forged\n"
        b"S07201971 C1 \xc2\x9b2J raw \x9b2J DEL \x7f end\n"
        b"S07201972 Caf\xc3\xa9 \xe4\xb8\xad fine\n")
SHOWN = (b"In 1969 Title ^[]0;owned^G clear ^[[2J bell \n"
         b"In 1970 overwritten^MS07201970 forged \n"
         b"In 1971 C1 \\x9B2J raw \\x9B2J DEL ^? end \n"
         b"In 1972 Caf\xc3\xa9 \xe4\xb8\xad fine \n")
RAW = (b"In 1969 Title \x1b]0;owned\x07 clear \x1b[2J bell \n"
       b"In 1970 overwritten\rS07201970 forged \n"
       b"In 1971 C1 \xc2\x9b2J raw \x9b2J DEL \x7f end \n"
       b"In 1972 Caf\xc3\xa9 \xe4\xb8\xad fine \n")
EVIL_NAME = b"T\x1b]0;owned\x07\nX.ALL"


def on_terminal(command, stderr_too=True, env=None):
    """Runs command with standard output (and error) on a raw pty."""
    master, slave = pty.openpty()
    tty.setraw(slave)  # no CR added before LF: the bytes as written
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=slave,
                               stderr=slave if stderr_too else subprocess.PIPE,
                               env=env or ENV)
    os.close(slave)
    out = b""
    while True:
        ready, _, _ = select.select([master], [], [], 30)
        if not ready:
            process.kill()
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: every writer is gone
            break
        if not chunk:
            break
        out += chunk
    os.close(master)
    err = process.stderr.read() if process.stderr else b""
    return process.wait(), out, err


def piped(command, env=None, **kwargs):
    p = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, env=env or ENV, **kwargs)
    return p.returncode, p.stdout, p.stderr


def report(out):
    at = out.find(b"\nOn this day...\n")
    end = out.find(b"\nThat's all for today.")
    return out[at + len(b"\nOn this day...\n"):end] if at >= 0 else out


def as_nobody():
    # Root reads every folder: the unreadable one needs another user.
    if os.geteuid() == 0:
        os.setgid(65534)
        os.setuid(65534)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--orvo", required=True)
    parser.add_argument("--check", required=True)
    parser.add_argument("--import", dest="importer", required=True)
    options = parser.parse_args()
    orvo = os.path.abspath(options.orvo)
    check = os.path.abspath(options.check)
    importer = os.path.abspath(options.importer)
    failures = []

    def expect(what, got, wanted):
        if got != wanted:
            failures.append(f"{what}:\n  got    {got!r}\n  wanted {wanted!r}")

    tmp = tempfile.mkdtemp(prefix="orvo-terminal-")
    os.chmod(tmp, 0o755)
    try:
        lib = os.path.join(tmp, "lib")
        os.mkdir(lib)
        with open(os.path.join(lib, "TEXT.ALL"), "wb") as f:
            f.write(TEXT)
        run = [orvo, "-F2007", "-LIB=" + lib + "/"]

        status, out, _ = on_terminal(run)
        expect("orvo on a terminal: status", status, 0)
        expect("orvo on a terminal: the report", report(out), SHOWN)
        status, out, _ = piped(run)
        expect("orvo through a pipe: status", status, 0)
        expect("orvo through a pipe: the report", report(out), RAW)

        # File names: orvo's debug line on a terminal and through a pipe,
        # orvo-check's lines always escaped.
        evil = os.path.join(lib.encode(), EVIL_NAME)
        with open(evil, "wb") as f:
            f.write(b"S07201980 x\n")
        debug = [orvo, "+D", "-F2007", "-LIB=" + lib + "/"]
        shown_name = lib.encode() + b"/T^[]0;owned^G^JX.ALL"
        status, out, _ = on_terminal(debug)
        expect("orvo -D on a terminal: name escaped",
               b"debug: searching database " + shown_name + b"..." in out, True)
        status, out, _ = piped(debug)
        expect("orvo -D through a pipe: name as it is",
               b"debug: searching database " + evil + b"..." in out, True)
        for how, runner in (("on a terminal", on_terminal), ("through a pipe", piped)):
            status, out, _ = runner([check, "-v", lib + "/"])
            expect(f"orvo-check {how}: status", status, 1)
            expect(f"orvo-check {how}: no raw control byte",
                   [b for b in out if b < 0x20 and b not in (0x0a,)], [])
            expect(f"orvo-check {how}: the name escaped",
                   shown_name + b": read every day\n" in out, True)
            expect(f"orvo-check {how}: the ESC of the text reported",
                   b"control character 0x1B at column 17" in out, True)
        # A name that cannot be opened (a folder): orvo's message on a
        # terminal's standard error.
        os.unlink(evil)
        os.mkdir(evil)
        status, out, _ = on_terminal(run)
        expect("orvo's open error on a terminal: status", status, 1)
        expect("orvo's open error on a terminal: name escaped",
               b"orvo: unable to open " + shown_name + b" for reading" in out, True)
        status, _, err = piped(run)
        expect("orvo's open error through a pipe: name as it is",
               b"orvo: unable to open " + evil + b" for reading" in err, True)
        os.rmdir(evil)

        # TZ on the information screen: the user's environment may hold
        # anything, a terminal's window title sequence among it.
        evil_tz = {os.fsencode(k): os.fsencode(v) for k, v in ENV.items()}
        evil_tz[b"TZ"] = b"\x1b]0;owned\x07\xc2\x9b2J"
        status, out, _ = on_terminal([orvo, "-I"], env=evil_tz)
        expect("orvo -I on a terminal: status", status, 0)
        expect("orvo -I on a terminal: TZ escaped",
               b"Environment variable 'TZ' set to '^[]0;owned^G\\x9B2J'.\n" in out, True)
        status, out, _ = piped([orvo, "-I"], env=evil_tz)
        expect("orvo -I through a pipe: TZ as it is",
               b"Environment variable 'TZ' set to '\x1b]0;owned\x07\xc2\x9b2J'.\n" in out,
               True)

        # orvo-import's database on standard output.
        source = os.path.join(tmp, "calendar.test")
        with open(source, "wb") as f:
            f.write(b"07/20\tTitle \x1b]0;owned\x07 clear\n")
        status, out, _ = on_terminal([importer, source], stderr_too=False)
        expect("orvo-import on a terminal: status", status, 0)
        expect("orvo-import on a terminal: the text escaped",
               b"Title ^[]0;owned^G clear\n" in out, True)
        status, out, _ = piped([importer, source])
        expect("orvo-import through a pipe: the text as it is",
               b"Title \x1b]0;owned\x07 clear\n" in out, True)

        # orvo-import's messages: an include name from the file's content,
        # a file name from the command line.
        including = os.path.join(tmp, "calendar.incesc")
        with open(including, "wb") as f:
            f.write(b'07/20\tSome text here\n#include "x\x1b]0;owned\x07y"\n')
        missing = os.path.join(tmp, "no\x1b]0;t\x07such.vcf")
        for what, command, shown, raw in (
                ("an include name", [importer, including],
                 b'cannot find include "x^[]0;owned^Gy"', b'"x\x1b]0;owned\x07y"'),
                ("a file name", [importer, missing],
                 b"no^[]0;t^Gsuch.vcf", b"no\x1b]0;t\x07such.vcf")):
            status, out, _ = on_terminal(command)
            expect(f"orvo-import on a terminal: {what}: status", status, 1)
            expect(f"orvo-import on a terminal: {what} escaped",
                   shown in out and b"\x1b" not in out, True)
            status, _, err = piped(command)
            expect(f"orvo-import through a pipe: {what} as it is", raw in err, True)

        # Output that cannot be written.
        with open("/dev/full", "wb") as full:
            p = subprocess.run([check, lib + "/"], stdout=full, stderr=subprocess.PIPE,
                               env=ENV)
        expect("orvo-check > /dev/full: status", p.returncode, 1)
        expect("orvo-check > /dev/full: message", p.stderr,
               b"orvo-check: error writing standard output: No space left on device\n")
        p = subprocess.run(["/bin/sh", "-c", 'exec "$0" "$1" >&-', check, lib + "/"],
                           stderr=subprocess.PIPE, env=ENV)
        expect("orvo-check >&-: status", p.returncode, 1)
        expect("orvo-check >&-: message",
               p.stderr.startswith(b"orvo-check: error writing standard output"), True)

        # A folder that may not be listed.
        locked = os.path.join(tmp, "locked")
        os.mkdir(locked)
        shutil.copy(os.path.join(lib, "TEXT.ALL"), locked)
        os.chmod(locked, 0o311)  # may be entered, not listed
        # The other user must reach the folder and the program: the build
        # may lie in a folder only its owner may enter.
        os.chmod(tmp, 0o755)
        reachable_check = os.path.join(tmp, "orvo-check")
        shutil.copy(check, reachable_check)
        status, out, err = piped([reachable_check, locked], preexec_fn=as_nobody)
        expect("orvo-check on an unlistable folder: status", status, 2)
        expect("orvo-check on an unlistable folder: message", err,
               f"orvo-check: cannot list folder {locked}: Permission denied\n".encode())
        os.chmod(locked, 0o755)
    finally:
        shutil.rmtree(tmp)

    for failure in failures:
        print("FAIL " + failure)
    print("check_terminal: " + ("ok" if not failures else f"{len(failures)} failures"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
