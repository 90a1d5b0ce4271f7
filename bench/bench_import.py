#!/usr/bin/env python3
"""The import's row of make bench: a year's bank statement (2,400 rows)
imported into a generated year as a preview and with --apply, beside
hledger import --dry-run of the same CSV with an equivalent rules file.

    python3 bench/bench_import.py BUILD [--quick]

run_bench.py calls add_rows(table, ctx); on its own the module builds its
own context and prints its rows.

The books: a generated year with 100 P/E and 100 detailed S/I entries a
month. The statement: the year's P/E entries as the bank shows them
(posted up to three days later, so each must be found in the books; the
refunds left out), then new payments and deposits by turns up to 2,400
rows; --apply writes those new rows into twelve months and the summary.
"""

import csv
import io
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

IMPORT_SPEEDUP = 20.0
PAYEES = [("ACME SUPPLY", "P/E 12", "Expenses:Supplies"), ("VALLEY MILLS", "P/E 26", "Expenses:Ingredients"),
          ("CITY POWER", "P/E 44", "Expenses:Utilities"), ("CAFE ORDER", "S/I 1", "Income:Sales"),
          ("STRIPE PAYOUT", "S/I 3", "Income:Online")]


def make_inputs(ctx, workdir):
    """(base books with room, statement path, tallimon rules, hledger rules, journal)."""
    books = os.path.join(workdir, "import-books")
    subprocess.run([ctx["genbooks"], books, "--entries", "100", "--seed", "11"], check=True,
                   stdout=subprocess.DEVNULL)
    exported = subprocess.run([ctx["tallimon"], "-C", books, "export", "csv"], check=True, capture_output=True).stdout
    rng = random.Random(5)
    rows = []
    for r in csv.DictReader(io.StringIO(exported.decode("utf-8"))):
        # A negative P/E entry (a refund) is money in: not in this statement.
        if r["kind"] != "P/E" or r["amount"].startswith("-"):
            continue
        y, m, d = (int(x) for x in r["date"].split("-"))
        posted = min(d + rng.randint(0, 3), 28 if m == 2 else 30)
        rows.append(("%04d-%02d-%02d" % (y, m, posted), r["payee"], "-" + r["amount"]))
    matched = len(rows)
    year = int(rows[0][0][:4])
    # New rows up to 2,400 in all, payments and deposits by turns, spread
    # over the twelve months.
    for k in range(2400 - len(rows)):
        m, out = k % 12 + 1, (k // 12) % 2 == 0
        payee = PAYEES[k % 3] if out else PAYEES[3 + k % 2]
        cents = rng.randint(100, 99999)
        rows.append(("%04d-%02d-%02d" % (year, m, rng.randint(1, 28)), "%s %04d" % (payee[0], k),
                     "%s%d.%02d" % ("-" if out else "", cents // 100, cents % 100)))
    statement = os.path.join(workdir, "year.csv")
    with open(statement, "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(["Date", "Description", "Amount"])
        w.writerows(rows)
    rules = os.path.join(workdir, "year.tallimon.rules")
    with open(rules, "w") as f:
        for payee, account, _ in PAYEES:
            f.write("payee %s => %s\n" % (payee, account))
    hrules = os.path.join(workdir, "year.hledger.rules")
    with open(hrules, "w") as f:
        f.write("skip 1\nfields date, description, amount\ndate-format %Y-%m-%d\naccount1 Assets:Bank\n"
                "account2 Expenses:Unknown\n")
        for payee, _, account in PAYEES:
            f.write("if %s\n  account2 %s\n" % (payee, account))
    journal = os.path.join(workdir, "import-books.journal")
    with open(journal, "wb") as f:
        f.write(subprocess.run([ctx["tallimon"], "-C", books, "export", "journal"], check=True,
                               capture_output=True).stdout)
    return books, statement, rules, hrules, journal, len(rows), matched


def timed(args, runs, prepare=None, ok=(0,)):
    """Mean seconds of a command over runs; None when it fails."""
    times = []
    for _ in range(runs):
        if prepare:
            prepare()
        start = time.perf_counter()
        done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        if done.returncode not in ok:
            sys.stderr.write("%s failed (%d): %s\n" % (" ".join(args), done.returncode, done.stderr.decode()))
            return None
    return statistics.mean(times)


def interleaved(commands, runs):
    """Median seconds of each command, by name, run in turns: each round
    runs every command once, so that a drift of the machine's load moves
    them alike. commands: (name, args, prepare or None); prepare runs
    before its command, off the clock. A command that fails is left out."""
    times = {name: [] for name, _, _ in commands}
    failed = set()
    for _ in range(runs):
        for name, args, prepare in commands:
            if name in failed:
                continue
            if prepare:
                prepare()
            start = time.perf_counter()
            done = subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            elapsed = time.perf_counter() - start
            if done.returncode != 0:
                sys.stderr.write("%s failed (%d): %s\n" % (" ".join(args), done.returncode, done.stderr.decode()))
                failed.add(name)
                continue
            times[name].append(elapsed)
    return {name: statistics.median(values) for name, values in times.items() if name not in failed and values}


def add_rows(table, ctx):
    workdir = os.path.join(ctx["workdir"], "import")
    os.makedirs(workdir, exist_ok=True)
    runs = 3 if ctx["quick"] else 15
    base, statement, rules, hrules, journal, count, matched = make_inputs(ctx, workdir)
    books = os.path.join(workdir, "books")

    def fresh():
        shutil.rmtree(books, ignore_errors=True)
        shutil.copytree(base, books)
        # The copy's own writes reach the disk before the clock starts.
        os.sync()

    fresh()
    tallimon = ctx["tallimon"]
    # Both on a fresh copy of the books: the preview must not see what the
    # last round's --apply wrote.
    commands = [("preview", [tallimon, "-C", books, "import", statement, "--rules", rules], fresh),
                ("apply", [tallimon, "-C", books, "import", statement, "--rules", rules, "--apply"], fresh)]
    hledger = shutil.which("hledger")
    if hledger:
        commands.append(("hledger", [hledger, "-f", journal, "import", "--dry-run", "--rules-file", hrules, statement],
                         None))
    t = interleaved(commands, runs)
    preview, apply, against = t.get("preview"), t.get("apply"), t.get("hledger")
    table.section("Import of a year's bank statement (%d CSV rows, %d of them in the books; "
                  "the commands in turns, medians of %d rounds)" % (count, matched, runs))
    for name, value in (("import preview", preview), ("import --apply", apply)):
        if value is None:
            table.row(name, "failed", status="FAIL")
            continue
        if against:
            ratio = against / value
            table.row(name, "%.1f ms" % (value * 1000), "hledger import --dry-run %.0f ms" % (against * 1000),
                      "%.0fx" % ratio, ">= %.0fx" % IMPORT_SPEEDUP, "ok" if ratio >= IMPORT_SPEEDUP else "MISSED")
        else:
            table.row(name, "%.1f ms" % (value * 1000), "hledger not installed", status="skipped")
    fresh()
    add_rule_rows(table, ctx, books)
    add_memory_rows(table, ctx, books)


def add_rule_rows(table, ctx, books):
    """50,000 payee rules against 50,000 rows, each row's payee the words of
    one rule near the file's end: what finding a payee's rule costs. No
    year holds 50,000 entries, so the preview ends refusing the full months
    (status 2) after every row was decided."""
    workdir = os.path.join(ctx["workdir"], "import-rules")
    os.makedirs(workdir, exist_ok=True)
    count = 50000
    rng = random.Random(9)
    words = ["".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(8)) for _ in range(count)]
    rules = os.path.join(workdir, "many.rules")
    with open(rules, "w") as f:
        for k, w in enumerate(words):
            f.write("payee %s SHOP => P/E %d\n" % (w, k % 60 + 1))
    statement = os.path.join(workdir, "many.csv")
    with open(statement, "w", newline="") as f:
        out = csv.writer(f)
        out.writerow(["Date", "Description", "Amount"])
        for k in range(count):
            out.writerow(["2026-%02d-%02d" % (k % 12 + 1, k % 28 + 1), "POS %s SHOP %d" % (words[count - 1 - k % 100], k),
                          "-%d.%02d" % (k % 900 + 1, k % 100)])
    runs = 1 if ctx["quick"] else 3
    value = timed([ctx["tallimon"], "-C", books, "import", statement, "--rules", rules], runs, ok=(2,))
    table.section("Import with many payee rules (%d rules, %d rows)" % (count, count))
    if value is None:
        table.row("import preview", "failed", status="FAIL")
    else:
        # One rule after another took a minute here; through the index it
        # is the reading of 100,000 lines.
        table.row("import preview", "%.0f ms" % (value * 1000), target="< 2 s",
                  status="ok" if value < 2.0 else "MISSED")


# What a large statement may take, beside its size: a few times the file
# and a fixed amount for the program and the books.
MEMORY_TIMES_FILE = 3.0
MEMORY_FIXED_MIB = 16.0


def add_memory_rows(table, ctx, books):
    """The peak resident memory of the preview and --apply of a statement of
    many years, 600,000 rows (20 MB): those of other years left out, 120 of
    the books' year written. peak-rss (bench/peak_rss.c) forks the command
    from a small process of its own, so the figure is tallimon's alone."""
    peak_rss = os.path.join(os.path.dirname(ctx["tallimon"]), "bench", "peak-rss")
    if not os.path.exists(peak_rss):
        return
    workdir = os.path.join(ctx["workdir"], "import-memory")
    os.makedirs(workdir, exist_ok=True)
    exported = subprocess.run([ctx["tallimon"], "-C", books, "export", "csv"], check=True,
                              capture_output=True).stdout.decode("utf-8")
    year = int(next(csv.DictReader(io.StringIO(exported)))["date"][:4])
    rng = random.Random(3)
    statement = os.path.join(workdir, "years.csv")
    count = 600000
    with open(statement, "w", newline="") as f:
        f.write("Date,Description,Amount\n")
        for k in range(count):
            y = year if k % 5000 == 0 else year - 1 - k % 9
            payee = PAYEES[k % 3][0]
            f.write("%04d-%02d-%02d,%s %d,-%d.%02d\n" % (y, k % 12 + 1, rng.randint(1, 28), payee, k % 1000,
                                                      rng.randint(1, 999), rng.randint(0, 99)))
    rules = os.path.join(workdir, "years.rules")
    with open(rules, "w") as f:
        for payee, account, _ in PAYEES:
            f.write("payee %s => %s\n" % (payee, account))
    size_mib = os.path.getsize(statement) / (1 << 20)
    limit = MEMORY_TIMES_FILE * size_mib + MEMORY_FIXED_MIB
    table.section("Memory of a statement of many years (%d rows, %.1f MiB)" % (count, size_mib))
    copy = os.path.join(workdir, "books")
    for name, extra in (("import preview", []), ("import --apply", ["--apply"])):
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(books, copy)
        try:
            kib = int(subprocess.run([peak_rss, ctx["tallimon"], "-C", copy, "import", statement, "--rules", rules]
                                     + extra, stdout=subprocess.PIPE, check=True, text=True).stdout)
        except subprocess.CalledProcessError:
            table.row("peak RSS, " + name, "failed", status="FAIL")
            continue
        mib = kib / 1024
        table.row("peak RSS, " + name, "%.0f MiB" % mib, "%.1fx the file" % (mib / size_mib), "",
                  "<= %.0fx + %.0f MiB" % (MEMORY_TIMES_FILE, MEMORY_FIXED_MIB), "ok" if mib <= limit else "MISSED")


class _PrintTable:
    def section(self, title):
        print(title)

    def row(self, what, measured, against="", ratio="", target="", status=""):
        print("  " + "  ".join(str(x) for x in (what, measured, against, ratio, target, status) if x != ""))


def main(argv):
    if len(argv) < 2:
        sys.exit("usage: bench_import.py BUILD [--quick]")
    build = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory() as workdir:
        ctx = {"tallimon": os.path.join(build, "tallimon"), "genbooks": os.path.join(build, "tools", "tallimon-genbooks"),
               "workdir": workdir, "books": None, "quick": "--quick" in argv, "hyperfine": shutil.which("hyperfine")}
        add_rows(_PrintTable(), ctx)


if __name__ == "__main__":
    main(sys.argv)
