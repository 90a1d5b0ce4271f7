"""tallimon import against the real binary, on small statements written
here: the CSV dialects and OFX forms it reads, rules and learned accounts,
rows already in the books (re-imports, overlaps, identical payments, an
entry typed by hand), full months, dates outside the year, malformed rows,
texts the books cannot hold, and that check agrees after every write."""

import csv
import fcntl
import hashlib
import io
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


def starter(folder):
    shutil.copytree(os.path.join(bf.SOURCE, "data", "starter"), folder)
    return folder


def write(path, data):
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    return path


def imp(books, statement, *args):
    done = subprocess.run([bf.TALLIMON, "-C", books, "import", statement, *args], capture_output=True)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def entries(books):
    """(date, kind, payee, comment, check, account, amount) of every entry."""
    text = bf.tallimon(books, "export", "csv").decode("utf-8")
    return [(r["date"], r["kind"], r["payee"], r["comment"], r["check"], int(r["account number"]), r["amount"])
            for r in csv.DictReader(io.StringIO(text)) if r["kind"] != "Quick S/I"]


def folder_digest(books):
    h = hashlib.sha256()
    for name in sorted(os.listdir(books)):
        if name.endswith(".TMD"):
            h.update(name.encode() + open(os.path.join(books, name), "rb").read())
    return h.hexdigest()


def check_agrees(books, what):
    done = subprocess.run([bf.TALLIMON, "-C", books, "check"], capture_output=True)
    if done.returncode != 0:
        fail("%s: check disagrees after the import:\n%s" % (what, done.stdout.decode()))


SHOP_RULES = "payee shop => P/E 5\npayee shop => S/I 2\n"


def test_csv_dialects(tmp):
    """Each dialect imported with --apply gives exactly the entries listed."""
    cases = [
        ("comma, ISO, BOM, CRLF, quoted fields",
         b"\xef\xbb\xbfDate,Description,Amount,Check Number,Memo\r\n"
         b"2026-01-03,\"Corner Shop, Ltd\",-12.34,,\"two\nlines\"\r\n"
         b"2026-01-04,\"The \"\"Big\"\" Shop\",1500.00,,\r\n"
         b"2026-01-05,Shop by check,-100.00,1077,rent\r\n",
         None,
         [("2026-01-03", "P/E", "Corner Shop, Ltd", "two lines", "", 5, "12.34"),
          ("2026-01-04", "Detailed S/I", "The 'Big' Shop", "", "", 2, "1500.00"),
          ("2026-01-05", "P/E", "Shop by check", "rent", "1077", 5, "100.00")]),
        ("semicolon, DD.MM.YYYY, decimal comma, Latin-1, preamble",
         "Kontoinhaber;Müller GmbH\nKonto;DE12 3456\n\n"
         "Buchungstag;Valuta;Auftraggeber/Empfänger;Verwendungszweck;Betrag (EUR)\n"
         "02.02.2026;03.02.2026;Bäckerei Shop;Brötchen;-1.234,56\n"
         "15.02.2026;15.02.2026;Kunde Shop;Rechnung 7;2.000,00\n".encode("latin-1"),
         None,
         [("2026-02-02", "P/E", "B\u00e4ckerei Shop", "Br\u00f6tchen", "", 5, "1234.56"),
          ("2026-02-15", "Detailed S/I", "Kunde Shop", "Rechnung 7", "", 2, "2000.00")]),
        ("tab, DD/MM/YYYY, paid out and paid in, preamble",
         b"Account statement\t\t\nSort code 12-34-56\t\t\n"
         b"Date\tType\tDescription\tPaid out\tPaid in\tBalance\n"
         b"13/03/2026\tDEB\tFarm shop\t45.10\t\t100.00\n"
         b"01/04/2026\tCR\tShop refund\t\t5.00\t105.00\n",
         None,
         [("2026-03-13", "P/E", "Farm shop", "", "", 5, "45.10"),
          ("2026-04-01", "Detailed S/I", "Shop refund", "", "", 2, "5.00")]),
        ("MM/DD/YYYY, debit and credit, thousands separators",
         b"Posting Date,Description,Debit,Credit,Check\n"
         b"05/20/2026,PAYROLL SHOP,\"1,234.50\",,\n"
         b"05/21/2026,SHOP DEPOSIT,,\"12,000.00\",\n"
         b"05/22/2026,SHOP CHECK,50.00,,00201\n",
         None,
         [("2026-05-20", "P/E", "PAYROLL SHOP", "", "", 5, "1234.50"),
          ("2026-05-21", "Detailed S/I", "SHOP DEPOSIT", "", "", 2, "12000.00"),
          ("2026-05-22", "P/E", "SHOP CHECK", "", "00201", 5, "50.00")]),
        ("rules: no header, columns by number, separator, dates and decimal",
         b"skipped line\n07/06/2026;x;-3,50;Shop one\n08/06/2026;x;+4,00;Shop two\n",
         "skip 1\nheader no\nseparator ;\ndates DMY\ndecimal ,\n"
         "column date 1\ncolumn amount 3\ncolumn payee 4\n" + SHOP_RULES,
         [("2026-06-07", "P/E", "Shop one", "", "", 5, "3.50"),
          ("2026-06-08", "Detailed S/I", "Shop two", "", "", 2, "4.00")]),
        ("rules: columns by header name the guesser does not know",
         b"When,Who,How much\n2026-07-01,Shop A,-9.99\n",
         "column date When\ncolumn payee who\ncolumn amount How much\n" + SHOP_RULES,
         [("2026-07-01", "P/E", "Shop A", "", "", 5, "9.99")]),
    ]
    for i, (name, data, rules, expected) in enumerate(cases):
        books = starter(os.path.join(tmp, "dialect%d" % i))
        write(os.path.join(books, "import.rules"), rules if rules is not None else SHOP_RULES)
        statement = write(os.path.join(tmp, "dialect%d.csv" % i), data)
        status, out, err = imp(books, statement, "--apply")
        if status != 0:
            fail("%s: status %d\n%s%s" % (name, status, out, err))
            continue
        got = entries(books)
        if got != expected:
            fail("%s: entries\n  %s\nnot\n  %s\n%s" % (name, got, expected, out))
        check_agrees(books, name)


OFX1 = ("OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
        "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
        "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20260131"
        "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0"
        "<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING"
        "</BANKACCTFROM><BANKTRANLIST><DTSTART>20260101<DTEND>20260131\r\n"
        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260105<TRNAMT>-12.34<FITID>A1<NAME>Caf\xe9 Shop<MEMO>beans</STMTTRN>\r\n"
        "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20260107120000[-5:EST]<TRNAMT>-100.00<FITID>A2<CHECKNUM>1001"
        "<NAME>Rent Shop</STMTTRN>\r\n"
        "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260131<TRNAMT>250.50<FITID>A3<NAME>Shop sales</STMTTRN>\r\n"
        "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20260131<TRNAMT>250.50<FITID>A3<NAME>Shop sales</STMTTRN>\r\n"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>0<DTASOF>20260131</LEDGERBAL></STMTRS></STMTTRNRS>"
        "</BANKMSGSRSV1></OFX>\r\n").encode("latin-1")

OFX2 = ('<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n'
        '<?OFX OFXHEADER="200" VERSION="211" SECURITY="NONE" OLDFILEUID="NONE" NEWFILEUID="NONE"?>\n'
        "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>"
        "<DTSERVER>20260228</DTSERVER><LANGUAGE>ENG</LANGUAGE></SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1>"
        "<STMTTRNRS><TRNUID>1</TRNUID><STATUS><CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS><STMTRS>"
        "<CURDEF>USD</CURDEF><BANKACCTFROM><BANKID>1</BANKID><ACCTID>2</ACCTID><ACCTTYPE>CHECKING</ACCTTYPE>"
        "</BANKACCTFROM><BANKTRANLIST><DTSTART>20260201</DTSTART><DTEND>20260228</DTEND>\n"
        "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20260203</DTPOSTED><TRNAMT>-7.25</TRNAMT>"
        "<FITID>B1</FITID><NAME>\u0141\u00f3d\u017a Shop</NAME><MEMO>tea &amp; cake</MEMO></STMTTRN>\n"
        "<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20260228</DTPOSTED><TRNAMT>99.00</TRNAMT>"
        "<FITID>B2</FITID><NAME>Shop payout</NAME></STMTTRN>\n"
        "</BANKTRANLIST><LEDGERBAL><BALAMT>0</BALAMT><DTASOF>20260228</DTASOF></LEDGERBAL></STMTRS>"
        "</STMTTRNRS></BANKMSGSRSV1></OFX>\n").encode("utf-8")


def test_ofx(tmp):
    """Both OFX forms: the entries, the check number, a repeated FITID left
    out, and a second import adding nothing."""
    cases = [
        ("OFX 1.x", "one.ofx", OFX1,
         [("2026-01-05", "P/E", "Caf\u00e9 Shop", "beans", "", 5, "12.34"),
          ("2026-01-07", "P/E", "Rent Shop", "", "1001", 5, "100.00"),
          ("2026-01-31", "Detailed S/I", "Shop sales", "", "", 2, "250.50")]),
        ("OFX 2.x", "two.qfx", OFX2,
         [("2026-02-03", "P/E", "L\u00f3dz Shop", "tea & cake", "", 5, "7.25"),
          ("2026-02-28", "Detailed S/I", "Shop payout", "", "", 2, "99.00")]),
    ]
    for name, file_name, data, expected in cases:
        books = starter(os.path.join(tmp, file_name + ".books"))
        write(os.path.join(books, "import.rules"), SHOP_RULES)
        statement = write(os.path.join(tmp, file_name), data)
        status, out, err = imp(books, statement, "--apply")
        if status != 0:
            fail("%s: status %d\n%s%s" % (name, status, out, err))
            continue
        if entries(books) != expected:
            fail("%s: entries %s, not %s\n%s" % (name, entries(books), expected, out))
        if name == "OFX 1.x" and "same FITID as transaction 3" not in out:
            fail("%s: the repeated FITID is not named as left out:\n%s" % (name, out))
        before = folder_digest(books)
        status, out, err = imp(books, statement, "--apply")
        if status != 0 or " 0 new" not in out or folder_digest(books) != before:
            fail("%s: a second import changed the books (status %d):\n%s%s" % (name, status, out, err))
        check_agrees(books, name)
    status, out, err = imp(books, write(os.path.join(tmp, "bad.ofx"), b"OFXHEADER:100\n\nnot really"), "--apply")
    if status != 2 or "bad.ofx" not in err:
        fail("a broken OFX file: status %d, %r" % (status, err))


def test_learned_and_rules(tmp):
    """A rule first, then the account the payee had most often this year and
    in a kept year, compared without digits, case or extra blanks; a payee
    nothing knows needs an account (status 1, nothing written) unless
    --skip-unknown."""
    books = bf.demo_books(os.path.join(tmp, "learned"))
    kept = starter(os.path.join(books, "2025"))
    lines = open(os.path.join(kept, "JAN.TMD"), "rb").read().split(b"\r\n")
    entry = b'4,"ACME  SUPPLY co                ","                              ","      ",7,10'
    lines[0:1] = [b"2", entry, entry]
    write(os.path.join(kept, "JAN.TMD"), b"\r\n".join(lines))
    statement = write(os.path.join(tmp, "learned.csv"),
                      "Date,Description,Amount\n"
                      "2026-03-10,POS 4431 VALLEY MILLS,-10.00\n"
                      "2026-03-11,acme supply co 0042,-11.00\n"
                      "2026-03-12,Valley Mills,-12.00\n"
                      "2026-03-13,Someone Unheard Of,-13.00\n")
    write(os.path.join(tmp, "learned.rules"), "payee valley mills => P/E 40\n")
    before = folder_digest(books)
    status, out, _ = imp(books, statement, "--apply")
    if status != 1 or folder_digest(books) != before or "1 row needs an account" not in out:
        fail("a row without an account: status %d, books changed %s\n%s" % (status, folder_digest(books) != before, out))
    status, out, err = imp(books, statement, "--apply", "--skip-unknown")
    # "Paid to" holds the merchant, the bank's numbers and "POS" left out.
    mine = ("VALLEY MILLS", "acme supply co", "Valley Mills", "Someone Unheard Of")
    new = [e for e in entries(books) if e[2] in mine and e[6] in ("10.00", "11.00", "12.00", "13.00")]
    want = [("2026-03-10", 26), ("2026-03-11", 7), ("2026-03-12", 26)]
    if status != 0 or [(e[0], e[5]) for e in new] != want:
        fail("learned accounts: %s, not %s (status %d)\n%s%s" % ([(e[0], e[5]) for e in new], want, status, out, err))
    books2 = bf.demo_books(os.path.join(tmp, "ruled"))
    status, out, err = imp(books2, statement, "--apply", "--skip-unknown", "--rules",
                           os.path.join(tmp, "learned.rules"))
    new = [(e[0], e[5]) for e in entries(books2) if e[2] in mine and e[6] in ("10.00", "11.00", "12.00", "13.00")]
    if status != 0 or new != [("2026-03-10", 40), ("2026-03-12", 40)]:
        fail("a rule before the learned account: %s (status %d)\n%s%s" % (new, status, out, err))
    check_agrees(books, "learned")


def test_nothing_twice(tmp):
    """Re-imports, overlapping statements, identical payments, entries typed
    by hand: each entry matches at most one row."""
    books = starter(os.path.join(tmp, "twice"))
    write(os.path.join(books, "import.rules"), SHOP_RULES)
    head = "Date,Description,Amount\n"
    first = write(os.path.join(tmp, "first.csv"), head + "".join(
        "2026-01-%02d,Shop %d,-%d.00\n" % (d, d, d) for d in range(1, 21)))
    second = write(os.path.join(tmp, "second.csv"), head + "".join(
        "2026-01-%02d,Shop %d,-%d.00\n" % (d, d, d) for d in range(10, 32)))
    imp(books, first, "--apply")
    status, out, _ = imp(books, second, "--apply")
    if status != 0 or "11 already in the books" not in out or len(entries(books)) != 31:
        fail("an overlapping statement: status %d, %d entries\n%s" % (status, len(entries(books)), out))
    before = folder_digest(books)
    for statement in (first, second):
        status, out, _ = imp(books, statement, "--apply")
        if status != 0 or folder_digest(books) != before:
            fail("a re-import changed the books:\n" + out)

    # Two identical payments on one day: both new in books that hold neither,
    # one new in books that hold one.
    pair = write(os.path.join(tmp, "pair.csv"), head + "2026-02-10,Coffee shop,-4.50\n" * 2)
    one = write(os.path.join(tmp, "one.csv"), head + "2026-02-10,Coffee shop,-4.50\n")
    for preload, new in ((None, 2), (one, 1)):
        books = starter(os.path.join(tmp, "pair%d" % new))
        write(os.path.join(books, "import.rules"), SHOP_RULES)
        if preload:
            imp(books, preload, "--apply")
        status, out, _ = imp(books, pair, "--apply")
        if status != 0 or len(entries(books)) != 2 or ("%d new" % new) not in out:
            fail("identical rows with %d in the books: %d entries\n%s" % (2 - new, len(entries(books)), out))

    # Entries typed by hand from the receipt (the demo's JAN): Valley Mills
    # on JAN 3 (482.59) is the row posted up to five days later, not six
    # days later nor two days earlier; Maple Street's check 1041 (JAN 1)
    # matches by its number, whatever the date.
    cases = [("2026-01-08", "-482.59", "", "in the books"), ("2026-01-09", "-482.59", "", "new"),
             ("2026-01-01", "-482.59", "", "new"), ("2026-01-03", "-482.59", "", "in the books"),
             ("2026-01-04", "-482.59", "", "in the books"), ("2026-01-25", "-1850.00", "1041", "in the books"),
             ("2026-01-02", "-1850.00", "9999", "new")]
    for date, amount, check, want in cases:
        books = bf.demo_books(os.path.join(tmp, "hand%s%s" % (date, check)))
        statement = write(os.path.join(tmp, "hand.csv"),
                          "Date,Description,Amount,Check\n%s,VALLEY MILLS,%s,%s\n" % (date, amount, check))
        status, out, err = imp(books, statement, "--skip-unknown", "--rules", write(
            os.path.join(tmp, "hand.rules"), "payee valley => P/E 26\n"))
        row = [l for l in out.splitlines() if l.startswith("     2")]
        if status != 0 or not row or row[0][8:8 + len(want)] != want:
            fail("a typed entry against %s %s check %r: %s\n%s%s" % (date, amount, check, row, out, err))


def test_limits_and_errors(tmp):
    """A full month refuses the whole import, dates outside the year are
    left out, malformed rows and wrong rules name their line, a non-ASCII
    payee is stored as the books' characters, busy books give status 3."""
    books = starter(os.path.join(tmp, "full"))
    write(os.path.join(books, "import.rules"), SHOP_RULES)
    head = "Date,Description,Amount\n"
    many = write(os.path.join(tmp, "many.csv"), head + "".join(
        "2026-04-%02d,Shop,-%d.01\n" % (1 + i % 30, i + 1) for i in range(199)))
    status, out, err = imp(books, many, "--apply")
    if status != 0 or len(entries(books)) != 199 or "APR" not in out:
        fail("199 entries in APR: status %d\n%s" % (status, err))
    before = folder_digest(books)
    more = write(os.path.join(tmp, "more.csv"), head + "2026-05-01,Shop,-1.00\n2026-04-02,Shop,-0.10\n"
                 "2026-04-03,Shop,-0.20\n")
    status, out, err = imp(books, more, "--apply")
    if status != 2 or "APR would need 201 P/E slots" not in err or folder_digest(books) != before:
        fail("a month over its 200 slots: status %d, %r" % (status, err))

    books = starter(os.path.join(tmp, "outside"))
    write(os.path.join(books, "import.rules"), SHOP_RULES)
    statement = write(os.path.join(tmp, "outside.csv"), head + "2025-12-31,Shop,-1.00\n2026-12-31,Shop,-2.00\n"
                      "2027-01-01,Shop,-3.00\n2026-06-01,Shop,0.00\n")
    status, out, _ = imp(books, statement, "--apply")
    if status != 0 or [e[0] for e in entries(books)] != ["2026-12-31"] or out.count("outside the fiscal year") != 2:
        fail("dates outside the year: status %d, %s\n%s" % (status, entries(books), out))

    malformed = [
        ("2026-01-02,Shop,-1.00\n2026-13-01,Shop,-1.00\n", "line 3: '2026-13-01' is no date"),
        ("2026-01-02,Shop,-1.00\n2026-01-03,Shop,ten\n", "line 3: 'ten' is no amount"),
        ("2026-01-02,Shop,-1.005\n", "line 2: '-1.005' is no amount"),
        ("2026-01-02,\"Shop,-1.00\n2026-01-03,Shop,-1.00\n", "line 2: a quoted field is never closed"),
        ("2026-01-02,\"Shop\"x,-1.00\n", "line 2: text after a closing quote"),
    ]
    books = starter(os.path.join(tmp, "malformed"))
    write(os.path.join(books, "import.rules"), SHOP_RULES)
    before = folder_digest(books)
    for i, (rows, message) in enumerate(malformed):
        statement = write(os.path.join(tmp, "bad%d.csv" % i), head + rows)
        status, out, err = imp(books, statement, "--apply")
        if status != 2 or (statement + ", " + message) not in err or folder_digest(books) != before:
            fail("malformed %r: status %d, %r" % (rows, status, err))
    # A row without an amount holds no transaction: left out, and said so;
    # with no row left, nothing was done, and the status says so.
    statement = write(os.path.join(tmp, "noamount.csv"), head + "2026-01-02,Shop,\n")
    status, out, err = imp(books, statement, "--apply")
    if status != 1 or "line 2 left out (no amount)" not in out or folder_digest(books) != before:
        fail("a row without an amount: status %d, %r %r" % (status, out, err))
    debit_credit = write(os.path.join(tmp, "dc.csv"), "Date,Payee,Debit,Credit\n2026-01-02,Shop,1.00,2.00\n")
    status, out, err = imp(books, debit_credit, "--apply")
    if status != 2 or "line 2: both a debit and a credit" not in err:
        fail("debit and credit on one row: status %d, %r" % (status, err))
    for rules, message in (("payee shop => P/E 61\n", "line 1: 'P/E 61' is no account"),
                           ("# fine\nseparator |\n", "line 2: separator takes"),
                           ("skip 1\nfrobnicate yes\n", "line 2: no rule is named 'frobnicate'")):
        path = write(os.path.join(tmp, "wrong.rules"), rules)
        status, out, err = imp(books, os.path.join(tmp, "outside.csv"), "--rules", path)
        if status != 2 or (path + ", " + message) not in err:
            fail("rules %r: status %d, %r" % (rules, status, err))

    # Texts: code page 437 where it has the character, the nearest ASCII
    # elsewhere, no double quote, no control character, cut to 30.
    books = starter(os.path.join(tmp, "texts"))
    write(os.path.join(books, "import.rules"), SHOP_RULES)
    statement = write(os.path.join(tmp, "texts.csv"),
                      "Date,Description,Amount,Memo,Check\n"
                      "2026-01-02,\"\u0141\u00f3d\u017a Caf\u00e9 \u2013 \u201cBest\u201d \"\"Shop\"\" of all time ever\","
                      "-1.00,\"tab\there \u20ac5\",\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\n")
    status, out, err = imp(books, statement, "--apply")
    jan = open(os.path.join(books, "JAN.TMD"), "rb").read().split(b"\r\n")[1]
    # A check cell that is no check number leaves the field blank.
    want = b'2,"L\xa2dz Caf\x82 - \'Best\' \'Shop\' of a","tab here EUR5                 ","      ",5,1'
    if status != 0 or jan != want:
        fail("texts: %r, not %r\n%s%s" % (jan, want, out, err))

    # Another Tallimon holding the books (its lock is on the folder): the
    # preview only reads and runs beside it; --apply is refused.
    lock = os.open(books, os.O_RDONLY | os.O_DIRECTORY)
    fcntl.flock(lock, fcntl.LOCK_EX)
    before = folder_digest(books)
    status, out, err = imp(books, statement, "--apply")
    preview, preview_out, preview_err = imp(books, statement)
    os.close(lock)
    if status != 3 or "are open in another" not in err or folder_digest(books) != before:
        fail("busy books: status %d, %r" % (status, err))
    if preview != 0 or "in the books" not in preview_out:
        fail("a preview beside another Tallimon: status %d, %r" % (preview, preview_err))


def test_si_split(tmp):
    """Detailed S/I rows into a month with quick amounts: the summary's S/I
    total becomes quick plus detailed, as the screens keep it."""
    books = bf.demo_books(os.path.join(tmp, "split"))
    _, _, totals = bf.read_summary(books)
    write(os.path.join(books, "import.rules"), "payee catering => S/I 1\n")
    statement = write(os.path.join(tmp, "split.csv"),
                      "Date,Description,Amount\n2026-01-15,CATERING,120.10\n2026-01-16,CATERING,0.20\n")
    status, out, err = imp(books, statement, "--apply")
    _, _, after = bf.read_summary(books)
    if status != 0 or after[("S/I", 1, 1)] - totals[("S/I", 1, 1)] != bf.Decimal("120.30"):
        fail("S/I 1 in JAN went from %s to %s\n%s%s" % (totals[("S/I", 1, 1)], after[("S/I", 1, 1)], out, err))
    changed = [k for k in totals if totals[k] != after[k]]
    if changed != [("S/I", 1, 1)]:
        fail("the import changed other totals: %s" % changed)
    check_agrees(books, "S/I split")


def test_rows_of_other_years(tmp):
    """Rows outside the books' year are listed in the file's order among
    the others, and what the books tell of the signs turns them too: a
    direction word the payees tell, a balance the payees say is a card's."""
    books = os.path.join(tmp, "years")
    shutil.copytree(os.path.join(bf.SOURCE, "data", "demo"), books)
    cases = [
        ("Date,Description,Type,Amount\n2026-02-03,Corner Grocer,LODGE,100.00\n2025-02-04,Riverside Rotary,LODGE,"
         "50.00\n2026-02-05,Hilltop Cafe,LODGE,20.00\n2026-02-06,Harbor Bank,DEBIT,10.00\n2024-03-01,Baker Family,"
         "LODGE,7.00\n", {3: "50.00", 6: "7.00"}, "5 rows: 2 new, 0 already in the books, 2 left out, 1 without"),
        ("Date,Description,Amount,Balance\n2026-03-01,Maple Street Properties,1850.00,3850.00\n2025-03-02,Harbor Bank,"
         "642.50,4492.50\n2026-03-03,Harbor Bank,642.50,5135.00\n2026-03-04,Corner Grocer,-420.62,4714.38\n"
         "2027-01-04,Maple Street Properties,1850.00,6564.38\n", {3: "-642.50", 6: "-1,850.00"},
         "5 rows: 1 new, 2 already in the books, 2 left out, 0 without"),
    ]
    for k, (text, outside, counts) in enumerate(cases):
        status, out, err = imp(books, write(os.path.join(tmp, "years%d.csv" % k), text), "--skip-unknown")
        listed = [(int(line[:6]), line) for line in out.splitlines() if line[:6].strip().isdigit()]
        left = {n: line.split()[-1] for n, line in listed if "outside the fiscal year" in line}
        if status != 0 or [n for n, _ in listed] != [2, 3, 4, 5, 6] or left != outside or counts not in out:
            fail("rows of other years, case %d: status %d, %s\n%s%s" % (k, status, left, out, err))


def main():
    with tempfile.TemporaryDirectory() as tmp:
        for test in (test_csv_dialects, test_ofx, test_learned_and_rules, test_nothing_twice,
                     test_limits_and_errors, test_si_split, test_rows_of_other_years):
            test(os.path.join(tmp))
    if FAILURES:
        sys.exit("%d failures" % len(FAILURES))
    print("import: all cases passed")


if __name__ == "__main__":
    main()
