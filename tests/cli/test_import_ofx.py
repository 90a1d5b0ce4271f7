"""tallimon import of OFX and QFX statements against the real binary and
its reader, on the statements in tests/cli/import_statements: the bank's own
dates whatever the machine's time zone, a card's signs, a file of two
accounts with FITIDs that start at 1 in both and a transfer between them,
fields the reader refuses, the time limit and its private temporary
folder, and statements that come through a link or a pipe. Every import
is applied, imported a second time to add nothing, and checked."""

import csv
import hashlib
import io
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

import books_fixture as bf

FAILURES = []
STATEMENTS = os.path.join(bf.SOURCE, "tests", "cli", "import_statements")

RULES = """payee acme catering => S/I 2
payee check => P/E 7
payee hardware lumber => P/E 9
payee service fee => P/E 12
payee office supply => P/E 5
payee office supply => S/I 3
payee gare => P/E 6
payee farm shop => P/E 5
payee corner cafe => P/E 6
payee customer deposit => S/I 1
payee interest => S/I 4
payee payment thank you => skip
"""


def fail(message):
    FAILURES.append(message)
    print("FAIL: " + message)


def starter(folder):
    shutil.copytree(os.path.join(bf.SOURCE, "data", "starter"), folder)
    with open(os.path.join(folder, "import.rules"), "w") as f:
        f.write(RULES)
    return folder


def imp(books, statement, *args, env=None, stdin=None, pass_fds=()):
    done = subprocess.run([bf.TALLIMON, "-C", books, "import", statement, *args], capture_output=True,
                          env=env, stdin=stdin, pass_fds=pass_fds)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def entries(books):
    """(date, kind, payee, comment, check, account, amount) of every entry."""
    text = bf.tallimon(books, "export", "csv").decode("utf-8")
    return [(r["date"], r["kind"], r["payee"], r["comment"], r["check"], int(r["account number"]), r["amount"])
            for r in csv.DictReader(io.StringIO(text)) if r["kind"] != "Quick S/I"]


def digest(books):
    h = hashlib.sha256()
    for name in sorted(os.listdir(books)):
        if name.endswith(".TMD"):
            h.update(name.encode() + open(os.path.join(books, name), "rb").read())
    return h.hexdigest()


def applied(books, what, statement, *args, env=None):
    """Imports with --apply, then again to add nothing; check agrees."""
    status, out, err = imp(books, statement, "--apply", *args, env=env)
    if status != 0:
        fail("%s: status %d\n%s%s" % (what, status, out, err))
        return out
    before = digest(books)
    again, out2, err2 = imp(books, statement, "--apply", *args, env=env)
    if again != 0 or " 0 new" not in out2 or digest(books) != before:
        fail("%s: a second import changed the books (status %d):\n%s%s" % (what, again, out2, err2))
    done = subprocess.run([bf.TALLIMON, "-C", books, "check"], capture_output=True)
    if done.returncode != 0:
        fail("%s: check disagrees after the import:\n%s" % (what, done.stdout.decode()))
    return out


CHECKING = [("2026-05-01", "Detailed S/I", "ACME CATERING PAYROLL", "Invoice 2026-114", "", 2, "1850.00"),
            ("2026-05-12", "P/E", "CHECK", "CHECK 1043", "1043", 7, "725.00"),
            ("2026-05-20", "P/E", "HARDWARE & LUMBER", "POS PURCHASE", "", 9, "64.18"),
            ("2026-05-31", "P/E", "MONTHLY SERVICE FEE", "", "", 12, "12.00")]
CARD = [("2026-02-28", "P/E", "OFFICE SUPPLY STORE", "OFFICE SUPPLY STORE #123", "", 5, "23.45"),
        ("2026-03-03", "P/E", "CAF\u00c9 DE LA GARE", "COFFEE", "", 6, "8.90"),
        ("2026-03-05", "Detailed S/I", "OFFICE SUPPLY STORE", "RETURN", "", 3, "10.00")]
CHECKING_6789 = [("2026-04-30", "P/E", "CORNER CAFE", "", "", 6, "12.00"),
                 ("2026-05-07", "P/E", "FARM SHOP", "EVENING PURCHASE", "", 5, "45.10")]
SAVINGS_4321 = [("2026-05-06", "Detailed S/I", "CUSTOMER DEPOSIT", "", "", 1, "800.00"),
                ("2026-12-31", "Detailed S/I", "INTEREST PAYMENT", "", "", 4, "1.25")]


def test_statements_in_every_zone(tmp):
    """Each statement gives exactly its entries, dated as the bank wrote
    them, with the machine in any time zone: an evening in New York is not
    the next day, the last of April not May, the last evening of the year
    still inside it."""
    zones = ["UTC0", "America/New_York", "Pacific/Kiritimati", "Etc/GMT+12", "Asia/Kolkata"]
    for zone in zones:
        env = dict(os.environ, TZ=zone)
        books = starter(os.path.join(tmp, "zone-" + zone.replace("/", "-")))
        applied(books, "OFX 2 checking, TZ=" + zone, os.path.join(STATEMENTS, "checking_ofx2.ofx"), env=env)
        if entries(books) != CHECKING:
            fail("OFX 2 checking, TZ=%s: %s" % (zone, entries(books)))

        books = starter(os.path.join(tmp, "card-" + zone.replace("/", "-")))
        out = applied(books, "QFX card, TZ=" + zone, os.path.join(STATEMENTS, "card_qfx102.qfx"), env=env)
        if entries(books) != CARD:
            fail("QFX card, TZ=%s: %s" % (zone, entries(books)))
        if "CREDITCARD ending 1234" not in out:
            fail("QFX card: the account is not named:\n" + out)

        books = starter(os.path.join(tmp, "two-" + zone.replace("/", "-")))
        two = os.path.join(STATEMENTS, "two_accounts.ofx")
        out = applied(books, "two accounts, checking, TZ=" + zone, two, "--account", "6789", env=env)
        if entries(books) != CHECKING_6789:
            fail("two accounts, checking, TZ=%s: %s" % (zone, entries(books)))
        if "transfer to SAVINGS ...4321" not in out or "SAVINGS ending 4321 (3 transactions)" not in out:
            fail("two accounts, checking: the transfer or the other account is not named:\n" + out)
        # The savings deposit's FITID 1 is the checking's FITID 1 too: in
        # another account, so it is not the same transaction.
        out = applied(books, "two accounts, savings, TZ=" + zone, two, "--account", "savings", env=env)
        if entries(books) != sorted(CHECKING_6789 + SAVINGS_4321):
            fail("two accounts, savings, TZ=%s: %s" % (zone, entries(books)))
        if "transfer from CHECKING ...6789" not in out:
            fail("two accounts, savings: the transfer is not named:\n" + out)


def test_accounts_to_choose(tmp):
    """A file of two accounts imports nothing until one is chosen, and names
    both; a choice that names none is refused."""
    books = starter(os.path.join(tmp, "choose"))
    before = digest(books)
    two = os.path.join(STATEMENTS, "two_accounts.ofx")
    for args, named in [((), "holds 2 accounts: CHECKING ending 6789 (3 transactions), "
                             "SAVINGS ending 4321 (3 transactions)"),
                        (("--account", "1111"), "--account 1111 names none"),
                        (("--account", "card"), "--account card names none")]:
        status, out, err = imp(books, two, "--apply", *args)
        if status != 2 or named not in err or digest(books) != before:
            fail("two accounts %s: status %d, %r" % (args, status, err))
    status, out, err = imp(books, os.path.join(STATEMENTS, "checking_ofx2.ofx"), "--account", "9999")
    if status != 2 or "names none" not in err:
        fail("one account, another chosen: status %d, %r" % (status, err))


OFX_HEAD = ("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
            "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
            "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20260131"
            "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0"
            "<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING"
            "</BANKACCTFROM><BANKTRANLIST><DTSTART>20260101<DTEND>20261231\r\n")
OFX_TAIL = "</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20260131</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n"


def transaction(fitid, posted, amount, name="SHOP"):
    posted = "" if posted is None else "<DTPOSTED>" + posted
    amount = "" if amount is None else "<TRNAMT>" + amount
    return "<STMTTRN><TRNTYPE>DEBIT%s%s<FITID>%s<NAME>%s</STMTTRN>\r\n" % (posted, amount, fitid, name)


def write(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("latin-1") if isinstance(text, str) else text)
    return path


def test_fields_refused(tmp):
    """A transaction whose amount or date no entry could take refuses the
    statement, naming the transaction; nothing is written."""
    books = starter(os.path.join(tmp, "fields"))
    before = digest(books)
    good = transaction("G1", "20260105", "-1.00")
    cases = [("amount beyond any entry", transaction("X9", "20260106", "-92233720368547758.08"),
              "transaction 2 (FITID X9): the amount -92233720368547758.08 is not an amount to the cent"),
             ("a part of a cent", transaction("X9", "20260106", "-12.345"), "transaction 2 (FITID X9): the amount"),
             ("thousands separators", transaction("X9", "20260106", "1,234.56"), "transaction 2 (FITID X9): the amount"),
             ("no amount", transaction("X9", "20260106", None), "transaction 2 (FITID X9): no amount"),
             ("30 February", transaction("X9", "20260230120000[-5:EST]", "-1.00"),
              "transaction 2 (FITID X9): the date posted 20260230120000[-5:EST] is no date"),
             ("no date", transaction("X9", None, "-1.00"), "transaction 2 (FITID X9): no date posted")]
    for what, bad, named in cases:
        statement = write(os.path.join(tmp, "field.ofx"), OFX_HEAD + good + bad + OFX_TAIL)
        status, out, err = imp(books, statement, "--apply")
        if status != 2 or named not in err or digest(books) != before:
            fail("%s: status %d, %r" % (what, status, err))
    # A brokerage statement: its trades are not bank transactions.
    trade = ("<BUYSTOCK><INVBUY><INVTRAN><FITID>B1<DTTRADE>20260105</INVTRAN><SECID><UNIQUEID>123456789"
             "<UNIQUEIDTYPE>CUSIP</SECID><UNITS>10<UNITPRICE>5<COMMISSION>1<TOTAL>-51<SUBACCTSEC>CASH"
             "<SUBACCTFUND>CASH</INVBUY><BUYTYPE>BUY</BUYSTOCK>")
    invest = (OFX_HEAD.split("<BANKMSGSRSV1>")[0] +
              "<INVSTMTMSGSRSV1><INVSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><INVSTMTRS>"
              "<DTASOF>20260131<CURDEF>USD<INVACCTFROM><BROKERID>broker.example<ACCTID>55501234</INVACCTFROM>"
              "<INVTRANLIST><DTSTART>20260101<DTEND>20260131" + trade +
              "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1></OFX>\r\n")
    status, out, err = imp(books, write(os.path.join(tmp, "invest.ofx"), invest), "--apply")
    if status != 2 or "transaction 1 (FITID B1): a trade of an investment account" not in err:
        fail("an investment statement: status %d, %r" % (status, err))
    # The texts libofx hands on: control characters are blanks.
    statement = write(os.path.join(tmp, "controls.ofx"),
                      OFX_HEAD + transaction("C1", "20260105", "-1.00", "FARM\x1b[2J\x07SHOP") + OFX_TAIL)
    status, out, err = imp(books, statement)
    if status != 1 or "\x1b" in out or "\x07" in out or " FARM [2J SHOP " not in out:
        fail("control characters in a name: status %d, %r" % (status, out))


def big_statement(path, n):
    parts = [OFX_HEAD]
    for i in range(n):
        parts.append(transaction("T%d" % i, "2026%02d%02d120000.000[-5:EST]" % (i % 12 + 1, i % 28 + 1),
                                 "-%d.%02d" % (i % 500 + 1, i % 100), "SHOP NUMBER %d" % (i % 97)))
    parts.append(OFX_TAIL)
    return write(path, "".join(parts))


def test_time_limit(tmp):
    """A statement libofx takes too long over is stopped at the limit with
    a message; its copy and libofx's files are in a folder only we can
    read, and gone afterwards. A wrong limit is refused."""
    books = starter(os.path.join(tmp, "slow"))
    before = digest(books)
    private = os.path.join(tmp, "private-tmp")
    os.mkdir(private)
    # 40,000 transactions: about 20 s inside libofx on the machine this was
    # written on, well past the 3 s given here.
    statement = big_statement(os.path.join(tmp, "long.ofx"), 40000)
    env = dict(os.environ, TALLIMON_OFX_TIME_LIMIT="3", TMPDIR=private)
    start = time.monotonic()
    run = subprocess.Popen([bf.TALLIMON, "-C", books, "import", statement, "--apply"], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    seen = None
    while run.poll() is None and seen is None and time.monotonic() - start < 2.5:
        for name in os.listdir(private):
            folder = os.path.join(private, name)
            files = os.listdir(folder) if os.path.isdir(folder) else []
            if "statement.ofx" in files:
                seen = (stat.S_IMODE(os.stat(folder).st_mode),
                        stat.S_IMODE(os.stat(os.path.join(folder, "statement.ofx")).st_mode))
        time.sleep(0.05)
    out, err = run.communicate()
    took = time.monotonic() - start
    err = err.decode()
    if run.returncode != 2 or "did not finish reading" not in err or "TALLIMON_OFX_TIME_LIMIT" not in err:
        fail("a statement past the time limit: status %d, %r" % (run.returncode, err))
    if took > 15 or digest(books) != before:
        fail("a statement past the time limit: %.1f s, books changed: %s" % (took, digest(books) != before))
    if seen != (0o700, 0o600):
        fail("the statement's copy for libofx: modes %s, not folder 0700 and file 0600" % (seen,))
    if os.listdir(private):
        fail("temporary files left behind: %s" % os.listdir(private))
    status, out, err = imp(books, os.path.join(STATEMENTS, "checking_ofx2.ofx"),
                           env=dict(os.environ, TALLIMON_OFX_TIME_LIMIT="soon"))
    if status != 2 or "TALLIMON_OFX_TIME_LIMIT must be a number of seconds" not in err:
        fail("a wrong time limit: status %d, %r" % (status, err))


def test_from_anywhere(tmp):
    """A statement given as a link, as standard input ("-" or /dev/stdin)
    or through a pipe as a process substitution gives it is read as the
    file itself."""
    source = os.path.join(STATEMENTS, "checking_ofx2.ofx")
    link = os.path.join(tmp, "link.ofx")
    os.symlink(source, link)
    books = starter(os.path.join(tmp, "link"))
    applied(books, "a link", link)
    if entries(books) != CHECKING:
        fail("a link: %s" % entries(books))
    for name in ("-", "/dev/stdin", "pipe"):
        books = starter(os.path.join(tmp, "from-" + name.replace("/", "-")))
        if name == "pipe":
            read, write_end = os.pipe()
            writer = subprocess.Popen(["cat", source], stdout=write_end)
            os.close(write_end)
            status, out, err = imp(books, "/dev/fd/%d" % read, "--apply", pass_fds=(read,))
            os.close(read)
            writer.wait()
        else:
            with open(source, "rb") as f:
                status, out, err = imp(books, name, "--apply", stdin=f)
        if status != 0 or entries(books) != CHECKING:
            fail("a statement from %s: status %d, %s\n%s%s" % (name, status, entries(books), out, err))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        for test in (test_statements_in_every_zone, test_accounts_to_choose, test_fields_refused, test_time_limit,
                     test_from_anywhere):
            folder = os.path.join(tmp, test.__name__)
            os.mkdir(folder)
            test(folder)
    if FAILURES:
        sys.exit("%d failures" % len(FAILURES))
    print("import of OFX: all cases passed")


if __name__ == "__main__":
    main()
