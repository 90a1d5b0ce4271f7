"""tallimon-genbooks --help (and -h) prints its help on standard output and
exits 0, writing no books; a wrong option is a usage error on standard
error with status 2."""

import os
import subprocess
import sys
import tempfile

import books_fixture as bf


def main():
    genbooks = os.path.abspath(os.path.join(bf.BUILD, "tools", "tallimon-genbooks"))
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for flag in ("--help", "-h"):
            done = subprocess.run([genbooks, flag], cwd=tmp, capture_output=True, text=True)
            if done.returncode != 0 or not done.stdout.startswith("usage: tallimon-genbooks DIR") or done.stderr:
                failures.append("%s: status %d, stdout %r, stderr %r" % (flag, done.returncode, done.stdout[:80],
                                                                         done.stderr))
            for option in ("--seed", "--entries", "--quick-days", "--start-month", "--year"):
                if option not in done.stdout:
                    failures.append("%s does not tell of %s" % (flag, option))
        if os.listdir(tmp):
            failures.append("--help wrote %s" % os.listdir(tmp))
        done = subprocess.run([genbooks, os.path.join(tmp, "b"), "--bogus", "1"], capture_output=True, text=True)
        if done.returncode != 2 or done.stdout or "usage: tallimon-genbooks" not in done.stderr:
            failures.append("--bogus: status %d, stderr %r" % (done.returncode, done.stderr))
    for f in failures:
        print("FAIL: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
