#!/usr/bin/env python3
"""orvo-import against calendar(1) on the installed BSD calendar collection.

Every file of the collection (/usr/share/calendar, each locale folder's
calendar.all among them) is imported on its own with orvo-import, with year
folders for 2027 and 2028 (--years). Then, for every day of those years,
the entries calendar(1) shows that day from the file are compared with the
entries orvo shows that day from the import, its library and the year's
folder (-LIB=lib/ -LIB=lib/YEAR/): texts compared without letter case,
blanks and punctuation, the year orvo shows put back at the end of the
text, wrapping undone.

Every entry calendar shows must show in orvo on the same day with the same
year, and nothing may show in orvo alone, except where orvo differs on
purpose, each counted and printed apart:
  - a file that names its year (calendar.judaic.2023): calendar shows its
    dates in every year, orvo only in the year it names;
  - a file that two others include without a guard: calendar shows its
    entries twice, orvo-import reads a file once;
  - "10/LastSun": calendar takes the month alone, 1 October; orvo-import
    the last Sunday of October that the line means.
calendar is asked a month at a time: asked for a whole year at once, it
leaves out the 29 February lines that it shows on 1 March of a common year
when asked for that day.

calendar is given the language of a file as its locale, as orvo-import
takes it: a file that a locale folder or its name places in a language
(de_DE/..., calendar.dutch) and that says only LANG=UTF-8 is read by
calendar with that language's locale, made with localedef in a temporary
folder. The collection's files are read where they are installed; only
calendar's copy, in a temporary home, has its LANG= lines so changed.

Exit status 0 when everything agrees, 1 otherwise, 77 (skipped) when
calendar or its collection is not installed.

Usage: calendar_oracle.py --import BIN --orvo BIN --check BIN [--jobs N]
                          [--verbose]
"""

import argparse
import collections
import concurrent.futures
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata

COLLECTION = "/usr/share/calendar"
YEARS = (2027, 2028)
SPAN = f"{YEARS[0]}-{YEARS[-1]}"

# The reasons for which orvo-import skips what orvo cannot express; with
# year folders none of them may be left but those of no day calendar shows.
CANNOT_EXPRESS = {
    "easter-relative", "paskha-relative", "sunday rule", "moving date",
    "one year only", "last weekday of february", "sun or moon rule",
    "wildcard", "weekday rule with an offset", "weekday rule outside the month",
}

# The deliberate differences, as the test prints them.
YEAR_FILE = "a file that names its year, shown by calendar in every year"
TWICE = "shown twice by calendar"
LAST_AFTER_SLASH = "MM/LastSun, which calendar shows on the 1st"

# The locale calendar is given for a language orvo-import knows by a
# folder or a file name.
LOCALES = {
    "de": "de_DE", "fr": "fr_FR", "nl": "nl_NL", "ru": "ru_RU",
    "uk": "uk_UA", "hu": "hu_HU", "hr": "hr_HR", "pt": "pt_BR",
}
NAMED = {"german": "de", "french": "fr", "dutch": "nl", "russian": "ru",
         "ukrainian": "uk", "hungarian": "hu", "croatian": "hr",
         "portuguese": "pt"}

MONTHS = {name: i + 1 for i, name in enumerate(
    ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
     "Nov", "Dec"])}


def normal(text):
    """Letters and digits only, in lower case."""
    text = unicodedata.normalize("NFC", text).casefold()
    return "".join(c for c in text if c.isalnum())


def language_of(relative):
    parts = relative.split("/")
    name = parts[-1]
    if name.startswith("calendar.") and name[9:] in NAMED:
        return NAMED[name[9:]]
    for folder in reversed(parts[:-1]):
        if len(folder) >= 5 and folder[2] == "_" and folder[:2] in LOCALES:
            return folder[:2]
    return None


def make_calendar_home(tmp, files):
    """A home whose ~/.calendar is the collection with each file's language
    named in its LANG= lines; gives the locales that calendar needs."""
    root = os.path.join(tmp, "home", ".calendar")
    shutil.copytree(COLLECTION, root)
    needed = set()
    for relative in files:
        path = os.path.join(root, relative)
        with open(path, "rb") as f:
            data = f.read()
        lang = language_of(relative)
        if re.search(rb"^LANG=ru_RU", data, re.M):
            needed.add("ru")
        if lang is None:
            continue
        locale = LOCALES[lang] + ".UTF-8"
        changed = re.sub(rb"^LANG=(UTF-8|utf-8)[ \t]*$",
                         b"LANG=" + locale.encode(), data, flags=re.M)
        if changed != data:
            needed.add(lang)
            with open(path, "wb") as f:
                f.write(changed)
    return os.path.join(tmp, "home"), needed


def make_locales(tmp, needed):
    locpath = os.path.join(tmp, "locales")
    os.makedirs(locpath)
    def one(lang):
        name = LOCALES[lang]
        r = subprocess.run(["localedef", "-i", name, "-f", "UTF-8",
                            os.path.join(locpath, name + ".UTF-8")],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return lang, r.returncode
    with concurrent.futures.ThreadPoolExecutor() as pool:
        for lang, code in pool.map(one, sorted(needed)):
            # localedef warns (status 1) about some sources and still makes
            # the locale.
            if not os.path.isdir(os.path.join(locpath, LOCALES[lang] + ".UTF-8")):
                print(f"warning: localedef could not make {LOCALES[lang]}.UTF-8"
                      f" (status {code})")
    # calendar prints the month of each day in the locale in force.
    for lang in sorted(needed):
        r = subprocess.run(["locale", "abmon"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL,
                           env={"LOCPATH": locpath,
                                "LC_ALL": LOCALES[lang] + ".UTF-8"})
        names = r.stdout.decode("utf-8", "replace").strip().split(";")
        if len(names) == 12:
            for i, name in enumerate(names):
                MONTHS.setdefault(name, i + 1)
    return locpath


def calendar_days(relative, home, locpath):
    """{date: [text]} of what calendar shows over the years."""
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "LOCPATH": locpath,
           "LANG": "C.UTF-8", "TZ": "UTC"}
    days = collections.defaultdict(list)
    for year, month in ((y, m) for y in YEARS for m in range(1, 13)):
        first = datetime.date(year, month, 1)
        length = (datetime.date(year + month // 12, month % 12 + 1, 1) -
                  first).days
        r = subprocess.run(["calendar", "-f", relative, "-t",
                            first.strftime("%Y%m%d"), "-A", str(length - 1),
                            "-B", "0"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           stdin=subprocess.DEVNULL, env=env, cwd=home)
        current = None
        for line in r.stdout.decode("utf-8", "replace").split("\n"):
            m = re.match(r"^(\S+) +(\d\d)[ *]\t(.*)$", line)
            if m and m.group(1) in MONTHS:
                date = datetime.date(year, MONTHS[m.group(1)], int(m.group(2)))
                current = [m.group(3)]
                days[date].append(current)
            elif line.startswith("\t") and current is not None:
                current.append(line[1:])
    return {d: [" ".join(parts) for parts in entries]
            for d, entries in days.items()}


MARKER = "@@orvo-oracle@@ "


def make_markers(tmp, count):
    """One library per unit whose one entry every day names the unit: read
    unsorted before the unit's own library, it tells whose entries follow."""
    folders = []
    for k in range(count):
        folder = os.path.join(tmp, "mark", str(k))
        os.makedirs(folder)
        with open(os.path.join(folder, "MARK.ALL"), "w") as f:
            for month in range(1, 13):
                for day in range(1, 32):
                    for kind in "BS":
                        f.write(f"{kind}{month:02d}{day:02d}     {MARKER}{k}\n")
        folders.append(folder)
    return folders


def orvo_day(orvo, libs, markers, date):
    """{unit: [[year, text]]} of what orvo shows on the date: one run over
    every unit's library, unsorted, each after its marker."""
    command = [orvo, "-C", "-S", "-F" + date.strftime("%d%m%Y")]
    for marker, lib in zip(markers, libs):
        command += ["-LIB=" + marker + "/", "-LIB=" + lib + "/",
                    "-LIB=" + lib + f"/{date.year}/"]
    r = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       stdin=subprocess.DEVNULL, env={"TZ": "UTC"})
    entries = collections.defaultdict(list)
    unit = None
    last = None
    in_group = False
    for line in r.stdout.decode("utf-8", "replace").split("\n"):
        if line in ("Happy Birthday to...", "On this day..."):
            in_group = True
            unit = None
            continue
        if not line or line.startswith("That's all"):
            in_group = False
            continue
        if not in_group:
            continue
        if line.startswith(" ") and last is not None:
            last[1] += " " + line.strip()
            continue
        if line.startswith(MARKER):
            unit = int(line[len(MARKER):].strip())
            last = None
            continue
        m = re.match(r"^In +(-?\d+) (.*)$", line)
        last = [int(m.group(1)), m.group(2)] if m else [0, line]
        entries[unit].append(last)
    return date, r.returncode, entries


def keys_of(year, text):
    """The forms calendar's text may have for an entry orvo shows."""
    base = normal(text)
    if year == 0:
        return [base]
    digits = str(abs(year))
    if year < 0:
        return [base + digits + era for era in ("bc", "bce", "")]
    return [base + digits, base + digits + "ad", base + digits + "ce",
            base + "ad" + digits]


def skipped_lines(stderr):
    """[(normal text of the skipped line, reason)] from orvo-import -v."""
    out = []
    cache = {}
    for line in stderr.decode("utf-8", "replace").split("\n"):
        m = re.match(r"^(.*):(\d+): skipped \(([^)]*)\)", line)
        if not m:
            continue
        path, number, reason = m.group(1), int(m.group(2)), m.group(3)
        if path not in cache:
            with open(path, "rb") as f:
                cache[path] = f.read().decode("utf-8", "replace").split("\n")
        source = cache[path][number - 1]
        text = source.split("\t", 1)[1] if "\t" in source else source
        out.append((normal(text), reason))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--import", dest="importer", required=True)
    parser.add_argument("--orvo", required=True)
    parser.add_argument("--check", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args()
    if shutil.which("calendar") is None or not os.path.isdir(COLLECTION):
        print("skipped: calendar(1) or its collection in /usr/share/calendar "
              "is not installed (scripts/deps installs the package calendar)")
        return 77
    files = sorted(os.path.relpath(os.path.join(d, f), COLLECTION)
                   for d, _, names in os.walk(COLLECTION) for f in names)
    failures = []
    with tempfile.TemporaryDirectory(prefix="orvo-oracle-") as tmp:
        empty_home = os.path.join(tmp, "empty-home")
        os.makedirs(empty_home)
        import_env = {"PATH": "/usr/bin:/bin", "HOME": empty_home,
                      "LC_ALL": "C"}
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                import_env[key] = os.environ[key]

        # The whole collection at once: every include found, every date
        # known or skipped for a named reason.
        whole_lib = os.path.join(tmp, "whole")
        whole = subprocess.run(
            [options.importer, "-o", whole_lib, "--years", SPAN] +
            [os.path.join(COLLECTION, f) for f in files],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=import_env)
        summary = whole.stderr.decode("utf-8", "replace")
        print("whole collection:", summary.strip().replace("\n", "\n  "))
        if whole.returncode != 0:
            failures.append(f"importing the whole collection: status "
                            f"{whole.returncode}")
        if "unrecognised date" in summary or "include" in summary:
            failures.append("importing the whole collection: an include or "
                            "a date was not understood")
        # All it wrote checks clean: the library and, through it, every
        # year folder.
        check = subprocess.run([options.check, whole_lib],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=import_env)
        check_out = check.stdout.decode("utf-8", "replace").strip()
        print("orvo-check of all it wrote:", check_out.split("\n")[-1])
        if check.returncode != 0:
            failures.append(f"orvo-check of the whole import: status "
                            f"{check.returncode}")

        home, needed = make_calendar_home(tmp, files)
        locpath = make_locales(tmp, needed)

        def prepare(index_file):
            index, relative = index_file
            lib = os.path.join(tmp, "lib", str(index))
            r = subprocess.run([options.importer, "-v", "-o", lib, "-n", "IMP",
                                "--years", SPAN,
                                os.path.join(COLLECTION, relative)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env=import_env)
            return (relative, lib, r.returncode, skipped_lines(r.stderr),
                    calendar_days(relative, home, locpath))

        with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
            units = list(pool.map(prepare, enumerate(files)))
            dates = [datetime.date(y, 1, 1) + datetime.timedelta(days=n)
                     for y in YEARS
                     for n in range((datetime.date(y + 1, 1, 1) -
                                     datetime.date(y, 1, 1)).days)]
            markers = make_markers(tmp, len(units))
            libs = [lib for _, lib, *_ in units]
            shown = {}
            for d, code, entries in pool.map(
                    lambda d: orvo_day(options.orvo, libs, markers, d), dates):
                if code != 0:
                    failures.append(f"orvo status {code} on {d}")
                for k, (rel, *_) in enumerate(units):
                    shown[(rel, d)] = entries.get(k, [])

    # The texts of lines that calendar reads as the month alone, and of the
    # files that name their year, wherever they are included.
    last_after_slash = set()
    year_file_texts = set()
    for relative in files:
        path = os.path.join(COLLECTION, relative)
        named = re.search(r"\.(\d{4})$", os.path.realpath(path))
        with open(path, "rb") as f:
            for line in f.read().decode("utf-8", "replace").split("\n"):
                if re.match(r"^\d+/Last[A-Za-z]+\t", line):
                    last_after_slash.add(normal(line.split("\t", 1)[1]))
                if (named and int(named.group(1)) not in YEARS and
                        "\t" in line and not line.startswith("\t")):
                    year_file_texts.add(normal(line.split("\t", 1)[1]))

    agree = 0
    missing = collections.Counter()   # by reason or deliberate difference
    extra = collections.Counter()
    wrong_years = 0
    examples = collections.defaultdict(list)
    for relative, lib, status, skips, cal in units:
        if status != 0:
            failures.append(f"{relative}: orvo-import status {status}")
        for d in dates:
            wanted = collections.Counter(normal(t) for t in cal.get(d, []))
            matched = set()
            unmatched = []
            for year, text in shown[(relative, d)]:
                for key in keys_of(year, text):
                    if wanted[key] > 0:
                        wanted[key] -= 1
                        matched.add(key)
                        agree += 1
                        break
                else:
                    unmatched.append((year, text))
            for year, text in unmatched:
                base = normal(text)
                if base in last_after_slash:
                    extra[LAST_AFTER_SLASH] += 1
                    continue
                # The same text on the same day with another year.
                other = next((k for k, n in wanted.items()
                              if n > 0 and k.startswith(base) and
                              k[len(base):].rstrip("bcead").isdigit()), None)
                if other is not None and year != 0:
                    wanted[other] -= 1
                    wrong_years += 1
                    examples["wrong year"].append(
                        f"{relative} {d}: orvo {year} {text}, calendar {other}")
                    continue
                extra["extra"] += 1
                examples["extra"].append(f"{relative} {d}: {year} {text}")
            for key, count in wanted.items():
                if count <= 0:
                    continue
                reason = next((r for s, r in skips if s and key.startswith(s)),
                              None)
                if key in last_after_slash:
                    label = LAST_AFTER_SLASH
                elif key in year_file_texts:
                    label = YEAR_FILE
                elif reason is None and key in matched:
                    # A file without an include guard that two others
                    # include: calendar shows its entries twice, orvo-import
                    # reads each file once.
                    label = TWICE
                elif reason in CANNOT_EXPRESS:
                    label = reason
                else:
                    label = "missing"
                missing[label] += count
                if label not in (YEAR_FILE, TWICE, LAST_AFTER_SLASH):
                    examples["missing"].append(
                        f"{relative} {d}: {key} ({reason or 'not skipped'})")
    deliberate = (YEAR_FILE, TWICE, LAST_AFTER_SLASH)
    not_shown = sum(n for r, n in missing.items() if r not in deliberate)
    print(f"day-entries over {', '.join(map(str, YEARS))}: {agree} agree, "
          f"{not_shown} missing, {extra['extra']} extra, {wrong_years} wrong "
          f"years")
    print("missing by reason:",
          ", ".join(f"{r} ({n})" for r, n in missing.most_common()
                    if r not in deliberate) or "none")
    print("deliberate differences: "
          f"{YEAR_FILE} ({missing[YEAR_FILE]}), {TWICE} ({missing[TWICE]}), "
          f"{LAST_AFTER_SLASH} ({missing[LAST_AFTER_SLASH]} missing, "
          f"{extra[LAST_AFTER_SLASH]} extra)")
    for kind in ("missing", "extra", "wrong year"):
        for line in examples[kind][:None if options.verbose else 20]:
            print(f"  {kind}: {line}")
    if not_shown:
        failures.append(f"{not_shown} day-entries of calendar missing")
    if extra["extra"]:
        failures.append(f"{extra['extra']} day-entries that calendar does "
                        f"not show")
    if wrong_years:
        failures.append(f"{wrong_years} day-entries with another year")
    for failure in failures[:50]:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
