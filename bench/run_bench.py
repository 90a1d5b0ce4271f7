#!/usr/bin/env python3
"""make bench: every figure measured in one run, printed as one table.

    python3 bench/run_bench.py BUILD [--quick]

BUILD holds the programs `make bench` builds (tallimon, tools/tallimon-genbooks,
bench/tallimon-bench, bench/tallimon-ptybench, bench/pty-start and the floors
in bench/floors).
A generated full year of books is measured three ways: whole processes with
hyperfine beside ledger and hledger on the same year's journal (from
`tallimon export journal`), the routines in the process with Google
Benchmark, and the real program on a pseudo-terminal. Nothing is installed: a
missing tool skips only its rows. --quick runs each part briefly, for trying
the bench itself.

A target is a ratio to a floor measured in the same run, never a figure in
microseconds, so that the table says the same on a slow machine as on a fast
one. The floors are tiny static C programs that do only the unavoidable part
of a row's work: floor-hello (start), floor-paint (start and write one
screen's bytes: the program's first screen), floor-read (read the books' files),
floor-echo (answer a key on a terminal), floor-save (commit a month file and
the summary with the flushes a crash-proof commit of two files needs; or,
for reference, write, flush and rename one file). The absolute figures stand
beside the ratios for reference. A row that has no floor and moves with the
disk from run to run (an in-process save) is left out of the table.

Every bench/bench_*.py beside this script adds rows of its own after these:
its add_rows(table, ctx) is called with ctx holding "tallimon", "genbooks",
"workdir" (a scratch folder of its own), "books" (the generated year; read
only), "book_files" (the names of its files), "floor_read" (the read
floor's path), "quick" and "hyperfine" (its path, or None).
"""

import importlib
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile

MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]
BOOK_FILES = ["ACCTNAME.TMD", "SUMMARY.TMD"] + [m + ".TMD" for m in MONTHS]

# The targets: the bound and whether a figure must stay at or below it
# ("max") or reach it ("min"). Times are ratios to a floor or a peer.
KEY_FLOOR_RATIO = 1.2     # CPU per key / the echo floor's
CHECK_FLOOR_RATIO = 1.3   # tallimon check / reading the same files
EXPORT_FLOOR_RATIO = 3.0  # tallimon export journal or csv / reading the same files
START_FLOOR_RATIO = 1.5   # start-up: --version / a static hello; to the first screen / a static paint of it
SAVE_FLOOR_RATIO = 1.1    # a confirmed change / a two-file commit with the same flushes
LEDGER_SPEEDUP = 20.0     # every command against ledger on the same year
HLEDGER_SPEEDUP = 100.0   # and against hledger
PEAK_RSS_MB = 6.0
ROUNDS = 5                # hyperfine invocations; each figure their median
BYTES_PER_CELL = 1.5


class Table:
    def __init__(self):
        self.rows = []

    def section(self, title):
        self.rows.append(("section", title))

    def row(self, what, measured, against="", ratio="", target="", status=""):
        self.rows.append(("row", (what, measured, against, ratio, target, status)))

    def print(self, out):
        header = ("What", "Measured", "Against", "Ratio", "Target", "")
        body = [r[1] for r in self.rows if r[0] == "row"]
        widths = [max(len(str(x[i])) for x in body + [header]) for i in range(6)]
        line = "  ".join("-" * w for w in widths)
        fmt = lambda cols: "  ".join(str(c).ljust(w) for c, w in zip(cols, widths)).rstrip()
        print(fmt(header), file=out)
        print(line, file=out)
        for kind, item in self.rows:
            if kind == "section":
                print(item, file=out)
            else:
                print(fmt(item), file=out)


def verdict(value, bound, kind):
    good = value <= bound if kind == "max" else value >= bound
    return "ok" if good else "MISSED"


def ms(seconds):
    return f"{seconds * 1000:.2f} ms"


def us(value_us):
    return f"{value_us:.1f} µs" if value_us < 1000 else f"{value_us / 1000:.2f} ms"


def ns_text(ns):
    if ns < 1000:
        return f"{ns:.0f} ns"
    return us(ns / 1000)


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kw)


def machine():
    model = ""
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    distro = ""
    try:
        with open("/etc/os-release") as f:
            for line in f:
                if line.startswith("PRETTY_NAME="):
                    distro = line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return f"{model or platform.processor()}, {os.cpu_count()} cores, Linux {platform.release()}, {distro}"


def hyperfine(commands, quick, workdir):
    """Median seconds per command, by name (the median, so that one slow run
    of a peer decides nothing); empty where hyperfine failed."""
    out = os.path.join(workdir, "hyperfine.json")
    args = ["hyperfine", "-N", "--style", "none", "--export-json", out]
    args += ["--warmup", "2", "--runs", "10"] if quick else ["--warmup", "5", "--min-runs", "20"]
    for name, command in commands:
        args += ["-n", name, command]
    result = run(args)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        return {}
    with open(out) as f:
        data = json.load(f)
    return {r["command"]: r["median"] for r in data["results"]}


def peak_rss_kb(peak_rss, args):
    """The peak resident memory of a command, in KiB, as bench/peak-rss
    (a small static program that forks it) reports it."""
    return int(subprocess.run([peak_rss] + args, stdout=subprocess.PIPE, check=True, text=True).stdout)


def quote(path):
    return "'" + path.replace("'", "'\\''") + "'"


def screen_end_marker(screen):
    """The bytes that end a captured screen and stand nowhere before: from
    its last escape code on (a move to the last row written), at most 120
    bytes, so that pty-start can watch for them. None when there are none."""
    last = screen.rfind(b"\x1b")
    if last < 0 or len(screen) - last > 120:
        return None
    marker = screen[last:]
    return marker if screen.count(marker) == 1 and b"\0" not in marker else None


def start_row(table, ptystart, books, floors, tallimon, workdir, quick):
    rounds = "7" if quick else "41"
    screen_file = os.path.join(workdir, "main-menu.screen")
    captured = run([ptystart, "--capture", screen_file, books, "Return to DOS/Quit", tallimon])
    marker = None
    if captured.returncode == 0:
        with open(screen_file, "rb") as f:
            screen = f.read()
        marker = screen_end_marker(screen)
    if marker is None:
        sys.stderr.write(captured.stderr)
        table.row("start to the main menu", "failed", "no end of the first screen to time to", status="MISSED")
        return
    paint = os.path.join(floors, "floor-paint")
    result = subprocess.run([ptystart, rounds, books, marker, marker, paint, screen_file, "--", tallimon],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    hello = subprocess.run([ptystart, rounds, books, "hello", "Return to DOS/Quit",
                            os.path.join(floors, "floor-hello"), "--", tallimon],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        sys.stderr.write(result.stderr.decode(errors="replace"))
        table.row("start to the main menu", "failed", status="MISSED")
        return
    p = json.loads(result.stdout)
    start, floor = p["program_wall_us"], p["floor_wall_us"]
    ratio = start / floor
    table.row(f"start to the main menu drawn, a key waiting ({p['rounds']}x, pty-start)", us(start),
              f"static paint of its {len(screen)} B {us(floor)}", f"{ratio:.2f}x floor", f"<= {START_FLOOR_RATIO}x",
              verdict(ratio, START_FLOOR_RATIO, "max"))
    table.row("  its CPU time by then", us(p["program_cpu_us"]), f"static paint {us(p['floor_cpu_us'])}",
              f"{p['program_cpu_us'] / p['floor_cpu_us']:.2f}x floor")
    if hello.returncode == 0:
        # Its own turns with the hello: both figures of this row come from them.
        h = json.loads(hello.stdout)
        table.row("  the same against a static hello", us(h["program_wall_us"]), f"static hello {us(h['floor_wall_us'])}",
                  f"{h['program_wall_us'] / h['floor_wall_us']:.2f}x")


def add_module_rows(table, ctx, workdir):
    """Imports every bench_*.py beside this script and lets it add its rows;
    a module that fails leaves a MISSED row, and the table stands."""
    here = os.path.dirname(os.path.abspath(__file__))
    if here not in sys.path:
        sys.path.insert(0, here)
    for name in sorted(os.listdir(here)):
        if not (name.startswith("bench_") and name.endswith(".py")):
            continue
        stem = name[:-3]
        try:
            scratch = os.path.join(workdir, stem)
            os.makedirs(scratch, exist_ok=True)
            module = importlib.import_module(stem)
            module.add_rows(table, dict(ctx, workdir=scratch))
        except (Exception, SystemExit) as error:  # any fault of a module is its own row
            message = f"{type(error).__name__}: {error}".replace("\n", " ")
            table.row(f"rows of {name}", "failed", message[:100], status="MISSED")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    quick = "--quick" in sys.argv[2:]
    tallimon = os.path.join(build, "tallimon")
    genbooks = os.path.join(build, "tools", "tallimon-genbooks")
    micro = os.path.join(build, "bench", "tallimon-bench")
    ptybench = os.path.join(build, "bench", "tallimon-ptybench")
    floors = os.path.join(build, "bench", "floors")
    floor_hello = os.path.join(floors, "floor-hello")
    floor_read = os.path.join(floors, "floor-read")
    ptystart = os.path.join(build, "bench", "pty-start")
    peak_rss = os.path.join(build, "bench", "peak-rss")
    for program in (tallimon, genbooks, ptybench, ptystart, peak_rss, floor_hello, floor_read, os.path.join(floors, "floor-echo"),
                    os.path.join(floors, "floor-save"), os.path.join(floors, "floor-paint")):
        if not os.access(program, os.X_OK):
            sys.exit(f"make bench: {program} is missing; build the bench_programs target first")

    missing = [tool for tool in ("hyperfine", "ledger", "hledger") if shutil.which(tool) is None]
    if not os.access(micro, os.X_OK):
        missing.append("Google Benchmark (libbenchmark-dev)")
    notes = []

    workdir = tempfile.mkdtemp(prefix="tallimon-bench.")
    try:
        books = os.path.join(workdir, "books")
        os.mkdir(books)
        subprocess.run([genbooks, books], check=True)
        book_bytes = sum(os.path.getsize(os.path.join(books, f)) for f in BOOK_FILES)

        help_text = run([tallimon, "--help"]).stdout
        has_check = "check" in help_text and run([tallimon, "-C", books, "check"]).returncode in (0, 1)
        journal = os.path.join(workdir, "year.journal")
        exported = run([tallimon, "-C", books, "export", "journal"])
        has_journal = exported.returncode == 0 and exported.stdout.strip() != ""
        transactions = 0
        if has_journal:
            with open(journal, "w") as f:
                f.write(exported.stdout)
            transactions = sum(1 for line in exported.stdout.splitlines() if line[:1].isdigit())
        has_print = run([tallimon, "-C", books, "print", "pl-summary"]).returncode == 0

        table = Table()
        print(f"Tallimon benchmarks on {machine()}")
        print(f"Books: a generated year, 200 P/E and 200 detailed S/I entries in every month and quick amounts on every day, "
              f"{book_bytes // 1024} KiB in {len(BOOK_FILES)} files"
              + (f"; its journal {os.path.getsize(journal) // 1024} KiB, {transactions} transactions" if has_journal else ""))
        if missing:
            print("Missing, their rows skipped: " + ", ".join(missing))
        print()

        # Whole processes.
        table.section("Whole processes (hyperfine: every command in each of several invocations, warm-up runs first; "
                      "medians; output to /dev/null)")
        if "hyperfine" in missing:
            table.row("every whole-process row", "skipped", status="hyperfine missing")
        else:
            commands = [("hello", quote(floor_hello)), ("version", f"{quote(tallimon)} --version"),
                        ("read", f"{quote(floor_read)} {quote(books)} " + " ".join(BOOK_FILES))]
            if has_check:
                commands.append(("check", f"{quote(tallimon)} -C {quote(books)} check"))
            if has_journal:
                commands.append(("export journal", f"{quote(tallimon)} -C {quote(books)} export journal"))
                commands.append(("export csv", f"{quote(tallimon)} -C {quote(books)} export csv"))
            if has_print:
                commands.append(("pl-summary", f"{quote(tallimon)} -C {quote(books)} print pl-summary"))
                commands.append(("pl-month-ytd", f"{quote(tallimon)} -C {quote(books)} print pl-month-ytd --month JUN"))
            # The smallest peer command that gives the same figures: the
            # balances for check, the profit and loss for the P/L reports,
            # by month where the report is.
            pl = "^Income ^Expenses"
            for tool, name, command in (("ledger", "ledger balance", f"ledger -f {quote(journal)} balance"),
                                        ("hledger", "hledger balance", f"hledger -f {quote(journal)} balance"),
                                        ("ledger", "ledger pl", f"ledger -f {quote(journal)} balance {pl}"),
                                        ("hledger", "hledger pl", f"hledger -f {quote(journal)} incomestatement"),
                                        ("ledger", "ledger pl monthly",
                                         f"ledger -f {quote(journal)} --monthly balance {pl}"),
                                        ("hledger", "hledger pl monthly",
                                         f"hledger -f {quote(journal)} incomestatement --monthly")):
                if tool not in missing and has_journal:
                    commands.append((name, command))
            # Several rounds, each one invocation of every command, and each
            # command's median over the rounds: a drift of the machine's load
            # during one round then moves a figure and its floor alike.
            rounds = [hyperfine(commands, quick, workdir) for _ in range(1 if quick else ROUNDS)]
            t = {name: statistics.median(r[name] for r in rounds if name in r)
                 for name, _ in commands if any(name in r for r in rounds)}

            def floor_row(label, name, floor, floor_label, bound):
                if name not in t or floor not in t:
                    table.row(label, "failed", status="MISSED")
                    return
                ratio = t[name] / t[floor]
                table.row(label, ms(t[name]), f"{floor_label} {ms(t[floor])}", f"{ratio:.2f}x floor",
                          f"<= {bound}x", verdict(ratio, bound, "max"))

            def peer_rows(name, peers):
                for peer, label in peers:
                    tool = peer.split()[0]
                    bound = LEDGER_SPEEDUP if tool == "ledger" else HLEDGER_SPEEDUP
                    if peer in t and name in t:
                        speedup = t[peer] / t[name]
                        table.row(f"  beside {label}", ms(t[peer]), tool, f"{speedup:.1f}x faster",
                                  f">= {bound:.0f}x faster", verdict(speedup, bound, "min"))
                    else:
                        why = f"{tool} missing" if tool in missing else "tallimon export journal missing"
                        table.row(f"  beside {label}", "skipped", status=why)

            floor_row("tallimon --version", "version", "hello", "static hello", START_FLOOR_RATIO)
            if not has_check:
                table.row("tallimon check, the full year", "skipped", status="tallimon check missing")
            else:
                floor_row("tallimon check, the full year", "check", "read",
                          f"reading its {len(BOOK_FILES)} files ({book_bytes // 1024} KiB)", CHECK_FLOOR_RATIO)
                peer_rows("check", (("ledger balance", "ledger balance on its journal"),
                                    ("hledger balance", "hledger balance on its journal")))
            for name in ("export journal", "export csv"):
                if name not in t:
                    table.row(f"tallimon {name}, the full year", "skipped", status="tallimon export missing")
                    continue
                floor_row(f"tallimon {name}, the full year", name, "read",
                          f"reading its {len(BOOK_FILES)} files", EXPORT_FLOOR_RATIO)
            for report, label, peers in (
                    ("pl-summary", "tallimon print pl-summary (by month; reads the stored totals)",
                     (("ledger pl monthly", f"ledger --monthly balance {pl}"),
                      ("hledger pl monthly", "hledger incomestatement --monthly"))),
                    ("pl-month-ytd", "tallimon print pl-month-ytd (JUN and the year to date)",
                     (("ledger pl", f"ledger balance {pl}"), ("hledger pl", "hledger incomestatement")))):
                if report not in t:
                    table.row(label, "skipped", status="tallimon print missing")
                    continue
                table.row(label, ms(t[report]))
                peer_rows(report, peers)
            notes.append("The P/L reports read the totals the books keep (SUMMARY.TMD); the peers sum every "
                         "transaction of the journal for them. ledger's balance takes no --monthly (it gives the "
                         "year's totals with or without it); hledger's incomestatement --monthly gives every month.")

        # An export's memory: the year read whole, the output through one
        # buffer of a fixed size, so what it holds above check (which reads
        # the same files) is the year's lines, the same for both exports,
        # however much each writes.
        if has_journal and has_check:
            check_rss = peak_rss_kb(peak_rss, [tallimon, "-C", books, "check"])
            for kind in ("journal", "csv"):
                size = len(run([tallimon, "-C", books, "export", kind]).stdout.encode())
                rss = peak_rss_kb(peak_rss, [tallimon, "-C", books, "export", kind])
                table.row(f"peak RSS, tallimon export {kind} ({size // 1024} KiB written)", f"{rss / 1024:.1f} MiB",
                          f"check {check_rss / 1024:.1f} MiB", f"+{(rss - check_rss) / 1024:.2f} MiB")

        # In the process.
        table.section("In the process (Google Benchmark, a full month: 200 + 200 entries)")
        micro_results = {}
        if os.access(micro, os.X_OK):
            args = [micro, "--benchmark_format=json", f"--benchmark_min_time={0.05 if quick else 0.5}"]
            result = run(args)
            if result.returncode != 0:
                sys.stderr.write(result.stderr)
            else:
                for b in json.loads(result.stdout)["benchmarks"]:
                    micro_results[b["name"]] = b
        else:
            table.row("every in-process row", "skipped", status="Google Benchmark missing")

        def wall_ns(b):
            scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            return b["real_time"] * scale

        labels = [
            ("BM_ReadMonthFile", "read a month file"),
            ("BM_MonthFileBytes", "a month file's bytes"),
            ("BM_MonthEndTotals", "month-end totals"),
            ("BM_Report/pe_month_ytd", "report: P/E month/YTD"),
            ("BM_Report/si_month_ytd", "report: S/I month/YTD"),
            ("BM_Report/pl_month_ytd", "report: P/L month/YTD"),
            ("BM_Report/pl_summary", "report: P/L summary"),
            ("BM_Report/pe_entries", "report: P/E all entries"),
            ("BM_Report/si_entries", "report: S/I all detailed entries"),
            ("BM_Report/quick_si", "report: S/I all quick entries"),
            ("BM_Report_selected_year", "report: selected entries, the whole year"),
            ("BM_SelectedSearchYear", "selected-entries search, the whole year"),
        ]
        for name, label in labels:
            if name in micro_results:
                table.row(label, ns_text(wall_ns(micro_results[name])))
        for name, label in (("BM_Key/main_menu", "one key: main menu highlight"),
                            ("BM_Key/entry_form", "one key: typed in a form"),
                            ("BM_Key/entry_list", "one key: entry-list page")):
            if name in micro_results:
                b = micro_results[name]
                detail = f"{b['bytes']:.0f} B for {b['cells']:.0f} cells, {b['runs']:.0f} runs"
                table.row(label, ns_text(wall_ns(b)), detail)

        # The real terminal.
        notes.append("Writing a month file and saving a confirmed change in the process are left out of the table: "
                     "they are mostly the disk's flushes and move many times over between runs. The confirmed "
                     "change on the pseudo-terminal is measured against a floor that makes the same flushes.")
        table.section("The real program on a pseudo-terminal (terminfo, TERM=xterm-256color), in turns with its floors")
        pty_args = [ptybench, tallimon, books, "--keys", "200" if quick else "2000", "--idle", "2" if quick else "10",
                    "--floors", floors, "--starts", "7" if quick else "25"]
        result = run(pty_args)
        if result.returncode != 0:
            sys.stderr.write(result.stderr)
            table.row("every pseudo-terminal row", "failed", status="MISSED")
        else:
            p = json.loads(result.stdout)
            move = p["move_bytes"]
            for key, label in (("menu_move", "highlight move, main menu"), ("form_key", "letter typed in a form"),
                               ("list_turn", "entry-list page turn")):
                cells, runs, sent = p[key + "_cells"], p[key + "_runs"], p[key + "_bytes"]
                limit = BYTES_PER_CELL * cells + runs * move
                table.row(f"bytes written: {label}", f"{sent} B", f"{cells} cells in {runs} runs: limit {limit:.0f} B",
                          f"{sent / limit:.2f} of limit", "<= 1.5/cell + 1 move/run", verdict(sent, limit, "max"))
            keys = p["keys"]
            for key, label in (("menu", "main menu highlight move"), ("form", "letter typed in a form")):
                cpu, floor = p[key + "_cpu_us_per_key"], p[key + "_floor_cpu_us_per_key"]
                ratio = cpu / floor
                table.row(f"CPU per key, {label} ({keys} keys)", us(cpu), f"echo floor {us(floor)}",
                          f"{ratio:.2f}x floor", f"<= {KEY_FLOOR_RATIO}x", verdict(ratio, KEY_FLOOR_RATIO, "max"))
            table.row(f"CPU per key, entry-list page turn ({keys // 4} keys)", us(p["list_cpu_us_per_key"]))
            confirm, save = p["confirm_wall_us"], p["confirm_floor_wall_us"]
            ratio = confirm / save
            table.row(f"confirmed change: Enter on the last field to the next key wait ({p['confirms']}x)", us(confirm),
                      f"two-file commit floor (5 flushes) {us(save)}", f"{ratio:.2f}x floor", f"<= {SAVE_FLOOR_RATIO}x",
                      verdict(ratio, SAVE_FLOOR_RATIO, "max"))
            one = p["confirm_one_file_wall_us"]
            table.row("  beside one file written, flushed, renamed (1 flush)", us(one), "", f"{confirm / one:.2f}x")
            table.row(f"idle {p['idle_seconds']} s at the main menu: wake-ups", str(p["idle_wakeups"]), "", "",
                      "0", verdict(p["idle_wakeups"], 0, "max"))
            table.row(f"idle {p['idle_seconds']} s at the main menu: CPU", us(p["idle_cpu_us"]))
            rss = max(p["reports_hwm_kb"], p["reports_maxrss_kb"]) / 1024
            table.row("peak RSS after every report", f"{rss:.1f} MiB", f"{PEAK_RSS_MB:.0f} MiB",
                      f"{rss / PEAK_RSS_MB:.2f} of target", f"< {PEAK_RSS_MB:.0f} MiB",
                      verdict(rss, PEAK_RSS_MB, "max"))

        # Start-up: the program and its floor forked in turns by one small
        # C driver and timed alike, from the fork to the end of the first
        # screen on the pseudo-terminal. The floor is a static program that
        # writes the very bytes the program sent for that screen (the
        # main menu, a key typed ahead), captured first; the static hello
        # stands beside it for reference.
        start_books = os.path.join(workdir, "start-books")
        shutil.copytree(books, start_books)
        start_row(table, ptystart, start_books, floors, tallimon, workdir, quick)

        # Rows of the other bench_*.py modules.
        add_module_rows(table, {"tallimon": tallimon, "genbooks": genbooks, "books": books, "quick": quick,
                                "book_files": BOOK_FILES, "floor_read": floor_read,
                                "hyperfine": shutil.which("hyperfine")}, workdir)

        table.print(sys.stdout)
        for note in notes:
            print(note)
        missed = sum(1 for kind, item in table.rows if kind == "row" and item[5] == "MISSED")
        print()
        print(f"{missed} target{'s' if missed != 1 else ''} missed." if missed else "Every target met.")
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
