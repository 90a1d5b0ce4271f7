"""tallimon import waiting for its statement or rules: standard input that
nothing has been written to, and named pipes that no program has opened
for writing yet, as the statement and as --rules. Each waits without
holding the books' lock (a second writer runs meanwhile), says on standard
error what it waits for once it has waited a few seconds, and imports what
comes in once it comes."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import books_fixture as bf

fail = bf.fail

STATEMENT = b"Date,Description,Amount\n2026-01-03,CORNER SHOP,-12.34\n"
RULES = b"payee corner shop => P/E 5\n"


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return path


def main():
    if not bf.TALLIMON:
        print("usage: test_import_waiting.py TALLIMON SOURCE BUILD")
        return 2
    with tempfile.TemporaryDirectory() as tmp:
        cases = []  # (name, books, process, feed: what writes the awaited bytes, what it waits for)
        for name in ("standard input", "a named pipe as the statement", "a named pipe as the rules"):
            books = os.path.join(tmp, name.replace(" ", "_"))
            shutil.copytree(os.path.join(bf.SOURCE, "data", "starter"), books)
            fifo = os.path.join(tmp, name.replace(" ", "_") + ".fifo")
            os.mkfifo(fifo)
            if name == "standard input":
                write(os.path.join(books, "import.rules"), RULES)
                args, stdin, awaited, data = ["-", "--apply"], subprocess.PIPE, "standard input", STATEMENT
            elif name.endswith("statement"):
                write(os.path.join(books, "import.rules"), RULES)
                args, stdin, awaited, data = [fifo, "--apply"], subprocess.DEVNULL, fifo, STATEMENT
            else:
                statement = write(os.path.join(tmp, "statement.csv"), STATEMENT)
                args, stdin, awaited, data = [statement, "--rules", fifo, "--apply"], subprocess.DEVNULL, fifo, RULES
            process = subprocess.Popen([bf.TALLIMON, "-C", books, "import", *args], stdin=stdin,
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            cases.append((name, books, process, fifo, awaited, data))
        time.sleep(4)  # past the few seconds after which the wait is told
        for name, books, process, fifo, awaited, data in cases:
            if process.poll() is not None:
                fail("%s: ended (status %d) before anything was written" % (name, process.returncode))
                continue
            # A writer beside the waiting import: the books are not locked.
            repair = subprocess.run([bf.TALLIMON, "-C", books, "check", "--repair"], capture_output=True)
            if repair.returncode != 0:
                fail("%s: the books were held while the import waited: check --repair ended with %d\n%s"
                     % (name, repair.returncode, repair.stderr.decode()))
            given = None
            if name == "standard input":
                given = data
            else:
                with open(fifo, "wb") as f:  # the open waits for the import's side, which is open
                    f.write(data)
            try:
                out, err = process.communicate(given, timeout=60)
            except subprocess.TimeoutExpired:
                process.kill()
                out, err = process.communicate()
                fail("%s: still waiting after the bytes came" % name)
            out, err = out.decode(), err.decode()
            told = "Waiting for %s: nothing has been written to it yet...\n" % awaited
            if err != told:
                fail("%s: standard error is %r, not %r" % (name, err, told))
            if process.returncode != 0 or "Written: 1 new entry" not in out:
                fail("%s: status %d\n%s%s" % (name, process.returncode, out, err))
    return bf.verdict()


if __name__ == "__main__":
    sys.exit(main())
