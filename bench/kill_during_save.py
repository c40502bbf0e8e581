#!/usr/bin/env python3
"""The list file survives a SIGKILL during a save.

A program folder holds a Tamberlink.dat of list A. The driver (tamberlink_bench save) fills
the list table with list B, other paths of the same number, saves it with the program's save
code and is killed with SIGKILL at a random moment: mostly uniformly between the start and
the end of the save (its length measured first, over complete saves), some just before the
start and some just after the end. After every kill the program's own loader (tamberlink_bench
load) must read the list file as exactly A or exactly B, row count and checksum; anything else
is a failure. Files the killed save left beside the list file (Tamberlink.dat.tmp-XXXXXX, or
any other) are listed; they are kept during the next save, to see whether it removes them, and
removed by this script afterwards. Exits non-zero on any failure.

With --no-create the program folder takes no new file (as a folder the user may not write):
the save then writes the list file in place. List B is then list A with the other paths put in
above its second row, as a drop puts them after a click on the second row, so that nearly all
of the file changes. A kill may then also leave a list the loader reports as not read whole
(the program says so in a box at the next start), as long as its rows are the first rows of B;
a list that reads as whole and is neither A nor B is a failure: a silently shorter list.

    scripts/bench --kill [--kills N] [--rows N] [--seed N] [--dir FOLDER] [--keep] [--no-create]
    python3 bench/kill_during_save.py <tamberlink_bench> [options]
"""

import argparse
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

LIST_FILE = "Tamberlink.dat"
RECHECK = 10  # a complete save after every so many kills
KEPT_FAILURES = 5  # list files kept for a look, of the first failures

# Pieces of realistic paths: users' folders, camera and office file names, names with spaces
# and letters beyond ASCII.
FOLDER_WORDS = [
    "Documents", "Pictures", "Music", "Projects", "Downloads", "Backup", "Archiv", "Rechnungen",
    "Urlaub 2019", "Fotos", "Scans", "src", "build", "assets", "Camera", "WhatsApp Images",
    "Steuer", "Verträge", "Kunden", "Übersetzungen", "résumés", "写真", "Sommer", "Winter",
    "Projekt Alpha", "node_modules", "lib", "docs", "Family", "Работа", "old", "misc",
]
FILE_STEMS = [
    "IMG_", "DSC", "Rechnung_", "scan ", "report-", "Screenshot 2023-", "track", "notes_",
    "Brief an Müller ", "photo", "invoice_", "main", "test_", "Übersicht ", "résumé ", "メモ",
]
EXTENSIONS = [".jpg", ".JPG", ".png", ".pdf", ".docx", ".txt", ".mp3", ".cpp", ".h", ".xlsx",
              ".odt", ".zip", ".mov", ".html", ".json", ""]


def make_paths(count, seed, roots):
    """count paths of a random folder tree below roots, each folder before its content, as a
    drop lists them: folders at most 7 levels below a root, some 20 entries per folder."""
    rnd = random.Random(seed)
    folders = [(root, 0) for root in roots]
    taken = set()
    while len(folders) < max(len(roots) + 1, count // 20):
        parent, depth = folders[rnd.randrange(len(folders))]
        if depth >= 7:
            continue
        name = "%s/%s" % (parent, rnd.choice(FOLDER_WORDS))
        copy = 1
        while name + (" (%d)" % copy if copy > 1 else "") in taken:
            copy += 1
        name += " (%d)" % copy if copy > 1 else ""
        taken.add(name)
        folders.append((name, depth + 1))
    content = {}
    for f in range(count - len(folders)):
        folder = folders[rnd.randrange(len(folders))][0]
        name = "%s%d%s" % (rnd.choice(FILE_STEMS), f, rnd.choice(EXTENSIONS))  # f keeps it unique
        content.setdefault(folder, []).append("%s/%s" % (folder, name))
    paths = []
    for folder, _ in folders:
        paths.append(folder)
        paths.extend(content.get(folder, ()))
    assert len(paths) == count
    return [p.encode() for p in paths]


def expected(paths):
    """The row count and checksum the driver's load prints for a list of these paths."""
    return len(paths), hashlib.sha256(b"".join(p + b"\t32\n" for p in paths)).hexdigest()


class Driver:
    def __init__(self, binary, saver=()):
        self.binary = binary
        self.saver = list(saver)  # the command the save runs under, e.g. as another user
        self.env = {**os.environ, "QT_QPA_PLATFORM": os.environ.get("QT_QPA_PLATFORM", "offscreen")}

    def load(self, program):
        """(rows, checksum) of the folder's list file as the program reads it, or an error text;
        a list the program reports as not read whole is (rows, checksum, "not whole")."""
        run = subprocess.run([self.binary, "load", program], capture_output=True, text=True, env=self.env)
        rows = re.search(r"^rows (\d+)$", run.stdout, re.M)
        digest = re.search(r"^sha256 ([0-9a-f]+)$", run.stdout, re.M)
        whole = re.search(r"^whole (yes|no)$", run.stdout, re.M)
        if run.returncode != 0 or not rows or not digest or not whole:
            return "load failed (exit %d): %s" % (run.returncode, run.stderr.strip()[-300:])
        if whole.group(1) == "no":
            return int(rows.group(1)), digest.group(1), "not whole"
        return int(rows.group(1)), digest.group(1)

    def start_save(self, program, paths_file):
        """A save driver with the table filled, waiting for the word to save."""
        return killing.start_ready(self.saver + [self.binary, "save", program, paths_file], self.env,
                                   "save driver")

    def save(self, program, paths_file):
        """A complete save; its length from the word to save to the driver's report, in s."""
        proc = self.start_save(program, paths_file)
        line, took = killing.go_and_time(proc)
        _, err = proc.communicate()
        if proc.returncode != 0 or not line.startswith(b"save_ns "):
            raise RuntimeError("save failed (exit %d): %s" % (proc.returncode, err.decode(errors="replace")))
        return took


def leftovers(program):
    """Every file in the program folder besides the list file, with its size."""
    found = {}
    for name in os.listdir(program):
        if name != LIST_FILE:
            try:
                found[name] = os.lstat(os.path.join(program, name)).st_size
            except FileNotFoundError:
                pass
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("driver", help="the tamberlink_bench binary")
    parser.add_argument("--kills", type=int, default=200, help="number of killed saves (200)")
    parser.add_argument("--rows", type=int, default=1000000, help="rows of each list (1,000,000)")
    parser.add_argument("--seed", type=int, default=None, help="seed of the kill moments")
    parser.add_argument("--dir", default=None, help="folder for the work folder (the system's temp)")
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    parser.add_argument("--no-create", action="store_true",
                        help="a program folder that takes no new file: the save as user nobody when "
                             "run as root, the folder read-only")
    parser.add_argument("--fail-on-leftovers", action="store_true",
                        help="also fail when a complete save leaves an earlier leftover in place")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 31)
    rnd = random.Random(seed)
    as_nobody = args.no_create and os.geteuid() == 0
    driver = Driver(args.driver, ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
                    if as_nobody else ())

    work = tempfile.mkdtemp(prefix="tamberlink-kill-", dir=args.dir)
    keep = args.keep
    try:
        program = os.path.join(work, "program")
        os.mkdir(program)
        if as_nobody:
            os.chmod(work, 0o755)
            os.chown(program, 65534, 65534)
        list_file = os.path.join(program, LIST_FILE)
        lists = {}
        paths_a = None
        for name, seed_of_list, roots in (("A", 1, ["/home/anna", "/media/anna/USB-Stick"]),
                                          ("B", 2, ["/home/ben/Nextcloud", "/srv/share/Öffentlich"])):
            paths = make_paths(args.rows, seed_of_list, roots)
            if name == "A":
                paths_a = paths
            elif args.no_create:
                paths = paths_a[:1] + paths + paths_a[1:]
            paths_file = os.path.join(work, "paths-%s.txt" % name)
            with open(paths_file, "wb") as f:
                f.write(b"\n".join(paths) + b"\n")
            lists[name] = dict(file=paths_file, expected=expected(paths),
                               path_bytes=sum(len(p) for p in paths) / len(paths))
            del paths
        del paths_a
        if lists["A"]["expected"][1] == lists["B"]["expected"][1]:
            raise RuntimeError("lists A and B are the same")

        # List A, saved by the program itself; a pristine copy restores it after a kill that
        # left B.
        driver.save(program, lists["A"]["file"])
        if driver.load(program) != lists["A"]["expected"]:
            raise RuntimeError("list A does not read back as written: %r" % (driver.load(program),))
        pristine = os.path.join(work, "A.dat")
        shutil.copyfile(list_file, pristine)
        if args.no_create:
            # The list file stays writable, the folder takes no new file; the pristine copy is
            # written into the list file itself from now on.
            os.chmod(program, 0o555)
        file_mb = os.path.getsize(pristine) / 1e6

        def restore_a():
            shutil.copyfile(pristine, list_file)

        # The length of the save, from complete saves of B over A; fsync makes it vary, so a
        # complete save every RECHECK kills measures it again (and shows whether a complete save
        # removes what the kill before it left). The kills aim at the median of the last five.
        lengths = []
        for _ in range(5):
            lengths.append(driver.save(program, lists["B"]["file"]))
            if driver.load(program) != lists["B"]["expected"]:
                raise RuntimeError("list B does not read back as written")
            size_b = os.path.getsize(list_file)
            restore_a()
        print("lists A of %d and B of %d rows (paths of %.0f and %.0f bytes on average), list file "
              "A %.1f MB; a save of B takes %s s; seed %d"
              % (lists["A"]["expected"][0], lists["B"]["expected"][0], lists["A"]["path_bytes"],
                 lists["B"]["path_bytes"], file_mb,
                 ", ".join("%.3f" % t for t in lengths), seed), flush=True)

        counts = {key: 0 for key in ("A", "B", "recovered", "failures", "before", "during", "after", "writing",
                                     "written", "nothing left")}
        left_total = 0
        saves_with_leftovers = 0
        leftover_examples = []
        # Leftovers of the previous save, kept during the next one: removed by it or not.
        pending = {}
        removed_by_save = kept_by_complete_save = kept_by_killed_save = 0
        failures = []

        recovered_rows = []

        def first_rows_of(name, loaded):
            """Whether a loaded list is the first rows of list name."""
            rows, digest = loaded[:2]
            with open(lists[name]["file"], "rb") as f:
                paths = f.read().split(b"\n")[:-1]
            return rows <= len(paths) and expected(paths[:rows])[1] == digest

        def describe(loaded):
            """What a list that is neither A nor B holds: the first rows of one of them, or
            other rows."""
            rows = loaded[0]
            if len(loaded) > 2:
                return "%d rows reported as not whole, not the first rows of B" % rows
            if rows == 0:
                return "an empty list"
            for name in ("B", "A"):
                if first_rows_of(name, loaded):
                    return "the first %d of the %d rows of %s" % (rows, lists[name]["expected"][0], name)
            return "%d other rows" % rows

        def after_save(label, completed, killed=True, during=False):
            """Leftovers and the list file after a save: A or B after a kill, B after a complete
            save. during: the kill came while the save ran."""
            nonlocal pending, left_total, saves_with_leftovers, removed_by_save
            nonlocal kept_by_complete_save, kept_by_killed_save, keep
            for name in pending:
                if not os.path.lexists(os.path.join(program, name)):
                    removed_by_save += 1
                elif completed:
                    kept_by_complete_save += 1
                else:
                    kept_by_killed_save += 1
            left = leftovers(program)
            new = {name: size for name, size in left.items() if name not in pending}
            for name in set(left) - set(new):
                os.remove(os.path.join(program, name))
            pending = new
            if during:
                if any(size < size_b for size in new.values()):
                    counts["writing"] += 1
                elif new:
                    counts["written"] += 1
                else:
                    counts["nothing left"] += 1
            if new:
                saves_with_leftovers += 1
                left_total += len(new)
                leftover_examples.extend("%s (%d bytes, %s)" % (name, size, label) for name, size in new.items())

            loaded = driver.load(program)
            if loaded == lists["A"]["expected"] and killed:
                counts["A"] += 1
            elif loaded == lists["B"]["expected"]:
                counts["B"] += killed
                restore_a()
            elif (args.no_create and killed and not isinstance(loaded, str) and len(loaded) > 2
                  and first_rows_of("B", loaded)):
                # Written in place and not finished: reported, with what was written so far.
                counts["recovered"] += 1
                recovered_rows.append(loaded[0])
                restore_a()
            else:
                counts["failures"] += 1
                kept = os.path.join(work, "failed-%d.dat" % len(failures))
                if os.path.exists(list_file) and len(failures) < KEPT_FAILURES:
                    keep = True
                    shutil.copy2(list_file, kept)
                failures.append("%s: %s%s" % (label, loaded if isinstance(loaded, str) else describe(loaded),
                                              ", file kept as %s" % kept if os.path.exists(kept) else ""))
                print("FAILURE " + failures[-1], flush=True)
                restore_a()

        started = time.monotonic()
        for kill in range(args.kills):
            if kill and kill % RECHECK == 0:
                lengths.append(driver.save(program, lists["B"]["file"]))
                after_save("complete save", completed=True, killed=False)
            length = statistics.median(lengths[-5:])
            margin = max(0.05 * length, 0.02)
            draw = rnd.random()
            if draw < 0.1:
                delay = -rnd.uniform(0, margin)  # just before the save starts
            elif draw < 0.2:
                delay = length + rnd.uniform(0, margin)  # just after it ends
            else:
                delay = rnd.uniform(0, length)
            proc = driver.start_save(program, lists["B"]["file"])
            out = killing.kill_after(proc, delay)
            completed = b"save_ns " in out
            during = delay >= 0 and not completed
            counts["before" if delay < 0 else "during" if during else "after"] += 1
            after_save("kill %d at %.3f s of %.3f s" % (kill, delay, length), completed, during=during)
            if (kill + 1) % 25 == 0:
                print("%d kills, %.0f s" % (kill + 1, time.monotonic() - started), flush=True)
        # A complete save with the last kill's leftovers in place.
        lengths.append(driver.save(program, lists["B"]["file"]))
        after_save("complete save", completed=True, killed=False)

        print()
        print("kills                         %d (%d before the save, %d during, %d after it ended)"
              % (args.kills, counts["before"], counts["during"], counts["after"]))
        print("  during: %d left part of the new file, %d all of it (not yet renamed), %d nothing"
              % (counts["writing"], counts["written"], counts["nothing left"]))
        print("loads as A                    %d" % counts["A"])
        print("loads as B                    %d" % counts["B"])
        if args.no_create:
            print("reported as not whole         %d (first rows of B: %s)"
                  % (counts["recovered"], ", ".join(str(r) for r in sorted(recovered_rows)[:3])
                     + (" ... " + str(max(recovered_rows)) if len(recovered_rows) > 3 else "")))
        print("failures                      %d" % counts["failures"])
        print("leftovers                     %d files after %d saves" % (left_total, saves_with_leftovers))
        print("  removed by the next save    %d" % removed_by_save)
        print("  kept by a complete save     %d" % kept_by_complete_save)
        print("  kept by a killed save       %d" % kept_by_killed_save)
        for example in leftover_examples[:5]:
            print("  e.g. " + example)
        if len(leftover_examples) > 5:
            print("  and %d more" % (len(leftover_examples) - 5))
        print("save length                   median %.3f s, %.3f to %.3f s (%d complete saves)"
              % (statistics.median(lengths), min(lengths), max(lengths), len(lengths)))
        print("time                          %.0f s" % (time.monotonic() - started))
        killing.print_failures(failures)
        if keep:
            print("work folder kept: %s" % work)
        if failures:
            return 1
        if args.fail_on_leftovers and kept_by_complete_save:
            print("a complete save left %d earlier leftovers in place" % kept_by_complete_save)
            return 1
        return 0
    finally:
        if os.path.isdir(os.path.join(work, "program")):
            os.chmod(os.path.join(work, "program"), 0o755)
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
