"""What the bench modules beside run_bench.py share: the books' file names,
a path quoted for hyperfine's command line, and the commands of one
hyperfine call run in turns, their medians by name."""

import json
import os
import subprocess
import sys

BOOK_FILES = ["ACCTNAME.TMD", "SUMMARY.TMD"] + [m + ".TMD" for m in (
    "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC")]


def quote(path):
    return "'" + path.replace("'", "'\\''") + "'"


def medians(hyperfine, commands, workdir, name, runs):
    """Median seconds of each (name, command), all run by one hyperfine
    call, so that a drift of the machine's load moves a figure and its
    floor alike; runs: hyperfine's options for the warm-up and the runs.
    Empty when hyperfine failed (its words go to stderr)."""
    out = os.path.join(workdir, f"hyperfine-{name}.json")
    args = [hyperfine, "-N", "--style", "none", "--export-json", out] + runs
    for label, command in commands:
        args += ["-n", label, command]
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        return {}
    with open(out) as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}
