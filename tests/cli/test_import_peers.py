"""A statement imported into books that never saw it, then exported with
tallimon export journal: ledger's and hledger's balances of the expense
and the income accounts equal the statement's own sums of money out and
money in, per month and for the year, to the cent."""

import collections
import csv
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal

import books_fixture as bf

PAYEES = [("ACME SUPPLY", "P/E 12"), ("Valley Mills", "P/E 26"), ("City Power & Light", "P/E 44"),
          ("Caf\u00e9 M\u00fcller", "P/E 30"), ("Walk-in sales", "S/I 1"), ("Stripe payout", "S/I 3")]


def statement(seed):
    """The CSV text and {month "2026-MM": (out, in)} of its rows in the year."""
    rng = random.Random(seed)
    rows, sums = [], collections.defaultdict(lambda: [Decimal(0), Decimal(0)])
    for i in range(400):
        payee, account = PAYEES[rng.randrange(len(PAYEES))]
        month, day = rng.randint(1, 12), rng.randint(1, 28)
        cents = rng.randint(1, 500000)
        amount = Decimal(cents) / 100 * (-1 if account.startswith("P/E") else 1)
        rows.append("2026-%02d-%02d,\"%s\",%s" % (month, day, payee, amount))
        sums["2026-%02d" % month][0 if amount < 0 else 1] += abs(amount)
    # Two rows outside the fiscal year are left out of the books and the sums.
    rows += ["2025-12-31,ACME SUPPLY,-5.00", "2027-01-01,Walk-in sales,7.00"]
    return "Date,Description,Amount\n" + "\n".join(rows) + "\n", sums


def tool(args):
    done = subprocess.run(args, capture_output=True, text=True, env=dict(os.environ, LANG="C.UTF-8"))
    if done.returncode != 0 or done.stderr.strip():
        sys.exit("FAIL: %s said (exit %d):\n%s" % (" ".join(args), done.returncode, done.stderr))
    return done.stdout


def postings(name, path):
    """(month, account, amount) of every posting, as the tool reads them."""
    if name == "ledger":
        out = tool(["ledger", "-f", path, "register", "--format",
                    "%(format_date(date, \"%Y-%m\"))\t%(account)\t%(quantity(scrub(display_amount)))\n"])
        return [tuple(line.split("\t")) for line in out.splitlines()]
    out = tool(["hledger", "-f", path, "register", "-O", "csv"])
    return [(r["date"][:7], r["account"], r["amount"]) for r in csv.DictReader(io.StringIO(out))]


def number(amount):
    """A posting's amount without the journal's currency sign and grouping."""
    return Decimal(amount.replace("$", "").replace(",", ""))


def main():
    tools, missing = bf.peers_or_skip(["ledger", "hledger"])
    if not tools:
        return bf.SKIP
    with tempfile.TemporaryDirectory() as tmp:
        books = os.path.join(tmp, "books")
        shutil.copytree(os.path.join(bf.SOURCE, "data", "starter"), books)
        with open(os.path.join(books, "import.rules"), "w", encoding="utf-8") as f:
            for payee, account in PAYEES:
                f.write("payee %s => %s\n" % (payee, account))
        text, sums = statement(7)
        path = os.path.join(tmp, "year.csv")
        open(path, "w", encoding="utf-8").write(text)
        bf.tallimon(books, "import", path, "--apply")
        journal = os.path.join(tmp, "books.journal")
        open(journal, "wb").write(bf.tallimon(books, "export", "journal"))
        wrong = 0
        for name in tools:
            got = collections.defaultdict(lambda: [Decimal(0), Decimal(0)])
            for month, account, amount in postings(name, journal):
                if account.startswith("Expenses:"):
                    got[month][0] += number(amount)
                elif account.startswith("Income:"):
                    got[month][1] -= number(amount)
            for month in sorted(set(sums) | set(got)):
                if got[month] != sums[month]:
                    wrong += 1
                    print("FAIL: %s %s: out %s in %s, the statement says out %s in %s" %
                          (name, month, got[month][0], got[month][1], sums[month][0], sums[month][1]))
            total = [sum(v[k] for v in got.values()) for k in (0, 1)]
            want = [sum(v[k] for v in sums.values()) for k in (0, 1)]
            if total != want:
                wrong += 1
                print("FAIL: %s: the year's out %s in %s, the statement's %s %s" % (name, *total, *want))
        if wrong:
            return 1
    print("import then export journal: %s agree with the statement%s" %
          (" and ".join(tools), " (%s not installed)" % ", ".join(missing) if missing else ""))
    return 77 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
