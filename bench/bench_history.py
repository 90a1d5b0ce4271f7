#!/usr/bin/env python3
"""The history's rows of make bench, from bench/tallimon-historybench: a
confirmed change's save with its change set against the same commit
without one (a full month, JUN, on the scratch folder's disk); the size of
HISTORY.TXT after a generated year is entered one change at a time (every
P/E and detailed S/I entry, then every quick amount) against the books'
own size; and "tallimon history" over that year, in the process and as a
whole process (hyperfine, when there is one).

    python3 bench/bench_history.py BUILD [--quick]
"""

import json
import os
import subprocess
import sys
import tempfile

SAVE_RATIO = 1.25     # a confirmed change's save with the history / without
SIZE_RATIO = 1.0      # HISTORY.TXT / the books, after a year one change at a time
LISTING_MS = 20.0     # tallimon history over that year


def verdict(value, bound):
    return "ok" if value <= bound else "MISSED"


def add_rows(table, ctx):
    program = os.path.join(os.path.dirname(ctx["tallimon"]), "bench", "tallimon-historybench")
    table.section("The books' history (bench/tallimon-historybench: a generated full year)")
    if not os.path.exists(program):
        table.row("every history row", "skipped", status="tallimon-historybench missing")
        return
    folder = os.path.join(ctx["workdir"], "history")
    saves = "40" if ctx.get("quick") else "400"
    out = subprocess.run([program, folder, "--saves", saves], check=True, capture_output=True, text=True).stdout
    r = json.loads(out)
    ratio = r["save_with_history_us"] / r["save_without_history_us"]
    table.row(f"confirmed change saved with its change set ({r['saves'] // 2}x)", f"{r['save_with_history_us']:.0f} us",
              f"without {r['save_without_history_us']:.0f} us", f"{ratio:.2f}x", f"<= {SAVE_RATIO}x",
              verdict(ratio, SAVE_RATIO))
    size = r["history_bytes"] / r["books_bytes"]
    table.row(f"HISTORY.TXT after a year, {r['changes']} changes one at a time", f"{r['history_bytes']} B",
              f"the books {r['books_bytes']} B", f"{size:.2f}x", f"<= {SIZE_RATIO}x", verdict(size, SIZE_RATIO))
    listing = r["history_listing_us"] / 1000
    table.row("tallimon history over that year, in the process", f"{listing:.1f} ms", f"{r['listing_bytes']} B out", "",
              f"< {LISTING_MS:.0f} ms", verdict(listing, LISTING_MS))
    hyperfine = ctx.get("hyperfine")
    if hyperfine:
        year = os.path.join(folder, "year")
        with tempfile.NamedTemporaryFile(suffix=".json") as export:
            subprocess.run([hyperfine, "--warmup", "2", "--runs", "5" if ctx.get("quick") else "20", "--export-json",
                            export.name, "-N", f"{ctx['tallimon']} -C {year} history"],
                           check=True, capture_output=True)
            whole = json.load(open(export.name))["results"][0]["median"] * 1000
        table.row("tallimon history over that year, the whole process", f"{whole:.1f} ms", "", "",
                  f"< {LISTING_MS:.0f} ms", verdict(whole, LISTING_MS))


if __name__ == "__main__":
    build = sys.argv[1]

    class Printed:
        def section(self, title):
            print(title)

        def row(self, *cells, **named):
            print("  " + " | ".join(str(c) for c in cells + tuple(named.values())))

    import shutil
    with tempfile.TemporaryDirectory() as scratch:
        add_rows(Printed(), {"tallimon": os.path.join(build, "tallimon"), "workdir": scratch,
                             "quick": "--quick" in sys.argv, "hyperfine": shutil.which("hyperfine")})
