"""Output that could not be written is a failure: every command, with its
standard output on a full disk (/dev/full) or closed, ends with status 2
and says so on standard error; a closed one is not taken by a file the
command opens (the books lock got the report)."""

import os
import subprocess
import sys
import tempfile

import books_fixture as bf

COMMANDS = [
    ["--help"],
    ["--version"],
    ["check"],
    ["export", "journal"],
    ["export", "csv"],
    ["print", "pl-summary"],
    ["print", "pe-entries", "--month", "FEB"],  # a small month: one buffer's worth
    ["print", "pe-entries", "--month", "FEB", "--cp437"],
]


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        books = bf.demo_books(os.path.join(tmp, "demo"))
        for args in COMMANDS:
            full = [bf.TALLIMON, "-C", books] + args
            with open("/dev/full", "w") as out:
                done = subprocess.run(full, stdout=out, stderr=subprocess.PIPE)
            err = done.stderr.decode(errors="replace")
            if done.returncode != 2 or err != "tallimon: cannot write to standard output: No space left on device\n":
                failures.append("%s > /dev/full: status %d, said %r" % (" ".join(args), done.returncode, err))
            # And with standard output closed.
            closed = subprocess.run(["bash", "-c", '"$@" >&-', "bash"] + full, stderr=subprocess.PIPE)
            err = closed.stderr.decode(errors="replace")
            if closed.returncode != 2 or err != "tallimon: cannot write to standard output: Bad file descriptor\n":
                failures.append("%s >&-: status %d, said %r" % (" ".join(args), closed.returncode, err))
            # Nor did the output go into a file the command opened in its place.
            # (the lock holds the pid of the program that holds it).
            lock = os.path.join(books, ".tallimon.lock")
            if os.path.exists(lock) and not open(lock, "rb").read().strip().isdigit():
                failures.append("%s >&-: the output went into the books lock" % " ".join(args))
                os.remove(lock)
            # The same command on a working output still succeeds.
            bf.tallimon(books, *args)
        # check --repair whose list of differences cannot be written
        # repairs nothing: the user never saw what it would change.
        summary = os.path.join(books, "SUMMARY.TMD")
        lines = open(summary, "rb").read().split(b"\r\n")
        lines[1] = b"1"
        spoiled = b"\r\n".join(lines)
        open(summary, "wb").write(spoiled)
        with open("/dev/full", "w") as out:
            done = subprocess.run([bf.TALLIMON, "-C", books, "check", "--repair"], stdout=out, stderr=subprocess.PIPE)
        if done.returncode != 2 or open(summary, "rb").read() != spoiled:
            failures.append("check --repair > /dev/full: status %d, the summary %s" %
                            (done.returncode, "kept" if open(summary, "rb").read() == spoiled else "rewritten"))
        # One rule for the commands that change the books: what is about to
        # change goes out first, and one whose output cannot be written
        # changes nothing. import --apply as check --repair above.
        statement = os.path.join(tmp, "statement.csv")
        rules = os.path.join(tmp, "import.rules")
        open(statement, "w").write("Date,Description,Amount\n2026-03-10,Valley Mills,-10.00\n")
        open(rules, "w").write("payee valley mills => P/E 40\n")
        def digest():
            return {n: open(os.path.join(books, n), "rb").read() for n in os.listdir(books) if n.endswith(".TMD")}
        before = digest()
        with open("/dev/full", "w") as out:
            done = subprocess.run([bf.TALLIMON, "-C", books, "import", statement, "--apply", "--rules", rules],
                                  stdout=out, stderr=subprocess.PIPE)
        if done.returncode != 2 or digest() != before:
            failures.append("import --apply > /dev/full: status %d, the books %s" %
                            (done.returncode, "kept" if digest() == before else "changed"))
        # A reader that has stopped (head -1): the command ends by SIGPIPE
        # without a word, as other tools do. The pipe's reading end is
        # closed before the command starts, so its first write meets it.
        reading, writing = os.pipe()
        os.close(reading)
        journal = subprocess.run([bf.TALLIMON, "-C", books, "export", "journal"], stdout=writing,
                                 stderr=subprocess.PIPE)
        os.close(writing)
        if journal.returncode != -13 or journal.stderr:
            failures.append("export journal | head -1: status %d, said %r" % (journal.returncode, journal.stderr))
    for f in failures:
        print("FAIL: " + f)
    print("%d commands tried on a full and a closed standard output" % len(COMMANDS))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
