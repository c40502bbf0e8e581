#!/usr/bin/env python3
"""Files moved to another file system survive a SIGKILL during the Rename.

A source folder on a tmpfs (/dev/shm, or a tmpfs this script mounts as root where /dev/shm is
on the same file system as the target) holds N files of a few MB of random bytes; the target
folder is on the disk's file system (beside the driver, or --dir). The program's list file holds
the source paths, a rename list the new paths in the target folder; one more file's new path is
taken by a file that is there before and must stay as it is. The driver (tamberlink_bench
rename-on-go) runs Rename over the list with the program's code and is killed with SIGKILL at a
random moment: mostly uniformly between the start and the end of the rename (its length measured
first, over complete renames), some just before the start and some just after the end.

After every kill each file must be whole (byte for byte) at its old place, at its new place, or
at both; nothing partial under either name, the taken file untouched, and nothing else in the
folders but temporary files of moves (.tamberlink-move-XXXXXX). Then the same list runs again to
its end: every file must then be whole at its new place (a file whole at both places before
stays at both: the second run does not replace the copy) and no temporary file left. Exits
non-zero on any failure, 77 where no two file systems can be had.

    scripts/bench --kill-move [--kills N] [--files N] [--mb N] [--seed N] [--dir FOLDER] [--keep]
    python3 bench/kill_during_move.py <tamberlink_bench> [options]
"""

import argparse
import collections
import hashlib
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import killing

SKIPPED = 77
TEMPORARY = re.compile(rb"^\.tamberlink-move-[A-Za-z0-9]{6}$")
RECHECK = 10  # a complete rename after every so many kills
TAKEN = "taken"


class Driver:
    def __init__(self, binary):
        self.binary = binary
        self.env = {**os.environ, "QT_QPA_PLATFORM": os.environ.get("QT_QPA_PLATFORM", "offscreen")}

    def _start(self, args):
        return killing.start_ready([self.binary] + args, self.env)

    def save(self, program, paths_file):
        """The program's list file of the paths, written by the program's save."""
        proc = self._start(["save", program, paths_file])
        out, err = proc.communicate(b"go\n")
        if proc.returncode != 0 or b"save_ns " not in out:
            raise RuntimeError("save failed: %s" % err.decode(errors="replace")[-300:])

    def start_rename(self, program, rename_list):
        return self._start(["rename-on-go", program, rename_list])

    def rename(self, program, rename_list):
        """A complete rename: its length from the word to go to the driver's report (s), and the
        counts it reports."""
        proc = self.start_rename(program, rename_list)
        line, took = killing.go_and_time(proc)
        out, err = proc.communicate()
        counts = dict(re.findall(r"^(\w+) (\d+)$", out.decode(), re.M))
        if not line.startswith(b"rename_ns ") or "renamed" not in counts:
            raise RuntimeError("rename failed (exit %d): %s" % (proc.returncode, err.decode(errors="replace")[-300:]))
        return took, int(counts["renamed"]), int(counts["rename_errors"])


def file_system(path):
    return os.stat(path).st_dev


def tmpfs_source(target_root, work):
    """A folder on a tmpfs of another file system than target_root, and the mount point this
    script mounted for it (None: /dev/shm served); (None, None, why) where none can be had."""
    if os.path.isdir("/dev/shm") and file_system("/dev/shm") != file_system(target_root):
        return tempfile.mkdtemp(prefix="tamberlink-kill-move-", dir="/dev/shm"), None, None
    mount_point = os.path.join(work, "tmpfs")
    os.mkdir(mount_point)
    run = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512m", "tmpfs", mount_point],
                         capture_output=True, text=True)
    if run.returncode != 0 or file_system(mount_point) == file_system(target_root):
        return None, None, ("/dev/shm is on the target's file system and a tmpfs cannot be mounted: %s"
                            % (run.stderr.strip().splitlines() or [""])[0])
    return mount_point, mount_point, None


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("driver", help="the tamberlink_bench binary")
    parser.add_argument("--kills", type=int, default=200, help="number of killed renames (200)")
    parser.add_argument("--files", type=int, default=6, help="files moved by each rename (6)")
    parser.add_argument("--mb", type=float, default=4, help="size of each file in MB (4)")
    parser.add_argument("--seed", type=int, default=None, help="seed of the kill moments and contents")
    parser.add_argument("--dir", default=None,
                        help="folder on the disk's file system for the target (the driver's folder)")
    parser.add_argument("--keep", action="store_true", help="keep the work folders")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 31)
    rnd = random.Random(seed)
    driver = Driver(args.driver)

    target_root = args.dir or os.path.dirname(os.path.abspath(args.driver))
    work = tempfile.mkdtemp(prefix="tamberlink-kill-move-", dir=target_root)
    source, mounted, why = None, None, None
    keep = args.keep
    try:
        source, mounted, why = tmpfs_source(target_root, work)
        if source is None:
            print("skipped: no two file systems: %s" % why)
            return SKIPPED
        src = os.path.join(source, "src")
        dst = os.path.join(work, "dst")
        moved = os.path.join(dst, "moved")
        program = os.path.join(work, "program")
        os.mkdir(program)
        names = ["file%02d.bin" % i for i in range(args.files)]
        size = int(args.mb * 1e6)
        old = {name: os.path.join(src, name) for name in names + [TAKEN]}
        new = {name: os.path.join(moved, name) for name in names + [TAKEN]}
        order = names[: len(names) // 2] + [TAKEN] + names[len(names) // 2:]
        paths_file = os.path.join(work, "paths.txt")
        with open(paths_file, "w") as f:
            f.write("".join(old[name] + "\n" for name in order))
        rename_list = os.path.join(work, "rename-list.txt")
        with open(rename_list, "w") as f:
            f.write("".join(new[name] + "\n" for name in order))
        driver.save(program, paths_file)
        list_file = os.path.join(program, "Tamberlink.dat")
        with open(list_file, "rb") as f:
            pristine_list = f.read()
        print("%d files of %.1f MB from %s (%s) to %s (%s); seed %d"
              % (args.files, size / 1e6, src, subprocess.run(["stat", "-f", "-c", "%T", source], capture_output=True,
                                                             text=True).stdout.strip(),
                 moved, subprocess.run(["stat", "-f", "-c", "%T", work], capture_output=True,
                                       text=True).stdout.strip(), seed), flush=True)

        digests = {}
        taken_content = b"another program's file, never to be replaced\n"

        def set_up():
            """Fresh files at the old places, an empty target folder holding only the taken
            file, the list file as saved."""
            shutil.rmtree(src, ignore_errors=True)
            shutil.rmtree(dst, ignore_errors=True)
            os.makedirs(src)
            os.makedirs(moved)
            for name in names + [TAKEN]:
                content = rnd.randbytes(size) if name != TAKEN else b"the taken file's own\n"
                with open(old[name], "wb") as f:
                    f.write(content)
                digests[name] = hashlib.sha256(content).hexdigest()
            with open(new[TAKEN], "wb") as f:
                f.write(taken_content)
            with open(list_file, "wb") as f:
                f.write(pristine_list)

        def state_of(path, name):
            """"whole", "missing" or what else is there."""
            try:
                st = os.lstat(path)
            except FileNotFoundError:
                return "missing"
            if not os.path.isfile(path) or os.path.islink(path):
                return "not a file"
            if sha(path) == digests[name]:
                return "whole"
            return "partial (%d of %d bytes)" % (st.st_size, size)

        def leftovers():
            """Temporary files of moves in the folders, with their sizes, and anything else that
            should not be there."""
            temps, strange = {}, []
            for folder, expected in ((src, set(names) | {TAKEN}), (moved, set(names) | {TAKEN}), (dst, {"moved"})):
                for entry in os.listdir(folder):
                    path = os.path.join(folder, entry)
                    if TEMPORARY.match(entry.encode()) and os.path.isfile(path):
                        temps[path] = os.path.getsize(path)
                    elif entry not in expected:
                        strange.append(path)
            return temps, strange

        counts = collections.Counter()
        failures = []

        def check(label, after_kill, both_before=()):
            """The state after a kill (after_kill) or after a complete run; the states seen, the
            files whole at both places, and failures. A complete run leaves a file whole at both
            places only where it was so before (both_before): left by a kill between the copy's
            placing and the original's removal, which the next run does not replace."""
            seen = collections.Counter()
            both = set()
            for name in names:
                at_old, at_new = state_of(old[name], name), state_of(new[name], name)
                if at_old == "whole" and at_new == "whole" and (after_kill or name in both_before):
                    seen["both whole"] += 1
                    both.add(name)
                elif at_old == "whole" and at_new == "missing" and after_kill:
                    seen["at the old place"] += 1
                elif at_old == "missing" and at_new == "whole":
                    seen["at the new place"] += 1
                else:
                    failures.append("%s: %s is %s at the old place and %s at the new" % (label, name, at_old, at_new))
                    print("FAILURE " + failures[-1], flush=True)
            if state_of(old[TAKEN], TAKEN) != "whole":
                failures.append("%s: the file whose new path was taken is %s" % (label, state_of(old[TAKEN], TAKEN)))
                print("FAILURE " + failures[-1], flush=True)
            with open(new[TAKEN], "rb") as f:
                if f.read() != taken_content:
                    failures.append("%s: the file at the taken path was replaced" % label)
                    print("FAILURE " + failures[-1], flush=True)
                    counts["replaced"] += 1
            temps, strange = leftovers()
            for path in strange:
                failures.append("%s: %s left (%d bytes)" % (label, path, os.path.getsize(path)))
                print("FAILURE " + failures[-1], flush=True)
            if temps:
                seen["temporary files"] += len(temps)
                seen["temporary files whole"] += sum(1 for s in temps.values() if s == size)
                if not after_kill:
                    failures.append("%s: temporary files left by a complete run: %s" % (label, sorted(temps)))
                    print("FAILURE " + failures[-1], flush=True)
            return seen, both

        # The length of the rename from complete runs; measured again every RECHECK kills.
        lengths = []
        for _ in range(3):
            set_up()
            took, renamed, errors = driver.rename(program, rename_list)
            if renamed != args.files or errors != 1:
                raise RuntimeError("a complete rename moved %d with %d errors" % (renamed, errors))
            check("complete rename", after_kill=False)
            lengths.append(took)
        print("a rename of %d files takes %s s" % (args.files, ", ".join("%.3f" % t for t in lengths)), flush=True)

        started = time.monotonic()
        for kill in range(args.kills):
            if kill and kill % RECHECK == 0:
                set_up()
                lengths.append(driver.rename(program, rename_list)[0])
                check("complete rename", after_kill=False)
            length = statistics.median(lengths[-5:])
            margin = max(0.05 * length, 0.02)
            draw = rnd.random()
            if draw < 0.1:
                delay = -rnd.uniform(0, margin)
            elif draw < 0.2:
                delay = length + rnd.uniform(0, margin)
            else:
                delay = rnd.uniform(0, length)
            set_up()
            proc = driver.start_rename(program, rename_list)
            out = killing.kill_after(proc, delay)
            completed = b"rename_ns " in out
            counts["before" if delay < 0 else "after" if completed else "during"] += 1
            label = "kill %d at %.3f s of %.3f s" % (kill, delay, length)
            seen, both = check(label, after_kill=True)
            for key, value in seen.items():
                counts["kill: " + key] += value
            if seen["both whole"]:
                counts["kills leaving a file at both places"] += 1
            if seen["temporary files"]:
                counts["kills leaving a temporary file"] += 1

            # The same list again, to its end.
            _, renamed, errors = driver.rename(program, rename_list)
            counts["second run: renamed"] += renamed
            counts["second run: errors"] += errors
            seen, _ = check(label + ", then the second run", after_kill=False, both_before=both)
            for key, value in seen.items():
                counts["second run: " + key] += value
            if (kill + 1) % 25 == 0:
                print("%d kills, %.0f s" % (kill + 1, time.monotonic() - started), flush=True)

        print()
        print("kills                          %d (%d before the rename, %d during, %d after it ended)"
              % (args.kills, counts["before"], counts["during"], counts["after"]))
        print("files after a kill             %d at the old place, %d at the new, %d whole at both"
              % (counts["kill: at the old place"], counts["kill: at the new place"], counts["kill: both whole"]))
        print("  kills leaving both           %d" % counts["kills leaving a file at both places"])
        print("  temporary files              %d (%d of them whole) after %d kills"
              % (counts["kill: temporary files"], counts["kill: temporary files whole"],
                 counts["kills leaving a temporary file"]))
        print("second runs                    %d moved, %d errors (files already moved, or whole at both)"
              % (counts["second run: renamed"], counts["second run: errors"]))
        print("  files then at the new place  %d, of them %d also whole at the old place"
              % (counts["second run: at the new place"] + counts["second run: both whole"],
                 counts["second run: both whole"]))
        print("  temporary files left         %d" % counts["second run: temporary files"])
        print("taken file replaced            %d" % counts["replaced"])
        print("failures                       %d (lost, partial, replaced or strange files)" % len(failures))
        print("rename length                  median %.3f s, %.3f to %.3f s (%d complete renames)"
              % (statistics.median(lengths), min(lengths), max(lengths), len(lengths)))
        print("time                           %.0f s" % (time.monotonic() - started))
        killing.print_failures(failures)
        if failures:
            keep = True
        if keep:
            print("work folders kept: %s, %s" % (work, source))
        return 1 if failures else 0
    finally:
        if not keep:
            if mounted:
                subprocess.run(["umount", mounted], check=False)
            elif source:
                shutil.rmtree(source, ignore_errors=True)
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
