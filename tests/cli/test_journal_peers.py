"""tallimon export journal read by the real ledger and hledger: for the demo
books, for generated years starting in January and in July, and for awkward
books, each tool's balance of every account in every month of the fiscal
year equals the month total in SUMMARY.TMD to the cent (expenses as debits,
income as credits); each tool's income statement equals `tallimon print
pl-summary` for every month and the year (P/E accounts 49-60 are outside
it); hledger's strict check and ledger's pass, ledger keeps
the cents, both read the same payees, and neither says a word on stderr."""

import collections
import os
import re
import subprocess
import sys
import tempfile
from decimal import Decimal

import books_fixture as bf

ZERO = Decimal("0.00")


def declared_accounts(journal):
    """{journal account name: ("P/E" or "S/I", number)} from the
    declarations, each preceded by its "; P/E account N" line."""
    names, kind = {}, None
    for line in journal.splitlines():
        if line.startswith("; P/E account ") or line.startswith("; S/I account "):
            kind = (line[2:5], int(line.split()[-1]))
        elif line.startswith("account ") and kind:
            names[line[len("account "):]] = kind
            kind = None
    return names


def tool_output(args):
    done = subprocess.run(args, capture_output=True, text=True, env=dict(os.environ, LANG="C.UTF-8"))
    if done.returncode != 0 or done.stderr.strip():
        sys.exit("FAIL: %s said (exit %d):\n%s" % (" ".join(args), done.returncode, done.stderr))
    return done.stdout


def ledger_balances(path):
    out = tool_output(["ledger", "-f", path, "register", "--monthly",
                       "--format", "%(format_date(date, \"%Y-%m\"))\t%(account)\t%(quantity(scrub(display_amount)))\n"])
    sums = collections.defaultdict(Decimal)
    for line in out.splitlines():
        month, account, amount = line.split("\t")
        sums[(account, month)] += Decimal(amount)
    return sums


def hledger_balances(path, begin, end):
    import csv
    out = tool_output(["hledger", "-f", path, "balance", "--monthly", "--flat", "--no-total", "--output-format", "csv",
                       "--begin", begin, "--end", end])
    rows = list(csv.reader(out.splitlines()))
    months = rows[0][1:]
    sums = {}
    for row in rows[1:]:
        for month, amount in zip(months, row[1:]):
            sums[(row[0], month)] = Decimal(amount.replace("$", "") or "0")
    return sums


def program_pl(folder):
    """[P/L of months 1..12, the year's] from tallimon print pl-summary: the
    first "P" line holds the quarters and the year, the next four each
    quarter's months, each beside its year to date."""
    lines = bf.tallimon(folder, "print", "pl-summary", "--date", "01-02-2027").decode("utf-8").split("\r\n")
    # A figure too wide for its mask is printed whole after a "%".
    figures = [[Decimal(f.strip("%").replace(",", "")) for f in line.split()[1:]]
               for line in lines if line.startswith("P ")]
    months = [f for quarter in figures[1:] for f in quarter[0::2]]
    return months + [figures[0][4]]


def ledger_pl(path, months):
    """Income and expenses as ledger reads them (the accounts under Income
    and Expenses), as profit: [months 1..12, the year's]."""
    out = tool_output(["ledger", "-f", path, "register", "^Income", "^Expenses", "--monthly",
                       "--format", "%(format_date(date, \"%Y-%m\"))\t%(quantity(scrub(display_amount)))\n"])
    sums = collections.defaultdict(Decimal)
    for line in out.splitlines():
        month, amount = line.split("\t")
        sums[month] -= Decimal(amount)
    pl = [sums[m] for m in months]
    return pl + [sum(pl)]


def hledger_pl(path, begin, end):
    """hledger incomestatement's "Net:" row: [months 1..12, the year's]."""
    import csv
    out = tool_output(["hledger", "-f", path, "incomestatement", "--monthly", "--output-format", "csv",
                       "--begin", begin, "--end", end])
    net = [row for row in csv.reader(out.splitlines()) if row and row[0] == "Net:"][0]
    pl = [Decimal(f.replace("$", "") or "0") for f in net[1:13]]
    return pl + [sum(pl)]


def strictly_read(path, folder):
    """hledger's strict check (every account and commodity declared),
    ledger's strict reading (a warning for each one undeclared), ledger's
    amounts to the cent, and the same payees, whole, in both. The number
    of faults found."""
    wrong = 0
    tool_output(["hledger", "-f", path, "check", "--strict"])
    # A note is free text, and ledger takes a "word:" in it for a tag it
    # was not told of; any other warning is about an account or commodity.
    done = subprocess.run(["ledger", "-f", path, "--strict", "balance"], capture_output=True, text=True)
    warnings = [w for w in done.stderr.splitlines() if w.strip() and "Unknown metadata tag" not in w]
    if done.returncode != 0 or warnings:
        wrong += 1
        print("%s: ledger --strict says %s" % (folder, warnings[:5]))
    amounts = tool_output(["ledger", "-f", path, "register", "--format", "%(display_amount)\n"]).split()
    rounded = [a for a in amounts if not re.fullmatch(r"\$-?[0-9]+\.[0-9]{2}", a)]
    if rounded:
        wrong += 1
        print("%s: ledger shows amounts %s" % (folder, rounded[:5]))
    # Ledger keeps a payee whole; hledger splits one at "|". A transaction
    # without a payee: ledger names it so, hledger not at all.
    ledger_payees = set(p if p != "<Unspecified payee>" else "" for p in
                        tool_output(["ledger", "-f", path, "payees"]).splitlines())
    hledger_payees = set(tool_output(["hledger", "-f", path, "payees"]).splitlines())
    if ledger_payees != hledger_payees:
        wrong += 1
        print("%s: payees only ledger reads %s, only hledger %s" %
              (folder, sorted(ledger_payees - hledger_payees)[:5], sorted(hledger_payees - ledger_payees)[:5]))

    return wrong


def check_books(folder, tools):
    data = bf.tallimon(folder, "export", "journal")
    if bf.stray_controls(data):
        sys.exit("FAIL: %s: control bytes %s in the journal" % (folder, bf.stray_controls(data)))
    journal = data.decode("utf-8")
    path = os.path.join(folder, "books.journal")
    open(path, "w", encoding="utf-8").write(journal)
    start, year, totals = bf.read_summary(folder)
    months = ["%04d-%02d" % ym for ym in bf.fiscal_months(start, year)]
    accounts = declared_accounts(journal)
    if len(accounts) != 75 or len(set(accounts.values())) != 75:
        sys.exit("FAIL: %s: the journal declares %d accounts, not the 75 of the books" % (folder, len(accounts)))
    ny, nm = bf.fiscal_months(start, year)[11]
    end = "%04d-%02d-01" % (ny + nm // 12, nm % 12 + 1)
    results = {}
    if "ledger" in tools:
        results["ledger"] = ledger_balances(path)
    if "hledger" in tools:
        results["hledger"] = hledger_balances(path, months[0] + "-01", end)
    wrong = 0
    for tool, balances in results.items():
        for name, (kind, number) in accounts.items():
            for m, month in enumerate(months, start=1):
                total = totals[(kind, number, m)]
                want = total if kind == "P/E" else -total
                got = balances.get((name, month), ZERO)
                if got != want:
                    wrong += 1
                    if wrong <= 10:
                        print("%s: %s %s %s %d (%s) in %s: %s, the books %s" %
                              (folder, tool, kind, "account", number, name, month, got, want))
        nonzero = sum(1 for v in totals.values() if v != 0)
        print("%s: %s checked on %d accounts x 12 months (%d non-zero totals)" %
              (os.path.basename(folder), tool, len(accounts), nonzero))
    want = program_pl(folder)
    statements = {}
    if "ledger" in tools:
        statements["ledger"] = ledger_pl(path, months)
    if "hledger" in tools:
        statements["hledger"] = hledger_pl(path, months[0] + "-01", end)
    for tool, got in statements.items():
        for m, (g, w) in enumerate(zip(got, want), start=1):
            if g != w:
                wrong += 1
                print("%s: %s's income statement for %s: %s, the program's P/L %s" %
                      (folder, tool, months[m - 1] if m <= 12 else "the year", g, w))
    if len(tools) == 2:
        wrong += strictly_read(path, folder)
    return wrong


def main():
    have, missing = bf.peers_or_skip(["ledger", "hledger"])
    if not have:
        return bf.SKIP
    with tempfile.TemporaryDirectory() as tmp:
        sets = [
            bf.demo_books(os.path.join(tmp, "demo")),
            bf.generated_books(os.path.join(tmp, "gen-jan"), seed=3),
            bf.generated_books(os.path.join(tmp, "gen-jul"), seed=4, start_month=7),
            bf.awkward_books(os.path.join(tmp, "awkward")),
        ]
        wrong = sum(check_books(folder, have) for folder in sets)
    if wrong:
        print("FAIL: %d month balances, income statements or readings differ from the books" % wrong)
        return 1
    return bf.SKIP if missing else 0


if __name__ == "__main__":
    sys.exit(main())
