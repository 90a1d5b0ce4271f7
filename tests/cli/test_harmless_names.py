"""Names from elsewhere in messages: a folder or file named with control
characters (a title sequence, a screen clear, a bidi override) reaches
neither standard output nor standard error raw, but written out visibly;
and the import's line about a kept year it cannot learn from says what
really happens (the import goes on, the file is left as it is)."""

import os
import shutil
import subprocess
import sys
import tempfile

import books_fixture as bf

FAILURES = []
HOSTILE = "\x1b]0;OWNED\x07\x1b[2J\u202e\x9b"
SHOWN = "\\x1B]0;OWNED\\x07\\x1B[2J\\u202E\\u009B"


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message)


def run(*args):
    done = subprocess.run([bf.TALLIMON, *args], capture_output=True)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def harmless(what, text):
    """No control character but the line end, and the name written out."""
    raw = [c for c in text if (ord(c) < 32 and c != "\n") or 0x7F <= ord(c) <= 0x9F or c == "\u202e"]
    if raw:
        fail("%s: control characters reach the terminal: %r" % (what, text))
    elif SHOWN not in text:
        fail("%s: the name is not shown: %r" % (what, text))
    else:
        print("ok: " + what)


def main():
    tmp = tempfile.mkdtemp(prefix="tallimon-names-")
    try:
        hostile = os.path.join(tmp, HOSTILE)
        status, out, err = run("-C", hostile, "check")
        if status != 2:
            fail("a folder that is not there: status %d" % status)
        harmless("check on a folder that is not there", err)

        # Books in a folder of that name, one of their files missing.
        shutil.copytree(os.path.join(bf.SOURCE, "data", "starter"), hostile)
        os.remove(os.path.join(hostile, "MAR.TMD"))
        status, out, err = run("-C", hostile, "export", "csv")
        if status != 2:
            fail("a missing month: status %d" % status)
        harmless("export csv of books with a file missing", err)
        shutil.copy(os.path.join(bf.SOURCE, "data", "starter", "MAR.TMD"), hostile)

        # A kept year of that name, holding a damaged month: the import
        # learns nothing from it, goes on, and leaves it as it is.
        books = os.path.join(tmp, "books")
        shutil.copytree(os.path.join(bf.SOURCE, "data", "starter"), books)
        kept = os.path.join(books, HOSTILE)
        shutil.copytree(os.path.join(bf.SOURCE, "data", "demo"), kept)
        with open(os.path.join(kept, "FEB.TMD"), "wb") as f:
            f.write(b"5000\r\n")
        statement = os.path.join(tmp, "statement.csv")
        with open(statement, "w") as f:
            f.write("Date,Description,Amount\n2026-01-03,Corner Shop,-12.34\n")
        status, out, err = run("-C", books, "import", statement)
        lines = [line for line in out.splitlines() if line.startswith("Learned nothing from")]
        if status == 2 or len(lines) != 1:
            fail("the import with a damaged kept year: status %d, output %r, errors %r" % (status, out, err))
        else:
            harmless("the import's line about a kept year", lines[0])
            line = lines[0]
            for words in ["FEB.TMD (damaged at line 1: ", "the import goes on without it and leaves the file as it is"]:
                if words not in line:
                    fail("the kept year's line lacks %r: %r" % (words, line))
            for words in ["has stopped", "restore"]:
                if words in line:
                    fail("the kept year's line says %r while the import goes on: %r" % (words, line))
            with open(os.path.join(kept, "FEB.TMD"), "rb") as f:
                if f.read() != b"5000\r\n":
                    fail("the kept year's month was changed")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if FAILURES:
        sys.exit(1)


main()
