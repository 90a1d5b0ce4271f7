#!/usr/bin/env python3
"""The history's rows of make bench, from bench/tallimon-historybench.

A generated year is entered one change at a time through the program's own
save path (every P/E and detailed S/I entry, then every quick amount), so
that its books carry the history real books carry. On it:

  - a confirmed change's save with its change set against the same commit
    without one (a full month, JUN, on the scratch folder's disk), and a
    save on the year with its history in CPU time beside a floor that makes
    the same six flushes on files of the same sizes;
  - the size of HISTORY.TXT against the books' own size;
  - whole processes, in turns with their floors (hyperfine): "tallimon
    check" beside reading the same 15 files (the books and HISTORY.TXT),
    "tallimon history" beside cat of what it prints, and "tallimon undo"
    (the preview) beside reading the books and the history;
  - the scale: the same year taken on, an entry's amount moved at a time,
    to 100,000 changes, with check and history beside their floors and
    their peak memory.

    python3 bench/bench_history.py BUILD [--quick]
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

from hyperfine_runs import BOOK_FILES, medians, quote

SAVE_RATIO = 1.25        # a confirmed change's save with the history / without
SAVE_FLOOR_RATIO = 1.1   # a save's CPU on the year with its history / the six-flush floor's
SIZE_RATIO = 1.0         # HISTORY.TXT / the books, after a year one change at a time
CHECK_RATIO = 1.5        # tallimon check / reading the books and HISTORY.TXT
HISTORY_RATIO = 3.0      # tallimon history / cat of what it prints
UNDO_RATIO = 2.0         # tallimon undo (the preview) / reading the books and HISTORY.TXT
SCALE_CHANGES = 100000


def verdict(value, bound):
    return "ok" if value <= bound else "MISSED"


def ms(value):
    return f"{value * 1000:.2f} ms"


def hyperfine_medians(hyperfine, commands, quick, workdir):
    runs = ["--warmup", "2", "--runs", "5"] if quick else ["--warmup", "3", "--min-runs", "15"]
    return medians(hyperfine, commands, workdir, "history", runs)


def peak_mib(peak_rss, args):
    if not os.access(peak_rss, os.X_OK):
        return None
    done = subprocess.run([peak_rss] + args, stdout=subprocess.PIPE, text=True)
    return int(done.stdout) / 1024 if done.returncode == 0 else None


def process_rows(table, ctx, label, folder, listing, with_undo):
    """check, history and (with_undo) undo on the books in folder, each in
    turns with its floor; listing: a file holding what history prints."""
    tallimon, floor_read = ctx["tallimon"], ctx["floor_read"]
    files = BOOK_FILES + ["HISTORY.TXT"]
    read = f"{quote(floor_read)} {quote(folder)} " + " ".join(files)
    commands = [("read", read), ("check", f"{quote(tallimon)} -C {quote(folder)} check"),
                ("cat", f"cat {quote(listing)}"), ("history", f"{quote(tallimon)} -C {quote(folder)} history")]
    if with_undo:
        commands.append(("undo", f"{quote(tallimon)} -C {quote(folder)} undo"))
    t = hyperfine_medians(ctx["hyperfine"], commands, ctx.get("quick"), ctx["workdir"])
    size = sum(os.path.getsize(os.path.join(folder, f)) for f in files)
    listed = os.path.getsize(listing)
    rows = [("check", "read", f"reading its 15 files ({size // 1024} KiB)", CHECK_RATIO, "tallimon check"),
            ("history", "cat", f"cat of what it prints ({listed // 1024} KiB)", HISTORY_RATIO, "tallimon history")]
    if with_undo:
        rows.append(("undo", "read", "reading the books and HISTORY.TXT", UNDO_RATIO, "tallimon undo (the preview)"))
    for name, floor, floor_label, bound, what in rows:
        if name not in t or floor not in t:
            table.row(f"{what}, {label}", "failed", status="MISSED")
            continue
        ratio = t[name] / t[floor]
        table.row(f"{what}, {label}", ms(t[name]), f"{floor_label} {ms(t[floor])}", f"{ratio:.2f}x floor",
                  f"<= {bound}x", verdict(ratio, bound))
    peak_rss = os.path.join(os.path.dirname(tallimon), "bench", "peak-rss")
    for name in ("check", "history"):
        mib = peak_mib(peak_rss, [tallimon, "-C", folder, name])
        if mib is not None:
            table.row(f"  peak RSS, tallimon {name}, {label}", f"{mib:.1f} MiB", f"HISTORY.TXT "
                      f"{os.path.getsize(os.path.join(folder, 'HISTORY.TXT')) / 1048576:.1f} MiB")


def write_listing(tallimon, folder, path):
    with open(path, "wb") as out:
        subprocess.run([tallimon, "-C", folder, "history"], stdout=out, check=True)


def add_rows(table, ctx):
    program = os.path.join(os.path.dirname(ctx["tallimon"]), "bench", "tallimon-historybench")
    table.section("The books' history (bench/tallimon-historybench: a generated year entered one change at a time "
                  "through the program's save path)")
    if not os.path.exists(program):
        table.row("every history row", "skipped", status="tallimon-historybench missing")
        return
    folder = os.path.join(ctx["workdir"], "history")
    saves = "40" if ctx.get("quick") else "400"
    args = [program, folder, "--saves", saves]
    # The scale's 100,000 saves are made where a flush costs nothing (a
    # tmpfs, when there is one): they are the way to the books, not what is
    # measured, and the disk's flushes would add minutes to every run.
    scale_root = None
    if not ctx.get("quick"):
        scale_root = tempfile.mkdtemp(prefix="tallimon-scale.", dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
        args += ["--scale", str(SCALE_CHANGES), scale_root]
    try:
        out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
        r = json.loads(out)
        ratio = r["save_with_history_us"] / r["save_without_history_us"]
        table.row(f"confirmed change saved with its change set ({r['saves'] // 2}x)",
                  f"{r['save_with_history_us']:.0f} us", f"without {r['save_without_history_us']:.0f} us",
                  f"{ratio:.2f}x", f"<= {SAVE_RATIO}x", verdict(ratio, SAVE_RATIO))
        cpu = r["year_save_cpu_us"] / r["floor_save_cpu_us"]
        table.row(f"a save on the year with its history, CPU ({r['year_saves']}x)", f"{r['year_save_cpu_us']:.0f} us",
                  f"six-flush floor {r['floor_save_cpu_us']:.0f} us", f"{cpu:.2f}x floor", f"<= {SAVE_FLOOR_RATIO}x",
                  verdict(cpu, SAVE_FLOOR_RATIO))
        table.row("  its wall time", f"{r['year_save_wall_us']:.0f} us", f"floor {r['floor_save_wall_us']:.0f} us",
                  f"{r['year_save_wall_us'] / r['floor_save_wall_us']:.2f}x")
        size = r["history_bytes"] / r["books_bytes"]
        table.row(f"HISTORY.TXT after a year, {r['changes']} changes one at a time", f"{r['history_bytes']} B",
                  f"the books {r['books_bytes']} B", f"{size:.2f}x", f"<= {SIZE_RATIO}x", verdict(size, SIZE_RATIO))
        table.row("tallimon history over that year, in the process", f"{r['history_listing_us'] / 1000:.1f} ms",
                  f"{r['listing_bytes']} B out")
        if not ctx.get("hyperfine"):
            table.row("every whole-process history row", "skipped", status="hyperfine missing")
            return
        year = os.path.join(folder, "year")
        listing = os.path.join(ctx["workdir"], "year.history")
        write_listing(ctx["tallimon"], year, listing)
        process_rows(table, ctx, f"the year ({r['changes']} changes)", year, listing, True)
        if scale_root is None:
            table.row(f"the scale rows ({SCALE_CHANGES} changes)", "skipped", status="not with --quick")
        elif r["scale_changes"] == 0:
            table.row(f"the scale rows ({SCALE_CHANGES} changes)", "failed", status="MISSED")
        else:
            big = os.path.join(scale_root, "scale")
            listing = os.path.join(scale_root, "scale.history")
            write_listing(ctx["tallimon"], big, listing)
            process_rows(table, ctx, f"{r['scale_changes']} changes", big, listing, False)
    finally:
        if scale_root is not None:
            shutil.rmtree(scale_root, ignore_errors=True)


if __name__ == "__main__":
    build = os.path.abspath(sys.argv[1])

    class Printed:
        def section(self, title):
            print(title)

        def row(self, *cells, **named):
            print("  " + " | ".join(str(c) for c in cells + tuple(named.values())))

    with tempfile.TemporaryDirectory() as scratch:
        add_rows(Printed(), {"tallimon": os.path.join(build, "tallimon"), "workdir": scratch,
                             "floor_read": os.path.join(build, "bench", "floors", "floor-read"),
                             "quick": "--quick" in sys.argv, "hyperfine": shutil.which("hyperfine")})
