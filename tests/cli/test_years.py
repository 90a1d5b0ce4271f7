"""The year of the books, read the same by every command: a year of four
digits (0001 to 9998) by all; any other text refused as damage by all
(status 2, naming SUMMARY.TMD and its first line); a blank year read by
check, print and the page, and refused by the exports that date entries
and by the import, as the manual says."""

import os
import shutil
import subprocess
import sys
import tempfile

import books_fixture as bf

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message)


def with_year(books, year):
    path = os.path.join(books, "SUMMARY.TMD")
    with open(path, "rb") as f:
        data = f.read()
    first, rest = data.split(b"\r\n", 1)
    name, month, _ = first.split(b",")
    with open(path, "wb") as f:
        f.write(b",".join([name, month, b'"' + year.encode() + b'"']) + b"\r\n" + rest)


def main():
    tmp = tempfile.mkdtemp(prefix="tallimon-years-")
    try:
        books = os.path.join(tmp, "books")
        shutil.copytree(os.path.join(bf.SOURCE, "data", "demo"), books)
        statement = os.path.join(tmp, "statement.csv")
        with open(statement, "w") as f:
            f.write("Date,Description,Amount\n2026-01-03,Corner Shop,-12.34\n")
        commands = [["check"], ["print", "pl-summary"], ["export", "html"], ["export", "csv"],
                    ["export", "journal"], ["import", statement, "--skip-unknown"]]
        dated = {"export csv", "export journal", "import"}
        for year in ["2026", "0001", "9998", "    ", "../.", "20X6", "0000", "9999", "26", "26  "]:
            with_year(books, year)
            for command in commands:
                name = " ".join(command[:2]) if command[0] != "import" else "import"
                done = subprocess.run([bf.TALLIMON, "-C", books, *command], capture_output=True)
                err = done.stderr.decode("utf-8", "replace")
                if year.strip() and (len(year.strip()) != 4 or year in ("0000", "9999") or not year.isdigit()):
                    want, words = 2, "SUMMARY.TMD is damaged (line 1: a year that is no calendar year"
                elif not year.strip() and name in dated:
                    want, words = 2, "SUMMARY.TMD gives no year"
                else:
                    want, words = None, None
                if want is None:
                    if done.returncode == 2:
                        fail("year %r: %s refuses the books: %s" % (year, name, err))
                elif done.returncode != want or words not in err:
                    fail("year %r: %s ended with %d: %s" % (year, name, done.returncode, err))
        if not FAILURES:
            print("ok: every command reads the same years")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if FAILURES:
        sys.exit(1)


main()
