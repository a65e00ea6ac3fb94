#!/usr/bin/env python3
"""Times orvo against the floor of what it does; run by scripts/bench, which
builds the programs and passes their paths:

  run_bench.py ORVO ORVO_IMPORT MAKE_LIBRARY WORK_DIR [--quick] [--only SUBSTR]
               [--rounds N] [--ahead ORVO_AHEAD]

The commands of a row run by turns, from this one process, which spawns each
of them itself: round 1 runs orvo then its floor, round 2 the floor then orvo,
and so on. On a shared machine the load drifts within seconds; commands timed
in batches, one after the other, see different loads, but two run back to
back see nearly the same one, so the ratio of each round is measured on one
load. A row gives the median of its per-round ratios, their spread (the
quartiles) and its verdict: the median within the target. The scans time
orvo against `cat` of the very files it reads, on every date of DATES and on
libraries of many shapes from two generators. The summary ends with a table
of dates by shapes and the worst cells. Exits 1 when a target is missed.

WORK_DIR keeps the generated libraries: a library already written there (its
stamp file says so) is used again, so a second run measures the same bytes.
"""
import math
import os
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SHAPES = os.path.join(HERE, "make_shapes.py")
REPO = os.path.dirname(HERE)

# Day and month of every kind of date field: two digits in both, one digit in
# both, one digit in either, the leap day and the year's end. 2024 is a leap
# year, so 29 February is a valid date in it.
DATES = ["20072024", "01012024", "09092024", "11112024", "29022024",
         "31122024"]
SCAN_TARGET = 1.3
STARTUP_TARGET = 1.10
LIBRARY_TARGET = 1.20
GROWTH_TARGET = 15.0
# orvo-ahead against orvo's own day on the same library: a month or 31 days
# read each file once, as one day does; a year reads every monthly file.
AHEAD_TARGETS = [(["--month"], 1.5), (["-A", "30"], 1.5), (["-A", "365"], 4.0)]
AHEAD_TODAY = "20240720"
# A growth run taking longer than this is stopped and fails its row.
GROWTH_TIMEOUT = 30.0

results = []
cells = {}  # (shape, date) -> median ratio of a scan row


def say(text):
    print(text, flush=True)


def record(verdict, name, detail):
    results.append((verdict, name, detail))
    say(f"{verdict}  {name:<34} {detail}")


def files_of(directory):
    return sorted(os.path.join(directory, name) for name in os.listdir(directory)
                  if os.path.isfile(os.path.join(directory, name)))


DEVNULL_ACTIONS = [
    (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
    (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
    (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
]


def spawn_once(argv):
    """Seconds from spawning argv to reaping it, its output thrown away; the
    command must end with status 0."""
    path = argv[0]
    start = time.perf_counter_ns()
    pid = os.posix_spawn(path, argv, os.environ,
                         file_actions=DEVNULL_ACTIONS)
    _, status = os.waitpid(pid, 0)
    took = time.perf_counter_ns() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"run_bench.py: {' '.join(argv)} ended with status "
                 f"{os.waitstatus_to_exitcode(status)}")
    return took / 1e9


def command(text_or_list):
    argv = text_or_list.split() if isinstance(text_or_list, str) \
        else list(text_or_list)
    if os.sep not in argv[0]:
        found = shutil.which(argv[0])
        if found is None:
            sys.exit(f"run_bench.py: no {argv[0]} on the PATH")
        argv[0] = found
    return argv


class Turns:
    """The times of two commands run by turns, and their ratio per round."""

    def __init__(self, a, b, rounds, warmup=2):
        a, b = command(a), command(b)
        for _ in range(warmup):
            spawn_once(a)
            spawn_once(b)
        self.a, self.b, self.ratios = [], [], []
        for r in range(rounds):
            if r % 2 == 0:
                ta = spawn_once(a)
                tb = spawn_once(b)
            else:
                tb = spawn_once(b)
                ta = spawn_once(a)
            self.a.append(ta)
            self.b.append(tb)
            self.ratios.append(ta / tb)

    def median(self):
        return statistics.median(self.ratios)

    def quartiles(self):
        q = statistics.quantiles(self.ratios, n=4, method="inclusive")
        return q[0], q[2]

    def verdict(self, target):
        return "PASS" if self.median() <= target else "FAIL"

    def detail(self, target, unit="ms", floor="cat", timed="orvo"):
        scale = 1e3 if unit == "ms" else 1e6
        q1, q3 = self.quartiles()
        return (f"x {floor} {self.median():5.3f} (<= {target})  quartiles "
                f"{q1:5.3f}-{q3:5.3f}  {timed} {statistics.median(self.a) * scale:8.2f} {unit}"
                f"  {floor} {statistics.median(self.b) * scale:8.2f} {unit}")


def warm(paths):
    for path in paths:
        with open(path, "rb") as f:
            while f.read(1 << 20):
                pass


def rounds_for(quick, rounds):
    """Rounds of a scan row on each date: ROUNDS (40 by default), or a few
    with --quick."""
    return 6 if quick else rounds


MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP",
          "OCT", "NOV", "DEC"]


def files_read(directory, date):
    """The files of directory that orvo reads on date (DDMMYYYY): extensions
    .ALL, .OWN and the month's three letters, in any case."""
    wanted = {".ALL", ".OWN", "." + MONTHS[int(date[2:4]) - 1]}
    return [p for p in files_of(directory)
            if not os.path.basename(p).startswith(".") and
            os.path.splitext(p)[1].upper() in wanted]


def scan_rows(shape, directory, dates, rounds):
    """orvo on each date against cat of the files it reads, by turns."""
    warm(files_of(directory))
    for date in dates:
        cat = ["cat"] + files_read(directory, date)
        turns = Turns([ORVO, f"-F{date}", f"-LIB={directory}/"], cat, rounds)
        cells[(shape, date)] = turns.median()
        record(turns.verdict(SCAN_TARGET), f"scan {shape} -F{date[:4]}",
               turns.detail(SCAN_TARGET))


def make(argv):
    subprocess.run(argv, check=True)


def mkdir(name):
    path = os.path.join(WORK, name)
    os.makedirs(path, exist_ok=True)
    return path


def write_libraries(quick):
    """Shape name -> directory; the generators run side by side. A library
    whose stamp is there from an earlier run is kept as it is."""
    scale = 10 if quick else 1
    jobs = []
    libs = {}

    def job(name, argv):
        libs[name] = mkdir(name)
        stamp = libs[name] + ".written"
        if os.path.exists(stamp):
            return
        for path in files_of(libs[name]):
            os.remove(path)
        jobs.append((stamp, subprocess.Popen(
            [a.replace("@", libs[name]) for a in argv])))

    py = sys.executable
    job("gen1-1e6", [MAKE_LIBRARY, "synthetic", "@", str(1000000 // scale),
                     "18", "2"])
    if not quick:
        job("gen1-1e7", [MAKE_LIBRARY, "synthetic", "@", "10000000", "18",
                         "1"])
    for mean, count, seed in ((40, 1000000, 11), (95, 1000000, 12),
                              (200, 500000, 13)):
        job(f"gen2-mean{mean}", [py, SHAPES, "words", "@",
                                 str(count // scale), "18", str(mean),
                                 str(seed)])
    job("gen2-crlf", [py, SHAPES, "words", "@", str(1000000 // scale), "18",
                      "95", "14", "--crlf"])
    job("gen2-comments", [py, SHAPES, "comments", "@", str(1000000 // scale),
                          "15"])
    job("gen2-continuations", [py, SHAPES, "continuations", "@",
                               str(1000000 // scale), "16"])
    job("gen2-511-512", [py, SHAPES, "long", "@", str(200000 // scale), "17"])
    # About 100 MB either way: one file, or a thousand of 100 KB.
    job("gen2-one-100MB", [py, SHAPES, "words", "@", str(1080000 // scale),
                           "1", "95", "18"])
    job("gen2-1000-files", [py, SHAPES, "words", "@", str(1080000 // scale),
                            "1000", "95", "19"])
    for stamp, p in jobs:
        if p.wait() != 0:
            sys.exit("run_bench.py: a generator failed")
        open(stamp, "w").close()
    return libs


def startup(rounds):
    turns = Turns([ORVO, "-F08041999"], ["/bin/true"], rounds, warmup=50)
    record(turns.verdict(STARTUP_TARGET), "start-up x /bin/true",
           turns.detail(STARTUP_TARGET, unit="us", floor="true"))


def real_libraries():
    """Name -> the -LIB= options of the libraries users have: the sample
    library, and the whole BSD collection as orvo-import converts it."""
    libraries = {"examples/library": [os.path.join(REPO, "examples",
                                                   "library")]}
    collection = "/usr/share/calendar"
    if os.path.isdir(collection):
        out = os.path.join(WORK, "bsd-import")
        shutil.rmtree(out, ignore_errors=True)
        inputs = sorted(os.path.join(d, f) for d, _, fs in os.walk(collection)
                        for f in fs)
        # With year folders where the importer writes them: the dates that
        # move go into DIR/YYYY/, read through a second -LIB=.
        usage = subprocess.run([IMPORT, "--help"], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT).stdout
        year = DATES[0][4:]
        years = ["--years", f"{year}-{year}"] if b"--years" in usage else []
        make([IMPORT, "-o", out] + years + inputs)
        folders = [out]
        if years and os.path.isdir(os.path.join(out, year)):
            folders.append(os.path.join(out, year))
        libraries["BSD collection imported"] = folders
        say(f"  BSD collection: {len(inputs)} files imported into "
            + " and ".join(folders))
    else:
        say("  (no /usr/share/calendar: the imported collection is left out;"
            " Debian: apt-get install calendar)")
    return libraries


def library_rows(rounds):
    """Each real library on every date against /bin/true; returns the
    libraries' names."""
    libraries = real_libraries()
    for name, directories in libraries.items():
        paths = [p for d in directories for p in files_of(d)]
        warm(paths)
        for date in DATES:
            turns = Turns([ORVO, f"-F{date}"] +
                          [f"-LIB={d}/" for d in directories],
                          ["/bin/true"], rounds, warmup=20)
            cells[(name, date)] = turns.median()
            record(turns.verdict(LIBRARY_TARGET),
                   f"library {name} -F{date[:4]}",
                   turns.detail(LIBRARY_TARGET, unit="us", floor="true"))
    return list(libraries)


def ahead_rows(libs, rounds):
    """orvo-ahead's spans against orvo's day (-F of its today, with the year
    folder of that year) on the imported collection with its year folders
    and on a library of 1e6 lines."""
    libraries = []
    collection = "/usr/share/calendar"
    if os.path.isdir(collection):
        out = os.path.join(WORK, "bsd-import-years")
        shutil.rmtree(out, ignore_errors=True)
        year = int(AHEAD_TODAY[:4])
        make([IMPORT, "-o", out, "--years", f"{year}-{year + 1}"] +
             sorted(os.path.join(collection, f)
                    for f in os.listdir(collection)
                    if f.startswith("calendar.")))
        libraries.append(("BSD collection, year folders", out))
    if "gen1-1e6" in libs:
        libraries.append(("gen1-1e6", libs["gen1-1e6"]))
    day = AHEAD_TODAY[6:] + AHEAD_TODAY[4:6] + AHEAD_TODAY[:4]
    for name, directory in libraries:
        year_folder = os.path.join(directory, AHEAD_TODAY[:4])
        orvo = [ORVO, f"-F{day}", f"-LIB={directory}/"]
        if os.path.isdir(year_folder):
            orvo.append(f"-LIB={year_folder}/")
        warm([p for d, _, fs in os.walk(directory)
              for p in (os.path.join(d, f) for f in fs)])
        for span, target in AHEAD_TARGETS:
            turns = Turns([AHEAD, "-t", AHEAD_TODAY] + span + [directory],
                          orvo, rounds)
            record(turns.verdict(target),
                   f"ahead {' '.join(span)} {name}",
                   turns.detail(target, floor="orvo", timed="ahead"))


def memory(name, directory):
    """Peak RSS against 4 MiB plus what the stored matches take from malloc:
    the text with its terminator and the list node of 24 bytes, each a block
    with malloc's 8 bytes of size, rounded up to 16."""
    def block(n):
        return max(32, (n + 8 + 15) // 16 * 16)
    stored = 0
    found = subprocess.run(["grep", "-h", "-a", "^[BS]0720"] +
                           files_of(directory), stdout=subprocess.PIPE,
                           env={"LC_ALL": "C"}).stdout
    for line in found.split(b"\n"):
        if len(line) >= 12:
            stored += block(len(line) - 10 + 2) + block(24)
    # GNU time, not wait4 from here: a child's peak counts the pages it
    # shared with this Python before exec.
    timed = subprocess.run(["/usr/bin/time", "-f", "%M", ORVO, "-F2007",
                            f"-LIB={directory}/"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE)
    peak = int(timed.stderr.split()[-1]) * 1024
    limit = 4 * 1024 * 1024 + stored
    record("PASS" if peak <= limit else "FAIL", f"memory {name}",
           f"peak RSS {peak / 2**20:6.2f} MiB (<= 4 MiB + "
           f"{stored / 2**20:.2f} MiB stored)")


def timed_run(argv):
    """Seconds of one run, best of three (a single slow run on a shared
    machine is not growth); None when it takes longer than the timeout. The
    child is reaped by a blocking wait, with a timer that kills it: waiting
    with a timeout would poll, and round the times up to the poll's steps."""
    argv = command(argv)
    best = None
    for _ in range(3):
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=DEVNULL_ACTIONS)
        timer = threading.Timer(GROWTH_TIMEOUT,
                                lambda: os.kill(pid, signal.SIGKILL))
        timer.start()
        _, status = os.waitpid(pid, 0)
        took = time.perf_counter() - start
        timer.cancel()
        if os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGKILL:
            return None
        best = took if best is None else min(best, took)
        if took > 2:
            break  # long enough to be measured once
    return best


def growth(name, kind, command_of):
    """Times at 1e4, 1e5 and 3e5 of a path that must stay linear; the growth
    per x10 of input, from 1e4 to 1e5 and (scaled) from 1e5 to 3e5."""
    times = {}
    for n in (10000, 100000, 300000):
        directory = mkdir(f"growth-{kind}-{n}")
        make([sys.executable, SHAPES, "growth", kind, directory, str(n)])
        took = timed_run(command_of(directory))
        times[n] = took
        if took is None:
            break
    shown = "  ".join(f"{n:.0e}: " + ("timeout" if t is None else
                                      f"{t * 1e3:.1f} ms")
                      for n, t in times.items())
    if len(times) < 3 or None in times.values():
        record("FAIL", f"growth {name}",
               f"{shown}  (a run took over {GROWTH_TIMEOUT:.0f} s)")
        return
    g1 = times[100000] / times[10000]
    g2 = (times[300000] / times[100000]) ** (1 / math.log10(3))
    worst = max(g1, g2)
    record("PASS" if worst <= GROWTH_TARGET else "FAIL", f"growth {name}",
           f"per x10 {g1:5.2f} then {g2:5.2f} (<= {GROWTH_TARGET:.0f})  {shown}")


def cell_table(names, target):
    """The median ratios of names (rows) on DATES (columns), each over its
    target marked with a star."""
    say(f"{'':<26}" + "".join(f"  -F{d[:4]}" for d in DATES))
    for name in names:
        row = ""
        for d in DATES:
            r = cells.get((name, d))
            row += "        " if r is None else \
                f"  {r:5.3f}{'*' if r > target else ' '}"
        say(f"{name:<26}{row}")


def summary(shapes, libraries):
    say("\nsummary:")
    for verdict, name, detail in results:
        say(f"{verdict}  {name:<34} {detail}")
    shown = [s for s in shapes if any((s, d) in cells for d in DATES)]
    if shown:
        say(f"\nscans, median of the per-round ratios x cat "
            f"(* over {SCAN_TARGET}):")
        cell_table(shown, SCAN_TARGET)
    shown = [s for s in libraries if any((s, d) in cells for d in DATES)]
    if shown:
        say(f"\nreal libraries x /bin/true (* over {LIBRARY_TARGET}):")
        cell_table(shown, LIBRARY_TARGET)
    scans = sorted(((r, s, d) for (s, d), r in cells.items() if s in shapes),
                   reverse=True)
    if scans:
        say("worst scan cells: " + ", ".join(
            f"{s} -F{d[:4]} {r:.3f}" for r, s, d in scans[:5]))
        by_date = {}
        for r, s, d in scans:
            by_date[d] = max(by_date.get(d, 0), r)
        d = max(by_date, key=by_date.get)
        say(f"worst date: -F{d[:4]} (x cat {by_date[d]:.3f} at worst)")
    load = os.getloadavg()
    say(f"load average at the end: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")


def both(every_run, shapes, libraries):
    """A cell passes when it passes in every run: the worst of its medians
    over the runs, starred when over its target; then every row that failed
    in some run."""
    say(f"\nall {len(every_run)} runs: a cell passes when its median is "
        "within the target in every run")
    cells.clear()
    for _, run_cells in every_run:
        for key, ratio in run_cells.items():
            cells[key] = max(cells.get(key, 0), ratio)
    shown = [n for n in shapes if any((n, d) in cells for d in DATES)]
    if shown:
        say(f"scans, worst median over the runs x cat (* over {SCAN_TARGET}):")
        cell_table(shown, SCAN_TARGET)
    shown = [n for n in libraries if any((n, d) in cells for d in DATES)]
    if shown:
        say(f"real libraries x /bin/true (* over {LIBRARY_TARGET}):")
        cell_table(shown, LIBRARY_TARGET)
    failed = sorted({name for run_results, _ in every_run
                     for verdict, name, _ in run_results if verdict == "FAIL"})
    passed = sorted({name for run_results, _ in every_run
                     for _, name, _ in run_results} - set(failed))
    say(f"{len(passed)} rows pass in every run, {len(failed)} fail in one or "
        "more: " + (", ".join(failed) if failed else "none"))


def main(argv):
    global ORVO, IMPORT, MAKE_LIBRARY, WORK, AHEAD
    args = argv[1:]
    quick = "--quick" in args
    only = None
    rounds = 40
    runs = 1
    AHEAD = None
    for option in ("--only", "--rounds", "--runs", "--ahead"):
        if option in args:
            at = args.index(option)
            value = args[at + 1]
            del args[at:at + 2]
            if option == "--only":
                only = value
            elif option == "--ahead":
                AHEAD = value
            elif option == "--rounds":
                rounds = int(value)
            else:
                runs = int(value)
    ORVO, IMPORT, MAKE_LIBRARY, WORK = \
        [a for a in args if not a.startswith("--")][:4]

    def wanted(name):
        return only is None or only in name

    load = os.getloadavg()
    say(f"load average at the start: {load[0]:.2f} {load[1]:.2f} "
        f"{load[2]:.2f}")
    say("writing the libraries...")
    libs = write_libraries(quick)
    busy10k, busy100k = mkdir("busy10k"), mkdir("busy100k")
    make([MAKE_LIBRARY, "busy", busy10k, "20000", "10000", "3"])
    make([MAKE_LIBRARY, "busy", busy100k, "200000", "100000", "4"])
    sample = mkdir("sample8500")
    make([MAKE_LIBRARY, "sample", os.path.join(REPO, "examples", "library"),
          sample, "8500", "5"])
    subprocess.run(["sync"])
    for name, directory in libs.items():
        size = sum(os.path.getsize(p) for p in files_of(directory))
        say(f"  {name:<20} {len(files_of(directory)):5d} files "
            f"{size / 1e6:8.1f} MB")

    def timing():
        """One run of every wanted row; returns the real libraries' names."""
        say("timing, by turns...")
        if wanted("start-up"):
            startup(200 if quick else 2000)
        libraries = []
        if wanted("library"):
            libraries = library_rows(30 if quick else 300)
        for name, directory in libs.items():
            if not wanted("scan " + name):
                continue
            scan_rows(name, directory, DATES, rounds_for(quick, rounds))
        if wanted("busy"):
            turns = Turns([ORVO, "-F2007", f"-LIB={busy100k}/"],
                          [ORVO, "-F2007", f"-LIB={busy10k}/"], 20)
            t100 = statistics.median(turns.a)
            record("PASS" if turns.median() <= 15 else "FAIL",
                   "growth 1e5 vs 1e4 matches",
                   f"{turns.median():5.2f} (<= 15)  {t100 * 1e3:.1f} ms vs "
                   f"{statistics.median(turns.b) * 1e3:.1f} ms")
            record("PASS" if t100 <= 0.3 else "FAIL", "1e5 matches",
                   f"{t100 * 1e3:.1f} ms (<= 300 ms)")
        if wanted("sample"):
            for name, directory in (("examples/library",
                                     os.path.join(REPO, "examples", "library")),
                                    ("8,500 entries", sample)):
                turns = Turns([ORVO, "-F2007", f"-LIB={directory}/"],
                              ["grep", "-c", "^[BS]0720"] + files_of(directory),
                              30 if quick else 300)
                record(turns.verdict(1.0), f"sample {name} x grep -c",
                       turns.detail(1.0, floor="grep"))
        if wanted("growth"):
            growth("orvo, N continuation lines", "continuation",
                   lambda d: [ORVO, "-F2007", f"-LIB={d}/"])
            growth("orvo, N continuations of 500", "wide",
                   lambda d: [ORVO, "-F2007", f"-LIB={d}/"])
            growth("import, N TAB continuations", "tabs",
                   lambda d: [IMPORT, os.path.join(d, "input.txt")])
            growth("import, a file included N x", "includes",
                   lambda d: [IMPORT, os.path.join(d, "main.cal")])
            growth("import, N Easter= aliases", "easter",
                   lambda d: [IMPORT, os.path.join(d, "main.cal")])
            growth("import, N quoted-printable soft breaks", "softbreaks",
                   lambda d: [IMPORT, os.path.join(d, "cards.vcf")])
        if AHEAD and wanted("ahead"):
            ahead_rows(libs, 10 if quick else rounds)
        if wanted("memory"):
            for name in ("gen1-1e6", "gen1-1e7"):
                if name in libs:
                    memory(name, libs[name])
            memory("busy100k", busy100k)

        return libraries

    every_run = []  # (results, cells) of each run
    libraries = []
    for run in range(runs):
        results.clear()
        cells.clear()
        if runs > 1:
            load = os.getloadavg()
            say(f"\nrun {run + 1} of {runs}, load average {load[0]:.2f} "
                f"{load[1]:.2f} {load[2]:.2f}")
        libraries = timing()
        summary(list(libs), libraries)
        every_run.append((list(results), dict(cells)))
    if runs > 1:
        both(every_run, list(libs), libraries)
    return 1 if any(v == "FAIL" for r, _ in every_run for v, _, _ in r) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
