"""The OFX reader run by tallimon import on a statement libofx is slow
over: killed with tallimon, it ends too; held up past tallimon's deadline
(tallimon stopped), or run by hand, it ends at its own limit; and
nothing of a run of tallimon's is left in the temporary folder."""

import os
import signal
import subprocess
import sys
import tempfile
import time

import books_fixture as bf
from test_import_ofx import big_statement, starter

fail = bf.fail


def running(pid):
    """True while the process runs (a zombie has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def start_import(tmp, name, statement, limit):
    """tallimon import on its own temporary folder, and its reader's process
    id once the reader has its copy of the statement (None if it never
    has within 10 s)."""
    books = starter(os.path.join(tmp, name))
    private = os.path.join(tmp, name + "-tmp")
    os.mkdir(private)
    env = dict(os.environ, TALLIMON_OFX_TIME_LIMIT=str(limit), TMPDIR=private)
    run = subprocess.Popen([bf.TALLIMON, "-C", books, "import", statement], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/task/%d/children" % (run.pid, run.pid)) as f:
                children = [int(p) for p in f.read().split()]
        except FileNotFoundError:
            children = []
        copies = [n for d in os.listdir(private) if os.path.isdir(os.path.join(private, d))
                  for n in os.listdir(os.path.join(private, d))]
        if children and "statement.ofx" in copies:
            return run, children[0], private
        time.sleep(0.05)
    return run, None, private


def wait_until(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def main():
    if not bf.TALLIMON:
        print("usage: test_ofx_reader_ends.py TALLIMON SOURCE BUILD")
        return 2
    if not os.path.exists(os.path.join(os.path.dirname(bf.TALLIMON), "tallimon-ofx")):
        print("SKIP: this build has no OFX reader")
        return bf.SKIP
    with tempfile.TemporaryDirectory() as tmp:
        # 40,000 transactions: far longer inside libofx than any limit here.
        statement = big_statement(os.path.join(tmp, "long.ofx"), 40000)

        # tallimon killed outright: its reader ends with it and leaves nothing.
        run, reader, private = start_import(tmp, "killed", statement, 300)
        if reader is None:
            fail("killed: the reader never started")
        else:
            run.kill()
            run.communicate()
            if not wait_until(lambda: not running(reader), 5):
                fail("killed: the reader %d runs on after tallimon was killed" % reader)
            if not wait_until(lambda: not os.listdir(private), 5):
                fail("killed: left in the temporary folder: %s" % os.listdir(private))
            if running(reader):
                os.kill(reader, signal.SIGKILL)

        # tallimon stopped, so it cannot stop its reader at the limit: the
        # reader ends on its own a little after it, leaving nothing, and
        # tallimon, going on, says the statement took too long.
        run, reader, private = start_import(tmp, "stopped", statement, 2)
        if reader is None:
            fail("stopped: the reader never started")
        else:
            run.send_signal(signal.SIGSTOP)
            if not wait_until(lambda: not running(reader), 10):
                fail("stopped: the reader %d runs on past its own time limit" % reader)
            if not wait_until(lambda: not os.listdir(private), 5):
                fail("stopped: left in the temporary folder: %s" % os.listdir(private))
            run.send_signal(signal.SIGCONT)
            out, err = run.communicate(timeout=30)
            err = err.decode()
            if run.returncode != 2 or "did not finish reading" not in err:
                fail("stopped: status %d, %r" % (run.returncode, err))
            if running(reader):
                os.kill(reader, signal.SIGKILL)

        # Run by hand, the reader keeps its limit too: status 3 when it ran past it.
        reader = os.path.join(os.path.dirname(bf.TALLIMON), "tallimon-ofx")
        try:
            done = subprocess.run([reader, statement], capture_output=True, timeout=30,
                                  env=dict(os.environ, TALLIMON_OFX_TIME_LIMIT="1"))
            if done.returncode != 3:
                fail("by hand: the reader past its limit ended with %d" % done.returncode)
        except subprocess.TimeoutExpired:
            fail("by hand: the reader ran on past its limit")
    return bf.verdict()


if __name__ == "__main__":
    sys.exit(main())
