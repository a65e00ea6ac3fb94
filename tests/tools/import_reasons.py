#!/usr/bin/env python3
"""orvo-import's reasons for skipping a line, against its manual.

Checks that:
  - each reason the manual's DIAGNOSTICS section lists is printed in those
    words by orvo-import on a small input made to give it, in the summary
    and (where it is not told as a message of its own) under -v;
  - each reason a reader or the writer hands on in its source (the texts in
    its skip statements) is one the manual lists, so a new reason cannot
    go unnamed there;
  - every reason in the summaries the other end-to-end tests expect is
    listed too;
  - each message told with a card or an event names one reason, not two.

Usage: import_reasons.py --import BIN --source DIR [--no-calendars]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

# Texts of the readers' skip statements that are not reasons: what a
# message adds in parentheses, and a name's refusal.
NOT_REASONS = {
    "a rule libical cannot follow",
    "an RDATE that names no day",
    "the file may be cut short",
    "orvo passes over files whose names begin with a dot",
    "orvo would not read its files",
}
# A last guard that no input is known to reach: listed, never produced.
GUARDS = {"line would not read back"}

SOURCES = ["src/bsd/bsd_reader.cc", "src/bsd/bsd_import.cc",
           "src/vcard/vcard_reader.cc", "src/vcard/vcard_reader.h",
           "src/ical/ical_reader.cc", "src/writer/db_writer.cc",
           "src/years/year_dates.cc"]


def card(*lines):
    return "BEGIN:VCARD\nVERSION:4.0\n" + "".join(l + "\n" for l in lines) + "END:VCARD\n"


def event(*lines):
    return "BEGIN:VEVENT\r\n" + "".join(l + "\r\n" for l in lines) + "END:VEVENT\r\n"


def calendar(*events):
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + "".join(events) + "END:VCALENDAR\r\n"


DAY = "DTSTART;VALUE=DATE:20270704"
YEARS = ["--years", "2027-2028"]
LONG = "x" * 600
# (reason, input, the options beyond -v -o LIB); the input is a file
# in.txt, which the BSD includes name.
BSD = [
    ("no tab after the date", "07/20 Moon landing\n", []),
    ("unrecognised date", "Foo 12\tText\n", []),
    ("invalid date", "02/30\tText\n", []),
    ("one year only", "07/20/1969\tMoon landing\n", []),
    ("easter-relative", "Easter-2\tGood Friday\n", []),
    ("paskha-relative", "Paskha\tOrthodox Easter\n", []),
    ("sunday rule", "May Sun+2\tMother's day\n", []),
    ("last weekday of february", "Feb Sat-1\tText\n", []),
    ("weekday rule outside the month", "Sep Sat-5\tText\n", []),
    ("sun or moon rule", "NewMoon\tNew moon\n", []),
    ("wildcard", "Jul *\tJuly\n", []),
    ("empty text", "07/20\t\n", []),
    ("continuation without an event", "\tContinued\n", []),
    ("unknown directive", "#frobnicate\n07/20\tText\n", []),
    ("malformed include", "#include in.txt\n", []),
    ("include cycle", '#include "in.txt"\n07/20\tText\n', []),
    ("unterminated comment", "/* open\n07/20\tText\n", []),
    ("text too short", "07/20\tx\n", []),
    ("text too long without a blank", "07/20\t" + LONG + "\n", []),
    ("weekday rule too long for one line", "May Mon+2\t" + "xx " * 200 + "\n", []),
    ("NUL byte in the text", "07/20\tab\0cd\n", []),
]
CARDS = [
    ("line outside a card", card("FN:Ada", "BDAY:19900720") + "stray\n", []),
    ("card not ended", "BEGIN:VCARD\nVERSION:4.0\nFN:Ada\nBDAY:19900720\n", []),
    ("card without a name", card("BDAY:19900720"), []),
    ("date given as text", card("FN:Ada", "BDAY;VALUE=text:circa 1800"), []),
    ("calendar other than the Gregorian", card("FN:Ada", "BDAY;CALSCALE=chinese:19900720"), []),
    ("date without a day", card("FN:Ada", "BDAY:1990-07"), []),
    ("date without a month", card("FN:Ada", "BDAY:---20"), []),
    ("unreadable date", card("FN:Ada", "BDAY:July"), []),
    ("invalid date", card("FN:Ada", "BDAY:19900231"), []),
]
CALENDARS = [
    ("event not ended", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" + DAY + "\r\nSUMMARY:Cut\r\n", YEARS),
    ("unreadable date or rule", calendar(event("DTSTART;VALUE=DATE:2027022", "SUMMARY:Bad")), YEARS),
    ("event without a start", calendar(event("SUMMARY:No start"), event("UID:u")), YEARS),
    ("cancelled", calendar(event(DAY, "STATUS:CANCELLED", "SUMMARY:Off")), YEARS),
    ("replaced by a newer version",
     calendar(event("UID:v", "SEQUENCE:0", DAY, "SUMMARY:Old"),
              event("UID:v", "SEQUENCE:1", DAY, "SUMMARY:New")), YEARS),
    ("longer than a year", calendar(event(DAY, "DURATION:P400D", "SUMMARY:Long")), YEARS),
    ("recurs more often than daily",
     calendar(event("DTSTART:20270101T000000", "RRULE:FREQ=HOURLY", "SUMMARY:Chime")), YEARS),
    ("rule too slow to follow",
     calendar(event("DTSTART:20200101T000000", "RRULE:FREQ=MINUTELY;COUNT=900000",
                    "SUMMARY:Tick")), YEARS),
    ("rule libical follows wrongly",
     calendar(event("DTSTART:20200723T080000", "RRULE:FREQ=HOURLY;INTERVAL=25",
                    "SUMMARY:Dose")), YEARS),
    ("no date within the years imported",
     calendar(event("DTSTART;VALUE=DATE:20300101", "SUMMARY:Later")), YEARS),
    ("one year only", calendar(event(DAY, "SUMMARY:Fair")), []),
    ("recurring rule", calendar(event(DAY, "RRULE:FREQ=WEEKLY", "SUMMARY:Market")), []),
]


def manual_reasons(path):
    """The reasons of the DIAGNOSTICS section: the bold tags of its .TP and
    .TQ paragraphs."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if ".SH DIAGNOSTICS" not in lines:
        return set()
    start = lines.index(".SH DIAGNOSTICS")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    reasons = set()
    for i in range(start, end - 1):
        if lines[i] in (".TP", ".TQ") and lines[i + 1].startswith(".B "):
            reasons.add(lines[i + 1][3:].strip().strip('"').replace("\\-", "-"))
    return reasons


def source_reasons(root):
    """The texts in the skip statements of the readers and the writer: the
    arguments of Skip, Skipped and ImportSkip, what is given to a reason,
    what a function returns; texts that read as a reason (lower-case words,
    or NUL)."""
    literal = re.compile(r'"((?:[^"\\]|\\.)*)"')
    statement = re.compile(r"\b(?:Skip|Skipped|ImportSkip)\s*[({]|\breason\s*=|"
                           r"\breturn\b|\bkOutsideCard\[\]\s*=")
    looks = re.compile(r"^(?:[a-z]|NUL )[A-Za-z ,'-]{4,}$")
    found = {}
    for name in SOURCES:
        with open(os.path.join(root, name), encoding="utf-8") as f:
            text = re.sub(r"//[^\n]*", "", f.read())
        for m in statement.finditer(text):
            for value in literal.findall(text[m.start():text.find(";", m.start())]):
                if looks.match(value) and value not in NOT_REASONS:
                    found.setdefault(value, name)
    return found


def expected_summaries(root):
    """The reasons in the summaries the other end-to-end tests expect."""
    reasons = {}
    for folder, _, files in os.walk(os.path.join(root, "tests")):
        for name in files:
            path = os.path.join(folder, name)
            try:
                with open(path, encoding="utf-8") as f:
                    text = f.read()
            except (UnicodeDecodeError, OSError):
                continue
            for m in re.finditer(r"orvo-import: skipped \d+ lines?: (.*)", text):
                for reason in re.findall(r"([^,]+?) \(\d+\)(?:, |$)", m.group(1)):
                    reasons.setdefault(reason.strip(), os.path.relpath(path, root))
    return reasons


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--import", dest="importer", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--no-calendars", action="store_true",
                        help="orvo-import is built without its iCalendar module")
    options = parser.parse_args()
    options.importer = os.path.abspath(options.importer)
    root = os.path.abspath(options.source)
    listed = manual_reasons(os.path.join(root, "doc", "orvo-import.1"))
    failures = [] if listed else ["the manual lists no reasons (.SH DIAGNOSTICS)"]

    cases = BSD + CARDS + ([] if options.no_calendars else CALENDARS)
    produced = set()
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": "C",
           "TZ": "Europe/Berlin"}
    for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if key in os.environ:
            env[key] = os.environ[key]
    ordered = sorted(listed, key=len, reverse=True)
    any_reason = re.compile("|".join(re.escape(r) for r in ordered) or "^$")
    with tempfile.TemporaryDirectory(prefix="orvo-reasons-") as tmp:
        for k, (reason, content, extra) in enumerate(cases):
            with open(os.path.join(tmp, "in.txt"), "w", encoding="utf-8", newline="") as f:
                f.write(content)
            r = subprocess.run([options.importer, "-v", "-o", f"lib{k}", *extra, "in.txt"],
                               cwd=tmp, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            stderr = r.stderr.decode("utf-8", "replace")
            summary = re.search(r"^orvo-import: skipped \d+ lines?: (.*)$", stderr, re.M)
            counted = re.findall(r"([^,]+?) \(\d+\)(?:, |$)", summary.group(1)) if summary else []
            if reason not in [c.strip() for c in counted]:
                failures.append(f"{reason!r}: not in the summary of its input:\n{stderr}")
            if f"skipped ({reason})" not in stderr and \
                    not re.search(rf"^orvo-import: .*{re.escape(reason)}", stderr, re.M):
                failures.append(f"{reason!r}: neither named under -v nor told:\n{stderr}")
            produced.add(reason)
            for line in stderr.split("\n"):
                told = re.match(r"^orvo-import: in\.txt:\d+: (.*), skipped$", line)
                if told and len(any_reason.findall(told.group(1))) != 1:
                    failures.append(f"{reason!r}: a message that names "
                                    f"{len(any_reason.findall(told.group(1)))} reasons: {line}")

    for reason in sorted(listed - produced - GUARDS):
        if options.no_calendars and any(reason == c[0] for c in CALENDARS):
            continue
        failures.append(f"{reason!r}: listed in the manual, but no input here gives it")
    for reason, name in sorted(source_reasons(root).items()):
        if reason not in listed:
            failures.append(f"{reason!r} ({name}): not in the manual's DIAGNOSTICS")
    for reason, name in sorted(expected_summaries(root).items()):
        if reason not in listed:
            failures.append(f"{reason!r} (expected by {name}): not in the manual's DIAGNOSTICS")

    for failure in failures:
        print(failure)
    print(f"import_reasons: {len(listed)} reasons listed, {len(produced)} produced: "
          f"{'ok' if not failures else str(len(failures)) + ' failures'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
