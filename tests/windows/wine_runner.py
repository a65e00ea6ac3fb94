#!/usr/bin/env python3
"""Runs the Windows programs under Wine on end-to-end cases and compares
their output.

Three sets of cases run:
  tests/windows/cases/<case>/   cases of the Windows build, run against the
      drive Q:, which is tests/windows/drive/ copied to a temporary folder
      with the sample library (examples/library) added as Q:\\LIBRARY and
      Q:\\DEVICE1\\CON.ALL, Q:\\DEVICE2\\NUL.OWN, Q:\\DOS\\CRLF.ALL and
      Q:\\BSD\\FAMILY.TXT, which no checkout could keep as they are, and
      the folders of names outside ASCII (NON_ASCII below), made here so
      that no checkout's way with file names can change them.
      A case holds
        program   optional: orvo-check, orvo-import or orvo-ahead; orvo when
                  absent
        args      the arguments, one per line (an empty line is an empty one)
        cwd       optional: the working directory, a folder of the drive
                  ("DAYS"), or "-" for a folder outside every mapped drive;
                  the root of Q: when absent
        env       optional: NAME=VALUE lines; a bare NAME removes the variable
        profile   optional: NAME=VALUE lines of the user's profile, which
                  Windows puts into every program's environment
                  (LOCALAPPDATA); Wine sets these from the registry over
                  the environment it is given, so they go into
                  HKCU\\Volatile Environment for the run and back after it
        faketime  optional: a UTC time "YYYY-MM-DD HH:MM:SS" the clock is set
                  to (by Debian's faketime, which Wine's own clock follows)
        stdin     optional: the bytes the program reads on standard input
                  (none when absent)
        creates   optional: a folder of the drive that the run writes
                  ("IMPORTED"); it must not exist before, and afterwards it
                  must hold exactly the files of the case's folder created/,
                  byte for byte, or, for a case without created/ (a run
                  that writes nothing), not be there at all. It is removed
                  again after the case.
        before/   optional: files put into the creates folder before the run
        stdout, stderr, status
      The information screen's build date and time are masked, its runtime
      name and version are compared as they are.
  the golden cases named in tests/windows/golden_cases, whose expected output
      was made by the Linux build: they hold no host path, so the Windows
      build must print the very same bytes. They are masked as
      tests/golden_runner.py masks them.
  an import interrupted with Ctrl-C while it writes: no temporary may be
      left (when no case is named and orvo-import is given).
  with --zip, the Windows zip: first the checks of windows_zip.py (what it
      holds, and in what form), then the cases of tests/windows/zip_cases/,
      laid out as those of cases/, run with the programs unpacked from it
      and drive Q: mapped to its folder, with CALENDAR.TXT, a small BSD
      calendar file, added beside the programs.

The program's C runtime writes its standard output and error in text mode, so
every line end arrives as CR LF: a line feed without its CR is a failure, and
CR LF is turned into LF before comparing. Lines that Wine itself writes to
standard error are dropped, but only the known ones below.
"""

import argparse
import calendar
import difflib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
import golden_runner  # noqa: E402
from golden_runner import apply_env, read  # noqa: E402
sys.path.insert(0, HERE)
import windows_zip  # noqa: E402

DRIVE_LETTER = "q:"
VOLATILE = "HKCU\\Volatile Environment"

# What Wine's loader and Debian's wrapper script write on their own.
WINE_NOISE = [re.compile(p) for p in (
    rb"wine: created the configuration directory '.*'",
    rb"wine: configuration in L?['\"].*['\"] has been updated\.",
    rb"wine: failed to open L\"C:\\\\windows\\\\syswow64\\\\rundll32\.exe\": c0000135",
    rb"it looks like wine32 is missing, you should install it\.",
    rb"multiarch needs to be enabled first\.  as root, please",
    rb"execute \"dpkg --add-architecture i386 && apt-get update &&",
    rb"apt-get install wine32:i386\"",
    rb"as root, please execute \"apt-get install wine32:i386\"",
    rb"[0-9a-f]{4}:(fixme|err|warn|trace):.*",
)]

# Only the build stamp changes between builds of the Windows program.
WINDOWS_MASKS = [
    (re.compile(rb"(Velmora 95 version 1\.15 -- )[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}\n"),
     rb"\1@BUILD-DATE@\n"),
    (re.compile(rb"Compiled on [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} at [0-9]{2}:[0-9]{2}:[0-9]{2} "),
     rb"Compiled on @BUILD-DATE@ at @BUILD-TIME@ "),
]


# Folders and files with names outside ASCII, as a person's own files are
# called: Latin letters with accents, Cyrillic and CJK, spaces among them.
# {path on drive Q: with '/': bytes}.
NON_ASCII = {
    "Días/Calendario ñ.txt":
        b"/* Calendario \xc3\xb1.txt: a BSD calendar file whose name, folder"
        b" and includes are not ASCII. */\r\n"
        b"#include \"Familia \xc3\xbc.txt\"\r\n"
        b"#include <Fiestas \xc3\xb1.txt>\r\n"
        b"07/20\tApollo 11 lands on the Moon, 1969\r\n"
        b"Easter-2\tGood Friday\r\n",
    "Días/Familia ü.txt":
        b"05/01\tGrandmother is born, 1931\r\n",
    "Días/Sistema ü/Fiestas ñ.txt":
        b"Jan 1\tNew Year's Day\r\n",
    "Дни 日/Семья.ALL":
        b"B05011931 \xd0\x91\xd0\xb0\xd0\xb1\xd1\x83\xd1\x88\xd0\xba\xd0\xb0 "
        b"(Grandmother), from \xd0\x94\xd0\xbd\xd0\xb8 \xe6\x97\xa5\r\n",
    "Дни 日/日記.OWN":
        b"S05011999 \xe6\x97\xa5\xe8\xa8\x98.OWN was read\r\n",
}


def drop_wine_noise(data):
    # Wine's own lines end in a bare LF, the program's in CR LF.
    lines = data.splitlines(keepends=True)
    kept = [line for line in lines
            if not any(p.fullmatch(line.rstrip(b"\r\n")) for p in WINE_NOISE)]
    return b"".join(kept)


def text_mode_to_lf(data):
    """CR LF to LF; None when a line feed came without its CR."""
    if b"\n" in data.replace(b"\r\n", b""):
        return None
    return data.replace(b"\r\n", b"\n")


class Wine:
    """A private Wine prefix with drive Q: mapped, and its server kept up."""

    def __init__(self, work):
        self.prefix = os.path.join(work, "prefix")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": work,
            "WINEPREFIX": self.prefix,
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            # Wine reads the arguments and the host's file names in the
            # character set of the locale: with "C" it takes their bytes for
            # Latin-1, and an argument "Días" would reach the program as
            # something never typed.
            "LC_ALL": "C.UTF-8",
            # No Mono or Gecko: their installers would ask, and no case needs
            # them.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        }
        self.wine = shutil.which("wine") or "/usr/lib/wine/wine64"
        self.server = None

    def start(self):
        os.mkdir(self.prefix)
        # The first start builds the prefix; console programs need no display.
        with tempfile.TemporaryFile() as log:
            init = subprocess.run([self.wine, "wineboot", "--init"],
                                  env=self.env, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=subprocess.STDOUT,
                                  timeout=300)
            if init.returncode != 0:
                log.seek(0)
                sys.stdout.write(log.read().decode("latin-1"))
                raise RuntimeError("wineboot --init failed")
        subprocess.run([shutil.which("wineserver") or "wineserver", "-w"],
                       env=self.env, timeout=300)
        # One server for every run, so that each run need not start one.
        self.server = subprocess.Popen(
            [shutil.which("wineserver") or "wineserver", "-f", "-p"],
            env=self.env, stdin=subprocess.DEVNULL)
        # The first program starts Wine's services, which then serve every
        # later one: they must run on the real clock, not on the one a
        # case's faketime sets.
        with tempfile.TemporaryFile() as log:
            subprocess.run([self.wine, "cmd", "/c", "exit"], env=self.env,
                           stdin=subprocess.DEVNULL, stdout=log,
                           stderr=subprocess.STDOUT, timeout=300)

    def profile_value(self, name):
        """A variable of HKCU\\Volatile Environment, None when not there."""
        with tempfile.TemporaryFile() as out:
            subprocess.run([self.wine, "reg", "query", VOLATILE, "/v", name],
                           env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                           stderr=subprocess.DEVNULL, timeout=120)
            out.seek(0)
            for line in out.read().decode("utf-8", "replace").splitlines():
                fields = line.split(None, 2)
                if len(fields) == 3 and fields[0] == name and \
                        fields[1] == "REG_SZ":
                    return fields[2]
        return None

    def set_profile_value(self, name, value):
        """Sets (or, with None, removes) a variable of the user's profile."""
        if value is None:
            command = [self.wine, "reg", "delete", VOLATILE, "/v", name, "/f"]
        else:
            command = [self.wine, "reg", "add", VOLATILE, "/v", name,
                       "/d", value, "/f"]
        with tempfile.TemporaryFile() as log:
            subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL,
                           stdout=log, stderr=subprocess.STDOUT, timeout=120)

    def map_drive(self, letter, target):
        link = os.path.join(self.prefix, "dosdevices", letter)
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(target, link)

    def stop(self):
        # Ends every process of this private prefix (the services wineboot
        # started), and with them the server.
        subprocess.run([shutil.which("wineserver") or "wineserver", "-k"],
                       env=self.env, timeout=60)
        if self.server is not None:
            try:
                self.server.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.server.terminate()
                self.server.wait(timeout=30)
            self.server = None


def run_program(wine, program, args, cwd, env_data, stdin_data=None,
                fake_time=None):
    env = dict(wine.env, TZ="UTC")
    apply_env(env, env_data)
    command = [wine.wine, program] + args
    if fake_time is not None:
        target = calendar.timegm(time.strptime(fake_time.decode().strip(),
                                               "%Y-%m-%d %H:%M:%S"))
        command = ["faketime", "-f", "%+ds" % (target - int(time.time()))] + \
            command
    # Files, not pipes: Wine's service processes inherit the handles and keep
    # a pipe open long after orvo.exe has ended.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            tempfile.TemporaryFile() as given:
        stdin = subprocess.DEVNULL
        if stdin_data is not None:
            given.write(stdin_data)
            given.seek(0)
            stdin = given
        result = subprocess.run(command, cwd=cwd, env=env,
                                stdin=stdin, stdout=out,
                                stderr=err, timeout=120)
        out.seek(0)
        err.seek(0)
        stdout, stderr = out.read(), err.read()
    return stdout, drop_wine_noise(stderr), result.returncode


def read_tree(top):
    """Every file below top as {relative path with '/': bytes}."""
    files = {}
    for folder, _, names in os.walk(top):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, top).replace(os.sep, "/")] = f.read()
    return files


def compare_tree(name, expected_dir, actual_dir, update):
    """Problems of the folder a run wrote against the expected one."""
    if not os.path.lexists(actual_dir) and not os.path.isdir(expected_dir):
        return []  # nothing written, and no folder left behind
    if not os.path.isdir(actual_dir):
        return [f"{name}: the run made no folder {os.path.basename(actual_dir)}"]
    actual = read_tree(actual_dir)
    if update:
        shutil.rmtree(expected_dir, ignore_errors=True)
        shutil.copytree(actual_dir, expected_dir)
        return []
    if not os.path.isdir(expected_dir):
        return [f"{name}: the run wrote nothing, and left the folder "
                f"{os.path.basename(actual_dir)} behind"]
    expected = read_tree(expected_dir)
    problems = []
    for path in sorted(set(expected) | set(actual)):
        if path not in actual:
            problems.append(f"{name}: the run did not write {path}")
        elif path not in expected:
            problems.append(f"{name}: the run wrote {path}, which is not expected")
        elif expected[path] != actual[path]:
            problems.append(f"{name}: {path} differs")
            diff = difflib.unified_diff(
                expected[path].decode("latin-1").splitlines(keepends=True),
                actual[path].decode("latin-1").splitlines(keepends=True),
                fromfile=f"expected {path}", tofile=f"actual {path}")
            problems.extend(repr(line)[1:-1] for line in diff)
    return problems


def compare(name, case_dir, stdout, stderr, status, masker, update,
            problems=None):
    actual = {"stdout": stdout, "stderr": stderr}
    problems = list(problems or [])
    for key in actual:
        converted = text_mode_to_lf(actual[key])
        if converted is None:
            problems.append(f"{name}: {key} has a line feed without CR")
            converted = actual[key].replace(b"\r\n", b"\n")
        actual[key] = masker(converted)
    actual["status"] = b"%d\n" % status
    if update:
        for key, value in actual.items():
            with open(os.path.join(case_dir, key), "wb") as f:
                f.write(value)
        print(f"{name}: updated")
        return True
    for key, value in actual.items():
        expected = read(os.path.join(case_dir, key),
                        b"" if key != "status" else b"0\n")
        if expected != value:
            problems.append(f"{name}: {key} differs")
            diff = difflib.unified_diff(
                expected.decode("latin-1").splitlines(keepends=True),
                value.decode("latin-1").splitlines(keepends=True),
                fromfile=f"expected {key}", tofile=f"actual {key}")
            problems.extend(repr(line)[1:-1] for line in diff)
    for line in problems:
        print(line)
    print(f"{name}: {'ok' if not problems else 'FAILED'}")
    return not problems


def windows_masker(data):
    for pattern, replacement in WINDOWS_MASKS:
        data = pattern.sub(replacement, data)
    return data


def drive_path(drive, where):
    """The host path of a folder of the drive written as on Windows."""
    return os.path.join(drive, *[p for p in where.replace("\\", "/").split("/") if p])


def run_windows_case(wine, programs, case_dir, drive, outside, update,
                     prefix="windows."):
    name = prefix + os.path.basename(os.path.normpath(case_dir))
    program = read(os.path.join(case_dir, "program"), b"orvo").decode().strip()
    if not programs.get(program) or not os.path.isfile(programs[program]):
        print(f"{name}: no {program}.exe given to run")
        print(f"{name}: FAILED")
        return False
    args = golden_runner.parse_args_file(read(os.path.join(case_dir, "args"), b""), {})
    where = read(os.path.join(case_dir, "cwd"), b"").decode().strip()
    if where == "-":
        cwd = outside
    else:
        cwd = drive_path(drive, where)
    creates = read(os.path.join(case_dir, "creates"), b"").decode().strip()
    created = drive_path(drive, creates) if creates else None
    problems = []
    if created is not None and os.path.lexists(created):
        problems.append(f"{name}: {creates} is there before the run")
        created = None
    if created is not None and os.path.isdir(os.path.join(case_dir, "before")):
        shutil.copytree(os.path.join(case_dir, "before"), created)
    profile = {}
    apply_env(profile, read(os.path.join(case_dir, "profile"), b""))
    kept = {key: wine.profile_value(key) for key in profile}
    for key, value in profile.items():
        wine.set_profile_value(key, value)
    try:
        stdout, stderr, status = run_program(
            wine, programs[program], args, cwd,
            read(os.path.join(case_dir, "env"), b""),
            read(os.path.join(case_dir, "stdin")),
            read(os.path.join(case_dir, "faketime")))
        if created is not None:
            problems += compare_tree(name, os.path.join(case_dir, "created"),
                                     created, update)
    finally:
        for key, value in kept.items():
            wine.set_profile_value(key, value)
        if created is not None:
            shutil.rmtree(created, ignore_errors=True)
    return compare(name, case_dir, stdout, stderr, status, windows_masker,
                   update, problems)


def run_interrupted_import(wine, importer, drive):
    """Ctrl-C (which Wine makes of SIGINT) while orvo-import writes a
    library: the run ends there, and no temporary of it is left."""
    name = "windows.import_interrupted"
    source = os.path.join(drive, "INTERRUPT.TXT")
    # Easter's days give a file a month in each of 100 year folders: 1212
    # files each written and flushed, time enough to be interrupted.
    with open(source, "wb") as f:
        for day in range(1, 29):
            f.write(b"Easter%+d\tDay %d from Easter\r\n" % (day - 14, day))
    library = os.path.join(drive, "INTERRUPTED")
    env = dict(wine.env, TZ="UTC")
    problems = []
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(
            [wine.wine, importer, "-o", "Q:\\INTERRUPTED", "--years",
             "1901-2000", "Q:\\INTERRUPT.TXT"],
            cwd=drive, env=env, stdin=subprocess.DEVNULL, stdout=out,
            stderr=err)
        deadline = time.monotonic() + 60
        seen = []
        while not seen and process.poll() is None and \
                time.monotonic() < deadline:
            for folder, _, names in os.walk(library):
                seen += [n for n in names if n.startswith(".orvo-import-")]
            time.sleep(0.01)
        if seen:
            process.send_signal(signal.SIGINT)
        else:
            problems.append(f"{name}: no temporary was seen being written")
        try:
            process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            problems.append(f"{name}: the run did not end after Ctrl-C")
        err.seek(0)
        said = drop_wine_noise(err.read())
    if b"converted" in said:
        problems.append(f"{name}: the run went on to its end: {said!r}")
    left = [os.path.relpath(os.path.join(folder, n), library)
            for folder, _, names in os.walk(library) for n in names
            if n.startswith(".orvo-import-")]
    if left:
        problems.append(f"{name}: {len(left)} temporaries left, such as "
                        f"{left[0]}")
    shutil.rmtree(library, ignore_errors=True)
    os.remove(source)
    for line in problems:
        print(line)
    print(f"{name}: {'ok' if not problems else 'FAILED'}")
    return not problems


def run_golden_case(wine, orvo, case_dir, work):
    name = "golden." + os.path.basename(os.path.normpath(case_dir))
    with tempfile.TemporaryDirectory(prefix="golden-", dir=work) as tmp:
        lib = os.path.join(tmp, "lib")
        if os.path.isdir(os.path.join(case_dir, "lib")):
            shutil.copytree(os.path.join(case_dir, "lib"), lib, symlinks=True)
        else:
            os.mkdir(lib)
        args = golden_runner.parse_args_file(read(os.path.join(case_dir, "args"), b""), {})
        stdout, stderr, status = run_program(wine, orvo, args, lib,
                                          read(os.path.join(case_dir, "env"), b""))
    return compare(name, case_dir, stdout, stderr, status, golden_runner.mask,
                   False)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--orvo", required=True, help="orvo.exe under test")
    parser.add_argument("--check", help="orvo-check.exe, for the cases that "
                                        "run it")
    parser.add_argument("--import", dest="importer",
                        help="orvo-import.exe, for the cases that run it")
    parser.add_argument("--ahead",
                        help="orvo-ahead.exe, for the cases that run it")
    parser.add_argument("--zip", help="the Windows zip: checks what it holds "
                                      "(windows_zip.py) and runs the cases "
                                      "of zip_cases with its programs")
    parser.add_argument("--update", action="store_true",
                        help="write the actual output of the Windows cases as "
                             "the expected one")
    parser.add_argument("cases", nargs="*",
                        help="Windows case folders (default: all of them, and "
                             "the golden cases listed in golden_cases)")
    options = parser.parse_args()
    orvo = os.path.abspath(options.orvo)
    programs = {"orvo": orvo}
    for program, path in (("orvo-check", options.check),
                          ("orvo-import", options.importer),
                          ("orvo-ahead", options.ahead)):
        if path:
            programs[program] = os.path.abspath(path)

    zip_cases_dir = os.path.join(HERE, "zip_cases")
    zip_cases = []
    if options.zip:
        zip_cases = sorted(os.path.join(zip_cases_dir, c)
                           for c in os.listdir(zip_cases_dir))
    if options.cases:
        windows_cases = [os.path.abspath(c) for c in options.cases
                         if os.path.dirname(os.path.abspath(c)) != zip_cases_dir]
        zip_cases = [c for c in zip_cases if c in map(os.path.abspath, options.cases)]
        golden_cases = []
    else:
        cases_dir = os.path.join(HERE, "cases")
        windows_cases = sorted(os.path.join(cases_dir, c) for c in os.listdir(cases_dir))
        golden_cases = [
            os.path.join(ROOT, "tests", "golden", line.strip())
            for line in read(os.path.join(HERE, "golden_cases")).decode().splitlines()
            if line.strip() and not line.startswith("#")]

    results = []
    with tempfile.TemporaryDirectory(prefix="orvo-wine-") as work:
        drive = os.path.join(work, "drive")
        shutil.copytree(os.path.join(HERE, "drive"), drive)
        shutil.copytree(os.path.join(ROOT, "examples", "library"),
                        os.path.join(drive, "LIBRARY"))
        # Databases named after DOS devices, made here since no Windows
        # checkout could hold them: Windows opens the device in their place.
        for folder, name in (("DEVICE1", "CON.ALL"), ("DEVICE2", "NUL.OWN")):
            os.mkdir(os.path.join(drive, folder))
            with open(os.path.join(drive, folder, name), "wb") as f:
                f.write(b"S05011999 %s was read as a file\n" % name.encode())
        # A database as Windows editors write one: CR LF line ends, a
        # continuation line, and the old end-of-file mark Ctrl-Z alone on the
        # last line. Made here so that no checkout setting can change its
        # line ends.
        os.mkdir(os.path.join(drive, "DOS"))
        with open(os.path.join(drive, "DOS", "CRLF.ALL"), "wb") as f:
            f.write(b"* Written with CR LF line ends.\r\n"
                    b"S05011980 DOS\\CRLF.ALL was read, its text going on\r\n"
                    b"S05011980Cover a continuation line.\r\n"
                    b"B05011970 Someone born on 1 May\r\n"
                    b"\x1a")
        # A BSD calendar file as a Windows editor writes one, included by
        # Q:\BSD\CALENDAR.TXT.
        with open(os.path.join(drive, "BSD", "FAMILY.TXT"), "wb") as f:
            f.write(b"// FAMILY.TXT: written with CR LF line ends.\r\n"
                    b"05/01\tGrandmother is born, 1931\r\n"
                    b"Jun 1\tThe family moves to the coast (1962)\r\n")
        for path, data in NON_ASCII.items():
            os.makedirs(os.path.dirname(drive_path(drive, path)), exist_ok=True)
            with open(drive_path(drive, path), "wb") as f:
                f.write(data)
        outside = os.path.join(work, "outside")
        os.mkdir(outside)
        unpacked = None
        if options.zip:
            unpacked, checks = windows_zip.check_contents(
                os.path.abspath(options.zip), os.path.join(work, "zip"))
            for name, problems in checks:
                for line in problems:
                    print(f"{name}: {line}")
                print(f"{name}: {'ok' if not problems else 'FAILED'}")
                results.append(not problems)
            if unpacked is not None:
                # A BSD calendar file beside the programs, for the import.
                with open(os.path.join(unpacked, "CALENDAR.TXT"), "wb") as f:
                    f.write(b"07/20\tApollo 11 lands on the Moon, 1969\r\n"
                            b"Jul 20\tMoon Day\r\n")
        wine = Wine(work)
        try:
            wine.start()
            wine.map_drive(DRIVE_LETTER, drive)
            for case_dir in windows_cases:
                results.append(run_windows_case(wine, programs, case_dir, drive,
                                                outside, options.update))
            for case_dir in golden_cases:
                results.append(run_golden_case(wine, orvo, case_dir, work))
            if not options.cases and programs.get("orvo-import"):
                results.append(run_interrupted_import(
                    wine, programs["orvo-import"], drive))
            if unpacked is not None:
                # The zip's cases: drive Q: is the unpacked folder, and the
                # programs are the ones it holds.
                wine.map_drive(DRIVE_LETTER, unpacked)
                zipped = {name: os.path.join(unpacked, name + ".exe")
                          for name in ("orvo", "orvo-check", "orvo-import",
                                       "orvo-ahead")}
                for case_dir in zip_cases:
                    results.append(run_windows_case(
                        wine, zipped, case_dir, unpacked, outside,
                        options.update, prefix="zip."))
        finally:
            wine.stop()
    passed = sum(results)
    print(f"windows: {passed} passed, {len(results) - passed} failed")
    sys.exit(0 if passed == len(results) else 1)


if __name__ == "__main__":
    main()
