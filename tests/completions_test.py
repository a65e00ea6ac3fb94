#!/usr/bin/env python3
"""The completion scripts of completions/, in the shells they are for.

Each shell completes the same words of the four programs in a folder that
holds days/ and dogs/:
- bash: the script sourced in a bash without bash-completion, its functions
  called as bash calls them (COMP_LINE, COMP_POINT, and COMP_WORDS cut at
  COMP_WORDBREAKS, '=' and ':' included);
- fish: `complete -C`, fish's own answer to a command line;
- zsh: an interactive zsh on a pseudo-terminal, compinit finding _orvo on
  $fpath, the line typed and TAB pressed; what it lists or inserts is read
  from the screen.
Exit status 0 when every shell completes every word, 1 otherwise, 77
(skipped) when one of the shells is not installed.

Usage: completions_test.py COMPLETIONS_DIR
"""

import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

# (line typed, words that must be offered, words that must not)
CASES = [
    ("orvo-ahead --le", ["--leap-day="], []),
    ("orvo-ahead --leap-day=", ["feb28", "mar1", "skip"], []),
    ("orvo-ahead --leap-day=m", ["mar1"], ["skip"]),
    ("orvo-ahead --s", ["--since-last"], []),
    ("orvo-ahead --n", ["--no-today"], []),
    ("orvo-ahead --mo", ["--month", "--monday"], ["--sunday"]),
    ("orvo-ahead --su", ["--sunday"], ["--month"]),
    # A value of -A or -B taken, the options go on.
    ("orvo-ahead -A 3 --l", ["--leap-day="], []),
    ("orvo-ahead -A 3 --s", ["--since-last"], []),
    # The month is a year and month, never a folder.
    ("orvo-ahead --month=", [], ["--month=days/", "days/"]),
    ("orvo-ahead d", ["days/", "dogs/"], ["diary.txt"]),
    ("orvo -LI", ["-LIB="], []),
    ("orvo -LIB=d", ["days/", "dogs/"], ["diary.txt"]),
    ("orvo +CG", ["+CG"], []),
    ("orvo -LR", ["-LR"], []),
    ("orvo-check --h", ["--help"], []),
    ("orvo-check -", ["-v", "--help"], []),
    ("orvo-check di", ["diary.txt"], []),
    ("orvo-import --k", ["--keep-going"], []),
    ("orvo-import --f", ["--force"], []),
    ("orvo-import --a", ["--allow-empty"], []),
    ("orvo-import --y", ["--years"], []),
    ("orvo-import -o d", ["days/", "dogs/"], ["diary.txt"]),
]

BASH_DRIVER = r'''
source "$1"
shift
for line in "$@"; do
  COMP_LINE=$line
  COMP_POINT=${#line}
  # The words as bash cuts them: at blanks, and around '=' and ':'.
  spaced=$(sed 's/[=:]/ & /g' <<< "$line")
  read -ra COMP_WORDS <<< "$spaced"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  case ${COMP_WORDS[0]} in
    orvo) _orvo ;;
    orvo-check) _orvo_check ;;
    orvo-import) _orvo_import ;;
    orvo-ahead) _orvo_ahead ;;
  esac
  # What bash puts in place of the word after its last break.
  word=${COMP_WORDS[COMP_CWORD]}
  [[ $word == "=" || $word == ":" ]] && word=
  printf '%s\n' "== $line"
  for reply in "${COMPREPLY[@]}"; do
    [[ -d $reply && $reply != */ ]] && reply=$reply/
    printf '%s\n' "$reply"
  done
done
'''

FISH_DRIVER = r'''
source $argv[1]
for line in $argv[2..-1]
    echo "== $line"
    complete -C"$line" | string replace -r '\t.*' ''
end
'''


def split_listing(out, lines):
    """{line: [words]} of a driver's '== line' sections."""
    got = {}
    current = None
    for row in out.split("\n"):
        if row.startswith("== "):
            current = row[3:]
            got[current] = []
        elif current is not None and row:
            got[current].append(row.strip())
    return {line: got.get(line, []) for line in lines}


def last_word_forms(word):
    """A reply as bash or fish gives it: the whole word, or what follows
    its last '='."""
    return {word, word.rsplit("=", 1)[-1]}


def offers(offered, word):
    """Whether a word is among those offered. An option that takes its
    value after '=' may come without it (fish adds it as the value is
    typed) or with the start of a value already (zsh goes on to it)."""
    if last_word_forms(word) & offered:
        return True
    if word.endswith("="):
        return word[:-1] in offered or any(w.startswith(word) for w in offered)
    return False


def check(shell, got, failures):
    for line, wanted, unwanted in CASES:
        offered = set()
        for word in got.get(line, []):
            offered |= last_word_forms(word)
        for word in wanted:
            if not offers(offered, word):
                failures.append(f"{shell}: {line!r} does not offer {word} "
                                f"(offers {sorted(got.get(line, []))})")
        for word in unwanted:
            if word in offered:
                failures.append(f"{shell}: {line!r} offers {word}")


ANSI = re.compile(rb"\x1b(\[[0-9;?]*[A-Za-z]|\][^\x07]*\x07|[()][A-Z0-9]|[=>])")


def read_screen(master, quiet=0.25, limit=10.0):
    out = b""
    end = time.time() + limit
    while time.time() < end:
        ready, _, _ = select.select([master], [], [], quiet)
        if not ready:
            break
        try:
            data = os.read(master, 65536)
        except OSError:
            break
        if not data:
            break
        out += data
    return out


def zsh_completions(folder, completions, lines):
    master, slave = pty.openpty()
    env = {"PATH": "/usr/bin:/bin", "HOME": folder, "TERM": "dumb",
           "LC_ALL": "C"}
    process = subprocess.Popen(["zsh", "-f", "-i"], stdin=slave, stdout=slave,
                               stderr=slave, cwd=folder, env=env,
                               start_new_session=True)
    os.close(slave)
    got = {}
    try:
        setup = (f"fpath=({completions} $fpath); autoload -Uz compinit; "
                 "compinit -u -D; zstyle ':completion:*' list-prompt ''; "
                 "zstyle ':completion:*' menu no; unsetopt beep; "
                 "LISTMAX=0; PS1='%% '\n")
        os.write(master, setup.encode())
        read_screen(master, quiet=1.0)
        for line in lines:
            os.write(master, line.encode() + b"\t")
            first = read_screen(master)
            os.write(master, b"\t")  # a second TAB lists what is ambiguous
            screen = first + read_screen(master)
            text = ANSI.sub(b"", screen).replace(b"\r", b"\n")
            text = text.replace(b"\x08", b"").decode("utf-8", "replace")
            # What was inserted after the line typed, and what was listed.
            words = set(text.split())
            typed = line.split()[-1]
            for w in list(words):
                if w.startswith(typed):
                    words.add(w)
            got[line] = sorted(words)
            os.write(master, b"\x15")  # Ctrl-U: an empty line again
            read_screen(master)
    finally:
        os.write(master, b"exit\n")
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
        os.close(master)
    return got


def main():
    completions = os.path.abspath(sys.argv[1])
    missing = [s for s in ("bash", "fish", "zsh") if shutil.which(s) is None]
    failures = []
    lines = [line for line, _, _ in CASES]
    with tempfile.TemporaryDirectory(prefix="orvo-completions-") as folder:
        for name in ("days", "dogs"):
            os.mkdir(os.path.join(folder, name))
        open(os.path.join(folder, "diary.txt"), "w").close()
        env = {"PATH": "/usr/bin:/bin", "HOME": folder, "LC_ALL": "C"}
        if shutil.which("bash"):
            r = subprocess.run(["bash", "--norc", "--noprofile", "-c",
                                BASH_DRIVER, "bash",
                                os.path.join(completions, "orvo.bash"), *lines],
                               cwd=folder, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=60)
            if r.stderr:
                failures.append(f"bash: {r.stderr.decode()}")
            check("bash", split_listing(r.stdout.decode(), lines), failures)
        if shutil.which("fish"):
            r = subprocess.run(["fish", "--no-config", "-c", FISH_DRIVER,
                                os.path.join(completions, "orvo.fish"), *lines],
                               cwd=folder, env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=60)
            if r.stderr:
                failures.append(f"fish: {r.stderr.decode()}")
            check("fish", split_listing(r.stdout.decode(), lines), failures)
        if shutil.which("zsh"):
            check("zsh", zsh_completions(folder, completions, lines), failures)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    if missing:
        print("skipped in part: not installed:", ", ".join(missing),
              "(scripts/deps installs them)")
        return 77
    print(f"bash, fish, zsh: {len(CASES)} lines completed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
