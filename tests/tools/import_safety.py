#!/usr/bin/env python3
"""orvo-import keeps what it may not lose: end-to-end cases on temporary
folders, each run of the built importer judged by its status, its messages
and the files it leaves.

  - a run that could read nothing, or not every input, writes nothing
    (unless --keep-going); a run that writes nothing says so in its summary
    and leaves no folder it made; inputs that give no date write nothing
    (unless --allow-empty);
  - a write that fails (a file-size limit) leaves the old files whole and
    no temporary behind;
  - a symbolic link at an output name is never written through; a file that
    orvo-import did not write is not replaced without --force;
  - imports of different sources sit side by side under their own names;
  - standard output that cannot be written, and memory that runs out, end
    with a message and status 1;
  - a comment left open is a counted skip and status 1;
  - includes: every spelling of the directive, a cycle reported and not
    followed, a file reached under two names read once, <de_DE/x> found in
    the calendar root above a locale folder, and - for standard input;
  - a FIFO or a device, named or included, refused at once; standard input
    under each of its names read once;
  - files record their sources: another source under the same name is
    refused (and told a free -n), a file from before sources is its own;
  - a replaced file keeps its mode; -n names that orvo would not read are
    refused; temporaries of runs that are gone are removed, those of a
    running one kept, and the old files they kept removed only where the
    file each stood for is in place and whole, else named; a FIFO at an output name is refused without a wait;
  - SIGTERM, SIGINT and SIGHUP while the files are written leave no
    temporary, and the old import or the new one, never a mix.

Usage: import_safety.py --import BIN
"""

import argparse
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

IMPORTER = None
FAILURES = []


def run(args, cwd, stdin=None, limits=None, stdout=subprocess.PIPE, env=None,
        timeout=None):
    def preexec():
        for which, value in (limits or {}).items():
            resource.setrlimit(which, (value, value))
    environment = {"PATH": "/usr/bin:/bin", "HOME": os.path.join(cwd, "home"),
                   "LC_ALL": "C"}
    for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if key in os.environ:
            environment[key] = os.environ[key]
    environment.update(env or {})
    if hasattr(stdin, "fileno"):
        given = {"stdin": stdin}
    else:
        given = {"input": stdin}
    try:
        return subprocess.run([IMPORTER] + args, cwd=cwd, **given,
                              stdout=stdout, stderr=subprocess.PIPE,
                              env=environment, preexec_fn=preexec,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(args, "timeout", b"", b"timed out")


def check(name, condition, detail=""):
    if not condition:
        FAILURES.append(f"{name}: {detail}")


def write(path, text):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b"<cannot read>"


def snapshot(folder):
    return {name: (os.readlink(os.path.join(folder, name))
                   if os.path.islink(os.path.join(folder, name))
                   else read(os.path.join(folder, name)))
            for name in sorted(os.listdir(folder))}


HISTORY = "07/20\tApollo 11 lands on the Moon, 1969\nMar 14\tPi day\n"


def first_import(tmp):
    write(os.path.join(tmp, "calendar.history"), HISTORY)
    r = run(["-o", "lib", "calendar.history"], tmp)
    check("first import", r.returncode == 0, r.stderr.decode())
    return snapshot(os.path.join(tmp, "lib"))


def case_unreadable_writes_nothing(tmp):
    before = first_import(tmp)
    r = run(["-o", "lib", "-n", "HISTORY", "no-such-file"], tmp)
    check("unreadable input", r.returncode == 1, r.returncode)
    check("unreadable input", b"nothing written: no input could be read"
          in r.stderr, r.stderr.decode())
    check("unreadable input", snapshot(os.path.join(tmp, "lib")) == before,
          "files changed")
    r = run(["-n", "X", "no-such-file"], tmp)
    check("unreadable input to standard output", r.stdout == b"",
          r.stdout.decode())


def case_one_input_missing(tmp):
    before = first_import(tmp)
    write(os.path.join(tmp, "more"), "Aug 1\tSwiss national day\n")
    r = run(["-o", "lib", "-n", "HISTORY", "more", "missing"], tmp)
    check("one input missing", r.returncode == 1 and
          snapshot(os.path.join(tmp, "lib")) == before, r.stderr.decode())
    r = run(["-o", "lib", "-n", "MORE", "--keep-going", "more", "missing"],
            tmp)
    check("--keep-going", r.returncode == 1 and b"Swiss" in
          read(os.path.join(tmp, "lib", "MORE.AUG")), r.stderr.decode())


def case_write_failure_keeps_old_files(tmp):
    before = first_import(tmp)
    big = "".join(f"07/{1 + i % 28:02d}\tA long enough line of text, number {i}\n"
                  for i in range(20000))
    write(os.path.join(tmp, "calendar.history"), big)
    r = run(["-o", "lib", "calendar.history"], tmp,
            limits={resource.RLIMIT_FSIZE: 100 * 1024})
    check("file-size limit", r.returncode == 1, r.returncode)
    check("file-size limit", b"cannot write" in r.stderr and
          b"nothing written" in r.stderr, r.stderr.decode())
    check("file-size limit", snapshot(os.path.join(tmp, "lib")) == before,
          "old files changed or temporaries left: " +
          " ".join(os.listdir(os.path.join(tmp, "lib"))))


def case_nothing_written_is_said(tmp):
    """A run that writes nothing says so in its summary too, and leaves no
    folder of its own making: not the library, not a year folder."""
    r = run(["-o", "lib", "no-such-file"], tmp)
    check("nothing read", r.returncode == 1 and
          r.stderr.endswith(b"orvo-import: read no entries, wrote nothing\n"),
          r.stderr.decode())
    write(os.path.join(tmp, "calendar.feasts"),
          "Easter\tEaster Sunday\n07/20\tMoon day\n")
    os.makedirs(os.path.join(tmp, "lib"))
    os.symlink(tmp, os.path.join(tmp, "lib", "2028"))
    r = run(["-o", "lib", "--years", "2027-2028", "calendar.feasts"], tmp)
    check("a year folder refused", r.returncode == 1 and
          r.stderr.endswith(b"orvo-import: nothing written\n"
                            b"orvo-import: read 2 entries (0 with a year), "
                            b"wrote nothing\n") and
          sorted(os.listdir(os.path.join(tmp, "lib"))) == ["2028"],
          r.stderr.decode())
    big = "".join(f"07/{1 + i % 28:02d}\tA long enough line of text, number {i}\n"
                  for i in range(20000))
    write(os.path.join(tmp, "calendar.big"), big)
    r = run(["-o", os.path.join("new", "lib"), "--years", "2027-2028",
             "calendar.big"], tmp, limits={resource.RLIMIT_FSIZE: 100 * 1024})
    check("a new library not written", r.returncode == 1 and
          b"wrote nothing" in r.stderr and
          not os.path.exists(os.path.join(tmp, "new")),
          r.stderr.decode() + " ".join(os.listdir(tmp)))


def case_empty_import_writes_nothing(tmp):
    """An import whose inputs give no date writes nothing and says so, with
    status 1, whether an earlier import stands there or not; --allow-empty
    writes it, --force does not."""
    before = first_import(tmp)
    lib = os.path.join(tmp, "lib")
    said = b"orvo-import: calendar.history: no dates found; nothing written\n"
    for cut_short in ("", "BEGIN:VCARD\nVERSION:3.0\nFN:Ada\nBDAY:1815-12-1",
                      "BEGIN:VCALENDAR\nVERSION:2.0\nEND:VCALENDAR\n",
                      "no date here\n"):
        write(os.path.join(tmp, "calendar.history"), cut_short)
        for force in ([], ["--force"]):
            r = run(["-o", "lib"] + force + ["calendar.history"], tmp)
            check(f"empty re-import {cut_short[:12]!r} {force}",
                  r.returncode == 1 and said in r.stderr and
                  snapshot(lib) == before, r.stderr.decode())
    r = run(["-o", "new", "calendar.history"], tmp)
    check("empty first import", r.returncode == 1 and said in r.stderr and
          not os.path.exists(os.path.join(tmp, "new")), r.stderr.decode())
    r = run(["calendar.history"], tmp)
    check("empty import to standard output", r.returncode == 1 and
          said in r.stderr and r.stdout == b"", r.stderr.decode())
    write(os.path.join(tmp, "calendar.more"), "")
    r = run(["-o", "lib", "-n", "HISTORY", "calendar.history", "-",
             "calendar.more"], tmp, stdin=b"")
    check("empty inputs named together", r.returncode == 1 and
          b"orvo-import: calendar.history, (standard input), calendar.more: "
          b"no dates found; nothing written\n" in r.stderr and
          snapshot(lib) == before, r.stderr.decode())
    r = run(["-o", "lib", "--allow-empty", "calendar.history"], tmp)
    check("--allow-empty", r.returncode == 0 and
          b"converted 0 entries (0 with a year) into 0 lines" in r.stderr and
          b"Apollo" not in read(os.path.join(lib, "HISTORY.JUL")) and
          read(os.path.join(lib, "HISTORY.JUL")).startswith(b"*  HISTORY.JUL"),
          r.stderr.decode())


def case_symlink_not_followed(tmp):
    first_import(tmp)
    write(os.path.join(tmp, "precious.txt"), "my own notes\n")
    link = os.path.join(tmp, "lib", "HISTORY.MAR")
    if os.path.lexists(link):
        os.remove(link)
    os.symlink("../precious.txt", link)
    before = snapshot(os.path.join(tmp, "lib"))
    r = run(["-o", "lib", "calendar.history"], tmp)
    check("symlink", r.returncode == 1 and b"is not a plain file" in r.stderr,
          r.stderr.decode())
    check("symlink", snapshot(os.path.join(tmp, "lib")) == before,
          "library changed")
    r = run(["-o", "lib", "--force", "calendar.history"], tmp)
    check("symlink --force", r.returncode == 0 and not os.path.islink(link) and
          b"Pi day" in read(link), r.stderr.decode())
    check("symlink --force", read(os.path.join(tmp, "precious.txt")) ==
          b"my own notes\n", "the link's target was written")


def case_output_folder_is_a_file(tmp):
    write(os.path.join(tmp, "calendar.history"), HISTORY)
    write(os.path.join(tmp, "lib"), "a file, not a folder\n")
    r = run(["-o", "lib", "calendar.history"], tmp)
    check("output folder a file", r.returncode == 1 and
          b"cannot make the folder lib" in r.stderr and
          read(os.path.join(tmp, "lib")) == b"a file, not a folder\n",
          r.stderr.decode())


def case_foreign_file_refused(tmp):
    first_import(tmp)
    own = os.path.join(tmp, "lib", "HISTORY.JAN")
    write(own, "S0101     My own new year's line\n")
    r = run(["-o", "lib", "calendar.history"], tmp)
    check("foreign file", r.returncode == 1 and
          b"was not written by orvo-import" in r.stderr and
          read(own) == b"S0101     My own new year's line\n", r.stderr.decode())
    r = run(["-o", "lib", "--force", "calendar.history"], tmp)
    check("foreign file --force", r.returncode == 0 and
          read(own).startswith(b"*  HISTORY.JAN: imported by orvo-import"),
          r.stderr.decode())


def case_side_by_side(tmp):
    first_import(tmp)
    write(os.path.join(tmp, "people.txt"), "07/20\tEdmund Hillary born, 1919\n")
    r = run(["-o", "lib", "people.txt"], tmp)
    names = sorted(os.listdir(os.path.join(tmp, "lib")))
    check("side by side", r.returncode == 0 and len(names) == 24 and
          "HISTORY.JUL" in names and "PEOPLE.JUL" in names, names)
    # Its own files a second import replaces without a word.
    r = run(["-o", "lib", "people.txt"], tmp)
    check("second import", r.returncode == 0 and r.stderr.count(b"\n") == 1,
          r.stderr.decode())


def case_standard_output_fails(tmp):
    write(os.path.join(tmp, "calendar.history"), HISTORY)
    with open("/dev/full", "wb") as full:
        r = run(["calendar.history"], tmp, stdout=full)
    check("/dev/full", r.returncode == 1 and
          b"cannot write to standard output: No space left on device"
          in r.stderr, r.stderr.decode())
    r = subprocess.run(f"exec '{IMPORTER}' calendar.history >&-", shell=True,
                       cwd=tmp, stderr=subprocess.PIPE)
    check("closed standard output", r.returncode == 1 and
          b"cannot write to standard output" in r.stderr, r.stderr.decode())


def sanitized():
    with open(IMPORTER, "rb") as f:
        return b"__asan_init" in f.read()


def case_memory_runs_out(tmp):
    if sanitized():
        return  # the sanitizers' shadow memory needs more than the limit
    with open(os.path.join(tmp, "huge"), "w") as f:
        line = "07/20\t" + "word " * 90 + "\n"
        for _ in range(80000):
            f.write(line)
    r = run(["huge"], tmp, limits={resource.RLIMIT_AS: 96 * 1024 * 1024},
            stdout=subprocess.DEVNULL)
    check("memory", r.returncode == 1 and b"out of memory" in r.stderr,
          f"status {r.returncode}: {r.stderr.decode()[-300:]}")


def case_unterminated_comment(tmp):
    write(os.path.join(tmp, "open.txt"),
          "07/20\tBefore the comment\n/* never closed\n07/21\tlost\n07/22\tlost\n")
    r = run(["open.txt"], tmp)
    check("unterminated comment", r.returncode == 1 and
          b"open.txt:2: comment not closed; the 3 lines after it skipped"
          in r.stderr and b"unterminated comment (3)" in r.stderr and
          b"Before the comment" in r.stdout, r.stderr.decode())


def case_includes(tmp):
    write(os.path.join(tmp, "a.txt"), "07/01\tfrom a\n")
    write(os.path.join(tmp, "b.txt"), "07/02\tfrom b\n")
    write(os.path.join(tmp, "c.txt"), "07/03\tfrom c\n")
    write(os.path.join(tmp, "d.txt"), "07/04\tfrom d\n")
    os.symlink("d.txt", os.path.join(tmp, "d-again.txt"))
    write(os.path.join(tmp, "main.txt"),
          '# include "a.txt"\n#\tinclude "b.txt"\n  #include <c.txt>\n'
          '#include "d.txt"\n#include "d-again.txt"\n#include "main.txt"\n')
    r = run(["main.txt"], tmp)
    out = r.stdout.decode()
    check("include spellings", all(f"from {x}" in out for x in "abcd") and
          out.count("from d") == 1, out)
    check("include cycle", r.returncode == 0 and
          b"include cycle: main.txt is already being read" in r.stderr,
          r.stderr.decode())
    # <de_DE/x> from a file in the locale folder: found in the root above.
    write(os.path.join(tmp, "root", "de_DE", "calendar.all"),
          "#include <de_DE/calendar.feiertag>\n")
    write(os.path.join(tmp, "root", "de_DE", "calendar.feiertag"),
          "LANG=UTF-8\n3. Okt.\tTag der Deutschen Einheit\n")
    r = run([os.path.join("root", "de_DE", "calendar.all")], tmp)
    check("calendar root", r.returncode == 0 and b"S1003     Tag der" in r.stdout,
          r.stderr.decode())
    # Standard input, its includes beside the working directory.
    r = run(["-"], tmp, stdin=b'#include "a.txt"\n07/05\tfrom the pipe\n')
    check("standard input", r.returncode == 0 and b"from the pipe" in r.stdout
          and b"from a" in r.stdout, r.stderr.decode())


def case_inputs_opened_as_orvo_opens_them(tmp):
    # A FIFO, named or included, and a device are refused at once, never
    # read; a FIFO without a writer would otherwise block the run for good.
    os.mkfifo(os.path.join(tmp, "fifo"))
    r = run(["fifo"], tmp, stdin=b"", timeout=20)
    check("FIFO named", r.returncode == 1 and
          b"cannot read fifo: is not a regular file" in r.stderr,
          f"{r.returncode}: {r.stderr.decode()}")
    write(os.path.join(tmp, "main.txt"), "#include \"fifo\"\n"
          "#include </dev/zero>\n07/01\tfrom main\n")
    r = run(["main.txt"], tmp, stdin=b"", timeout=20,
            limits=None if sanitized()
            else {resource.RLIMIT_AS: 512 * 1024 * 1024})
    check("FIFO and device included", r.returncode == 1 and
          b"main.txt:1: cannot read fifo: is not a regular file" in r.stderr
          and b"main.txt:2: cannot read /dev/zero: is not a regular file"
          in r.stderr and b"nothing written" in r.stderr,
          f"{r.returncode}: {r.stderr.decode()}")
    # Standard input under any of its names is read once, pipe or file.
    write(os.path.join(tmp, "stdin.txt"),
          "07/02\tfrom standard input\n#include </dev/stdin>\n")
    with open(os.path.join(tmp, "stdin.txt"), "rb") as given:
        r = run(["-"], tmp, stdin=given, timeout=20)
    check("standard input including itself", r.returncode == 0 and
          r.stdout.count(b"from standard input") == 1,
          f"{r.returncode}: {r.stdout.decode()} {r.stderr.decode()}")
    for names in (["/dev/stdin"], ["-", "/dev/fd/0"], ["/dev/fd/0", "-"]):
        r = run(names, tmp, stdin=b"07/03\tfrom the pipe\n", timeout=20)
        check(f"standard input as {names}", r.returncode == 0 and
              r.stdout.count(b"from the pipe") == 1,
              f"{r.returncode}: {r.stdout.decode()} {r.stderr.decode()}")


def case_year_folders(tmp):
    """--years needs -o and a span it can write; the year folders are kept
    like the month files: nothing written after a failed read, another's
    file refused, the old files whole."""
    write(os.path.join(tmp, "calendar.feasts"),
          "Easter-2\tGood Friday\nMay Sun+2\tMother's Day\n")
    for args, why in ((["--years", "2027-2028", "calendar.feasts"], b"needs -o"),
                      (["-o", "lib", "--years", "2028-2027", "calendar.feasts"],
                       b"--years wants"),
                      (["-o", "lib", "--years", "1500-1501", "calendar.feasts"],
                       b"--years wants"),
                      (["-o", "lib", "--years", "2000-2100", "calendar.feasts"],
                       b"--years wants"),
                      (["-o", "lib", "--years"], b"--years needs")):
        r = run(args, tmp)
        check(f"--years refused: {args}", r.returncode == 2 and why in r.stderr,
              r.stderr.decode())
    check("--years refused", not os.path.exists(os.path.join(tmp, "lib")),
          "a library was written")
    r = run(["-o", "lib", "--years=2027-2028", "calendar.feasts"], tmp)
    check("--years", r.returncode == 0 and
          b"in 2 year folders (2027..2028)" in r.stderr, r.stderr.decode())
    lib = os.path.join(tmp, "lib")
    check("--years", b"S0326     Good Friday\n" in
          read(os.path.join(lib, "2027", "FEASTS.MAR")), "no Good Friday")
    check("--years", b"S0514     Mother's Day\n" in
          read(os.path.join(lib, "2028", "FEASTS.MAY")), "no Mother's Day")
    before = {year: snapshot(os.path.join(lib, year)) for year in ("2027", "2028")}
    r = run(["-o", "lib", "--years", "2027-2028", "-n", "FEASTS",
             "calendar.feasts", "missing"], tmp)
    check("--years, a read failed", r.returncode == 1 and
          {y: snapshot(os.path.join(lib, y)) for y in before} == before,
          r.stderr.decode())
    write(os.path.join(lib, "2028", "FEASTS.APR"), "S0401     mine\n")
    r = run(["-o", "lib", "--years", "2027-2029", "calendar.feasts"], tmp)
    check("--years, another's file", r.returncode == 1 and
          b"was not written by orvo-import" in r.stderr and
          not os.path.exists(os.path.join(lib, "2029")), r.stderr.decode())
    check("--years, another's file",
          read(os.path.join(lib, "2028", "FEASTS.APR")) == b"S0401     mine\n",
          "replaced")
    r = run(["-o", "one", "--years", "2027", "calendar.feasts"], tmp)
    check("--years, one year", r.returncode == 0 and
          b"in 1 year folder (2027)\n" in r.stderr, r.stderr.decode())
    write(os.path.join(tmp, "calendar.dated"),
          "07/20/2019\tFifty years since the landing\nEaster\tEaster\n")
    r = run(["-o", "dated", "--years", "2027-2028", "calendar.dated"], tmp)
    check("--years and a date of one year", r.returncode == 0 and
          b"in 3 year folders (2019, 2027..2028)\n" in r.stderr,
          r.stderr.decode())
    # Every entry skipped: written only when asked to, the skips counted.
    r = run(["-o", "lib", "--allow-empty", "calendar.feasts"], tmp)
    check("without --years", r.returncode == 0 and
          b"easter-relative (1), sunday rule (1)" in r.stderr, r.stderr.decode())


def case_two_sources_under_one_name(tmp):
    # de_AT and de_DE both give FEIERTAG: the second may not replace the
    # first without --force, and is told the -n that writes beside it.
    for land in ("de_AT", "de_DE"):
        write(os.path.join(tmp, land, "calendar.feiertag"),
              f"LANG=UTF-8\n01/06\tHoliday of {land}\n")
    r = run(["-o", "days", os.path.join("de_AT", "calendar.feiertag")], tmp)
    check("first source", r.returncode == 0, r.stderr.decode())
    before = snapshot(os.path.join(tmp, "days"))
    austria = os.path.realpath(os.path.join(tmp, "de_AT", "calendar.feiertag"))
    check("source recorded", f"*  source: {austria}\n".encode() in
          before["FEIERTAG.JAN"], before["FEIERTAG.JAN"].decode())
    r = run(["-o", "days", os.path.join("de_DE", "calendar.feiertag")], tmp)
    err = r.stderr.decode()
    check("second source refused", r.returncode == 1 and
          f"days/FEIERTAG.JAN was imported from {austria}; not replaced"
          in err and "-n FEIERTAG_2 writes beside them, --force replaces "
          "them" in err and snapshot(os.path.join(tmp, "days")) == before, err)
    r = run(["-o", "days", "-n", "FEIERTAG_2",
             os.path.join("de_DE", "calendar.feiertag")], tmp)
    check("second source beside it", r.returncode == 0 and
          len(os.listdir(os.path.join(tmp, "days"))) == 24, r.stderr.decode())
    # The first again, under another spelling of its path: its own files.
    r = run(["-o", "days", os.path.join(tmp, "de_AT", ".",
                                        "calendar.feiertag")], tmp)
    check("same source again", r.returncode == 0, r.stderr.decode())
    r = run(["-o", "days", "--force", os.path.join("de_DE",
                                                   "calendar.feiertag")], tmp)
    check("second source forced", r.returncode == 0 and b"de_DE" in
          read(os.path.join(tmp, "days", "FEIERTAG.JAN")), r.stderr.decode())
    # A file from before sources were recorded is the importer's own.
    write(os.path.join(tmp, "lib", "HISTORY.JUL"),
          "*  HISTORY.JUL: imported by orvo-import; orvo reads it in July "
          "only.\nS07201969 Apollo 11 lands on the Moon\n")
    write(os.path.join(tmp, "calendar.history"), HISTORY)
    r = run(["-o", "lib", "calendar.history"], tmp)
    check("file without a source", r.returncode == 0, r.stderr.decode())


def case_replaced_files_keep_their_mode(tmp):
    first_import(tmp)
    for name, mode in (("HISTORY.JUL", 0o600), ("HISTORY.MAR", 0o640)):
        os.chmod(os.path.join(tmp, "lib", name), mode)
    r = run(["-o", "lib", "calendar.history"], tmp)
    modes = {n: os.stat(os.path.join(tmp, "lib", n)).st_mode & 0o777
             for n in ("HISTORY.JUL", "HISTORY.MAR")}
    check("modes kept", r.returncode == 0 and
          modes == {"HISTORY.JUL": 0o600, "HISTORY.MAR": 0o640},
          f"{r.stderr.decode()} {modes}")


def case_names_orvo_would_not_read(tmp):
    write(os.path.join(tmp, "calendar.history"), HISTORY)
    r = run(["-o", "lib", "-n", ".HISTORY", "calendar.history"], tmp)
    check("-n .HISTORY", r.returncode == 2 and r.stderr ==
          b"orvo-import: -n .HISTORY: orvo passes over files whose names "
          b"begin with a dot\n" and not os.path.exists(os.path.join(tmp, "lib")),
          r.stderr.decode())


def case_stale_temporaries(tmp):
    first_import(tmp)
    lib = os.path.join(tmp, "lib")
    gone = subprocess.Popen(["true"])
    gone.wait()
    # Left by a run that is gone: removed. Another run's that still runs
    # (this script's own process id), a kept old file and a name of another
    # form: left alone.
    names = {f".orvo-import-{gone.pid}-AbC123": False,
             f".orvo-import-{os.getpid()}-AbC123": True,
             f".orvo-import-{gone.pid}-AbC123.old": True,
             ".orvo-import-AbC123": True}
    for name in names:
        write(os.path.join(lib, name), "S0720     half a file\n")
    # Kept old files of a run that is gone: removed where the file each
    # stood for is in place and whole, else kept and named. One that is
    # no file of orvo-import's (above) cannot say what it stood for.
    whole = read(os.path.join(lib, "HISTORY.JUL")).decode()
    march = read(os.path.join(lib, "HISTORY.MAR")).decode()
    olds = {f".orvo-import-{gone.pid}-AbC124.old": (whole, False),
            f".orvo-import-{os.getpid()}-AbC124.old": (whole, True),
            f".orvo-import-{gone.pid}-AbC125.old":
                (whole.replace("HISTORY.JUL", "OTHER.JUL"), True),
            f".orvo-import-{gone.pid}-AbC126.old": (march, True),
            # A name reserved and never filled (the run ended between
            # making it and linking the old file there): it holds nothing.
            f".orvo-import-{gone.pid}-AbC127.old": ("", False)}
    for name, (text, _) in olds.items():
        write(os.path.join(lib, name), text)
    write(os.path.join(lib, "HISTORY.MAR"), march[:-3])  # cut short
    names.update({name: kept for name, (_, kept) in olds.items()})
    r = run(["-o", "lib", "calendar.history"], tmp)
    left = {n: os.path.exists(os.path.join(lib, n)) for n in names}
    check("stale temporaries", r.returncode == 0 and left == names,
          f"{r.stderr.decode()} {left}")
    for name in (f".orvo-import-{gone.pid}-AbC123.old",
                 f".orvo-import-{gone.pid}-AbC125.old",
                 f".orvo-import-{gone.pid}-AbC126.old"):
        check("a kept old file named", f"lib/{name} is an old file".encode()
              in r.stderr, r.stderr.decode())
    check("a running import's old file not named",
          f"-{os.getpid()}-AbC124.old".encode() not in r.stderr,
          r.stderr.decode())


def case_interrupted_run(tmp):
    # SIGTERM, SIGINT and SIGHUP while the files are written: the run stops
    # with no temporary left, and the library is the old import or the new
    # one, never a mix. The run is stopped (SIGSTOP) as soon as a temporary
    # shows, so that the signal comes while it writes.
    for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        lib = os.path.join(tmp, "lib")
        shutil.rmtree(lib, ignore_errors=True)
        first_import(tmp)
        before = snapshot(lib)
        big = "".join(f"{m:02d}/{1 + i % 28:02d}\tA long enough line of text, "
                      f"number {i}\n" for m in range(1, 13)
                      for i in range(20000))
        write(os.path.join(tmp, "calendar.history"), big)  # a new import
        environment = {"PATH": "/usr/bin:/bin", "HOME": tmp, "LC_ALL": "C"}
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                environment[key] = os.environ[key]
        process = subprocess.Popen(
            [IMPORTER, "-o", "lib", "calendar.history"], cwd=tmp,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            env=environment)
        caught = False
        while process.poll() is None:
            if any(n.startswith(".orvo-import-") for n in os.listdir(lib)):
                process.send_signal(signal.SIGSTOP)
                caught = True
                break
        if caught:
            process.send_signal(signal_number)
            process.send_signal(signal.SIGCONT)
        process.communicate(timeout=60)
        after = snapshot(lib)
        name = f"interrupted by {signal.Signals(signal_number).name}"
        check(name, not [n for n in after if n.startswith(".orvo-import-")],
              f"temporaries left: {sorted(after)}")
        new = {n: v for n, v in after.items() if b"number 0\n" in v}
        check(name, after == before or len(new) == 12,
              f"two imports mixed: {sorted(new)}")
        check(name, not caught or process.returncode in (-signal_number, 0),
              f"status {process.returncode}")
        # Stopped before its first temporary was whole, or during: the
        # signal ended it before the files were put in place.
        check(name, not caught or process.returncode != -signal_number or
              after == before, "files replaced although interrupted")


def case_fifo_at_an_output_name(tmp):
    first_import(tmp)
    fifo = os.path.join(tmp, "lib", "HISTORY.JUL")
    os.remove(fifo)
    os.mkfifo(fifo)
    # A writer waiting on the FIFO would get in if the run opened it at all.
    opened = []

    def writer():
        os.close(os.open(fifo, os.O_WRONLY))
        opened.append(True)
    waiting = threading.Thread(target=writer, daemon=True)
    waiting.start()
    time.sleep(0.2)
    r = run(["-o", "lib", "calendar.history"], tmp, timeout=20)
    time.sleep(0.2)
    check("FIFO at an output name", r.returncode == 1 and not opened and
          b"lib/HISTORY.JUL is not a plain file; not replaced" in r.stderr,
          f"{r.returncode}, opened {opened}: {r.stderr.decode()}")
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)  # lets it go
    waiting.join(timeout=20)
    os.close(reader)


def case_folders_as_inputs(tmp):
    """A folder is no input (its calendar.all includes its other files), but
    the message says what reads it, and that command works as written; so
    does the one for the files beside the folders, as a shell's * gives
    them."""
    cal = os.path.join(tmp, "cal")
    write(os.path.join(cal, "calendar.all"), "#include <calendar.a>\n")
    write(os.path.join(cal, "calendar.a"), "07/20\tMoon day\n")
    write(os.path.join(cal, "calendar.b"), "08/01\tSwiss national day\n")
    write(os.path.join(cal, "de_DE", "calendar.all"), "#include <calendar.x>\n")
    write(os.path.join(cal, "de_DE", "calendar.x"), "10/03\tTag der Einheit\n")
    write(os.path.join(cal, "de_AT", "calendar.feiertag"), "10/26\tNationalfeiertag\n")
    wanted = {
        "cal/de_AT": b"orvo-import: a folder is read through its files: "
                     b"orvo-import -o lib --years 2027 -n DE_AT cal/de_AT/calendar.*\n",
        "cal/de_DE": b"orvo-import: a folder is read through its calendar.all: "
                     b"orvo-import -o lib --years 2027 -n DE_DE cal/de_DE/calendar.all\n",
    }
    r = run(["-o", "lib", "--years", "2027", "cal/calendar.a", "cal/calendar.all",
             "cal/calendar.b", "cal/de_AT", "cal/de_DE"], tmp)
    rest = (b"orvo-import: the files beside the folders: "
            b"orvo-import -o lib --years 2027 -n CAL cal/calendar.*\n")
    check("folders among the inputs", r.returncode == 1 and
          not os.path.exists(os.path.join(tmp, "lib")) and
          all(b"cannot read %s: " % f.encode() in r.stderr and hint in r.stderr
              for f, hint in wanted.items()) and rest in r.stderr,
          r.stderr.decode())
    r = run(["-o", "lib2", "cal"], tmp)
    alone = (b"orvo-import: a folder is read through its calendar.all: "
             b"orvo-import -o lib2 -n CAL cal/calendar.all\n")
    check("a folder alone", r.returncode == 1 and alone in r.stderr,
          r.stderr.decode())
    # Each command, run by the shell as it stands, reads what it names.
    environment = dict(os.environ, PATH=os.path.dirname(IMPORTER) + ":/usr/bin:/bin")
    for hint, written in ((wanted["cal/de_DE"], "lib/DE_DE.OCT"),
                          (wanted["cal/de_AT"], "lib/DE_AT.OCT"),
                          (rest, "lib/CAL.AUG"), (alone, "lib2/CAL.JUL")):
        command = hint.decode().split(": ", 2)[2]
        p = subprocess.run(["sh", "-c", command], cwd=tmp, env=environment,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check("the command of a folder message", p.returncode == 0 and
              os.path.exists(os.path.join(tmp, written)),
              f"{command}: {p.returncode} {p.stderr.decode()}")
    check("calendar.all read once", read(os.path.join(tmp, "lib", "CAL.JUL")).count(b"Moon day") == 1,
          read(os.path.join(tmp, "lib", "CAL.JUL")).decode())


def case_several_inputs_named(tmp):
    """Several inputs go into one set of files named after the first: the
    summary says which, and that -n names them."""
    write(os.path.join(tmp, "calendar.history"), HISTORY)
    write(os.path.join(tmp, "more.txt"), "08/01\tSwiss national day\n")
    r = run(["-o", "lib", "calendar.history", "more.txt"], tmp)
    check("several inputs", r.returncode == 0 and r.stderr.endswith(
          b"orvo-import: the 2 inputs went into HISTORY.JAN .. HISTORY.DEC, "
          b"named after the first (-n NAME names them)\n"), r.stderr.decode())
    for args in (["-o", "named", "-n", "BOTH", "calendar.history", "more.txt"],
                 ["-o", "one", "calendar.history"],
                 ["calendar.history", "more.txt"]):
        r = run(args, tmp)
        check("one input, a name given, or standard output: no word of the name",
              r.returncode == 0 and b"went into" not in r.stderr,
              f"{args}: {r.stderr.decode()}")


def main():
    global IMPORTER
    parser = argparse.ArgumentParser()
    parser.add_argument("--import", dest="importer", required=True)
    IMPORTER = os.path.abspath(parser.parse_args().importer)
    cases = [v for k, v in sorted(globals().items()) if k.startswith("case_")]
    for case in cases:
        with tempfile.TemporaryDirectory(prefix="orvo-import-safety-") as tmp:
            os.makedirs(os.path.join(tmp, "home"))
            case(tmp)
    for failure in FAILURES:
        print("FAIL:", failure)
    print(f"{len(cases)} cases, {len(FAILURES)} failures")
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
