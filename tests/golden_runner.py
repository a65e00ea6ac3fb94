#!/usr/bin/env python3
"""Runs golden end-to-end cases of the orvo binary and compares its output.

A case is a folder holding:
  args      the arguments, one per line (an empty line is an empty argument);
            @LIB@ stands for the case's library copied to a temporary folder,
            @TMP@ for the temporary folder itself
  lib/      optional: a library, copied (symbolic links kept) before the run
  setup     optional: a shell script run in the temporary folder first, with
            LIB and TMP set (for files that cannot be stored: FIFOs, huge files)
  env       optional: NAME=VALUE lines added to the environment; a bare NAME
            removes the variable (TZ is UTC unless the case says otherwise);
            @LIB@ and @TMP@ stand for the folders as in args
  faketime  optional: a UTC time "YYYY-MM-DD HH:MM:SS" the clock is set to
  stdout, stderr, status
            what the run must print and its exit status

The banner's build stamp and the information screen's build time and runtime
version change with every build; they are masked before comparing.
"""

import argparse
import calendar
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

MASKS = [
    (re.compile(rb"(Velmora 95 version 1\.15 -- )[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}\n"),
     rb"\1@BUILD-DATE@\n"),
    (re.compile(rb"Compiled on [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} at [0-9]{2}:[0-9]{2}:[0-9]{2} "
                rb"using (.*?) \(runtime version [0-9A-F]+\.[0-9A-F]{2}\)\."),
     rb"Compiled on @BUILD-DATE@ at @BUILD-TIME@ using \1 (runtime version @VERSION@)."),
]


def mask(data, paths=()):
    for path, name in paths:
        data = data.replace(path, name)
    for pattern, replacement in MASKS:
        data = pattern.sub(replacement, data)
    return data


def read(path, default=None):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


def apply_env(env, data, substitutions=None):
    """Adds the NAME=VALUE lines of a case's env file; a bare NAME removes it."""
    for key, value in (substitutions or {}).items():
        data = data.replace(key, value)
    for line in os.fsdecode(data).splitlines():
        if not line:
            continue
        if "=" in line:
            key, value = line.split("=", 1)
            env[key] = value
        else:
            env.pop(line, None)


def parse_args_file(data, substitutions):
    if not data:
        return []
    lines = data.split(b"\n")
    if lines and lines[-1] == b"":
        lines.pop()
    out = []
    for line in lines:
        for key, value in substitutions.items():
            line = line.replace(key, value)
        out.append(line)
    return out


def run_case(orvo, case_dir, update, wrapper):
    name = os.path.basename(os.path.normpath(case_dir))
    with tempfile.TemporaryDirectory(prefix="orvo-golden-") as tmp:
        lib = os.path.join(tmp, "lib")
        if os.path.isdir(os.path.join(case_dir, "lib")):
            shutil.copytree(os.path.join(case_dir, "lib"), lib, symlinks=True)
        else:
            os.mkdir(lib)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "UTC",
               "LC_ALL": "C"}
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        substitutions = {b"@LIB@": os.fsencode(lib), b"@TMP@": os.fsencode(tmp)}
        apply_env(env, read(os.path.join(case_dir, "env"), b""), substitutions)
        setup = os.path.join(case_dir, "setup")
        if os.path.exists(setup):
            subprocess.run(["sh", setup], cwd=tmp, check=True,
                           env=dict(env, LIB=lib, TMP=tmp))
        args = parse_args_file(read(os.path.join(case_dir, "args"), b""),
                               substitutions)
        command = list(wrapper) + [os.fsencode(orvo)] + args
        fake = read(os.path.join(case_dir, "faketime"))
        if fake is not None:
            target = calendar.timegm(time.strptime(fake.decode().strip(),
                                                   "%Y-%m-%d %H:%M:%S"))
            offset = target - int(time.time())
            command = [b"faketime", b"-f", b"%+ds" % offset] + command
            # faketime preloads itself ahead of the sanitizer runtime.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + \
                ":verify_asan_link_order=0"
        result = subprocess.run(command, cwd=lib, env=env,
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=600)
        # Paths of the temporary folder change with every run.
        paths = [(os.fsencode(lib), b"@LIB@"), (os.fsencode(tmp), b"@TMP@")]
        actual = {"stdout": mask(result.stdout, paths),
                  "stderr": mask(result.stderr, paths),
                  "status": b"%d\n" % result.returncode}
    if update:
        for key, value in actual.items():
            with open(os.path.join(case_dir, key), "wb") as f:
                f.write(value)
        print(f"{name}: updated")
        return True
    ok = True
    for key, value in actual.items():
        expected = read(os.path.join(case_dir, key), b"" if key != "status" else b"0\n")
        if expected != value:
            ok = False
            print(f"{name}: {key} differs")
            diff = difflib.unified_diff(
                expected.decode("latin-1").splitlines(keepends=True),
                value.decode("latin-1").splitlines(keepends=True),
                fromfile=f"expected {key}", tofile=f"actual {key}")
            sys.stdout.writelines(repr(line)[1:-1] + "\n" for line in diff)
    if ok:
        print(f"{name}: ok")
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--orvo", required=True, help="the binary under test")
    parser.add_argument("--update", action="store_true",
                        help="write the actual output as the expected one")
    parser.add_argument("--wrapper", default="",
                        help="command to run the binary under, e.g. valgrind")
    parser.add_argument("cases", nargs="+")
    options = parser.parse_args()
    wrapper = [os.fsencode(w) for w in options.wrapper.split()]
    orvo = os.path.abspath(options.orvo)
    results = [run_case(orvo, os.path.abspath(case), options.update, wrapper)
               for case in options.cases]
    sys.exit(0 if all(results) else 1)


if __name__ == "__main__":
    main()
