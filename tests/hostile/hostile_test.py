#!/usr/bin/env python3
"""Hostile library entries and sizes, made at test time in a temporary folder.

Each case runs orvo on a library built for it and checks the exact outcome:

  fifo             X.ALL is a FIFO nobody writes to: refused at once as a file
                   that cannot be opened (no wait for a writer), status 1.
  dev_zero         X.ALL is a symbolic link to /dev/zero: refused (not a
                   regular file), so no endless read, status 1.
  dev_null         X.ALL is a symbolic link to /dev/null: refused alike.
  dangling         X.ALL is a symbolic link to nothing, as a file deleted
                   between the listing and the open would be: the open fails,
                   status 1.
  symlink_loop     X.ALL links to Y.ALL, which links back: the open fails
                   (too many levels of links), status 1; no hang.
  dir_link         X.ALL is a symbolic link to its own directory: refused.
  many_files       10,000 entries: 9,000 databases of one entry each and 1,000
                   other files with matching lines; with at most 64 open
                   files allowed, every database is read (each closed before
                   the next), exactly the 9,000 entries are printed, sorted.
  read_error       M.ALL links to /proc/self/mem, whose reads fail (EIO): orvo
                   says "orvo: error reading FILE: Input/output error", shows
                   the entries of the other file and ends with status 1;
                   orvo-check (when given) says so too and exits 2.
  listing_error    the listing of a folder of 6 databases fails with EIO
                   after 3 of them, and before the first (the readdir_fault
                   helper, preloaded): orvo says "orvo: error listing DIR:
                   Input/output error", shows the entries of exactly the
                   files listed before, and ends with status 1; orvo-check
                   (when given) says so too, judges those files and exits 2.
  changing_database
                   a 4 MiB database (read through mapped windows), then one of
                   48 KiB (read in one go), that another
                   process keeps cutting and rewriting while orvo runs on it,
                   RUNS times: never a crash (a SIGBUS from a page cut off
                   under a window used to kill orvo); each run either shows
                   every entry, status 0, or says "orvo: FILE changed while it
                   was read", shows only entries of the file, status 1.
  small_stack      a stack limit of 64 KiB: orvo reads a small database and
                   one large enough to be mapped, orvo-check and orvo-import
                   (when given) read theirs; none of them needs more stack.
  huge_database    a 1 GiB database of non-matching lines with three matching
                   ones at its start, middle and end, and a 1 GiB sparse file
                   (all NUL bytes): the three entries, nothing else; the peak
                   memory is at most 4 MiB above that of a run on a tiny
                   database plus the bytes stored (here well under a KiB).

The 1 GiB files go to /dev/shm when it has room, else the build folder, and
are deleted at once.
"""

import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

ARGS = ["-C", "-F20071999"]  # no panel: the report alone; 20 July 1999


PEAK_RSS = None  # the peak_rss helper, when given
READDIR_FAULT = None  # the readdir_fault library, when given
TOOLS = {}  # "check", "import": the companion programs, when given
RUNS = 200  # of the changing_database case


def base_env(extra_env=None):
    env = {"PATH": "/usr/bin:/bin", "TZ": "UTC", "LC_ALL": "C",
           **{k: v for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")}}
    env.update(extra_env or {})
    return env


def run(orvo, lib, extra=(), limits=None, timeout=120, extra_env=None):
    """(status, stdout, stderr, peak RSS in KiB or None, seconds) of one run."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.monotonic()
        command = [orvo] + ARGS + list(extra) + ["-LIB=%s/" % lib]
        if PEAK_RSS:
            command = [PEAK_RSS] + command
        proc = subprocess.Popen(command,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                env=base_env(extra_env), preexec_fn=limits)
        deadline = start + timeout
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() > deadline:
                proc.kill()
                os.wait4(proc.pid, 0)
                raise AssertionError("no end after %d s" % timeout)
            time.sleep(0.01)
        proc.returncode = os.waitstatus_to_exitcode(status)
        seconds = time.monotonic() - start
        out.seek(0)
        err.seek(0)
        errors = err.read()
        peak = None
        if PEAK_RSS:
            head, _, last = errors.rstrip(b"\n").rpartition(b"\n")
            expect(last.startswith(b"peak_rss "), "no peak from the helper: %r" % errors[-200:])
            peak = int(last.split()[1])
            errors = head + b"\n" if head else b""
        return proc.returncode, out.read(), errors, peak, seconds


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def expect_refused(orvo, lib, name="X.ALL"):
    status, out, err, _, seconds = run(orvo, lib, timeout=20)
    wanted = b"orvo: unable to open %s/%s for reading\n\n" % (os.fsencode(lib), name.encode())
    expect(status == 1, "status %d, not 1" % status)
    expect(err == wanted, "standard error %r, not %r" % (err, wanted))
    expect(out.endswith(b"\n") and b"That's all" not in out, "the run went on: %r" % out[-200:])
    return seconds


def case_fifo(orvo, lib):
    os.mkfifo(os.path.join(lib, "X.ALL"))
    expect_refused(orvo, lib)


def case_dev_zero(orvo, lib):
    os.symlink("/dev/zero", os.path.join(lib, "X.ALL"))
    expect_refused(orvo, lib)


def case_dev_null(orvo, lib):
    os.symlink("/dev/null", os.path.join(lib, "X.ALL"))
    expect_refused(orvo, lib)


def case_dangling(orvo, lib):
    os.symlink(os.path.join(lib, "gone.txt"), os.path.join(lib, "X.ALL"))
    expect_refused(orvo, lib)


def case_symlink_loop(orvo, lib):
    os.symlink("Y.ALL", os.path.join(lib, "X.ALL"))
    os.symlink("X.ALL", os.path.join(lib, "Y.ALL"))
    # Either name may come first from the listing.
    status, out, err, _, _ = run(orvo, lib, timeout=20)
    expect(status == 1, "status %d" % status)
    expect(err in (b"orvo: unable to open %s/%s for reading\n\n" % (os.fsencode(lib), n)
                   for n in (b"X.ALL", b"Y.ALL")), "standard error %r" % err)


def case_dir_link(orvo, lib):
    os.symlink(".", os.path.join(lib, "X.ALL"))
    expect_refused(orvo, lib)


def case_many_files(orvo, lib):
    for i in range(9000):
        with open(os.path.join(lib, "F%05d.ALL" % i), "w") as f:
            f.write("* file %d\nS07211999 not today\nS07201999 entry %05d\n" % (i, i))
    for i in range(1000):
        with open(os.path.join(lib, "N%05d.TXT" % i), "w") as f:
            f.write("S07201999 entry from a text file %05d\n" % i)

    def few_files():
        resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64))

    status, out, err, _, seconds = run(orvo, lib, limits=few_files)
    expect(status == 0 and err == b"", "status %d, standard error %r" % (status, err[:300]))
    entries = [line for line in out.split(b"\n") if line.startswith(b"In ")]
    wanted = [b"In 1999 entry %05d " % i for i in range(9000)]
    expect(entries == wanted, "%d entries printed; first differing: %r" % (
        len(entries), next((e for e, w in zip(entries, wanted) if e != w), None)))
    print("many_files: 10,000 entries, 9,000 read, %.2f s" % seconds)


def case_read_error(orvo, lib):
    with open(os.path.join(lib, "A.ALL"), "w") as f:
        f.write("S07201999 from the readable file\n")
    os.symlink("/proc/self/mem", os.path.join(lib, "M.ALL"))
    status, out, err, _, _ = run(orvo, lib)
    wanted = b"orvo: error reading %s/M.ALL: Input/output error\n" % os.fsencode(lib)
    expect(status == 1 and err == wanted, "orvo: status %d, standard error %r" % (status, err))
    expect(b"In 1999 from the readable file \n" in out and out.endswith(b"That's all for today.\n"),
           "orvo: the report is not whole: %r" % out[-300:])
    if "check" in TOOLS:
        status, out, err = run_tool([TOOLS["check"], lib], lib)
        wanted = b"orvo-check: error reading %s/M.ALL: Input/output error\n" % os.fsencode(lib)
        expect(status == 2 and err == wanted,
               "orvo-check: status %d, standard error %r" % (status, err))


def case_listing_error(orvo, lib):
    expect(READDIR_FAULT, "no --readdir-fault library given")
    for i in range(1, 7):
        with open(os.path.join(lib, "F%d.ALL" % i), "w") as f:
            f.write("S07201999 entry of file %d\n" % i)
    # The helper counts entries in the order the file system lists them,
    # which is the order os.listdir shows.
    order = os.listdir(lib)
    for after in (3, 0):
        fault = {"LD_PRELOAD": READDIR_FAULT, "ORVO_READDIR_FAIL_AFTER": str(after),
                 "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") +
                 ":verify_asan_link_order=0"}
        listed = order[:after]
        status, out, err, _, _ = run(orvo, lib, extra_env=fault)
        wanted = b"orvo: error listing %s/: Input/output error\n" % os.fsencode(lib)
        expect(status == 1 and err == wanted,
               "orvo, failing after %d: status %d, standard error %r" % (after, status, err))
        entries = [line for line in out.split(b"\n") if line.startswith(b"In ")]
        expect(entries == sorted(b"In 1999 entry of file %s " % n[1:2].encode()
                                 for n in listed),
               "orvo, failing after %d of %r: entries %r" % (after, order, entries))
        expect(out.endswith(b"That's all for today.\n") and
               (after > 0 or b"No birthdays or other events found for today." in out),
               "orvo, failing after %d: the report is not whole: %r" % (after, out[-300:]))
        if "check" in TOOLS:
            status, out, err = run_tool([TOOLS["check"], "-v", lib], lib, extra_env=fault)
            wanted = b"orvo-check: error listing %s: Input/output error\n" % os.fsencode(lib)
            expect(status == 2 and err == wanted,
                   "orvo-check, failing after %d: status %d, standard error %r"
                   % (after, status, err))
            summary = b"orvo-check: %d file%s, 1 folder, %d line%s: no problems, 1 path not read\n" % (
                after, b"" if after == 1 else b"s", after, b"" if after == 1 else b"s")
            expect(out.endswith(summary) and
                   all(("%s/%s: read every day" % (lib, n)).encode() in out for n in listed),
                   "orvo-check, failing after %d: %r" % (after, out[-500:]))


CHANGING_WRITER = r"""
import os, random, sys, time
path, size = sys.argv[1], int(sys.argv[2])
with open(path + ".whole", "rb") as f:
    whole = f.read()
rng = random.Random(12)
while True:
    time.sleep(rng.random() * 0.004)  # some runs find the file at rest
    step = rng.randrange(2)
    if step == 0:    # as cp does it: cut to nothing, then write it again
        fd = os.open(path, os.O_WRONLY | os.O_TRUNC)
        for at in range(0, size, 1 << 16):
            os.write(fd, whole[at:at + (1 << 16)])
        os.close(fd)
    else:            # cut somewhere, then put the rest back
        cut = rng.randrange(size)
        os.truncate(path, cut)
        fd = os.open(path, os.O_WRONLY)
        os.pwrite(fd, whole[cut:], cut)
        os.close(fd)
"""


def fine_file_times(lib):
    """Whether each change of a file gives it a new change time, as orvo's
    test for a file changed while it was read needs. Where the times step
    only with the clock tick, a change within the tick of the one before
    leaves no trace, and a reading it tore cannot be told from a whole one."""
    path = os.path.join(lib, "times")
    with open(path, "wb"):
        pass
    seen = set()
    for i in range(200):
        os.truncate(path, i % 2)
        seen.add(os.stat(path).st_ctime_ns)
    os.remove(path)
    return len(seen) == 200


def case_changing_database(orvo, lib):
    # Mapped in windows, and (under a block) read in one go.
    fine = fine_file_times(lib)
    for size in (4 << 20, 48 << 10):
        sub = os.path.join(lib, "size%d" % size)
        os.mkdir(sub)
        changing_database(orvo, sub, size, fine)


def changing_database(orvo, lib, size, fine_times):
    entries = [b"S07201999 entry %04d of the changing file\n" % i for i in range(40)]
    filler = b"S07211999 a line for another day, long enough to be some work\n"
    body = []
    per_gap = size // len(filler) // len(entries)
    for entry in entries:
        body.append(filler * per_gap)
        body.append(entry)
    whole = b"".join(body)
    path = os.path.join(lib, "CHANGING.ALL")
    with open(path + ".whole", "wb") as f:  # not a database name: not read
        f.write(whole)
    with open(path, "wb") as f:
        f.write(whole)
    wanted = sorted(b"In 1999 " + e[10:-1] + b" " for e in entries)
    changed = b"orvo: %s changed while it was read\n" % os.fsencode(path)
    writer = subprocess.Popen([sys.executable, "-c", CHANGING_WRITER, path, str(len(whole))])
    counts = {"complete": 0, "opened cut": 0, "changed": 0, "torn, untold": 0}
    try:
        for i in range(RUNS):
            status, out, err, _, _ = run(orvo, lib, timeout=60)
            expect(status in (0, 1), "run %d: status %d (a signal?), standard error %r"
                   % (i, status, err[:300]))
            got = sorted(line for line in out.split(b"\n") if line.startswith(b"In "))
            expect(out.endswith(b"That's all for today.\n"), "run %d: no closing line" % i)
            # Every state the writer leaves is a beginning of the whole file,
            # and the entries are numbered in file order: a reading of one
            # state gives the first entries, the last perhaps cut short.
            complete = [g for g in got if g in wanted]
            cut = [g for g in got if g not in wanted]
            whole_prefix = complete == wanted[:len(complete)] and (
                not cut or (len(cut) == 1 and len(complete) < len(wanted) and
                            wanted[len(complete)].startswith(cut[0].rstrip(b" "))))
            if status == 0:
                # The file did not change while it was read: all of it, or
                # all of what it held when it was opened.
                expect(err == b"", "run %d: status 0 with %r" % (i, err[:300]))
                if not whole_prefix and not fine_times:
                    counts["torn, untold"] += 1
                    continue
                expect(whole_prefix, "size %d run %d: status 0, but entries %r"
                       % (size, i, [g[14:18] for g in got]))
                counts["complete" if got == wanted else "opened cut"] += 1
            else:
                expect(err == changed, "run %d: status 1 with %r" % (i, err[:300]))
                expect(all(any(w.startswith(g.rstrip(b" ")) for w in wanted) for g in got)
                       and len(set(got)) == len(got),
                       "run %d: entries that are not the file's: %r" % (i, got[:5]))
                counts["changed"] += 1
    finally:
        writer.kill()
        writer.wait()
    print("changing_database, %d bytes: %d runs, 0 crashes, %d complete, %d complete "
          "readings of a file opened while cut, %d said the file changed"
          % (len(whole), RUNS, counts["complete"], counts["opened cut"], counts["changed"]))
    if not fine_times:
        print("  file times step with the clock tick here: %d readings torn by a change "
              "within one tick went untold" % counts["torn, untold"])


def small_stack():
    resource.setrlimit(resource.RLIMIT_STACK, (64 << 10, 64 << 10))


def run_tool(command, cwd, limits=None, extra_env=None):
    """(status, stdout, stderr) of a companion program."""
    result = subprocess.run(command, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            preexec_fn=limits, timeout=60, env=base_env(extra_env))
    return result.returncode, result.stdout, result.stderr


def case_small_stack(orvo, lib):
    with open(os.path.join(lib, "SMALL.ALL"), "w") as f:
        f.write("S07201999 from the small file\n")
    with open(os.path.join(lib, "LARGE.ALL"), "w") as f:
        f.write("S07211999 a line for another day\n" * 8192)
        f.write("S07201999 from the large file\n")
    status, out, err, _, _ = run(orvo, lib, limits=small_stack)
    expect(status == 0 and err == b"", "orvo: status %d, standard error %r" % (status, err[:300]))
    entries = sorted(line for line in out.split(b"\n") if line.startswith(b"In "))
    expect(entries == [b"In 1999 from the large file ", b"In 1999 from the small file "],
           "orvo: entries %r" % entries)
    if "check" in TOOLS:
        status, out, err = run_tool([TOOLS["check"], lib], lib, small_stack)
        expect(status in (0, 1) and err == b"" and b"2 files" in out,
               "orvo-check: status %d, %r %r" % (status, out[-300:], err[:300]))
    if "import" in TOOLS:
        source = os.path.join(lib, "calendar.test")
        with open(source, "w") as f:
            f.write("07/20\tfrom a calendar file\n" * 4096)
        out_dir = os.path.join(lib, "imported")
        os.mkdir(out_dir)
        status, out, err = run_tool([TOOLS["import"], "-o", out_dir, source], lib,
                                    small_stack)
        expect(status == 0 and os.listdir(out_dir),
               "orvo-import: status %d, %r %r" % (status, out[-300:], err[:300]))


def scratch_for(size):
    for place in ("/dev/shm", None):
        if place and os.path.isdir(place) and os.access(place, os.W_OK) and \
                shutil.disk_usage(place).free > 2 * size:
            return place
    return None


def case_huge_database(orvo, lib):
    gib = 1 << 30
    place = scratch_for(gib)
    big = tempfile.mkdtemp(prefix="orvo-hostile-", dir=place or os.getcwd())
    try:
        # A tiny library first: the memory any run takes.
        small = os.path.join(big, "small")
        os.mkdir(small)
        with open(os.path.join(small, "A.ALL"), "w") as f:
            f.write("S07201999 the only entry\n")
        status, _, _, base_rss, _ = run(orvo, small)
        expect(status == 0, "tiny database: status %d" % status)

        lines = os.path.join(big, "lines")
        os.mkdir(lines)
        filler = b"S07211999 a line for another day, long enough to be some work\n" * 16384
        matches = [b"S07201999 first entry, at the start\n",
                   b"S07201999 second entry, in the middle\n",
                   b"S07201999 third entry, at the very end\n"]
        with open(os.path.join(lines, "BIG.ALL"), "wb") as f:
            f.write(matches[0])
            written = len(matches[0])
            half = False
            while written < gib - len(matches[2]) - len(filler):
                f.write(filler)
                written += len(filler)
                if not half and written >= gib // 2:
                    f.write(matches[1])
                    written += len(matches[1])
                    half = True
            f.write(matches[2])
            written += len(matches[2])
        expect(written >= gib - len(filler), "the file is not 1 GiB")
        status, out, err, rss, seconds = run(orvo, lines)
        os.remove(os.path.join(lines, "BIG.ALL"))
        expect(status == 0 and err == b"", "status %d, standard error %r" % (status, err[:300]))
        entries = [line for line in out.split(b"\n") if line.startswith(b"In ")]
        expect(entries == [b"In 1999 first entry, at the start ",
                           b"In 1999 second entry, in the middle ",
                           b"In 1999 third entry, at the very end "],
               "entries: %r" % entries)
        stored_kib = sum(len(m) for m in matches) // 1024 + 1
        expect(rss is None or rss <= base_rss + 4096 + stored_kib,
               "peak %d KiB against %d KiB for a tiny database" % (rss, base_rss))
        print("huge_database: 1 GiB of lines in %.2f s, peak %d KiB (tiny database: %d KiB)"
              % (seconds, rss, base_rss))

        sparse = os.path.join(big, "sparse")
        os.mkdir(sparse)
        with open(os.path.join(sparse, "HOLE.ALL"), "wb") as f:
            f.truncate(gib)
        status, out, err, rss, seconds = run(orvo, sparse)
        expect(status == 0 and err == b"", "sparse: status %d, %r" % (status, err[:300]))
        expect(b"No birthdays or other events found for today." in out, "sparse: %r" % out)
        expect(rss is None or rss <= base_rss + 4096, "sparse: peak %d KiB against %d KiB" % (rss, base_rss))
        print("huge_database: 1 GiB sparse file in %.2f s, peak %d KiB" % (seconds, rss))
    finally:
        shutil.rmtree(big, ignore_errors=True)


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}


def main():
    global PEAK_RSS, READDIR_FAULT, RUNS
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--orvo", required=True)
    parser.add_argument("--peak-rss", help="the peak_rss helper (memory bounds are checked)")
    parser.add_argument("--runs", type=int, default=RUNS,
                        help="runs of the changing_database case (default %(default)s)")
    parser.add_argument("--check", help="orvo-check, for the cases that run it too")
    parser.add_argument("--import", dest="import_", help="orvo-import, likewise")
    parser.add_argument("--readdir-fault",
                        help="the readdir_fault library, for the listing_error case")
    parser.add_argument("cases", nargs="*", help="default: all of %s" % ", ".join(CASES))
    options = parser.parse_args()
    orvo = os.path.abspath(options.orvo)
    RUNS = options.runs
    PEAK_RSS = os.path.abspath(options.peak_rss) if options.peak_rss else None
    if options.readdir_fault:
        READDIR_FAULT = os.path.abspath(options.readdir_fault)
    for name, path in (("check", options.check), ("import", options.import_)):
        if path:
            TOOLS[name] = os.path.abspath(path)
    failed = 0
    for name in options.cases or CASES:
        with tempfile.TemporaryDirectory(prefix="orvo-hostile-") as lib:
            try:
                CASES[name](orvo, lib)
                print("%s: ok" % name)
            except AssertionError as problem:
                failed += 1
                print("%s: FAILED: %s" % (name, problem))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
