"""tallimon import over statements laid out as banks, card issuers and a
payment processor write them (tests/cli/import_statements): each is read
right without rules, or refused with a message naming the rule and nothing
written, then read right with at most three rule lines; a second import
adds nothing and check agrees. Statements come also through a symbolic
link, standard input and a pipe."""

import csv
import hashlib
import io
import os
import shutil
import subprocess
import sys
import tempfile

import books_fixture as bf

HERE = os.path.abspath(os.path.join(bf.SOURCE, "tests", "cli", "import_statements"))
fail = bf.fail

# The accounts are no part of a layout: every case has them.
ACCOUNTS = """payee dairy fresh => P/E 5
payee dairy fresh => S/I 2
payee molkerei => P/E 5
payee city power => P/E 5
payee stadtwerke => P/E 5
payee check => P/E 6
payee corner cafe => P/E 5
payee bank lending => P/E 8
payee acme => S/I 2
"""

P, S = "P/E", "Detailed S/I"
MAY = [("2026-05-04", P, "DAIRY FRESH CO", "45.20"), ("2026-05-08", S, "ACME PAYROLL", "1500.00"),
       ("2026-05-11", P, "CITY POWER", "300.00")]
GERMAN = [("2026-05-04", P, "Molkerei Fr\u00f6hlich", "45.20"), ("2026-05-08", S, "ACME GmbH", "1500.00"),
          ("2026-05-11", P, "Stadtwerke S\u00fcd", "300.00")]

# (file, layout rules or None, words the refusal names, entries, statements taught first)
CASES = [
    ("us_checking.csv", None, None,
     [("2026-05-13", P, "DAIRY FRESH CO", "45.20"), ("2026-05-15", S, "ACME PAYROLL PPD ID:", "1500.00"),
      ("2026-05-20", P, "CHECK", "300.00")], None),
    ("us_checking_summary.csv", None, None,
     [("2026-05-04", P, "DAIRY FRESH CO PURCHASE", "45.20"), ("2026-05-08", S, "ACME PAYROLL DES:PAYROLL", "1500.00"),
      ("2026-05-11", P, "CITY POWER BILL PAYMENT", "300.00")], None),
    ("us_no_header.csv", "dates MDY\n", "'dates MDY'",
     [("2026-05-04", P, "DAIRY FRESH CO", "45.20"), ("2026-05-08", S, "ACME PAYROLL DIR DEP", "1500.00"),
      ("2026-05-11", P, "CHECK", "300.00")], None),
    ("card_charges_negative.csv", "payee payment thank you => skip\n", "import.rules",
     [("2026-05-03", P, "DAIRY FRESH CO", "45.20"), ("2026-05-10", S, "DAIRY FRESH CO", "12.00")], None),
    ("card_charges_positive.csv", "amounts negate\npayee payment thank you => skip\n", "'amounts negate'",
     [("2026-05-03", P, "DAIRY FRESH CO", "45.20"), ("2026-05-10", S, "DAIRY FRESH CO", "12.00"),
      ("2026-05-14", P, "CITY POWER", "80.00")], "teach.csv"),
    # Charges positive with no payee the books know: the "Type" column's
    # "Sale" and "Return" tell the signs; the card's payment is for a rule.
    ("card_sale_type.csv", "payee payment thank you => skip\n", "the positive amounts, negated",
     [("2026-05-03", P, "DAIRY FRESH CO", "45.20"), ("2026-05-10", S, "DAIRY FRESH CO", "12.00"),
      ("2026-05-14", P, "CITY POWER", "80.00")], None),
    # Unsigned amounts with DEBIT and CREDIT, and a CHECK that is neither:
    # read as written the debits would be income.
    ("us_type_unsigned.csv", "direction out check\n", "'direction out CHECK'",
     [("2026-05-13", P, "DAIRY FRESH CO", "45.20"), ("2026-05-15", S, "ACME PAYROLL", "1500.00"),
      ("2026-05-20", P, "CHECK", "300.00")], None),
    ("uk_value.csv", "dates DMY\n", "'dates DMY'",
     [("2026-05-03", P, "DAIRY FRESH CO", "45.20"), ("2026-05-08", S, "ACME PAYROLL", "1500.00"),
      ("2026-05-11", P, "CITY POWER", "300.00")], None),
    ("uk_debit_credit.csv", None, None,
     [("2026-05-13", P, "DAIRY FRESH CO", "45.20"), ("2026-05-15", S, "ACME PAYROLL", "1500.00"),
      ("2026-05-20", P, "CITY POWER", "300.00")], None),
    # Its "Umsatz vorgemerkt" rows are not booked: left out without a rule.
    ("de_savings_bank.csv", None, None, GERMAN, None),
    ("de_direct_bank.csv", None, None, GERMAN, None),
    # Unsigned "Umsatz" with S and H in "Soll/Haben", two-digit years, Latin-1.
    ("de_soll_haben.csv", None, None, GERMAN, None),
    ("fr_debit_credit.csv", None, None, MAY, None),
    ("nl_af_bij.csv", None, None,
     [("2026-05-04", P, "DAIRY FRESH CO", "45.20"), ("2026-05-08", S, "ACME PAYROLL", "1500.00"),
      ("2026-05-11", P, "BANK LENDING", "642.50")], None),
    ("processor.csv", "status Completed\namount gross\nfee => P/E 7\n", "'amount gross'",
     [("2026-05-14", P, "Corner Cafe", "12.50"), ("2026-05-15", S, "Acme Client", "100.00"),
      ("2026-05-15", P, "Fee: Acme Client", "3.20")], None),
    # Rows of two currencies, with the conversions between them: one is taken.
    ("processor_currencies.csv", "currency USD\namount gross\nfee => P/E 7\n", "'currency USD'",
     [("2026-05-14", P, "Corner Cafe", "12.50"), ("2026-05-15", S, "Acme Client", "100.00"),
      ("2026-05-15", P, "Fee: Acme Client", "3.20")], None),
    ("cr_footer.csv", None, None, MAY[:2], None),
    ("crlf_blank_lines.csv", None, None, [MAY[0], ("2026-05-11", P, "CITY POWER", "300.00")], None),
]


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def imp(books, statement, *args, **run):
    done = subprocess.run([bf.TALLIMON, "-C", books, "import", statement, *args], capture_output=True, **run)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def entries(books):
    text = bf.tallimon(books, "export", "csv").decode("utf-8")
    return sorted((r["date"], r["kind"], r["payee"], r["amount"])
                  for r in csv.DictReader(io.StringIO(text)) if r["kind"] != "Quick S/I")


def digest(books):
    h = hashlib.sha256()
    for name in sorted(os.listdir(books)):
        if name.endswith(".TMD"):
            h.update(name.encode() + open(os.path.join(books, name), "rb").read())
    return h.hexdigest()


def check_agrees(books, what):
    done = subprocess.run([bf.TALLIMON, "-C", books, "check"], capture_output=True)
    if done.returncode != 0:
        fail("%s: check disagrees:\n%s" % (what, done.stdout.decode()))


def starter(folder):
    shutil.copytree(os.path.join(bf.SOURCE, "data", "starter"), folder)
    return folder


def test_statements(tmp):
    accounts = write(os.path.join(tmp, "accounts.rules"), ACCOUNTS)
    for name, layout, names, want, teach in CASES:
        books = starter(os.path.join(tmp, name))
        statement = os.path.join(HERE, name)
        if teach:
            status, out, err = imp(books, os.path.join(HERE, teach), "--apply", "--rules", accounts)
            if status != 0:
                fail("%s: teaching: status %d\n%s%s" % (name, status, out, err))
                continue
        taught = entries(books)
        before = digest(books)
        status, out, err = imp(books, statement, "--apply", "--rules", accounts)
        rules = accounts
        if layout is not None:
            if status == 0 or digest(books) != before or names not in out + err:
                fail("%s without rules: status %d, books changed %s, %r not named\n%s%s"
                     % (name, status, digest(books) != before, names, out, err))
                continue
            if len(layout.strip().split("\n")) > 3:
                fail("%s: more than three rule lines" % name)
            rules = write(os.path.join(tmp, name + ".rules"), layout + ACCOUNTS)
            status, out, err = imp(books, statement, "--apply", "--rules", rules)
        if status != 0:
            fail("%s: status %d\n%s%s" % (name, status, out, err))
            continue
        got = [e for e in entries(books) if e not in taught]
        if got != sorted(want):
            fail("%s: entries\n  %s\nnot\n  %s\n%s" % (name, got, sorted(want), out))
        check_agrees(books, name)
        after = digest(books)
        status, out, err = imp(books, statement, "--apply", "--rules", rules)
        if status != 0 or digest(books) != after or "Nothing new" not in out:
            fail("%s a second time: status %d, books changed %s\n%s%s" % (name, status, digest(books) != after, out, err))


def test_refusals_name_their_rule(tmp):
    """Wrong reads refused, not guessed: the empty statement, and the
    processor's fee without 'amount gross' or 'amount net'."""
    books = starter(os.path.join(tmp, "refusals"))
    before = digest(books)
    status, out, err = imp(books, os.path.join(HERE, "empty.csv"), "--apply")
    if status != 2 or "the statement is empty" not in err:
        fail("empty: status %d %r" % (status, err))
    rules = write(os.path.join(tmp, "status.rules"), "status Completed\n" + ACCOUNTS)
    status, out, err = imp(books, os.path.join(HERE, "processor.csv"), "--apply", "--rules", rules)
    if status != 2 or "'amount gross'" not in err or "'amount net'" not in err:
        fail("processor fee: status %d %r" % (status, err))
    rules = write(os.path.join(tmp, "net.rules"), "status Completed\namount net\n" + ACCOUNTS)
    status, out, err = imp(books, os.path.join(HERE, "processor.csv"), "--rules", rules)
    if status != 0 or "96.80" not in out or "Fee:" in out:
        fail("processor net: status %d\n%s%s" % (status, out, err))
    if digest(books) != before:
        fail("a refused or previewed statement changed the books")
    # A refund gives its fee back: no income of the payee's, whatever its rules.
    refund = write(os.path.join(tmp, "refund.csv"),
                   '"Date","Name","Type","Status","Currency","Gross","Fee","Net"\n'
                   '"05/15/2026","Acme Client","Payment Received","Completed","USD","100.00","-3.20","96.80"\n'
                   '"05/18/2026","Acme Client","Payment Refund","Completed","USD","-100.00","2.90","-97.10"\n')
    rules = write(os.path.join(tmp, "gross.rules"), "amount gross\nfee => P/E 7\npayee acme => P/E 8\n" + ACCOUNTS)
    status, out, err = imp(books, refund, "--apply", "--rules", rules)
    if status != 1 or "a fee given back" not in out or digest(books) != before:
        fail("a fee given back: status %d\n%s%s" % (status, out, err))
    status, out, err = imp(books, refund, "--apply", "--skip-unknown", "--rules", rules)
    got = entries(books)
    if status != 0 or len(got) != 3 or any(e[1] == S and e[3] == "2.90" for e in got):
        fail("a fee given back, left out: status %d %s\n%s%s" % (status, got, out, err))


def test_check_column(tmp):
    """A check that cleared weeks after it was entered is found by its
    number in "Check or Slip #", not entered again through a payee rule."""
    books = starter(os.path.join(tmp, "check"))
    accounts = write(os.path.join(tmp, "accounts.rules"), ACCOUNTS)
    entered = write(os.path.join(tmp, "entered.csv"), "Date,Description,Amount,Check Number\n"
                    "2026-04-20,CHECK,-300.00,1077\n")
    status, out, err = imp(books, entered, "--apply", "--rules", accounts)
    if status != 0:
        fail("the check by hand: status %d\n%s%s" % (status, out, err))
    status, out, err = imp(books, os.path.join(HERE, "us_checking.csv"), "--apply", "--rules", accounts)
    if status != 0 or "as P/E entry 1 of APR" not in out or len(entries(books)) != 3:
        fail("the check cleared later: status %d\n%s%s" % (status, out, err))


def test_from_anywhere(tmp):
    """A statement and a rules file read through a symbolic link, standard
    input ("-" and /dev/stdin) and a process substitution."""
    books = starter(os.path.join(tmp, "anywhere"))
    source = os.path.join(HERE, "uk_debit_credit.csv")
    link = os.path.join(tmp, "link.csv")
    os.symlink(source, link)
    rules_link = os.path.join(tmp, "link.rules")
    os.symlink(write(os.path.join(tmp, "real.rules"), ACCOUNTS), rules_link)
    status, out, err = imp(books, link, "--rules", rules_link)
    if status != 0 or "3 new" not in out:
        fail("symbolic links: status %d\n%s%s" % (status, out, err))
    for name in ("-", "/dev/stdin"):
        with open(source, "rb") as stdin:
            status, out, err = imp(books, name, "--rules", rules_link, stdin=stdin)
        if status != 0 or "3 new" not in out:
            fail("%s: status %d\n%s%s" % (name, status, out, err))
    done = subprocess.run(["bash", "-c", '"$0" -C "$1" import <(cat "$2") --rules "$3" --apply',
                           bf.TALLIMON, books, source, rules_link], capture_output=True)
    if done.returncode != 0 or len(entries(books)) != 3:
        fail("process substitution: status %d\n%s%s" % (done.returncode, done.stdout.decode(), done.stderr.decode()))
    check_agrees(books, "from a pipe")


def main():
    if not bf.TALLIMON:
        print("usage: test_import_statements.py TALLIMON SOURCE BUILD")
        return 2
    with tempfile.TemporaryDirectory() as tmp:
        for test in (test_statements, test_refusals_name_their_rule, test_check_column, test_from_anywhere):
            folder = os.path.join(tmp, test.__name__)
            os.mkdir(folder)
            test(folder)
    return bf.verdict()


if __name__ == "__main__":
    sys.exit(main())
