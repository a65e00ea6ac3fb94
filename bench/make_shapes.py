#!/usr/bin/env python3
"""Writes event libraries of other shapes than make_library does, drawn from
another distribution, so that no single shape flatters a timing. Used by
scripts/bench only; its output is never kept.

  make_shapes.py words DIR LINES FILES MEAN SEED [--crlf]
      LINES lines in FILES files DIR/Wnnnn.ALL: line lengths from 14 to 500
      characters (line end included) around MEAN, random words, birthdays,
      events, continuations, comments, blank and short years, one-digit
      fields, weekday markers, a few lines of other kinds.
  make_shapes.py comments DIR LINES SEED
      Only comment lines.
  make_shapes.py continuations DIR LINES SEED
      Only continuation lines (marker C), all dates.
  make_shapes.py long DIR LINES SEED
      Entry lines of exactly 511 and 512 characters (line feed included),
      some of them with a date hidden where the 512-byte cut starts a line.
  make_shapes.py growth KIND DIR N
      The inputs of the growth rows: `continuation` (one entry of N
      continuation lines for 20 July), `wide` (the same with lines of 500
      characters), `tabs` (N one-character TAB continuations for the
      importer), `includes` (a file of N/20 lines included N times), `easter` (N Easter=
      aliases against N entries).
"""
import math
import os
import random
import sys

DAYS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
SYLLABLES = ["an", "ber", "cor", "dal", "e", "fon", "gri", "hal", "is", "jo",
             "ka", "lun", "mo", "nor", "o", "pra", "qui", "ros", "sa", "ta",
             "u", "vel", "wen", "xi", "yor", "zu"]


def make_words(rng, n):
    words = set()
    while len(words) < n:
        k = rng.choice([1, 1, 2, 2, 2, 3, 3, 4])
        w = "".join(rng.choice(SYLLABLES) for _ in range(k))
        if rng.random() < 0.2:
            w = w.capitalize()
        words.add(w)
    return sorted(words)


def truncated_exp_mean(scale, low, high):
    span = high - low
    tail = math.exp(-span / scale)
    return low + scale - span * tail / (1 - tail)


def scale_for_mean(mean, low, high):
    """The scale of an exponential, cut to [low, high], whose mean is mean."""
    a, b = 1e-3, 1e6
    for _ in range(100):
        m = (a + b) / 2
        if truncated_exp_mean(m, low, high) < mean:
            a = m
        else:
            b = m
    return (a + b) / 2


class Maker:
    def __init__(self, seed, mean=95):
        self.rng = random.Random(seed)
        self.words = make_words(self.rng, 3000)
        self.scale = scale_for_mean(mean, 14, 500)

    def length(self):
        while True:
            n = 14 + int(self.rng.expovariate(1 / self.scale))
            if n <= 500:
                return n

    def text(self, size):
        out = []
        used = 0
        while used < size:
            w = self.rng.choice(self.words)
            out.append(w)
            used += len(w) + 1
        return " ".join(out)[:size]

    def field(self, value):
        r = self.rng.random()
        if value < 10 and r < 0.04:
            return " %d" % value
        if value < 10 and r < 0.06:
            return "%d " % value
        return "%02d" % value

    def year(self):
        r = self.rng.random()
        if r < 0.08:
            return "    "
        if r < 0.10:
            return "%4d" % self.rng.randint(1, 999)
        if r < 0.11:
            return "-%03d" % self.rng.randint(1, 999)
        return "%04d" % self.rng.randint(1000, 2026)

    def marker(self):
        r = self.rng.random()
        if r < 0.80:
            return " "
        if r < 0.90:
            return "C"
        if r < 0.97:
            return str(self.rng.randint(0, 9))
        return self.rng.choice("xX-+")

    def date(self):
        month = self.rng.randint(1, 12)
        return month, self.rng.randint(1, DAYS[month - 1])

    def entry(self, size, marker=None):
        month, day = self.date()
        kind = "B" if self.rng.random() < 0.35 else "S"
        head = (kind + self.field(month) + self.field(day) + self.year() +
                (self.marker() if marker is None else marker))
        return head + self.text(max(0, size - len(head)))

    def line(self):
        size = self.length() - 1  # the line feed
        r = self.rng.random()
        if r < 0.03:
            return "*" + self.text(size - 1)
        if r < 0.04:
            return self.rng.choice("sbXT#;") + self.text(size - 1)
        if r < 0.05:
            return ""
        return self.entry(size)


def write(path, lines, crlf=False):
    end = "\r\n" if crlf else "\n"
    with open(path, "w", encoding="ascii", newline="") as out:
        out.write(end.join(lines))
        out.write(end)


def words(directory, count, files, mean, seed, crlf):
    make = Maker(seed, mean)
    for f in range(files):
        n = count // files + (1 if f < count % files else 0)
        lines = [make.line() for _ in range(n)]
        write(os.path.join(directory, "W%04d.ALL" % (f + 1)), lines, crlf)


def comments(directory, count, seed):
    make = Maker(seed)
    lines = ["*" + make.text(make.length() - 2) for _ in range(count)]
    write(os.path.join(directory, "COMMENTS.ALL"), lines)


def continuations(directory, count, seed):
    make = Maker(seed)
    lines = [make.entry(make.length() - 1, "C") for _ in range(count)]
    write(os.path.join(directory, "CONTINUE.ALL"), lines)


def long_lines(directory, count, seed):
    make = Maker(seed)
    lines = []
    for _ in range(count):
        size = make.rng.choice([510, 511])  # 511 or 512 with the line feed
        line = make.entry(size)
        if make.rng.random() < 0.5:
            # What follows the 511th character is judged as a line of its own.
            line = line[:511] + make.entry(size - 511)[:size - 511]
        lines.append(line[:size])
    write(os.path.join(directory, "LONG.ALL"), lines)


def growth(kind, directory, n):
    if kind == "continuation":
        lines = ["S07201969 first line of a long entry"]
        lines += ["S07201969Cpart %d" % i for i in range(n)]
        write(os.path.join(directory, "GROW.ALL"), lines)
    elif kind == "wide":
        lines = ["S07201969 " + "w" * 489]
        lines += ["S07201969C" + ("%09d" % i) + "x" * 480 for i in range(n)]
        write(os.path.join(directory, "GROW.ALL"), lines)
    elif kind == "tabs":
        lines = ["07/20\tfirst line of a long entry"]
        lines += ["\tx" for _ in range(n)]
        write(os.path.join(directory, "input.txt"), lines)
    elif kind == "includes":
        # The included file grows with N too: reading it again for every
        # include would cost N times its size.
        write(os.path.join(directory, "part.cal"),
              ["07/20\tan event %d" % i for i in range(n // 20)])
        write(os.path.join(directory, "main.cal"),
              ['#include "part.cal"'] * n)
    elif kind == "easter":
        lines = ["Easter=Ostern%d" % i for i in range(n)]
        lines += ["Ostern%d\tentry %d" % (i, i) for i in range(n)]
        write(os.path.join(directory, "main.cal"), lines)
    elif kind == "softbreaks":
        # One name in quoted-printable over N lines, each ending in a soft
        # break, and the card's birthday after it.
        lines = ["BEGIN:VCARD", "VERSION:2.1",
                 "FN;ENCODING=QUOTED-PRINTABLE:Ada="]
        lines += ["=20a=" for _ in range(n)]
        lines += ["Lovelace", "BDAY:1815-12-10", "END:VCARD"]
        write(os.path.join(directory, "cards.vcf"), lines)
    else:
        sys.exit("make_shapes.py: no growth input " + kind)


def main(argv):
    try:
        mode = argv[1]
        if mode == "words":
            words(argv[2], int(argv[3]), int(argv[4]), float(argv[5]),
                  int(argv[6]), "--crlf" in argv[7:])
        elif mode == "comments":
            comments(argv[2], int(argv[3]), int(argv[4]))
        elif mode == "continuations":
            continuations(argv[2], int(argv[3]), int(argv[4]))
        elif mode == "long":
            long_lines(argv[2], int(argv[3]), int(argv[4]))
        elif mode == "growth":
            growth(argv[2], argv[3], int(argv[4]))
        else:
            raise IndexError
    except (IndexError, ValueError):
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
