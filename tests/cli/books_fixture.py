"""Books for the command-line tests that run the real binary: the demo
books, generated years and a small set of awkward books, and the totals of a
summary file read straight from its lines."""

import os
import shutil
import subprocess
import sys
from decimal import Decimal, ROUND_HALF_UP

SKIP = 77  # ctest's code for a skipped test

TALLIMON, SOURCE, BUILD = (sys.argv + ["", "", ""])[1:4]
MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]


FAILURES = []


def fail(message):
    """Notes a failed check and goes on, so that one run shows every fault."""
    FAILURES.append(message)
    print("FAIL: " + message)


def verdict():
    """The exit status for the checks noted so far, with the closing line."""
    if FAILURES:
        print("%d failures" % len(FAILURES))
        return 1
    print("all passed")
    return 0


def run(*args, cwd=None, ok=(0,)):
    """Runs a command; its stdout, failing the test on another exit status."""
    done = subprocess.run(args, cwd=cwd, capture_output=True)
    if done.returncode not in ok:
        sys.exit("%s ended with %d:\n%s" % (" ".join(map(str, args)), done.returncode,
                                           done.stderr.decode(errors="replace")))
    return done.stdout


def tallimon(books, *args, ok=(0,)):
    return run(TALLIMON, "-C", books, *args, ok=ok)


def demo_books(folder):
    shutil.copytree(os.path.join(SOURCE, "data", "demo"), folder)
    return folder


def generated_books(folder, seed, start_month=1, entries=200):
    run(os.path.join(BUILD, "tools", "tallimon-genbooks"), folder, "--seed", str(seed),
        "--start-month", str(start_month), "--entries", str(entries))
    return folder


def _text(t):
    return b'"' + t + b'"'


def _entry(day, paid, comment, check, account, amount):
    return b"%d,%s,%s,%s,%d,%s" % (day, _text(paid.ljust(30)), _text(comment.ljust(30)),
                                   _text(check.ljust(6)), account, amount)


def awkward_books(folder):
    """The demo books with titles and texts that the journal's and the CSV's
    readers could take for syntax or formulas, duplicate and blank titles, a title in
    code page 437, and entries on days the calendar lacks (FEB 30, 31);
    the summary is then repaired to agree with the month files."""
    demo_books(folder)
    titles = open(os.path.join(folder, "ACCTNAME.TMD"), "rb").read().split(b"\r\n")
    odd = [b"Fuel: diesel", b"A  B", b"(Other)", b"*Star", b"Tax @ 5%", b"semi;colon", b"[x]", b"",
           b"Misc", b"Misc", b"Caf\x82", b"!bang", b"=Fees"]
    for i, title in enumerate(odd):
        titles[i] = _text(title.ljust(14))
    titles[60] = _text(b"Misc".ljust(14))  # S/I 1, named as P/E 9 is
    titles[62] = _text(b"".ljust(14))      # S/I 3 blank
    open(os.path.join(folder, "ACCTNAME.TMD"), "wb").write(b"\r\n".join(titles))
    pe = [
        _entry(1, b"(Cash) Bob; and co", b"[2026-05-01] moved?", b"(12)", 1, b"1850"),
        _entry(2, b"*Star payee", b"date:2026-12-01", b"cash", 2, b"642.5"),
        _entry(3, b"!bang", b"tag: x :a:b:", b"", 3, b".25"),
        _entry(28, b"Comma, Quote Ltd", b"flour, sugar", b"CASH", 9, b"-18.5"),
        _entry(30, b"Late filer", b"typed as the 30th", b"1077", 10, b"100"),
        _entry(31, b"", b"", b"", 11, b"1234567.89"),
        # What a spreadsheet would run as a formula, and a payee that
        # hledger would split at "|".
        _entry(4, b"=HYPERLINK(http://x.test)", b"@SUM(A1:A9)", b"-12", 4, b"7"),
        _entry(5, b"+cmd|' /C calc'!A0", b"=1+1", b"", 13, b"-3.5"),
        _entry(6, b"-2+3", b"", b"+1", 5, b"2"),
        # Escape sequences for a terminal: a title bar, a clipboard write.
        _entry(7, b"\x1b]0;owned\x07Evil", b"\x1b]52;c;eA==\x07\x1b[2J", b"", 6, b"1"),
    ]
    si = [_entry(30, b"Walk-in, sale", b"", b"", 1, b"55.55"), _entry(5, b"Caf\x82 order", b"", b"", 3, b"12")]
    quick = []
    for account in range(1, 16):
        for day in range(1, 32):
            quick.append(b"%d.5" % (account + day) if day in (1, 29, 30, 31) and account in (1, 3, 15) else b"0")
    comments = [_text(b"".ljust(10)) for _ in range(31)]
    comments[29] = _text(b"rain; wind")
    lines = [b"%d" % len(pe)] + pe + [b"%d" % len(si)] + si + quick + comments
    open(os.path.join(folder, "FEB.TMD"), "wb").write(b"\r\n".join(lines) + b"\r\n")
    tallimon(folder, "check", "--repair")
    return folder


def stray_controls(data):
    """The control bytes of an export's bytes other than CR and LF."""
    return sorted(set(b for b in data if (b < 32 or b == 127) and b not in (10, 13)))


def cents(text):
    return Decimal(text.replace("D", "E").replace("d", "E") or "0").quantize(Decimal("0.01"), ROUND_HALF_UP)


def read_summary(folder):
    """(start month, year, {("P/E" or "S/I", account, month 1..12): total})."""
    lines = open(os.path.join(folder, "SUMMARY.TMD"), "rb").read().decode("latin-1").split("\r\n")
    first = lines[0].split(",")
    start, year = int(float(first[-2])), int(first[-1].strip('" '))
    totals = {}
    for m in range(1, 13):
        for a in range(1, 61):
            totals[("P/E", a, m)] = cents(lines[1 + 60 * (m - 1) + (a - 1)])
        for a in range(1, 16):
            totals[("S/I", a, m)] = cents(lines[721 + 15 * (m - 1) + (a - 1)])
    return start, year, totals


def fiscal_months(start, year):
    """The calendar (year, month) of each month of the fiscal year."""
    first = start if 1 <= start <= 12 else 1
    return [(year + (first - 1 + i) // 12, (first - 1 + i) % 12 + 1) for i in range(12)]


def peers_or_skip(names):
    """The names of the tools that are installed. A missing one fails the
    test when TALLIMON_REQUIRE_PEERS=1 (CI installs them); otherwise the
    caller skips once the tools it has were tried."""
    have = [n for n in names if shutil.which(n)]
    missing = [n for n in names if n not in have]
    if missing:
        message = "not installed: %s (apt-get install %s)" % (", ".join(missing), " ".join(missing))
        if os.environ.get("TALLIMON_REQUIRE_PEERS") == "1":
            sys.exit("FAIL: " + message)
        print("SKIP: " + message)
    return have, missing
