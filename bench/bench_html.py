#!/usr/bin/env python3
"""The year page's rows of the benchmarks: `tallimon export html` of a
generated full year against the read floor (a static program that only
reads the same files), in one hyperfine run; the page should cost no more
than twice what the journal and the CSV may (3x the floor each), 6x the
floor. A second row makes the page of the same books with last year's kept
beside them (the page then reads both years), against the same bound.
`tallimon export csv` of the same books stands beside them for reference.

    python3 bench/bench_html.py BUILD [--quick]

run_bench.py calls add_rows(table, ctx) with its Table and a dict of
"tallimon", "genbooks", "workdir", "books" (read only), "book_files",
"floor_read", "quick" and "hyperfine" (a path, or None when it is
missing). On its own the script
generates the year itself and prints its rows.
"""

import os
import shutil
import subprocess
import sys
import tempfile

from hyperfine_runs import BOOK_FILES, medians, quote as _quote

HTML_RATIO = 6.0  # the read floor's


def _hyperfine(hyperfine, commands, quick, workdir):
    runs = ["--warmup", "1", "--runs", "5"] if quick else ["--warmup", "5", "--min-runs", "30"]
    return medians(hyperfine, commands, workdir, "html", runs)


def add_rows(table, ctx):
    table.section("The year page (hyperfine, output to /dev/null)")
    label = "tallimon export html, the full year"
    if not ctx.get("hyperfine"):
        table.row(label, "skipped", status="hyperfine missing")
        return
    tallimon, books = ctx["tallimon"], ctx["books"]
    probe = subprocess.run([tallimon, "-C", books, "export", "html"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if probe.returncode != 0 or not probe.stdout.startswith(b"<!DOCTYPE html>"):
        table.row(label, "skipped", status="tallimon export html missing")
        return
    size = len(probe.stdout)
    # The same books with a generated last year in the folder the new-year
    # set-up keeps it in (the books given are not to be written).
    kept = os.path.join(ctx["workdir"], "books-with-last-year")
    shutil.rmtree(kept, ignore_errors=True)
    shutil.copytree(books, kept)
    subprocess.run([ctx["genbooks"], os.path.join(kept, "2025"), "--year", "2025", "--seed", "2"], check=True,
                   stdout=subprocess.DEVNULL)
    base = f"{_quote(tallimon)} -C {_quote(books)} export"
    both = f"{_quote(tallimon)} -C {_quote(kept)} export html --date 01-01-2026"
    files = ctx.get("book_files") or BOOK_FILES
    floor = f"{_quote(ctx['floor_read'])} {_quote(books)} " + " ".join(files)
    t = _hyperfine(ctx["hyperfine"], [("read", floor), ("html", f"{base} html --date 01-01-2026"),
                                      ("csv", f"{base} csv"), ("html-both", both)],
                   ctx.get("quick", False), ctx["workdir"])
    if "html" not in t or "read" not in t or "html-both" not in t:
        table.row(label, "failed", status="hyperfine failed")
        return
    for key, what in (("html", f"{label} ({size // 1024} KiB)"), ("html-both", "  the same, last year beside it")):
        ratio = t[key] / t["read"]
        table.row(what, f"{t[key] * 1000:.2f} ms", f"reading its {len(files)} files {t['read'] * 1000:.2f} ms",
                  f"{ratio:.2f}x floor", f"<= {HTML_RATIO:.0f}x", "ok" if ratio <= HTML_RATIO else "MISSED")
    if "csv" in t:
        table.row("  tallimon export csv, the same year", f"{t['csv'] * 1000:.2f} ms", "",
                  f"{t['html'] / t['csv']:.2f}x csv")


class _Table:
    def __init__(self):
        self.rows = []

    def section(self, title):
        self.rows.append((title,))

    def row(self, what, measured, against="", ratio="", target="", status=""):
        self.rows.append((what, measured, against, ratio, target, status))

    def print(self):
        body = [r for r in self.rows if len(r) > 1]
        widths = [max([len(str(r[i])) for r in body] + [0]) for i in range(6)]
        for r in self.rows:
            print(r[0] if len(r) == 1 else "  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip())


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    ctx = {
        "tallimon": os.path.join(build, "tallimon"),
        "genbooks": os.path.join(build, "tools", "tallimon-genbooks"),
        "quick": "--quick" in sys.argv[2:],
        "hyperfine": shutil.which("hyperfine"),
        "floor_read": os.path.join(build, "bench", "floors", "floor-read"),
    }
    for program in (ctx["tallimon"], ctx["genbooks"], ctx["floor_read"]):
        if not os.access(program, os.X_OK):
            sys.exit(f"bench_html: {program} is missing; build it first (make bench builds it)")
    workdir = tempfile.mkdtemp(prefix="tallimon-bench-html.")
    try:
        ctx["workdir"] = workdir
        ctx["books"] = os.path.join(workdir, "books")
        os.mkdir(ctx["books"])
        subprocess.run([ctx["genbooks"], ctx["books"]], check=True)
        table = _Table()
        add_rows(table, ctx)
        table.print()
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
