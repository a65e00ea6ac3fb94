#!/usr/bin/env python3
"""orvo-import's vCard and iCalendar readers against python3-vobject and
python3-recurring-ical-events (with python3-icalendar).

The exporters' fixtures of tests/tools/contacts and a generated set of a
few thousand random cards and events are imported with
`orvo-import -o LIB --years 2027-2028` (or the span --years gives); then,
for every day of the span, the entries orvo shows from LIB and LIB/YYYY/ are compared with the
ones the oracles give for that day: a card's birthday and anniversaries,
read by vobject (quoted-printable 2.1 by allowQP), every day of every
occurrence recurring_ical_events expands (EXDATE, RDATE and RECURRENCE-ID
included). Missing, extra and wrong years must all be 0. Skips are
printed, counted by reason. Status 77 (skipped) where an oracle is not
installed.

Where recurring_ical_events (2.0) does not follow RFC 5545, the calendar
is first rewritten by the RFC's rules (rfc_model), and the library expands
what it handles right:
- One UID, several versions: the newest component without RECURRENCE-ID
  is the event (highest SEQUENCE, then the later LAST-MODIFIED, then the
  later DTSTAMP, then the later in the file); the others are dropped, and
  so are the overrides (RECURRENCE-ID) with a lower SEQUENCE than it. Of
  two overrides of one occurrence (RECURRENCE-ID compared as a moment) the
  same order keeps one. The library compares SEQUENCE only where both have
  one, and mixes the occurrences of two versions.
- RDATE;VALUE=PERIOD: an occurrence at the period's start, in its TZID
  (the library cannot read periods, and icalendar drops their TZID).
  An RDATE of another zone or in UTC is an occurrence of the event in the
  zone of its DTSTART, where the event's other occurrences stand: a
  reminder at that zone's time (the importer's rule; the library keeps
  the RDATE's zone, and a UTC one would be placed in the local zone).
- RECURRENCE-ID;RANGE=THISANDFUTURE: every later occurrence of the series
  (of its rule and RDATEs) up to the next such override of the UID is
  replaced by one shifted as the override shifts its own (DTSTART less
  RECURRENCE-ID, wall-clock time), with the override's length, summary
  and status; an override of one occurrence wins over it. The library
  takes every override for one occurrence.
- Rules are expanded by python3-dateutil, which differs from RFC 5545 in
  three forms; the generator draws none of them: BYSETPOS picks from the
  first period's days from DTSTART on, not from the whole period (so
  DTSTART stands on its period's first day there); a BYWEEKNO week that
  reaches into the year before or after counts for the calendar year of
  each day, not for the year whose week it is (so such weeks come only
  without an INTERVAL or BYSETPOS); and BYWEEKNO without BYDAY gives all
  seven days, not DTSTART's weekday (so BYDAY always comes with it).
  BYDAY with an ordinal beside BYWEEKNO is no rule RFC 5545 allows.
- COUNT: DTSTART is the first occurrence and the first COUNT counts,
  whether the rule gives it or not; the library adds a DTSTART the rule
  does not give to COUNT dates of the rule, so such a rule's COUNT is
  lowered by one (and a COUNT=1 rule dropped).
"""

import argparse
import collections
import datetime
import os
import random
import re
import subprocess
import sys
import tempfile
import zoneinfo

try:
    import icalendar
    import recurring_ical_events
    import vobject
    from dateutil import rrule as dateutil_rrule
except ImportError as missing:
    print(f"skipped: {missing.name} is not installed (scripts/deps)")
    sys.exit(77)

FIRST_YEAR, LAST_YEAR = 2027, 2028
ZONE = "Europe/Berlin"  # where the importer and the oracle place UTC times
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tools", "contacts")


def normal(text):
    return " ".join(text.split())


# --- The oracles ------------------------------------------------------------

DATE = [
    (re.compile(r"^(\d{4})-(\d{2})-(\d{2})$"), True),
    (re.compile(r"^(\d{4})(\d{2})(\d{2})$"), True),
    (re.compile(r"^--(\d{2})-?(\d{2})$"), False),
]


def card_date(prop):
    """(year, month, day) of a date property (or of the date Android's
    event row gives as text), year 0 for none; None where it names no day
    (as text, reduced, invalid)."""
    if isinstance(prop, str):
        params, value = {}, prop.strip().split("T")[0]
    else:
        params = {k.upper(): v for k, v in prop.params.items()}
        if any(v.lower() == "text" for v in params.get("VALUE", [])):
            return None
        value = prop.value.strip().split("T")[0]
    for pattern, has_year in DATE:
        m = pattern.match(value)
        if not m:
            continue
        numbers = [int(g) for g in m.groups()]
        year, month, day = numbers if has_year else [0] + numbers
        omit = params.get("X-APPLE-OMIT-YEAR", [])
        if omit and omit[0].isdigit() and int(omit[0]) == year:
            year = 0
        try:
            datetime.date(year or 2000, month, day)
        except ValueError:
            return None
        return year, month, day
    return None


CODECS = {"iso-8859-1": "latin-1", "iso8859-1": "latin-1", "latin1": "latin-1",
          "windows-1252": "cp1252", "cp1252": "cp1252"}


def redecode(text, prop):
    """vobject applies CHARSET to quoted-printable values only; an 8-bit
    value (read here as UTF-8, its other bytes escaped) in ISO-8859-1 or
    Windows-1252 is decoded by its charset."""
    params = {k.upper(): v for k, v in prop.params.items()}
    charset = [c.lower() for c in params.get("CHARSET", [])]
    if charset and charset[0] in CODECS and \
            any("\udc80" <= ch <= "\udcff" for ch in text):
        return text.encode("utf-8", "surrogateescape").decode(CODECS[charset[0]])
    return text


def card_name(card):
    fn = [normal(redecode(p.value, p)) for p in card.contents.get("fn", [])]
    fn = [v for v in fn if v]
    if fn:
        return fn[0]
    for n in card.contents.get("n", []):
        name = n.value
        parts = []
        for piece in (name.given, name.family):
            pieces = piece if isinstance(piece, list) else [piece]
            parts += [normal(redecode(p, n)) for p in pieces if normal(p)]
        if parts:
            return " ".join(parts)
    return ""


def label_text(label):
    label = label.strip()
    m = re.match(r"^_\$!<(.+)>!\$_$", label)
    return m.group(1) if m else label


def vcard_expected(path):
    """[(month, day, group, year, text)]: the entries of every year."""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read()
    out = []
    for card in vobject.readComponents(text, allowQP=True):
        name = card_name(card)
        if not name:
            continue
        labels = {p.group.lower(): label_text(p.value)
                  for p in card.contents.get("x-ablabel", []) if p.group}
        dates = [(p, "B", name) for p in card.contents.get("bday", [])]
        dates += [(p, "S", "Anniversary of " + name)
                  for p in card.contents.get("anniversary", [])]
        for p in card.contents.get("x-abdate", []):
            label = normal(labels.get((p.group or "").lower(), ""))
            if not label or label.lower() == "other":
                label = "Other date"
            dates.append((p, "S", label + " of " + name))
        for p in card.contents.get("x-android-custom", []):
            parts = redecode(p.value, p).split(";")
            if len(parts) < 2 or parts[0].strip().lower() != \
                    "vnd.android.cursor.item/contact_event":
                continue
            kind = parts[2].strip() if len(parts) > 2 else ""
            label = normal(parts[3]) if len(parts) > 3 else ""
            if kind == "3":
                dates.append((parts[1], "B", name))
            elif kind == "1":
                dates.append((parts[1], "S", "Anniversary of " + name))
            else:
                label = label if kind == "0" and label else "Other date"
                dates.append((parts[1], "S", label + " of " + name))
        seen = set()
        for prop, group, entry_text in dates:
            date = card_date(prop)
            if date is None:
                continue
            key = (date[1], date[2], group, date[0], entry_text)
            if key not in seen:
                seen.add(key)
                out.append(key)
    return out


def is_birthday_word(text):
    return re.search(r"(?<![^\W\d_])birthday", text, re.IGNORECASE) is not None


def birthday_name(summary):
    for suffix in ("'s birthday", "\u2019s birthday"):
        if len(summary) > len(suffix) and summary.lower().endswith(suffix):
            return summary[: -len(suffix)].strip()
    return summary


def plain_yearly(master, changed):
    """An all-day event of one day whose rule is every year on its DTSTART's
    day and nothing else (no EXDATE, RDATE or changed occurrence): the
    importer's line of every year, or its dates year by year with the first
    year, but never a reminder."""
    rules = master.get("RRULE")
    if rules is None or isinstance(rules, list) or master.get("EXDATE") is not None \
            or master.get("RDATE") is not None or changed:
        return False
    start = master["DTSTART"].dt
    if isinstance(start, datetime.datetime):
        return False
    end = master.get("DTEND")
    if end is not None and (end.dt - start).days > 1:
        return False
    duration = master.get("DURATION")
    if duration is not None and duration.dt.days > 1:
        return False
    allowed = {"FREQ": ["YEARLY"], "INTERVAL": [1], "BYMONTH": [start.month],
               "BYMONTHDAY": [start.day]}
    # BYMONTHDAY without BYMONTH is that day of every month.
    return rules.get("FREQ") == ["YEARLY"] and \
        ("BYMONTHDAY" not in rules or "BYMONTH" in rules) and \
        all(allowed.get(k) == list(v) for k, v in rules.items() if k != "FREQ")


def instant(value):
    """A date, a floating time or a moment (a zoned time as UTC), each
    comparable with its own kind."""
    if isinstance(value, datetime.datetime) and value.tzinfo is not None:
        return value.astimezone(datetime.timezone.utc)
    return value


def utc_stamp(component, name):
    value = component.get(name)
    if value is None or not isinstance(value.dt, datetime.datetime):
        return datetime.datetime.min.replace(tzinfo=datetime.timezone.utc)
    dt = value.dt
    if dt.tzinfo is None:
        dt = dt.replace(tzinfo=datetime.timezone.utc)
    return dt.astimezone(datetime.timezone.utc)


def version_key(component, index):
    """Newer versions sort later."""
    return (int(component.get("SEQUENCE", 0)), utc_stamp(component, "LAST-MODIFIED"),
            utc_stamp(component, "DTSTAMP"), index)


def count_from_dtstart(event):
    """A rule's COUNT as the library counts it: one less where the rule does
    not give DTSTART (see the docstring at the top)."""
    recur = event.get("RRULE")
    if not isinstance(recur, icalendar.prop.vRecur) or "COUNT" not in recur:
        return
    start = event["DTSTART"].dt
    naive = start if isinstance(start, datetime.datetime) else \
        datetime.datetime(start.year, start.month, start.day)
    naive = naive.replace(tzinfo=None)
    text = recur.to_ical().decode()
    first = next(iter(dateutil_rrule.rrulestr(text, dtstart=naive)), None)
    if first == naive:
        return
    count = int(recur["COUNT"][0]) - 1
    if count < 1:
        del event["RRULE"]
    else:
        recur["COUNT"] = [count]


def period_rdates_as_starts(event):
    """RDATE;VALUE=PERIOD as the periods' starts, in their TZID; each in the
    zone of a zoned DTSTART."""
    rdates = event.get("RDATE")
    if rdates is None:
        return
    start = event["DTSTART"].dt
    zone_of_start = start.tzinfo if isinstance(start, datetime.datetime) and \
        start.tzinfo is not None and start.utcoffset() is not None and \
        str(start.tzinfo) not in ("UTC", "tzutc()", "UTC+00:00") else None
    kept = []
    for prop in rdates if isinstance(rdates, list) else [rdates]:
        zone = prop.params.get("TZID")
        for value in prop.dts:
            dt = value.dt
            if isinstance(dt, tuple):
                dt = dt[0]
                if zone and dt.tzinfo is None:
                    dt = dt.replace(tzinfo=zoneinfo.ZoneInfo(zone))
            if zone_of_start is not None and isinstance(dt, datetime.datetime) \
                    and dt.tzinfo is not None:
                dt = dt.astimezone(zone_of_start)
            kept.append(dt)
    del event["RDATE"]
    for dt in kept:
        event.add("RDATE", dt)


def event_length(event):
    start = event["DTSTART"].dt
    if event.get("DTEND") is not None:
        return event["DTEND"].dt - start
    if event.get("DURATION") is not None:
        return event["DURATION"].dt
    return datetime.timedelta(days=1) if not isinstance(start, datetime.datetime) \
        else datetime.timedelta(0)


def this_and_future(master, overrides, timezones):
    """The overrides of one occurrence that the RANGE=THISANDFUTURE ones
    stand for, and those of one occurrence as they are."""
    ranged = sorted((o for o in overrides
                     if o["RECURRENCE-ID"].params.get("RANGE", "").upper() == "THISANDFUTURE"),
                    key=lambda o: instant(o["RECURRENCE-ID"].dt))
    if not ranged:
        return overrides
    single = {instant(o["RECURRENCE-ID"].dt) for o in overrides}
    alone = icalendar.Calendar()
    for tz in timezones:
        alone.add_component(tz)
    alone.add_component(master)
    out = list(overrides)
    for occurrence in recurring_ical_events.of(alone).between(
            datetime.date(FIRST_YEAR - 3, 1, 1), datetime.date(LAST_YEAR + 3, 1, 1)):
        at = occurrence["DTSTART"].dt
        if instant(at) in single:
            continue
        governing = [o for o in ranged if instant(o["RECURRENCE-ID"].dt) < instant(at)]
        if not governing:
            continue
        change = governing[-1]
        shift = change["DTSTART"].dt - change["RECURRENCE-ID"].dt
        copy = icalendar.Event()
        for name, value in change.items():
            if name not in ("DTSTART", "DTEND", "DURATION", "RECURRENCE-ID"):
                copy[name] = value
        copy.add("RECURRENCE-ID", at)
        copy.add("DTSTART", at + shift)
        copy.add("DURATION", event_length(change))
        out.append(copy)
    return out


def rfc_model(calendar):
    """The calendar's events as RFC 5545 has them, in forms that
    recurring_ical_events expands right (see the docstring at the top)."""
    timezones = list(calendar.walk("VTIMEZONE"))
    events = list(calendar.walk("VEVENT"))
    by_uid = collections.defaultdict(list)
    for index, event in enumerate(events):
        if event.get("DTSTART") is None:
            continue
        period_rdates_as_starts(event)
        uid = event.get("UID")
        by_uid[str(uid) if uid is not None else object()].append((index, event))
    model = icalendar.Calendar()
    for name, value in calendar.items():
        model[name] = value
    for tz in timezones:
        model.add_component(tz)
    for versions in by_uid.values():
        masters = [(version_key(e, i), e) for i, e in versions if "RECURRENCE-ID" not in e]
        master = max(masters, key=lambda m: m[0])[1] if masters else None
        floor = int(master.get("SEQUENCE", 0)) if master is not None else None
        newest = {}
        for index, event in versions:
            if "RECURRENCE-ID" not in event:
                continue
            if floor is not None and int(event.get("SEQUENCE", 0)) < floor:
                continue
            key = instant(event["RECURRENCE-ID"].dt)
            if key not in newest or version_key(newest[key][1], newest[key][0]) < \
                    version_key(event, index):
                newest[key] = (index, event)
        overrides = [e for _, e in sorted(newest.values(), key=lambda x: x[0])]
        if master is not None:
            count_from_dtstart(master)
            model.add_component(master)
            overrides = this_and_future(master, overrides, timezones)
        for event in overrides:
            model.add_component(event)
    return model


def ical_expected(path, local):
    """{date: [(group, year, text)]} over the span.

    The model, beyond what recurring_ical_events expands: a timed event is a
    reminder on the local day it starts, its time before its text; an
    all-day event with an alarm (a VALARM of its own component: a changed
    occurrence has its own alarms or none) is a reminder on each of its
    days, unless it is a plain yearly one; an event without a summary is
    "(no title)"; each day of an all-day event of several days says which
    it is ("Trip (day 2 of 3)")."""
    with open(path, "rb") as f:
        data = f.read()
    first = next((line for line in data.splitlines() if line.strip()), b"")
    if first.strip().upper() != b"BEGIN:VCALENDAR":
        # A component without its calendar is read as if inside one.
        data = b"BEGIN:VCALENDAR\r\n" + data + b"\r\nEND:VCALENDAR\r\n"
    calendars = [rfc_model(c) for c in icalendar.Calendar.from_ical(data, multiple=True)]
    days = collections.defaultdict(list)
    for calendar in calendars:
        birthdays = is_birthday_word(str(calendar.get("X-WR-CALNAME", "")))
        masters = {str(c.get("UID")): c for c in calendar.walk("VEVENT")
                   if "RECURRENCE-ID" not in c}
        changed = {str(c.get("UID")) for c in calendar.walk("VEVENT")
                   if "RECURRENCE-ID" in c}
        occurrences = recurring_ical_events.of(calendar).between(
            datetime.date(FIRST_YEAR - 1, 12, 30),
            datetime.date(LAST_YEAR + 1, 1, 2))
        for event in occurrences:
            if str(event.get("STATUS", "")).upper() == "CANCELLED":
                continue
            summary = normal(str(event.get("SUMMARY", ""))) or "(no title)"
            master = masters.get(str(event.get("UID")), event)
            if str(master.get("STATUS", "")).upper() == "CANCELLED":
                continue
            rule = master.get("RRULE")
            yearly = rule is not None and rule.get("FREQ") == ["YEARLY"]
            start = event["DTSTART"].dt
            if isinstance(start, datetime.datetime):
                if start.tzinfo is not None and start.utcoffset() == datetime.timedelta(0) \
                        and str(start.tzinfo) in ("UTC", "tzutc()", "UTC+00:00"):
                    start = start.astimezone(local)
                day = start.date()
                entries = [(day, "R", 0, start.strftime("%H:%M ") + summary)]
            else:
                categories = event.get("CATEGORIES")
                cats = []
                if categories is not None:
                    for c in (categories if isinstance(categories, list) else [categories]):
                        cats += [str(x) for x in c.cats]
                birthday = birthdays or any(is_birthday_word(c) for c in cats) \
                    or is_birthday_word(summary)
                group = "B" if birthday else "S"
                text = birthday_name(summary) if birthday else summary
                year = master["DTSTART"].dt.year if yearly else 0
                alarm = any(c.name == "VALARM" for c in event.subcomponents)
                if alarm and not plain_yearly(master, str(event.get("UID")) in changed):
                    group, text, year = "R", summary, 0
                end = event.get("DTEND")
                length = 1
                if end is not None:
                    length = max(1, (end.dt - start).days)
                elif event.get("DURATION") is not None:
                    length = max(1, event["DURATION"].dt.days)
                entries = [(start + datetime.timedelta(days=k), group, year,
                            text + (f" (day {k + 1} of {length})" if length > 1 else ""))
                           for k in range(length)]
            for day, group, year, text in entries:
                if FIRST_YEAR <= day.year <= LAST_YEAR:
                    days[day].append((group, year, text))
    return days


# --- The generated set --------------------------------------------------------

GIVEN = ["Ada", "Bo", "Carla", "Dan", "Eve", "Fay", "Gus", "Hal", "Ida", "Jon",
         "Kim", "Lea", "Max", "Ned", "Oda", "Pia", "Zoë", "Renée", "Jürgen",
         "François", "Łukasz", "Иван", "Анна", "Søren", "Ñaki", "李"]
FAMILY = ["Example", "Sample", "Muster", "Fictive", "Placeholder", "Invented",
          "Madeup", "Müller", "Ærø", "Doe", "Roe", "Иванова", "Öztürk", "Çelik"]
LATIN1_SAFE = set("".join(chr(c) for c in range(0x20, 0x7F)) + "äöüßéèçñøæÆØÖÜÄëïÉ")
WORDS = ["club", "meeting", "choir", "market", "fair", "garden", "trip",
         "concert", "reading", "dinner", "visit", "course", "exam", "race",
         "festival", "tour", "lesson", "review", "party", "walk"]


def qp(data, width=60):
    """Quoted-printable lines of the bytes, with soft breaks."""
    out, line = [], ""
    for b in data:
        piece = chr(b) if 0x21 <= b <= 0x7E and b != 0x3D else f"={b:02X}"
        if len(line) + len(piece) > width:
            out.append(line + "=")
            line = ""
        line += piece
    out.append(line)
    return "\r\n".join(out)


def fold(line, width=75):
    """RFC 6350 folding, on characters."""
    out = []
    while len(line.encode("utf-8")) > width:
        cut = width
        while len(line[:cut].encode("utf-8")) > width:
            cut -= 1
        out.append(line[:cut])
        line = " " + line[cut:]
    out.append(line)
    return "\r\n".join(out)


def random_date(rng, with_year=True):
    year = rng.randint(1900, 2026) if with_year else 0
    month = rng.randint(1, 12)
    top = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1]
    if rng.random() < 0.03:
        top += 2  # now and then a day the month lacks
    day = rng.randint(1, top)
    return year, month, day


def make_cards(rng, count):
    cards = []
    for k in range(count):
        given, family = rng.choice(GIVEN), rng.choice(FAMILY)
        version = rng.choice(["2.1", "3.0g", "3.0a", "4.0"])
        year, month, day = random_date(rng, rng.random() < 0.8)
        lines = ["BEGIN:VCARD"]
        if version == "2.1":
            lines.append("VERSION:2.1")
            charset = "UTF-8"
            if all(c in LATIN1_SAFE for c in given + family):
                charset = rng.choice(["UTF-8", "ISO-8859-1", "Windows-1252"])
            codec = {"UTF-8": "utf-8", "ISO-8859-1": "latin-1",
                     "Windows-1252": "cp1252"}[charset]
            n = f"{family};{given} {k};;;".encode(codec)
            lines.append(f"N;CHARSET={charset};ENCODING=QUOTED-PRINTABLE:" + qp(n))
            if rng.random() < 0.7:
                fn = f"{given} {k} {family}".encode(codec) * rng.choice([1, 1, 3])
                lines.append(f"FN;CHARSET={charset};ENCODING=QUOTED-PRINTABLE:" + qp(fn))
            if year or rng.random() < 0.5:
                lines.append(f"BDAY:{year or 1900:04d}{month:02d}{day:02d}"
                             if rng.random() < 0.6 else
                             f"BDAY:{year or 1900:04d}-{month:02d}-{day:02d}")
            if rng.random() < 0.3:
                y, m, d = random_date(rng, rng.random() < 0.8)
                kind = rng.choice(["0", "1", "2", "3"])
                label = rng.choice(["Name day", "Graduation"]) if kind == "0" else ""
                when = f"{y:04d}-{m:02d}-{d:02d}" if y else f"--{m:02d}-{d:02d}"
                lines.append("X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;"
                             f"{when};{kind};{label};;;;;;;;;;;;")
        elif version in ("3.0g", "3.0a"):
            lines.append("VERSION:3.0")
            lines.append(f"N:{family};{given} {k};;;")
            suffix = "\\, Jr." if rng.random() < 0.1 else ""
            lines.append(fold(f"FN:{given} {k} {family}{suffix}" +
                              (" of the long name" * rng.choice([0, 0, 5]))))
            if version == "3.0g":
                lines.append(f"BDAY:{year:04d}-{month:02d}-{day:02d}" if year
                             else f"BDAY:--{month:02d}-{day:02d}")
            else:
                if year:
                    lines.append(f"BDAY;VALUE=date:{year:04d}-{month:02d}-{day:02d}")
                else:
                    lines.append(f"BDAY;X-APPLE-OMIT-YEAR=1604;VALUE=date:"
                                 f"1604-{month:02d}-{day:02d}")
                for item in range(1, rng.choice([1, 2, 3])):
                    y, m, d = random_date(rng)
                    label = rng.choice(["_$!<Anniversary>!$_", "_$!<Other>!$_",
                                        "Name day", "First met"])
                    lines.append(f"item{item}.X-ABDATE;type=pref:{y:04d}-{m:02d}-{d:02d}")
                    lines.append(f"item{item}.X-ABLabel:{label}")
        else:
            lines.append("VERSION:4.0")
            lines.append(f"FN:{given} {k} {family}")
            lines.append(f"N:{family};{given} {k};;;")
            if rng.random() < 0.05:
                lines.append("BDAY;VALUE=text:circa 1800")
            else:
                lines.append(f"BDAY:{year:04d}{month:02d}{day:02d}" if year
                             else f"BDAY:--{month:02d}{day:02d}")
            if rng.random() < 0.3:
                y, m, d = random_date(rng)
                lines.append(f"ANNIVERSARY:{y:04d}{m:02d}{d:02d}")
        lines.append("END:VCARD")
        cards.append("\r\n".join(lines) + "\r\n")
    return "".join(cards)


def fmt_date(d):
    return d.strftime("%Y%m%d")


def make_events(rng, count):
    """Three calendars: birthdays, a holiday list, personal events."""
    def event(uid, body):
        return ["BEGIN:VEVENT", f"UID:{uid}@example.org",
                "DTSTAMP:20261201T000000Z"] + body + ["END:VEVENT"]

    birthdays = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//example//birthdays//EN",
                 "X-WR-CALNAME:Birthdays"]
    holidays = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//example//holidays//EN",
                "X-WR-CALNAME:Holidays"]
    personal = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//example//personal//EN"]
    zones = ["Europe/Berlin", "America/New_York", "Asia/Tokyo", "Australia/Sydney"]
    for k in range(count):
        kind = rng.randrange(12)
        name = f"{rng.choice(WORDS).capitalize()} {rng.choice(WORDS)} {k}"
        start = datetime.date(rng.randint(2026, 2028), rng.randint(1, 12), rng.randint(1, 28))
        if kind == 0:
            born = datetime.date(rng.randint(1930, 2026), rng.randint(1, 12), rng.randint(1, 28))
            person = f"{rng.choice(GIVEN)} {k} {rng.choice(FAMILY)}"
            birthdays += event(f"b{k}", [f"DTSTART;VALUE=DATE:{fmt_date(born)}",
                                         f"DTEND;VALUE=DATE:{fmt_date(born + datetime.timedelta(1))}",
                                         "RRULE:FREQ=YEARLY",
                                         f"SUMMARY:{person}" + ("'s birthday" if k % 2 else "")])
        elif kind == 1:
            holidays += event(f"h{k}", [f"DTSTART;VALUE=DATE:{fmt_date(start)}",
                                        f"SUMMARY:{name}", "TRANSP:TRANSPARENT"])
        elif kind == 2:
            length = rng.randint(2, 6)
            personal += event(f"m{k}", [f"DTSTART;VALUE=DATE:{fmt_date(start)}",
                                        f"DTEND;VALUE=DATE:{fmt_date(start + datetime.timedelta(length))}",
                                        f"SUMMARY:{name}"])
        elif kind == 3:
            first = datetime.date(rng.randint(1950, 2028), rng.randint(1, 12), rng.randint(1, 28))
            rule = rng.choice(["FREQ=YEARLY", "FREQ=YEARLY;INTERVAL=2",
                               "FREQ=YEARLY;COUNT=60", "FREQ=YEARLY;UNTIL=20271231"])
            body = [f"DTSTART;VALUE=DATE:{fmt_date(first)}", f"RRULE:{rule}",
                    f"SUMMARY:{name}"]
            if rng.random() < 0.3:
                body.append(f"EXDATE;VALUE=DATE:2027{first.month:02d}{first.day:02d}")
            personal += event(f"y{k}", body)
        elif kind == 4:
            rule = rng.choice(["FREQ=MONTHLY;BYMONTHDAY=15", "FREQ=MONTHLY;BYDAY=2TU",
                               "FREQ=MONTHLY;BYDAY=-1FR;COUNT=10",
                               "FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20270601",
                               "FREQ=DAILY;COUNT=12", "FREQ=MONTHLY;BYMONTHDAY=-1",
                               "FREQ=DAILY", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"])
            personal += event(f"r{k}", [f"DTSTART;VALUE=DATE:{fmt_date(start)}",
                                        f"RRULE:{rule}", f"SUMMARY:{name}"])
        elif kind in (5, 6):
            at = datetime.datetime(start.year, start.month, start.day,
                                   rng.randint(0, 23), rng.choice([0, 15, 30, 45]))
            form = rng.randrange(3)
            if form == 0:
                line = f"DTSTART:{at.strftime('%Y%m%dT%H%M%S')}Z"
            elif form == 1:
                line = f"DTSTART;TZID={rng.choice(zones)}:{at.strftime('%Y%m%dT%H%M%S')}"
            else:
                line = f"DTSTART:{at.strftime('%Y%m%dT%H%M%S')}"
            body = [line, f"SUMMARY:{name}"]
            if form != 1 and rng.random() < 0.1:
                body.append("RRULE:FREQ=DAILY")  # a daily reminder without an end
            personal += event(f"t{k}", body)
        elif kind == 7:
            zone = rng.choice(zones)
            at = datetime.datetime(start.year, start.month, start.day, rng.randint(7, 20), 0)
            body = [f"DTSTART;TZID={zone}:{at.strftime('%Y%m%dT%H%M%S')}",
                    f"RRULE:FREQ=WEEKLY;COUNT={rng.randint(3, 20)}", f"SUMMARY:{name}"]
            second = at + datetime.timedelta(7)
            if rng.random() < 0.5:
                utc = second.replace(tzinfo=zoneinfo.ZoneInfo(zone)).astimezone(datetime.timezone.utc)
                body.append(f"EXDATE:{utc.strftime('%Y%m%dT%H%M%S')}Z")
            personal += event(f"w{k}", body)
            third = at + datetime.timedelta(14)
            if rng.random() < 0.5:
                moved = third + datetime.timedelta(days=1, hours=1)
                personal += event(f"w{k}", [
                    f"RECURRENCE-ID;TZID={zone}:{third.strftime('%Y%m%dT%H%M%S')}",
                    f"DTSTART;TZID={zone}:{moved.strftime('%Y%m%dT%H%M%S')}",
                    f"SUMMARY:{name} (moved)"])
            elif rng.random() < 0.5:
                personal += event(f"w{k}", [
                    f"RECURRENCE-ID;TZID={zone}:{third.strftime('%Y%m%dT%H%M%S')}",
                    f"DTSTART;TZID={zone}:{third.strftime('%Y%m%dT%H%M%S')}",
                    "STATUS:CANCELLED", f"SUMMARY:{name}"])
        elif kind == 8:
            body = [f"DTSTART;VALUE=DATE:{fmt_date(start)}", "RRULE:FREQ=WEEKLY;COUNT=6",
                    f"RDATE;VALUE=DATE:{fmt_date(start + datetime.timedelta(100))}",
                    f"SUMMARY:{name}"]
            personal += event(f"d{k}", body)
        elif kind == 9:
            personal += event(f"c{k}", ["STATUS:CANCELLED",
                                        f"DTSTART;VALUE=DATE:{fmt_date(start)}",
                                        f"SUMMARY:{name}"])
        elif kind == 10:
            born = datetime.date(rng.randint(1930, 2026), rng.randint(1, 12), rng.randint(1, 28))
            personal += event(f"k{k}", [f"DTSTART;VALUE=DATE:{fmt_date(born)}",
                                        "RRULE:FREQ=YEARLY;BYMONTH=%d;BYMONTHDAY=%d"
                                        % (born.month, born.day),
                                        "CATEGORIES:Birthday", f"SUMMARY:{rng.choice(GIVEN)} {k}"])
        else:
            personal += event(f"l{k}", [f"DTSTART;VALUE=DATE:{fmt_date(start)}",
                                        "DURATION:P3D", f"SUMMARY:{name}"])
    files = {}
    for label, lines in (("birthdays", birthdays), ("holidays", holidays),
                         ("personal", personal)):
        files[label] = "\r\n".join(fold(l) for l in lines + ["END:VCALENDAR"]) + "\r\n"
    return files


ALARMS = [["BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:-PT15M", "DESCRIPTION:Reminder",
           "END:VALARM"],
          ["BEGIN:VALARM", "ACTION:AUDIO", "TRIGGER;RELATED=START:-P1D", "END:VALARM"],
          ["BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER;VALUE=DATE-TIME:20261231T090000Z",
           "DESCRIPTION:Soon", "END:VALARM"]]


def make_reminder_events(rng, count):
    """Reminders and the days of long events: all-day events with alarms
    (once, monthly, yearly plain or not, of several days), events without a
    summary, all-day events of several days and timed ones across midnight;
    one calendar, and the same kind of events without their calendar."""
    def event(uid, body, alarm=False):
        return ["BEGIN:VEVENT", f"UID:{uid}@example.org",
                "DTSTAMP:20261201T000000Z"] + body + \
            (rng.choice(ALARMS) if alarm else []) + ["END:VEVENT"]

    calendar = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//example//reminders//EN"]
    bare = []
    for k in range(count):
        kind = rng.randrange(9)
        name = f"{rng.choice(WORDS).capitalize()} {rng.choice(WORDS)} {k}"
        start = datetime.date(rng.randint(2026, 2028), rng.randint(1, 12), rng.randint(1, 28))
        title = [] if rng.random() < 0.15 else \
            ["SUMMARY:"] if rng.random() < 0.05 else [f"SUMMARY:{name}"]
        day = [f"DTSTART;VALUE=DATE:{fmt_date(start)}"]
        alarm = rng.random() < 0.7
        if kind == 0:
            body = day + title
        elif kind == 1:
            body = day + [rng.choice(["RRULE:FREQ=MONTHLY", "RRULE:FREQ=MONTHLY;BYMONTHDAY=1",
                                      "RRULE:FREQ=WEEKLY;COUNT=8"])] + title
        elif kind == 2:
            born = datetime.date(rng.randint(1930, 2028), rng.randint(1, 12), rng.randint(1, 28))
            body = [f"DTSTART;VALUE=DATE:{fmt_date(born)}", "RRULE:FREQ=YEARLY"] + \
                (["CATEGORIES:Birthday"] if rng.random() < 0.5 else []) + title
        elif kind == 3:
            first = datetime.date(rng.randint(1990, 2027), rng.randint(1, 12), rng.randint(1, 28))
            body = [f"DTSTART;VALUE=DATE:{fmt_date(first)}",
                    rng.choice(["RRULE:FREQ=YEARLY;INTERVAL=2", "RRULE:FREQ=YEARLY;COUNT=40"])] + \
                title
            if rng.random() < 0.3:
                body.append(f"EXDATE;VALUE=DATE:2027{first.month:02d}{first.day:02d}")
        elif kind in (4, 5):
            length = rng.randint(2, 9)
            end = f"DTEND;VALUE=DATE:{fmt_date(start + datetime.timedelta(length))}" \
                if rng.random() < 0.7 else f"DURATION:P{length}D"
            body = day + [end] + title
            if rng.random() < 0.2:
                body.append("RRULE:FREQ=YEARLY;COUNT=3")
        elif kind == 6:
            at = datetime.datetime(start.year, start.month, start.day, rng.randint(0, 23),
                                   rng.choice([0, 30]))
            until = at + datetime.timedelta(days=rng.randint(1, 4), hours=rng.randint(0, 5))
            body = [f"DTSTART:{at.strftime('%Y%m%dT%H%M%S')}",
                    f"DTEND:{until.strftime('%Y%m%dT%H%M%S')}"] + title
        elif kind == 7:
            at = datetime.datetime(start.year, start.month, start.day, rng.randint(0, 23), 15)
            body = [f"DTSTART;TZID=Europe/Berlin:{at.strftime('%Y%m%dT%H%M%S')}"] + title
        else:
            # A weekly series whose changed occurrence has its own alarms.
            moved = start + datetime.timedelta(14)
            calendar.extend(event(f"v{k}", [f"RECURRENCE-ID;VALUE=DATE:{fmt_date(moved)}",
                                            f"DTSTART;VALUE=DATE:{fmt_date(moved + datetime.timedelta(1))}"]
                                  + title, not alarm))
            body = day + ["RRULE:FREQ=WEEKLY;COUNT=5"] + title
        lines = event(f"a{k}", body, alarm)
        (bare if kind in (0, 4, 6) and rng.random() < 0.2 else calendar).extend(lines)
    calendar.append("END:VCALENDAR")
    return {"reminders": "\r\n".join(fold(l) for l in calendar) + "\r\n",
            "bare": "\r\n".join(fold(l) for l in bare) + "\r\n"}


WEEKDAYS = ["MO", "TU", "WE", "TH", "FR", "SA", "SU"]


def random_rule(rng):
    """A rule of whole days with a few of the parts RFC 5545 allows."""
    freq = rng.choice(["DAILY", "WEEKLY", "MONTHLY", "YEARLY"])
    parts = [f"FREQ={freq}"]
    if rng.random() < 0.5:
        parts.append(f"INTERVAL={rng.randint(2, 6)}")
    days = lambda n: ",".join(sorted(rng.sample(WEEKDAYS, n), key=WEEKDAYS.index))
    if freq in ("DAILY", "WEEKLY") and rng.random() < 0.6:
        parts.append("BYDAY=" + days(rng.randint(1, 3)))
    if freq in ("MONTHLY", "YEARLY"):
        c = rng.random()
        if c < 0.25:
            parts.append("BYDAY=" + ",".join(f"{rng.choice([1, 2, 3, 4, -1, -2])}{rng.choice(WEEKDAYS)}"
                                             for _ in range(rng.randint(1, 2))))
        elif c < 0.4:
            parts.append("BYDAY=" + days(rng.randint(1, 2)))
        elif c < 0.65:
            parts.append("BYMONTHDAY=" + ",".join(str(rng.choice([1, 5, 13, 15, 28, 29, 30, 31, -1, -2]))
                                                  for _ in range(rng.randint(1, 2))))
    if freq == "YEARLY":
        c = rng.random()
        if c < 0.3:
            parts.append("BYMONTH=" + ",".join(str(m) for m in sorted(rng.sample(range(1, 13), rng.randint(1, 2)))))
        elif c < 0.4:
            # Weeks at the year's ends only where dateutil's periods give the
            # same days (see the docstring at the top); BYDAY of weekdays
            # alone, as BYWEEKNO wants it.
            edges = not any(p.startswith("INTERVAL") for p in parts)
            parts = [p for p in parts if not p.startswith(("BYDAY", "BYMONTHDAY"))]
            parts.append(f"BYWEEKNO={rng.choice([1, 2, 10, 20, 52, 53, -1] if edges else [2, 10, 20, 51])}")
            parts.append("BYDAY=" + days(rng.randint(1, 2)))
        elif c < 0.5:
            parts.append(f"BYYEARDAY={rng.choice([1, 100, 200, 365, 366, -1, -100])}")
    if freq == "MONTHLY" and rng.random() < 0.2:
        parts.append("BYMONTH=" + ",".join(str(m) for m in sorted(rng.sample(range(1, 13), rng.randint(1, 3)))))
    if any(p.startswith(("BYDAY", "BYMONTHDAY")) for p in parts) and rng.random() < 0.15 \
            and not any(p.startswith("BYWEEKNO") for p in parts):
        parts.append(f"BYSETPOS={rng.choice([1, 2, -1])}")
    if rng.random() < 0.15:
        parts.append("WKST=SU")
    return ";".join(parts)


def make_shapes(rng, count, kinds=range(5)):
    """The shapes servers and exporters write that make_events has not:
    several versions of one UID, PERIOD RDATEs with zones, changes of this
    and all later occurrences, long events begun years before the span, and
    rules of many parts (kinds 0 to 4, in that order)."""
    from dateutil.rrule import rrulestr

    def event(uid, body):
        return ["BEGIN:VEVENT", f"UID:{uid}@example.org"] + body + ["END:VEVENT"]

    def stamp(t):
        return t.strftime("%Y%m%dT%H%M%SZ")

    zones = ["Europe/Berlin", "America/New_York", "Asia/Tokyo", "Australia/Sydney"]
    # A calendar every ten shapes: the oracle's time grows with the square
    # of a calendar's occurrences.
    header = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//example//shapes//EN"]
    lines = list(header)
    for k in range(count):
        if k > 0 and k % 10 == 0:
            lines += ["END:VCALENDAR"] + header
        shape = rng.choice(kinds)
        name = f"{rng.choice(WORDS).capitalize()} {rng.choice(WORDS)} s{k}"
        start = datetime.date(rng.randint(2026, 2028), rng.randint(1, 12), rng.randint(1, 28))
        zone = rng.choice(zones)
        timed = rng.random() < 0.5
        at = datetime.datetime(start.year, start.month, start.day, rng.randint(7, 20), 0)

        def when(t, prop):
            if timed:
                return f"{prop};TZID={zone}:{t.strftime('%Y%m%dT%H%M%S')}"
            return f"{prop};VALUE=DATE:{t.strftime('%Y%m%d')}"

        base = at if timed else start
        if shape == 0:  # versions of one UID, and their overrides
            versions = []
            for v in range(rng.randint(2, 3)):
                first = base + datetime.timedelta(days=rng.randint(0, 3))
                body = [f"SEQUENCE:{rng.choice([0, 1, 2])}",
                        f"DTSTAMP:{stamp(datetime.datetime(2026, 12, rng.randint(1, 3)))}",
                        when(first, "DTSTART"), f"RRULE:FREQ=WEEKLY;COUNT={rng.randint(5, 30)}",
                        f"SUMMARY:{name} v{v}"]
                if rng.random() < 0.6:
                    body.insert(1, f"LAST-MODIFIED:{stamp(datetime.datetime(2026, 11, rng.randint(1, 3)))}")
                versions.append((first, body))
            masters = list(versions)
            for _ in range(rng.randint(0, 3)):
                first, _ = rng.choice(masters)
                original = first + datetime.timedelta(weeks=rng.randint(0, 4))
                moved = original + (datetime.timedelta(days=1, hours=1) if timed
                                    else datetime.timedelta(days=2))
                versions.append((None, [f"SEQUENCE:{rng.choice([0, 1, 2, 3])}",
                                        f"DTSTAMP:{stamp(datetime.datetime(2026, 12, rng.randint(1, 3)))}",
                                        when(original, "RECURRENCE-ID"), when(moved, "DTSTART"),
                                        f"SUMMARY:{name} moved {rng.randint(0, 9)}"]))
            rng.shuffle(versions)
            for _, body in versions:
                lines += event(f"s{k}", body)
        elif shape == 1:  # PERIOD RDATEs with a zone, an end or a duration
            body = [f"DTSTART;TZID={zone}:{at.strftime('%Y%m%dT%H%M%S')}", f"SUMMARY:{name}"]
            if rng.random() < 0.5:
                body.append(f"RRULE:FREQ=WEEKLY;COUNT={rng.randint(2, 5)}")
            periods = []
            for _ in range(rng.randint(1, 2)):
                p = at + datetime.timedelta(days=rng.randint(1, 60), hours=rng.randint(-3, 3))
                periods.append(p.strftime("%Y%m%dT%H%M%S") + "/" +
                               rng.choice([(p + datetime.timedelta(hours=1)).strftime("%Y%m%dT%H%M%S"),
                                           "PT2H", "P1DT1H"]))
            if rng.random() < 0.2:
                p = at.replace(tzinfo=zoneinfo.ZoneInfo(zone)).astimezone(datetime.timezone.utc) \
                    + datetime.timedelta(days=rng.randint(61, 90))
                body.append(f"RDATE;VALUE=PERIOD:{p.strftime('%Y%m%dT%H%M%SZ')}/PT1H")
            body.append(f"RDATE;VALUE=PERIOD;TZID={zone}:" + ",".join(periods))
            lines += event(f"s{k}", body)
        elif shape == 2:  # this and all later occurrences changed
            step = rng.choice([1, 7, 7, 14])
            count = rng.randint(6, 40)
            rule = f"FREQ=DAILY;INTERVAL={step}" + (f";COUNT={count}" if rng.random() < 0.7 else "")
            body = [when(base, "DTSTART"), f"RRULE:{rule}", f"SUMMARY:{name}"]
            if not timed:
                body.append(f"DURATION:P{rng.randint(1, 2)}D")
            lines += event(f"s{k}", body)
            picks = sorted(rng.sample(range(1, count), min(count - 1, rng.randint(1, 2))))
            for n, i in enumerate(picks):
                original = base + datetime.timedelta(days=step * i)
                shift = rng.choice([datetime.timedelta(0), datetime.timedelta(days=1),
                                    datetime.timedelta(days=-1), datetime.timedelta(days=3)]
                                   + ([datetime.timedelta(hours=2)] if timed else []))
                change = [when(original, "RECURRENCE-ID").replace(
                              "RECURRENCE-ID", "RECURRENCE-ID;RANGE=THISANDFUTURE"),
                          when(original + shift, "DTSTART"), f"SUMMARY:{name} from {n}"]
                if not timed:
                    change.append(f"DURATION:P{rng.randint(1, 3)}D")
                if rng.random() < 0.15:
                    change.append("STATUS:CANCELLED")
                lines += event(f"s{k}", change)
            if rng.random() < 0.3:
                original = base + datetime.timedelta(days=step * (picks[-1] + 1))
                lines += event(f"s{k}", [when(original, "RECURRENCE-ID"),
                                         when(original + datetime.timedelta(days=1), "DTSTART"),
                                         f"SUMMARY:{name} once"])
        elif shape == 3:  # long all-day events begun before the span
            form = rng.randrange(3)
            if form == 0:
                first = datetime.date(rng.randint(2015, 2025), 12, rng.randint(18, 31))
                rule, length = "FREQ=YEARLY", rng.randint(2, 16)
            elif form == 1:
                first = datetime.date(2026, 12, rng.randint(1, 31))
                rule, length = "FREQ=WEEKLY", rng.randint(2, 6)
            else:
                first = datetime.date(2026, rng.randint(1, 12), rng.randint(20, 28))
                rule, length = "FREQ=MONTHLY", rng.randint(2, 12)
            lines += event(f"s{k}", [f"DTSTART;VALUE=DATE:{fmt_date(first)}",
                                     f"DTEND;VALUE=DATE:{fmt_date(first + datetime.timedelta(length))}",
                                     f"RRULE:{rule}", f"SUMMARY:{name}"])
        else:  # a rule of many parts
            rule = random_rule(rng)
            first = datetime.date(rng.randint(2015, 2028), rng.randint(1, 12), rng.randint(1, 28))
            if "BYSETPOS" in rule:
                # DTSTART on the first day of its period (see the docstring)
                if "FREQ=MONTHLY" in rule:
                    first = first.replace(day=1)
                elif "FREQ=YEARLY" in rule:
                    first = first.replace(month=1, day=1)
                elif "FREQ=WEEKLY" in rule:
                    week_start = 6 if "WKST=SU" in rule else 0
                    first -= datetime.timedelta((first.weekday() - week_start) % 7)
            elif rng.random() < 0.6:
                # DTSTART on a date of its rule: COUNT and UNTIL count from it
                try:
                    begin = datetime.datetime(first.year, first.month, first.day)
                    synced = rrulestr(rule, dtstart=begin).after(begin, inc=True)
                except ValueError:
                    synced = None
                if synced is None or synced.year > 2029:
                    continue
                first = synced.date()
                c = rng.random()
                if c < 0.25:
                    rule += f";COUNT={rng.randint(1, 30)}"
                elif c < 0.45:
                    rule += f";UNTIL={rng.randint(2027, 2029)}{rng.randint(1, 12):02d}15"
            lines += event(f"s{k}", [f"DTSTART;VALUE=DATE:{fmt_date(first)}",
                                     f"RRULE:{rule}", f"SUMMARY:{name}"])
    lines.append("END:VCALENDAR")
    return "\r\n".join(fold(l) for l in lines) + "\r\n"


# --- orvo ---------------------------------------------------------------------

GROUPS = {"Happy Birthday to...": "B", "Don't forget...": "R", "On this day...": "S"}


def orvo_day(orvo, library, day):
    command = [orvo, "-C", "+LR", "-F" + day.strftime("%d%m%Y"),
               "-LIB=" + library + "/", "-LIB=" + os.path.join(library, str(day.year)) + "/"]
    r = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       stdin=subprocess.DEVNULL, env={"TZ": ZONE})
    shown = []
    group = None
    last = None
    for line in r.stdout.decode("utf-8", "surrogateescape").split("\n"):
        if line in GROUPS:
            group = GROUPS[line]
            last = None
            continue
        if not line or line.startswith("That's all"):
            group = None
            continue
        if group is None:
            continue
        if line.startswith(" ") and last is not None:
            last[2] += " " + line.strip()
            continue
        m = re.match(r"^In +(-?\d+) (.*)$", line)
        last = [group, int(m.group(1)), m.group(2)] if m else [group, 0, line]
        shown.append(last)
    return r.returncode, r.stderr.decode("utf-8", "replace"), \
        [(g, y, normal(t)) for g, y, t in shown]


def skip_counts(stderr):
    m = re.search(r"skipped \d+ lines?: (.*)", stderr)
    if not m:
        return {}
    return {k.strip(): int(v) for k, v in re.findall(r"([^,]+?) \((\d+)\)", m.group(1))}


def main():
    global FIRST_YEAR, LAST_YEAR
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--import", dest="importer", required=True)
    parser.add_argument("--orvo", required=True)
    parser.add_argument("--cards", type=int, default=3000)
    parser.add_argument("--events", type=int, default=2000)
    parser.add_argument("--shapes", type=int, default=600)
    parser.add_argument("--seed", type=int, default=20270720)
    parser.add_argument("--years", default=f"{FIRST_YEAR}-{LAST_YEAR}",
                        help="the span imported and compared, FIRST-LAST")
    args = parser.parse_args()
    first, _, last = args.years.partition("-")
    FIRST_YEAR, LAST_YEAR = int(first), int(last or first)

    os.environ["TZ"] = ZONE
    local = zoneinfo.ZoneInfo(ZONE)
    rng = random.Random(args.seed)
    with tempfile.TemporaryDirectory(prefix="orvo-contacts-oracle-") as tmp:
        inputs = [os.path.join(FIXTURES, n) for n in sorted(os.listdir(FIXTURES))
                  if n.endswith((".vcf", ".ics"))]
        cards = os.path.join(tmp, "random.vcf")
        with open(cards, "w", encoding="utf-8", newline="", errors="surrogateescape") as f:
            f.write(make_cards(rng, args.cards))
        inputs.append(cards)
        generated = make_events(rng, args.events)
        # From a generator of their own, so that the other shapes stay as
        # they were drawn.
        generated.update(make_reminder_events(random.Random(args.seed + 1),
                                              max(1, args.events // 4)))
        for label, text in generated.items():
            path = os.path.join(tmp, f"random-{label}.ics")
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)
            inputs.append(path)
        path = os.path.join(tmp, "random-shapes.ics")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(make_shapes(random.Random(args.seed + 2), args.shapes))
        inputs.append(path)

        library = os.path.join(tmp, "lib")
        expected = collections.defaultdict(list)
        skips = collections.Counter()
        for k, path in enumerate(inputs):
            name = f"IN{k}"
            r = subprocess.run([args.importer, "-o", library, "-n", name,
                                "--years", f"{FIRST_YEAR}-{LAST_YEAR}", path],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               env={"TZ": ZONE})
            stderr = r.stderr.decode("utf-8", "replace")
            if r.returncode != 0:
                print(f"orvo-import {os.path.basename(path)}: status {r.returncode}\n{stderr}")
                return 1
            for reason, count in skip_counts(stderr).items():
                skips[reason] += count
            if path.endswith(".vcf"):
                for month, day, group, year, text in vcard_expected(path):
                    for y in range(FIRST_YEAR, LAST_YEAR + 1):
                        try:
                            expected[datetime.date(y, month, day)].append(
                                (group, year, normal(text)))
                        except ValueError:
                            pass  # 29 February of a common year
            else:
                for day, entries in ical_expected(path, local).items():
                    expected[day] += [(g, y, normal(t)) for g, y, t in entries]

        # orvo-import writes a 29 February line of every year a second time
        # on 1 March of each common year's folder, as calendar(1) shows it;
        # the oracles know 29 February alone. Counted apart.
        leap_copies = collections.Counter()
        for y in range(FIRST_YEAR, LAST_YEAR + 1):
            if y % 4 != 0 or (y % 100 == 0 and y % 400 != 0):
                leap_copies[y] = 0
        leap_day = collections.Counter()
        for y in range(FIRST_YEAR, LAST_YEAR + 1):
            try:
                leap_day.update(expected.get(datetime.date(y, 2, 29), []))
            except ValueError:
                pass

        missing = extra = wrong_years = total = copies = 0
        shown_total = 0
        day = datetime.date(FIRST_YEAR, 1, 1)
        reported = 0
        while day.year <= LAST_YEAR:
            status, stderr, shown = orvo_day(args.orvo, library, day)
            if status != 0 or stderr:
                print(f"orvo on {day}: status {status}: {stderr}")
                return 1
            want = collections.Counter(expected.get(day, []))
            have = collections.Counter(shown)
            total += sum(want.values())
            shown_total += sum(have.values())
            lost = want - have
            added = have - want
            if day.month == 3 and day.day == 1 and day.year in leap_copies:
                for entry, n in list(added.items()):
                    taken = min(n, leap_day[entry])
                    if taken > 0:
                        copies += taken
                        added[entry] -= taken
            # The same text and group with another year is a wrong year.
            for (g, y, t), n in list(lost.items()):
                for (g2, y2, t2), n2 in list(added.items()):
                    if g == g2 and t == t2 and n > 0 and n2 > 0:
                        both = min(n, n2)
                        wrong_years += both
                        lost[(g, y, t)] -= both
                        added[(g2, y2, t2)] -= both
                        n -= both
                        if reported < 20:
                            print(f"{day}: wrong year {y2} for {y}: {g} {t}")
                            reported += 1
            for entry, n in (+lost).items():
                missing += n
                if reported < 20:
                    print(f"{day}: missing {entry}")
                    reported += 1
            for entry, n in (+added).items():
                extra += n
                if reported < 20:
                    print(f"{day}: extra {entry}")
                    reported += 1
            day += datetime.timedelta(1)

        print(f"inputs: {len(inputs)} files ({args.cards} random cards, "
              f"{args.events} random events, {args.shapes} random shapes, seed {args.seed})")
        print(f"day-entries over {FIRST_YEAR}-{LAST_YEAR}: expected {total}, "
              f"shown {shown_total}")
        print(f"missing {missing}, extra {extra}, wrong years {wrong_years}")
        every = [e for entries in expected.values() for e in entries]
        print("of them: all-day reminders {}, days of long events {}, untitled {}".format(
            sum(1 for g, _, t in every if g == "R" and not re.match(r"\d\d:\d\d ", t)),
            sum(1 for _, _, t in every if re.search(r" \(day \d+ of \d+\)$", t)),
            sum(1 for _, _, t in every if "(no title)" in t)))
        print(f"29 February entries also on 1 March of a common year "
              f"(deliberate, as calendar(1)): {copies}")
        for reason, count in sorted(skips.items(), key=lambda x: -x[1]):
            print(f"skipped: {reason}: {count}")
        return 0 if missing == extra == wrong_years == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
