"""tallimon export csv read back with Python's csv module: the header row,
nine fields a row, ISO dates inside the fiscal year, amounts as plain
decimals with a point, texts with commas and code-page-437 characters
intact, texts that a spreadsheet would run as formulas kept texts by a
leading "'", and per month and account the rows add up to the summary's totals."""

import collections
import csv
import datetime
import io
import os
import re
import sys
import tempfile
from decimal import Decimal

import books_fixture as bf

HEADER = ["month", "date", "kind", "payee", "comment", "check", "account number", "account title", "amount"]
AMOUNT = re.compile(r"-?[0-9]+\.[0-9]{2}")


def check_books(folder):
    data = bf.tallimon(folder, "export", "csv")
    failures = []
    if not data.endswith(b"\r\n") or b"\n" in data.replace(b"\r\n", b""):
        failures.append("rows do not all end in CR LF")
    if bf.stray_controls(data):
        failures.append("control bytes %s in the CSV" % bf.stray_controls(data))
    rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    if rows[0] != HEADER:
        failures.append("header %r" % rows[0])
    start, year, totals = bf.read_summary(folder)
    months = bf.fiscal_months(start, year)
    sums = collections.defaultdict(Decimal)
    for number, row in enumerate(rows[1:], start=2):
        if len(row) != 9:
            failures.append("row %d has %d fields" % (number, len(row)))
            continue
        month, date, kind, payee, comment, check, account, title, amount = row
        m = bf.MONTHS.index(month) if month in bf.MONTHS else -1
        fiscal = [i for i, ym in enumerate(months, start=1) if ym[1] == m + 1]
        when = datetime.date.fromisoformat(date)
        if not fiscal or (when.year, when.month) != months[fiscal[0] - 1]:
            failures.append("row %d: %s dated %s" % (number, month, date))
            continue
        if not AMOUNT.fullmatch(amount):
            failures.append("row %d: amount %r" % (number, amount))
            continue
        if kind == "Quick S/I" and (payee or check):
            failures.append("row %d: a quick amount with a payee or check" % number)
        group = {"P/E": "P/E", "Detailed S/I": "S/I", "Quick S/I": "S/I"}.get(kind)
        if group is None:
            failures.append("row %d: kind %r" % (number, kind))
            continue
        sums[(group, int(account), fiscal[0])] += Decimal(amount)
    for key, total in totals.items():
        if sums.get(key, Decimal("0.00")) != total:
            failures.append("%s account %d month %d: rows add up to %s, the summary says %s" %
                            (key[0], key[1], key[2], sums.get(key, 0), total))
    return rows, failures


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for folder in [bf.demo_books(os.path.join(tmp, "demo")),
                       bf.generated_books(os.path.join(tmp, "gen-jul"), seed=5, start_month=7),
                       bf.awkward_books(os.path.join(tmp, "awkward"))]:
            rows, found = check_books(folder)
            failures += ["%s: %s" % (os.path.basename(folder), f) for f in found]
            print("%s: %d rows read" % (os.path.basename(folder), len(rows) - 1))
        # The awkward books' texts come back as they stand in the books.
        by_payee = {row[3]: row for row in rows[1:]}
        expected = [
            ("Comma, Quote Ltd", "comment", "flour, sugar"),
            ("(Cash) Bob; and co", "comment", "[2026-05-01] moved?"),
            ("Café order", "account title", ""),  # S/I 3 has a blank title
            ("Café order", "amount", "12.00"),
            ("Late filer", "comment", "typed as the 30th (entered as FEB 30)"),
            ("Late filer", "date", "2026-02-28"),
            ("Walk-in, sale", "account title", "Misc"),
            # A text a spreadsheet would run as a formula is kept a text;
            # amounts stay numbers, negative ones too.
            ("'=HYPERLINK(http://x.test)", "comment", "'@SUM(A1:A9)"),
            ("'=HYPERLINK(http://x.test)", "check", "'-12"),
            ("'+cmd|' /C calc'!A0", "comment", "'=1+1"),
            ("'+cmd|' /C calc'!A0", "account title", "'=Fees"),
            ("'+cmd|' /C calc'!A0", "amount", "-3.50"),
            ("'-2+3", "check", "'+1"),
            # ESC and BEL as the screens show them, as arrows and bullets.
            ("\u2190]0;owned\u2022Evil", "comment", "\u2190]52;c;eA==\u2022\u2190[2J"),
        ]
        for payee, field, want in expected:
            row = by_payee.get(payee)
            got = row[HEADER.index(field)] if row else None
            if got != want:
                failures.append("awkward: %s's %s: %r, not %r" % (payee, field, got, want))
    for f in failures[:20]:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
