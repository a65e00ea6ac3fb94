#!/usr/bin/env python3
"""Times orvo against the floor of what it does; run by scripts/bench, which
builds the programs and passes their paths:

  run_bench.py ORVO ORVO_IMPORT MAKE_LIBRARY WORK_DIR [--quick] [--only SUBSTR]

Every comparison is one hyperfine run (this kind of machine is noisy and
shared, so only ratios measured side by side mean anything): the scans time
orvo against `cat` and `wc -l` of the very files it reads, on every date of
DATES and on libraries of many shapes from two generators. Each row prints
its ratio and target; the summary ends with the worst date and shape. Exits
1 when a target is missed.
"""
import json
import math
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SHAPES = os.path.join(HERE, "make_shapes.py")
REPO = os.path.dirname(HERE)

# Day and month of every kind of date field: one digit in both, in one of
# them, two digits in both, the leap day and the year's ends. 2024 is a leap
# year, so 29 February is a valid date in it.
DATES = ["01012024", "09092024", "11112024", "29022024", "31122024",
         "20072024"]
SCAN_TARGET = 1.3
STARTUP_TARGET = 1.15
GROWTH_TARGET = 15.0
# A growth run taking longer than this is stopped and fails its row.
GROWTH_TIMEOUT = 30.0

results = []


def say(text):
    print(text, flush=True)


def record(verdict, name, detail):
    results.append((verdict, name, detail))
    say(f"{verdict}  {name:<34} {detail}")


def files_of(directory):
    return sorted(os.path.join(directory, name) for name in os.listdir(directory)
                  if os.path.isfile(os.path.join(directory, name)))


def hyperfine(name, commands, runs, warmup=3, fastest=None):
    """Medians in seconds of the commands, measured in one hyperfine run;
    the fastest runs go into the list `fastest` when one is given."""
    out = os.path.join(WORK, "hf-" + name.replace("/", "_") + ".json")
    subprocess.run(["hyperfine", "-N", "--style", "none", "--warmup",
                    str(warmup), "--runs", str(runs), "--export-json", out] +
                   commands, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(out) as f:
        runs = json.load(f)["results"]
    if fastest is not None:
        fastest[:] = [r["min"] for r in runs]
    return [r["median"] for r in runs]


def warm(paths):
    for path in paths:
        with open(path, "rb") as f:
            while f.read(1 << 20):
                pass


def scan_rows(shape, directory, dates, runs):
    """orvo on each date against cat and wc -l of the same files; returns the
    ratios to cat."""
    paths = files_of(directory)
    warm(paths)
    cat = "cat " + " ".join(paths)
    wc = "wc -l " + " ".join(paths)
    ratios = []
    for date in dates:
        orvo = f"{ORVO} -F{date} -LIB={directory}/"
        fastest = []
        t_cat, t_wc, t_orvo = hyperfine(f"scan-{shape}-{date}",
                                        [cat, wc, orvo], runs,
                                        fastest=fastest)
        ratio = t_orvo / t_cat
        ratios.append((ratio, date))
        verdict = "PASS" if ratio <= SCAN_TARGET else "FAIL"
        record(verdict, f"scan {shape} -F{date[:4]}",
               f"x cat {ratio:5.3f} (<= {SCAN_TARGET})  x wc -l "
               f"{t_orvo / t_wc:5.3f}  fastest x cat "
               f"{fastest[2] / fastest[0]:5.3f}  orvo {t_orvo * 1e3:7.2f} ms"
               f"  cat {t_cat * 1e3:7.2f} ms  wc -l {t_wc * 1e3:7.2f} ms")
    return ratios


def make(argv):
    subprocess.run(argv, check=True)


def mkdir(name):
    path = os.path.join(WORK, name)
    os.makedirs(path, exist_ok=True)
    return path


def write_libraries(quick):
    """Shape name -> directory; the generators run side by side."""
    scale = 10 if quick else 1
    jobs = []
    libs = {}

    def job(name, argv):
        libs[name] = mkdir(name)
        jobs.append(subprocess.Popen(
            [a.replace("@", libs[name]) for a in argv]))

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
    for p in jobs:
        if p.wait() != 0:
            sys.exit("run_bench.py: a generator failed")
    return libs


def startup(runs):
    fastest = []
    t_true, t_orvo = hyperfine("startup", ["/bin/true", f"{ORVO} -F08041999"],
                               runs, warmup=50, fastest=fastest)
    ratio = t_orvo / t_true
    record("PASS" if ratio <= STARTUP_TARGET else "FAIL", "start-up x /bin/true",
           f"{ratio:5.3f} (<= {STARTUP_TARGET})  fastest "
           f"{fastest[1] / fastest[0]:5.3f}  orvo {t_orvo * 1e6:7.1f} us  "
           f"true {t_true * 1e6:7.1f} us")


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
    machine is not growth); None when it takes longer than the timeout."""
    best = None
    for _ in range(3):
        start = time.perf_counter()
        try:
            subprocess.run(argv, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=GROWTH_TIMEOUT)
        except subprocess.TimeoutExpired:
            return None
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
        if took > 2:
            break  # long enough to be measured once
    return best


def growth(name, kind, command):
    """Times at 1e4, 1e5 and 3e5 of a path that must stay linear; the growth
    per x10 of input, from 1e4 to 1e5 and (scaled) from 1e5 to 3e5."""
    times = {}
    for n in (10000, 100000, 300000):
        directory = mkdir(f"growth-{kind}-{n}")
        make([sys.executable, SHAPES, "growth", kind, directory, str(n)])
        took = timed_run(command(directory))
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


def main(argv):
    global ORVO, IMPORT, MAKE_LIBRARY, WORK
    args = [a for a in argv[1:] if not a.startswith("--")]
    quick = "--quick" in argv
    only = None
    if "--only" in argv:
        only = argv[argv.index("--only") + 1]
        args.remove(only)
    ORVO, IMPORT, MAKE_LIBRARY, WORK = args[:4]

    def wanted(name):
        return only is None or only in name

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

    say("timing...")
    if wanted("start-up"):
        startup(200 if quick else 2000)
    worst = []  # (ratio, shape, date)
    for name, directory in libs.items():
        if not wanted("scan " + name):
            continue
        size = sum(os.path.getsize(p) for p in files_of(directory))
        runs = max(10, min(60, int(3e9 / max(size, 1))))
        for ratio, date in scan_rows(name, directory, DATES,
                                     5 if quick else runs):
            worst.append((ratio, name, date))
    if wanted("busy"):
        t10, t100 = hyperfine("busy", [f"{ORVO} -F2007 -LIB={busy10k}/",
                                       f"{ORVO} -F2007 -LIB={busy100k}/"], 20)
        record("PASS" if t100 / t10 <= 15 else "FAIL",
               "growth 1e5 vs 1e4 matches",
               f"{t100 / t10:5.2f} (<= 15)  {t100 * 1e3:.1f} ms vs "
               f"{t10 * 1e3:.1f} ms")
        record("PASS" if t100 <= 0.3 else "FAIL", "1e5 matches",
               f"{t100 * 1e3:.1f} ms (<= 300 ms)")
    if wanted("sample"):
        for name, directory in (("examples/library",
                                 os.path.join(REPO, "examples", "library")),
                                ("8,500 entries", sample)):
            paths = files_of(directory)
            t_grep, t_orvo = hyperfine(
                "sample", ["grep -c ^[BS]0720 " + " ".join(paths),
                           f"{ORVO} -F2007 -LIB={directory}/"], 300)
            ratio = t_orvo / t_grep
            record("PASS" if ratio <= 1.0 else "FAIL",
                   f"sample {name} x grep -c",
                   f"{ratio:5.3f} (<= 1.0)  {t_orvo * 1e3:.2f} ms vs "
                   f"{t_grep * 1e3:.2f} ms")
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
    if wanted("memory"):
        for name in ("gen1-1e6", "gen1-1e7"):
            if name in libs:
                memory(name, libs[name])
        memory("busy100k", busy100k)

    say("\nsummary:")
    for verdict, name, detail in results:
        say(f"{verdict}  {name:<34} {detail}")
    if worst:
        ratio, shape, date = max(worst)
        say(f"worst scan: {shape} on -F{date[:4]}, x cat {ratio:.3f}")
        by_date = {}
        for r, s, d in worst:
            by_date[d] = max(by_date.get(d, 0), r)
        d = max(by_date, key=by_date.get)
        say(f"worst date: -F{d[:4]} (x cat {by_date[d]:.3f} at worst)")
        by_shape = {}
        for r, s, d in worst:
            by_shape[s] = max(by_shape.get(s, 0), r)
        s = max(by_shape, key=by_shape.get)
        say(f"worst shape: {s} (x cat {by_shape[s]:.3f} at worst)")
    return 1 if any(v == "FAIL" for v, _, _ in results) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
