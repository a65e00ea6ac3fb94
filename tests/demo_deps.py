#!/usr/bin/env python3
"""What scripts/demo and scripts/deps ask apt-get to install on a machine
that has none of the packages: the demo only the build's (a compiler, CMake,
make, pkg-config, utf8proc, libical, gzip), none of the test tools; scripts/deps
without arguments, as CI runs it, the build's and every test tool.

The scripts run from a copy of scripts/ in a temporary folder, with dpkg,
apt-get, sudo and cmake replaced by stubs: dpkg knows no package, apt-get
writes down what it was asked for, and the demo's build and run do nothing.

Usage: demo_deps.py SOURCE_DIR
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

BUILD = {"cmake", "make", "g++", "pkg-config", "libutf8proc-dev", "libical-dev",
         "gzip"}
# A few of the packages that only the tests and checks need.
TEST_TOOLS = {"libgtest-dev", "faketime", "calendar", "lintian", "wine",
              "g++-mingw-w64-x86-64-posix", "valgrind", "clang-tidy"}

STUBS = {
    "dpkg": "exit 1\n",
    "apt-get": 'if [ "$1" != update ]; then echo "$@" >> "$APT_LOG"; fi\n',
    "sudo": 'exec "$@"\n',
    "cmake": "exit 0\n",
}


def write_script(path, body):
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def installed_by(command, work, source):
    """The packages the command, run in a copy of the repository's scripts,
    asks apt-get install for."""
    top = tempfile.mkdtemp(dir=work)
    shutil.copytree(os.path.join(source, "scripts"),
                    os.path.join(top, "scripts"))
    os.makedirs(os.path.join(top, "build", "dev"))
    write_script(os.path.join(top, "build", "dev", "orvo"), "exit 0\n")
    stubs = os.path.join(top, "stubs")
    os.mkdir(stubs)
    for name, body in STUBS.items():
        write_script(os.path.join(stubs, name), body)
    log = os.path.join(top, "apt.log")
    env = dict(os.environ, PATH=stubs + os.pathsep + "/usr/bin:/bin",
               APT_LOG=log)
    result = subprocess.run([os.path.join(top, "scripts", command[0])] +
                            command[1:], cwd=top, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} failed:\n"
                           f"{result.stdout.decode(errors='replace')}")
    if not os.path.exists(log):
        return set()
    with open(log) as f:
        words = f.read().split()
    return {w for w in words if not w.startswith("-") and w != "install"}


def main():
    source = sys.argv[1]
    problems = []
    with tempfile.TemporaryDirectory() as work:
        demo = installed_by(["demo"], work, source)
        if demo != BUILD:
            problems.append(f"scripts/demo installs {sorted(demo)}, "
                            f"not the build's {sorted(BUILD)}")
        everything = installed_by(["deps"], work, source)
        missing = (BUILD | TEST_TOOLS) - everything
        if missing:
            problems.append(f"scripts/deps does not install {sorted(missing)}")
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
