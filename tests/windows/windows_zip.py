"""Checks of the Windows zip that need no Wine: what it holds and in what form.

The zip holds one folder named as the zip itself (orvo-1.15-win64), and in it
exactly the files listed in zip_contents. Of those:
  *.exe        64-bit Windows programs that load no DLL but those every
               Windows has (KERNEL32.dll and msvcrt.dll), so nothing has to be
               installed beside them;
  *.txt        text with CR LF line ends and no bare LF, no overstrike
               backspaces and no roff requests left, doc\\NAME.S.txt the
               manual page NAME(S) rendered (its first line names it), in
               the Windows variant: the texts of WINDOWS_WORDING below are
               in it, and the POSIX ones are not, and the EXAMPLES of
               orvo.1 give a Windows command before any shell's; README.txt
               a text for Windows users, with none of the developers'
               README's Debian, shell or build steps;
  library\\*   the database files of examples/library, byte for byte.
"""

import os
import re
import shutil
import subprocess
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}

# Of each manual page: texts its Windows variant holds, and texts of the
# POSIX one it must not hold (blanks and line ends count as one blank).
WINDOWS_WORDING = {
    "doc/orvo.1.txt": (
        [b"[-LIB=dir\\]", b"-LIB=dir\\ Search the library directory dir\\ now",
         b"-LIB=C:\\DAYS\\ all database files in C:\\DAYS",
         b"/ separates its folders as \\ does",
         b"the path separator is \\, for which / may stand",
         b"the time zone set in Windows is used",
         b"-LIB=C:\\orvo\\library\\"],
        [b"-LIB=dir/", b"no drive letters", b"tzset(3);", b"-LIB=/srv/days",
         b"installed with orvo"]),
    "doc/orvo-db.5.txt": (
        [b"library\\ The sample library, in the folder of the zip",
         b"-LIB=days\\"],
        [b"/usr/share/orvo", b"-LIB=days/"]),
    "doc/orvo-check.1.txt": (
        [b"C:\\orvo\\orvo-check.exe C:\\DAYS\\"], [b"~/days/"]),
    "doc/orvo-import.1.txt": (
        [b"C:\\orvo\\orvo-import.exe -o C:\\DAYS\\"], [b"~/days/"]),
    "README.txt": (
        [b"C:\\orvo\\orvo.exe -LIB=C:\\DAYS\\ -LIB=C:\\orvo\\library\\",
         b"cmd.exe /k", b"shell:startup", b"notepad $PROFILE",
         b"orvo-import.exe -o C:\\DAYS", b".vcf", b"Android",
         b"%LOCALAPPDATA%\\orvo\\ahead-last-run", b"Uninstalling"],
        [b"Debian", b"apt-get", b"sudo", b"bash", b"scripts/", b"cmake",
         b"/usr/", b"~/"]),
}

OBJDUMP = "x86_64-w64-mingw32-objdump"


def unpack(zip_path, into):
    """Unpacks the zip; returns (its top folder, problems)."""
    top = os.path.basename(zip_path)
    if top.endswith(".zip"):
        top = top[:-len(".zip")]
    problems = []
    with zipfile.ZipFile(zip_path) as archive:
        for name in archive.namelist():
            if name.split("/")[0] != top or ".." in name.split("/"):
                problems.append(f"{name}: outside the folder {top}/")
        if not problems:
            archive.extractall(into)
    return os.path.join(into, top), problems


def listed_files(top):
    files = []
    for folder, _, names in os.walk(top):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), top)
            files.append(path.replace(os.sep, "/"))
    return sorted(files)


def check_program(path):
    problems = []
    with open(path, "rb") as f:
        head = f.read(4096)
    pe = int.from_bytes(head[0x3c:0x40], "little") if len(head) >= 0x40 else 0
    if head[:2] != b"MZ" or head[pe:pe + 4] != b"PE\0\0" \
            or head[pe + 4:pe + 6] != b"\x64\x86":
        return ["not a 64-bit Windows program"]
    objdump = shutil.which(OBJDUMP)
    if objdump is None:
        return [f"{OBJDUMP} is missing (scripts/deps installs it)"]
    dump = subprocess.run([objdump, "-p", path], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, check=False).stdout.decode()
    dlls = re.findall(r"DLL Name: (\S+)", dump)
    if not dlls:
        problems.append("imports no DLL at all (the dump found none)")
    for dll in dlls:
        if dll.lower() not in SYSTEM_DLLS:
            problems.append(f"needs {dll}, which Windows does not ship")
    return problems


def check_text(path, name):
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    if not data:
        return ["empty"]
    if not data.endswith(b"\r\n"):
        problems.append("does not end in CR LF")
    if b"\n" in data.replace(b"\r\n", b""):
        problems.append("has a line feed without CR")
    if b"\b" in data:
        problems.append("has overstrike backspaces")
    if re.search(rb"(^|\n)\.[A-Za-z]{1,2}( |\r)", data):
        problems.append("has roff requests left")
    page = re.fullmatch(r"doc/(.+)\.([1-9])\.txt", name)
    if page:
        title = f"{page.group(1).upper()}({page.group(2)})".encode()
        if not data.split(b"\r\n", 1)[0].startswith(title):
            problems.append(f"does not begin with the page title {title.decode()}")
    present, absent = WINDOWS_WORDING.get(name, ([], []))
    flowing = re.sub(rb"\s+", b" ", data)
    for text in present:
        if text not in flowing:
            problems.append(f"does not say \"{text.decode()}\"")
    for text in absent:
        if text in flowing:
            problems.append(f"says \"{text.decode()}\", as on POSIX")
    if name == "doc/orvo.1.txt":
        problems += check_examples_order(data)
    return problems


def check_examples_order(data):
    """The EXAMPLES of the Windows orvo.1 begin with Windows commands: the
    first command line there is one of cmd's, before any shell's "$ "."""
    section = re.search(rb"\r\nEXAMPLES\r\n(.*?)\r\n[A-Z][A-Z ]+\r\n", data,
                        re.S)
    if section is None:
        return ["has no EXAMPLES section"]
    commands = [line.strip() for line in section.group(1).split(b"\r\n")
                if re.match(rb"\s*(\$ |C:\\)", line)]
    if not commands or not commands[0].startswith(b"C:\\"):
        first = commands[0].decode() if commands else "none"
        return [f"EXAMPLES begin with a shell's command ({first}), not "
                f"with a Windows one"]
    return []


def library_names():
    """The database files of the sample library: its notes stay behind."""
    source = os.path.join(ROOT, "examples", "library")
    return sorted(n for n in os.listdir(source)
                  if not n.endswith(".md") and not n.startswith("."))


def check_library(top):
    problems = []
    source = os.path.join(ROOT, "examples", "library")
    for name in library_names():
        with open(os.path.join(source, name), "rb") as f:
            expected = f.read()
        try:
            with open(os.path.join(top, "library", name), "rb") as f:
                actual = f.read()
        except FileNotFoundError:
            problems.append(f"library/{name}: missing")
            continue
        if actual != expected:
            problems.append(f"library/{name}: differs from examples/library")
    return problems


def check_contents(zip_path, into):
    """Unpacks and checks the zip; returns (its top folder, a list of
    (check name, problems))."""
    results = []
    top, problems = unpack(zip_path, into)
    results.append(("zip.one_folder", problems))
    if problems:
        return None, results
    with open(os.path.join(HERE, "zip_contents"), encoding="utf-8") as f:
        wanted = []
        for line in f:
            line = line.strip()
            if line == "library/*":
                wanted += ["library/" + n for n in library_names()]
            elif line and not line.startswith("#"):
                wanted.append(line)
    found = listed_files(top)
    problems = [f"missing: {n}" for n in wanted if n not in found]
    problems += [f"not expected: {n}" for n in found if n not in wanted]
    results.append(("zip.contents", problems))
    for name in found:
        path = os.path.join(top, *name.split("/"))
        if name.endswith(".exe"):
            results.append((f"zip.{name}", check_program(path)))
        elif name.endswith(".txt"):
            results.append((f"zip.{name}", check_text(path, name)))
    results.append(("zip.library", check_library(top)))
    return top, results
