"""What the end-to-end tests of orvo-import share: their options, the
environment the programs run in, running one, the event report of orvo's
output, and the comparison with the expected files (or, with --update,
writing them).
"""

import argparse
import os
import subprocess


def parse_programs():
    """--import, --check and --orvo as absolute paths, and --update."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--import", dest="importer", required=True)
    parser.add_argument("--check", required=True)
    parser.add_argument("--orvo", required=True)
    parser.add_argument("--update", action="store_true")
    options = parser.parse_args()
    for name in ("importer", "check", "orvo"):
        setattr(options, name, os.path.abspath(getattr(options, name)))
    return options


def environment(**settings):
    """The programs' environment: PATH, LC_ALL=C, the settings given, and
    the sanitizers' options of an ASan build."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C"}
    env.update(settings)
    for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if key in os.environ:
            env[key] = os.environ[key]
    return env


def run(command, **kwargs):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, **kwargs)


def report_section(stdout, headings):
    """The event report: everything from the first of the headings that
    stands in it on, tried in their order."""
    for heading in headings:
        at = stdout.find(heading)
        if at >= 0:
            return stdout[at:]
    return b"<no event report>\n" + stdout


def compare(actual, expected_dir, update, failures):
    """Each output against the file of its name in expected_dir, a failure
    for each that differs; with update, the files written instead."""
    for name, data in sorted(actual.items()):
        path = os.path.join(expected_dir, name)
        if update:
            os.makedirs(expected_dir, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            continue
        try:
            with open(path, "rb") as f:
                expected = f.read()
        except OSError:
            expected = None
        if expected != data:
            failures.append(f"{name} differs from expected/{name}:\n"
                            f"--- expected\n{(expected or b'').decode(errors='replace')}"
                            f"--- actual\n{data.decode(errors='replace')}")
