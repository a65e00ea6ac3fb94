#!/usr/bin/env python3
"""Runs a whole report once per allocation, failing that allocation.

orvo_faulty (orvo with the allocation seam) reads two libraries of this
folder, with continuation lines and sorting on, for 20 July 1999. A first
run without a fault counts the run's allocations; then run k fails the k-th
allocation, for every k, and one run past the last checks that the count is
complete. Each outcome must be one of those defined for a failing
allocation, with its exact message:

  - nothing visible (a failure the run works around): the whole report;
  - the primary list cannot be made: the fatal message, status 1;
  - the sort cannot get memory: its verse and warning, then every entry in
    reading order;
  - an entry's text or list node cannot be had: "error: memory full; unable
    to allocate N bytes", status 1, and the report is the whole one less
    exactly that entry (a first line lost takes its continuation lines with
    it) or less that entry's continuation lines from the one that failed on
    (a join lost); N is the bytes of the text asked for (the text and its
    terminator; for a join, the joined text and its terminator), or of the
    list node.

Never a crash, never any other text changed. At exit every event text must
have been freed exactly once: the blocks still allocated are exactly the
list table and the nodes (the report orvo_faulty writes).

Then the same with reads: each read handing out at most READ_CHUNK bytes,
run k fails the k-th read with EIO. The outcome must be "orvo: error
reading FILE: Input/output error", status 1, and the report the whole one
less the lines of FILE that had not been read whole before the failure
(an entry whose first line was read keeps its continuations read before).
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (group, year, line texts from position 10, line feeds included), in
# reading order: history/HISTORY.ALL, then family/FAMILY.OWN.
RECORDS = [
    ("events", 1969, ["Apollo 11 lands on the Moon; Neil Armstrong and Buzz Aldrin walk on\n",
                      "the surface while Michael Collins circles above in the command module.\n"]),
    ("events", 1944, ["A bomb meant for the dictator goes off in his field headquarters.\n"]),
    ("events", 0, ["The river festival opens with a parade of boats.\n"]),
    ("events", 1999, ["Only on a Tuesday: the market moves to the square.\n"]),
    ("events", 1810, ["Colombia declares its independence.\n",
                      "The declaration is read in Bogota.\n",
                      "A third line continues it further.\n"]),
    ("birthdays", 0, ["Cousin Alma, no year given\n"]),
    ("birthdays", 1938, ["Diana, actress\n", "With a second line of text.\n"]),
    ("birthdays", 1990, ["Bruno from next door\n"]),
]

# Sorted: birthdays, then events; within a group years ascending, entries
# without a year first.
SORTED = [5, 6, 7, 2, 4, 1, 0, 3]
READING = [5, 6, 7, 0, 1, 2, 3, 4]

NODE_BYTES = 24  # a list node: its link and one 16-byte record
PRIMARY = b"orvo: unable to initilize primary linked list (memory error)\n\n"
SORT_WARNING = b"warning: unable to initilize linked list for sorting (memory error)\n"
MEMORY_FULL = re.compile(rb"error: memory full; unable to allocate (\d+) bytes\n\Z")
HEADINGS = {"birthdays": "Happy Birthday to...", "events": "On this day..."}


def printed(index, parts=None):
    """An entry as printed, with its white space run together."""
    group, year, texts = RECORDS[index]
    text = "".join(texts if parts is None else texts[:parts])
    words = " ".join(text.split())
    return (group, ("In %4i " % year if year else "") + words)


def parse_report(stdout):
    """The (group, entry) pairs printed after the panel, in order."""
    text = stdout.decode("latin-1")
    entries = []
    group = None
    for line in text.split("\n"):
        if line == HEADINGS["birthdays"]:
            group = "birthdays"
        elif line == HEADINGS["events"]:
            group = "events"
        elif group is None or line == "":
            pass
        elif line.startswith("That's all for today."):
            break
        elif line.startswith(" ") and entries:
            entries[-1] = (entries[-1][0], entries[-1][1] + " " + line.strip())
        else:
            entries.append((group, line.strip()))
    return [(g, " ".join(e.split())) for g, e in entries]


# The files in reading order, and the first record each one's lines start.
FILES = [("history/HISTORY.ALL", 0), ("family/FAMILY.OWN", 5)]
READ_CHUNK = 64
READ_ERROR = re.compile(rb"orvo: error reading (.*): Input/output error\n\Z")


def stored_lines(lib, name):
    """(end offset, continuation) of each line of a file stored on Tuesday
    20 July: kind B or S, 07 20, a marker of no weekday, 2 or C."""
    with open(os.path.join(lib, name), "rb") as f:
        data = f.read()
    lines = []
    at = 0
    for line in data.split(b"\n")[:-1]:
        at += len(line) + 1
        if line[:1] in (b"B", b"S") and line[1:5] == b"0720" and \
                (not line[9:10].isdigit() or line[9:10] in b"02"):
            lines.append((at, line[9:10] == b"C"))
    return len(data), lines


def run(orvo, lib, k, report_dir, read_fault=False):
    report = os.path.join(report_dir, "report-%s%d" % ("r" if read_fault else "", k))
    env = {"PATH": "/usr/bin:/bin", "TZ": "UTC", "LC_ALL": "C",
           "ORVO_ALLOCATION_REPORT": report}
    if read_fault:
        env.update({"ORVO_FAIL_READ": str(k), "ORVO_READ_CHUNK": str(READ_CHUNK)})
    else:
        env["ORVO_FAIL_ALLOCATION"] = str(k)
    for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if key in os.environ:
            env[key] = os.environ[key]
    args = [orvo, "-F20071999", "-LIB=%s/history/" % lib, "-LIB=%s/family/" % lib]
    result = subprocess.run(args, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=120)
    facts = {}
    if os.path.exists(report):
        with open(report) as f:
            for line in f:
                key, value = line.split()
                facts[key] = value
    return result, facts


def judge(k, result, facts, baseline):
    """None when the outcome is a defined one, else what is wrong."""
    if result.returncode < 0 or result.returncode not in (0, 1):
        return "ended abnormally (status %d): %r" % (result.returncode, result.stderr[-500:])
    if not facts:
        return "no allocation report (the run did not exit normally)"
    if facts["live"] != facts["listed"]:
        return "%s blocks left allocated, the lists hold %s: a text was not freed once" % (
            facts["live"], facts["listed"])
    out, err = result.stdout, result.stderr
    if err == b"":
        if result.returncode != 0 or out != baseline.stdout:
            return "no message, but the output is not the whole report"
        return None
    if err == PRIMARY:
        if result.returncode != 1 or not baseline.stdout.startswith(out) or b"\n\n" in out[1:]:
            return "primary list failure: status or output wrong"
        return None
    entries = parse_report(out)
    if err.endswith(SORT_WARNING):
        if result.returncode != 0:
            return "status %d with %r" % (result.returncode, err)
        verse = err[:-len(SORT_WARNING)].split(b"\n")
        # A line feed, three indented lines, an empty line.
        if not (len(verse) == 6 and verse[0] == b"" and verse[4] == b"" and
                verse[5] == b"" and all(v.startswith(b"      ") and v[6:7] != b" "
                                        for v in verse[1:4])):
            return "the sort's verse is not three lines indented by six blanks: %r" % err
        if entries != [printed(i) for i in READING]:
            return "sort failed, but the entries are not the whole set in reading order"
        return None
    match = MEMORY_FULL.match(err)
    if not match:
        return "unexpected standard error: %r" % err
    if result.returncode != 1:
        return "an entry was lost, but the status is %d" % result.returncode
    asked = int(match.group(1))
    # Which single entry was lost or cut short, and what it asked for.
    for i, (_, _, texts) in enumerate(RECORDS):
        for parts in range(len(texts)):
            expected = [printed(j) if j != i else printed(j, parts)
                        for j in SORTED if j != i or parts > 0]
            if entries != expected:
                continue
            if parts == 0:
                sizes = {len(texts[0]) + 1, NODE_BYTES}
            else:
                sizes = {len("".join(texts[:parts + 1])) + 1}
            if asked not in sizes:
                return "lost %r, but the message asks for %d bytes (not %s)" % (
                    printed(i, parts), asked, sorted(sizes))
            return None
    return "memory full, but the report is not the whole one less one entry: %r" % entries


def reads_of(size):
    """The reads of a file of size bytes: it is read up to its size at open
    and no further, and read at least once."""
    return max(1, (size + READ_CHUNK - 1) // READ_CHUNK)


def expected_after_read_fault(lib, k):
    """(file name, entries printed) when read k fails, or None past the end."""
    first = 1
    for name, record in FILES:
        size, lines = stored_lines(lib, name)
        reads = reads_of(size)
        if k < first + reads:
            read_whole = min((k - first) * READ_CHUNK, size)
            parts = {}  # record -> lines of it read whole
            index = record - 1
            for end, continuation in lines:
                if not continuation:
                    index += 1
                if end <= read_whole:
                    parts[index] = parts.get(index, 0) + 1
            lost = set(range(record, index + 1)) - set(parts)
            entries = [printed(j, parts.get(j)) for j in SORTED if j not in lost]
            return name, entries
        first += reads
    return None


def judge_read_fault(lib, k, result, facts):
    if result.returncode < 0 or not facts:
        return "ended abnormally (status %d): %r" % (result.returncode, result.stderr[-500:])
    if facts["live"] != facts["listed"]:
        return "%s blocks left allocated, the lists hold %s" % (facts["live"], facts["listed"])
    expected = expected_after_read_fault(lib, k)
    entries = parse_report(result.stdout)
    if expected is None:
        if result.returncode != 0 or result.stderr or entries != [printed(i) for i in SORTED]:
            return "no read failed, but the run is not the whole report"
        return None
    name, wanted = expected
    match = READ_ERROR.match(result.stderr)
    if not match or match.group(1) != os.fsencode(os.path.join(lib, name)):
        return "standard error %r, not the read error of %s" % (result.stderr, name)
    if result.returncode != 1:
        return "read error, but status %d" % result.returncode
    if entries != wanted:
        return "entries %r, not %r" % (entries, wanted)
    return None


def read_faults(orvo, lib, tmp, jobs):
    """Fails every read of a run in turn; the number of failed checks."""
    total = sum(reads_of(stored_lines(lib, name)[0]) for name, _ in FILES)
    _, facts = run(orvo, lib, 0, tmp, read_fault=True)
    if int(facts.get("reads", -1)) != total:
        print("reads: %s, not the %d the files take" % (facts.get("reads"), total))
        return 1
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        runs = {k: pool.submit(run, orvo, lib, k, tmp, True) for k in range(1, total + 2)}
        for k in sorted(runs):
            problem = judge_read_fault(lib, k, *runs[k].result())
            if problem:
                failures += 1
                print("read %d: %s" % (k, problem))
    print("reads failed in turn: %d, %d failed the checks" % (total, failures))
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--orvo-faulty", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    options = parser.parse_args()
    orvo = os.path.abspath(options.orvo_faulty)
    lib = os.path.join(HERE, "library")
    with tempfile.TemporaryDirectory(prefix="orvo-faults-") as tmp:
        baseline, facts = run(orvo, lib, 0, tmp)
        if baseline.returncode != 0 or baseline.stderr != b"" or \
                parse_report(baseline.stdout) != [printed(i) for i in SORTED]:
            print("the run without a fault is not the whole sorted report:")
            sys.stdout.write(baseline.stdout.decode("latin-1") + baseline.stderr.decode("latin-1"))
            return 1
        if facts.get("live") != facts.get("listed"):
            print("without a fault: %s blocks left, %s listed" % (facts.get("live"), facts.get("listed")))
            return 1
        total = int(facts["allocations"])
        failures = 0
        outcomes = {}
        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            runs = {k: pool.submit(run, orvo, lib, k, tmp) for k in range(1, total + 2)}
            for k in sorted(runs):
                result, facts = runs[k].result()
                if k <= total and facts.get("fault") != "hit":
                    problem = "allocation %d never came (the count said %d)" % (k, total)
                elif k > total and facts.get("fault") != "pending":
                    problem = "allocation %d came, past the count of %d" % (k, total)
                else:
                    problem = judge(k, result, facts, baseline)
                if problem:
                    failures += 1
                    print("allocation %d: %s" % (k, problem))
                else:
                    lines = [l for l in result.stderr.split(b"\n") if l]
                    kind = lines[-1][:52] if lines else b"(no message)"
                    outcomes[kind] = outcomes.get(kind, 0) + 1
        print("allocation sites exercised: %d (each failed once), %d failed the checks"
              % (total, failures))
        for kind, count in sorted(outcomes.items()):
            print("  %4d  %s" % (count, kind.decode("latin-1")))
        failures += read_faults(orvo, lib, tmp, options.jobs)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
