#!/usr/bin/env python3
"""A command that runs out of memory says so in its own words.

The import of a long statement under a small address-space limit: the
command ends with status 2, names itself and the statement, writes
nothing, and never prints the library's "std::bad_alloc".
"""
import os
import pathlib
import resource
import shutil
import subprocess
import sys
import tempfile

tallimon, source = sys.argv[1], pathlib.Path(sys.argv[2])

with tempfile.TemporaryDirectory() as tmp:
    books = pathlib.Path(tmp) / "books"
    shutil.copytree(source / "data" / "demo", books)
    before = {p.name: p.read_bytes() for p in books.iterdir()}
    statement = pathlib.Path(tmp) / "long.csv"
    with statement.open("w") as f:
        f.write("Date,Description,Amount\n")
        for i in range(400000):
            f.write(f"2026-{i % 12 + 1:02d}-{i % 28 + 1:02d},SHOP NUMBER {i},-{i % 900 + 1}.{i % 100:02d}\n")

    def small_memory():
        limit = 120 * 1024 * 1024
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    # A build under the sanitizers cannot start in so small a space at all.
    if subprocess.run([tallimon, "--version"], capture_output=True, preexec_fn=small_memory).returncode != 0:
        print("the program does not start under the limit (a sanitizer build): skipped")
        sys.exit(77)

    faults = []
    for apply in ([], ["--apply", "--skip-unknown"]):
        run = subprocess.run([tallimon, "-C", str(books), "import", str(statement), *apply],
                             capture_output=True, text=True, preexec_fn=small_memory)
        if run.returncode == 0 or run.returncode > 2:
            faults.append(f"import {' '.join(apply)}: status {run.returncode}, expected a failure (1 or 2)")
        if "bad_alloc" in run.stderr or "std::" in run.stderr:
            faults.append(f"import {' '.join(apply)}: the library's words reached the user: {run.stderr!r}")
        if run.returncode == 2 and f"import {statement}: not enough memory" not in run.stderr:
            faults.append(f"import {' '.join(apply)}: no message naming the import: {run.stderr!r}")
    after = {p.name: p.read_bytes() for p in books.iterdir()}
    if after != before:
        faults.append("the books changed")

if faults:
    print("\n".join(faults))
    sys.exit(1)
print("out of memory: named by the command, nothing written")
