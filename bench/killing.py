"""What the kill tests share: a driver started and waited for until it says "ready", the word
that sets it going, a SIGKILL at a drawn moment, and the list of failures."""

import os
import signal
import subprocess
import time


def start_ready(command, env, what="driver"):
    """The driver process, once it has printed "ready" (it then waits for "go")."""
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env)
    while True:
        line = proc.stdout.readline()
        if not line:
            proc.wait()
            raise RuntimeError("%s ended before it was ready: %s"
                               % (what, proc.stderr.read().decode(errors="replace")[-300:]))
        if line.strip() == b"ready":
            return proc


def go_and_time(proc):
    """Sets the driver going and waits for its first line of report: the line, and the
    seconds from the word to the line."""
    start = time.monotonic()
    proc.stdin.write(b"go\n")
    proc.stdin.flush()
    line = proc.stdout.readline()
    return line, time.monotonic() - start


def kill_after(proc, delay):
    """Kills the driver delay seconds after the word to go; a negative delay kills it that long
    before any word. What it printed on standard output."""
    start = time.monotonic()
    if delay >= 0:
        proc.stdin.write(b"go\n")
        proc.stdin.flush()
        time.sleep(max(0.0, start + delay - time.monotonic()))
    else:
        time.sleep(-delay)
    os.kill(proc.pid, signal.SIGKILL)
    out, _ = proc.communicate()
    return out


def print_failures(failures, shown=10):
    for failure in failures[:shown]:
        print("FAILURE " + failure)
    if len(failures) > shown:
        print("and %d more failures" % (len(failures) - shown))
