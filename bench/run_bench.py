#!/usr/bin/env python3
"""make bench: every figure measured in one run, printed as one table.

    python3 bench/run_bench.py BUILD [--quick]

BUILD holds the programs `make bench` builds (tallimon, tools/tallimon-genbooks,
bench/tallimon-bench, bench/tallimon-ptybench). A generated full year of books
is measured three ways: whole processes with hyperfine beside ledger and
hledger on the same year's journal (from `tallimon export journal`), the
routines in the process with Google Benchmark, and the real program on a
pseudo-terminal. Nothing is installed: a missing tool skips only its rows.
--quick runs each part briefly, for trying the bench itself.
"""

import json
import os
import platform
import shutil
import subprocess
import sys
import tempfile

MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]
BOOK_FILES = ["ACCTNAME.TMD", "SUMMARY.TMD"] + [m + ".TMD" for m in MONTHS]

# The targets: the bound and whether a figure must stay at or below it
# ("max") or reach it ("min").
KEY_CPU_US = 25.0
START_CPU_MS = 3.0
PEAK_RSS_MB = 6.0
LEDGER_SPEEDUP = 20.0
CAT_RATIO = 3.0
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
    """Mean seconds per command, by name; None where hyperfine failed."""
    out = os.path.join(workdir, "hyperfine.json")
    args = ["hyperfine", "-N", "--style", "none", "--export-json", out]
    args += ["--warmup", "1", "--runs", "5"] if quick else ["--warmup", "5", "--min-runs", "30"]
    for name, command in commands:
        args += ["-n", name, command]
    result = run(args)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        return {}
    with open(out) as f:
        data = json.load(f)
    return {r["command"]: r["mean"] for r in data["results"]}


def quote(path):
    return "'" + path.replace("'", "'\\''") + "'"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    quick = "--quick" in sys.argv[2:]
    tallimon = os.path.join(build, "tallimon")
    genbooks = os.path.join(build, "tools", "tallimon-genbooks")
    micro = os.path.join(build, "bench", "tallimon-bench")
    ptybench = os.path.join(build, "bench", "tallimon-ptybench")
    for program in (tallimon, genbooks, ptybench):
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
        table.section("Whole processes (hyperfine, warm-up runs first; output to /dev/null)")
        if "hyperfine" in missing:
            table.row("every whole-process row", "skipped", status="hyperfine missing")
        else:
            book_paths = " ".join(quote(os.path.join(books, f)) for f in BOOK_FILES)
            commands = []
            if has_check:
                commands.append(("check", f"{quote(tallimon)} -C {quote(books)} check"))
            commands.append(("cat", f"cat {book_paths}"))
            if has_print:
                commands.append(("pl-summary", f"{quote(tallimon)} -C {quote(books)} print pl-summary"))
                commands.append(("pe-month-ytd", f"{quote(tallimon)} -C {quote(books)} print pe-month-ytd --month JUN"))
            for tool, name, command in (("ledger", "ledger balance", f"ledger -f {quote(journal)} balance"),
                                        ("hledger", "hledger balance", f"hledger -f {quote(journal)} balance"),
                                        ("ledger", "ledger monthly", f"ledger -f {quote(journal)} --monthly register"),
                                        ("hledger", "hledger monthly",
                                         f"hledger -f {quote(journal)} incomestatement --monthly")):
                if tool not in missing and has_journal:
                    commands.append((name, command))
            t = hyperfine(commands, quick, workdir)
            check = t.get("check")
            if check is None:
                table.row("tallimon check, the full year", "skipped", status="tallimon check missing")
            else:
                table.row("tallimon check, the full year", ms(check))
                for name in ("ledger balance", "hledger balance"):
                    tool = name.split()[0]
                    if name in t:
                        speedup = t[name] / check
                        target = f">= {LEDGER_SPEEDUP:.0f}x faster" if tool == "ledger" else ""
                        status = verdict(speedup, LEDGER_SPEEDUP, "min") if tool == "ledger" else ""
                        table.row(f"  beside {name} on its journal", ms(t[name]), name, f"{speedup:.1f}x faster",
                                  target, status)
                    else:
                        why = f"{tool} missing" if tool in missing else "tallimon export journal missing"
                        table.row(f"  beside {name} on its journal", "skipped", status=why)
                if "cat" in t:
                    ratio = check / t["cat"]
                    table.row(f"  beside cat >/dev/null of the same {book_bytes // 1024} KiB", ms(t["cat"]), "cat",
                              f"{ratio:.2f}x cat", f"<= {CAT_RATIO:.0f}x cat", verdict(ratio, CAT_RATIO, "max"))
            for report, label in (("pl-summary", "tallimon print pl-summary"),
                                  ("pe-month-ytd", "tallimon print pe-month-ytd (JUN)")):
                if report not in t:
                    table.row(label, "skipped", status="tallimon print missing")
                    continue
                table.row(label, ms(t[report]))
                for name, peer in (("ledger monthly", "ledger --monthly register"),
                                   ("hledger monthly", "hledger incomestatement --monthly")):
                    tool = name.split()[0]
                    if name in t:
                        table.row(f"  beside {peer}", ms(t[name]), tool, f"{t[name] / t[report]:.1f}x faster")
                    else:
                        why = f"{tool} missing" if tool in missing else "tallimon export journal missing"
                        table.row(f"  beside {peer}", "skipped", status=why)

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
            ("BM_WriteMonthFile", "write a month file, flushed to disk"),
            ("BM_SaveMonthAndSummary", "save a confirmed change: month + summary, one commit"),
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
        table.section("The real program on a pseudo-terminal (ncurses, TERM=xterm-256color)")
        pty_args = [ptybench, tallimon, books, "--keys", "200" if quick else "2000", "--idle", "2" if quick else "10"]
        result = run(pty_args)
        if result.returncode != 0:
            sys.stderr.write(result.stderr)
            table.row("every pseudo-terminal row", "failed", status="see the message above")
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
            for key, label, count, target in (("menu", "main menu", keys, True), ("form", "form", keys, True),
                                              ("list", "entry list", keys // 4, False)):
                cpu = p[key + "_cpu_us_per_key"]
                if target:
                    table.row(f"CPU per key, {label} ({count} keys)", us(cpu), f"{KEY_CPU_US:.0f} µs",
                              f"{cpu / KEY_CPU_US:.2f} of target", f"<= {KEY_CPU_US:.0f} µs",
                              verdict(cpu, KEY_CPU_US, "max"))
                else:
                    table.row(f"CPU per key, {label} ({count} keys)", us(cpu))
            table.row(f"idle {p['idle_seconds']} s at the main menu: wake-ups", str(p["idle_wakeups"]), "", "",
                      "0", verdict(p["idle_wakeups"], 0, "max"))
            table.row(f"idle {p['idle_seconds']} s at the main menu: CPU", us(p["idle_cpu_us"]))
            start = p["start_cpu_us"] / 1000
            table.row("start to the main menu, a key waiting: CPU", f"{start:.2f} ms", f"{START_CPU_MS:.0f} ms",
                      f"{start / START_CPU_MS:.2f} of target", f"< {START_CPU_MS:.0f} ms",
                      verdict(start, START_CPU_MS, "max"))
            rss = max(p["reports_hwm_kb"], p["reports_maxrss_kb"]) / 1024
            table.row("peak RSS after every report", f"{rss:.1f} MiB", f"{PEAK_RSS_MB:.0f} MiB",
                      f"{rss / PEAK_RSS_MB:.2f} of target", f"< {PEAK_RSS_MB:.0f} MiB",
                      verdict(rss, PEAK_RSS_MB, "max"))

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
