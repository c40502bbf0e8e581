#!/usr/bin/env python3
"""Tamberlink at 100,000 and 200,000 entries, each figure a ratio or a per-entry cost against
the file system's own tools measured in the same run (the machine is shared and noisy): every
row is the best of REPEAT runs that alternate with its reference's, with the spread of the
ratios of the single pairs printed beside it.

With --million, instead: the drop and the start-up at 500,000 and 1,000,000 entries, how their
time grows and the memory per entry at 1,000,000 (about 1.5 GB of disk for the two trees, which
are removed again)."""

import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

BENCH = sys.argv[1]
OPTIONS = sys.argv[2:]
RENAME_REFERENCE = os.path.join(os.path.dirname(BENCH), "rename_reference")
REPEAT = 5
RENAME_FILES = 10000


def run_driver(*args):
    out = subprocess.run([BENCH, *args], check=True, capture_output=True, text=True).stdout
    return {k: int(v) for k, v in re.findall(r"^(\w+) (-?\d+)$", out, re.M)}


def best_of(fn, repeat=REPEAT):
    return min(fn() for _ in range(repeat))


def alternate(ours, reference, repeat=REPEAT):
    """Runs ours and its reference in turn, repeat times each, so that a change in the machine's
    load falls on both alike. ours returns the driver's figures, reference a time in ns; gives
    the list of figures and the list of reference times, in run order."""
    mine, refs = [], []
    for _ in range(repeat):
        mine.append(ours())
        refs.append(reference())
    return mine, refs


def ratio_of(mine, refs, key, minus=0):
    """The best run's figure over the best reference time, and the spread: the lowest and the
    highest ratio of a single pair of runs."""
    values = [m[key] - minus for m in mine]
    pairs = [v / r for v, r in zip(values, refs)]
    return min(values) / min(refs), (min(pairs), max(pairs))


# The reference of a drop: one lstat per entry and its mode printed, the least a list that
# stores attributes must do.
def find_modes(tree):
    return ["find", tree, "-printf", "%m\n"]


def timed(cmd, **kw):
    start = time.perf_counter_ns()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, **kw)
    return time.perf_counter_ns() - start


def make_tree(root, scale):
    """About 100,000 x scale entries: folders of 100 files (half of all entries below the
    folder "half"), one chain 50 folders deep, and one folder with 20,000 x scale subfolders."""
    wide = 20000 * scale
    chain = 50
    folders = (100000 * scale - wide - chain - 4) // 101
    half_folders = 50000 * scale // 101  # a folder holding half the entries
    os.makedirs(os.path.join(root, "half"))
    os.makedirs(os.path.join(root, "rest"))
    for d in range(folders):
        path = os.path.join(root, "half" if d < half_folders else "rest", "folder%05d" % d)
        os.mkdir(path)
        for f in range(100):
            open(os.path.join(path, "file_%03d.txt" % f), "w").close()
    deep = root
    for level in range(chain):
        deep = os.path.join(deep, "level%02d" % level)
    os.makedirs(deep)
    wide_root = os.path.join(root, "wide")
    os.mkdir(wide_root)
    for d in range(wide):
        os.mkdir(os.path.join(wide_root, "sub%06d" % d))


def list_paths(root):
    paths = [root]
    for dirpath, dirnames, filenames in os.walk(root):
        for name in dirnames + filenames:
            paths.append(os.path.join(dirpath, name))
    return paths


def write_list_file(path, paths):
    out = bytearray(b"Ver" + struct.pack("<d", 1.91) + struct.pack("<i", 2))
    out += struct.pack("<ihh", 1024, 1, 9) + b"FileName\0"
    out += struct.pack("<ihh", 4, 3, 11) + b"Attributes\0"
    for p in paths:
        b = p.encode()
        out += b"\x01" + struct.pack("<i", len(b)) + b + b"\x01" + struct.pack("<i", 32)
    with open(path, "wb") as f:
        f.write(out)


def check_moved(names, there, gone):
    """Every one of names is in the folder there and the folder gone is empty."""
    found = sorted(os.listdir(there))
    left = os.listdir(gone)
    if found != names or left:
        raise RuntimeError("after the rename %s holds %d of %d files and %s still holds %d"
                           % (there, len(set(found) & set(names)), len(names), gone, len(left)))


def rename_figures(work):
    """Rename of RENAME_FILES files by a rename list, from a/ to the existing folder b/, against
    renameat2(RENAME_NOREPLACE) in a loop moving the same files back from b/ to a/: the same
    folders and the same number of moves, each after a sync, alternating, best of each."""
    root = os.path.join(work, "rename")
    a = os.path.join(root, "a")
    b = os.path.join(root, "b")
    os.makedirs(a)
    os.mkdir(b)
    names = ["f%05d" % i for i in range(RENAME_FILES)]
    for name in names:
        with open(os.path.join(a, name), "w") as f:
            f.write("rename benchmark\n")
    in_a = [os.path.join(a, name) for name in names]
    in_b = [os.path.join(b, name) for name in names]
    program = os.path.join(work, "program-rename")
    os.mkdir(program)
    write_list_file(os.path.join(program, "Tamberlink.dat"), in_a)
    # The rename list as the program's users write it, CR LF; the reference reads LF.
    rename_list = os.path.join(root, "rename-list.txt")
    with open(rename_list, "wb") as f:
        f.write(b"".join(p.encode() + b"\r\n" for p in in_b))
    from_b = os.path.join(root, "from-b.txt")
    to_a = os.path.join(root, "to-a.txt")
    with open(from_b, "w") as f:
        f.write("\n".join(in_b) + "\n")
    with open(to_a, "w") as f:
        f.write("\n".join(in_a) + "\n")

    runs, reference = [], []
    for _ in range(REPEAT):
        subprocess.run(["sync"], check=True)
        result = run_driver("rename", program, rename_list)
        if result["renamed"] != RENAME_FILES or result["rename_errors"]:
            raise RuntimeError("rename: %d renamed, %d errors" % (result["renamed"], result["rename_errors"]))
        check_moved(names, b, a)
        runs.append(result)
        subprocess.run(["sync"], check=True)
        out = subprocess.run([RENAME_REFERENCE, from_b, to_a], check=True, capture_output=True, text=True).stdout
        reference.append(int(re.search(r"^reference_ns (\d+)$", out, re.M).group(1)))
        check_moved(names, a, b)
    shutil.rmtree(root)
    return dict(rename=min(runs, key=lambda r: r["rename_ns"]), reference_ns=min(reference))


def baseline(work):
    """Start-up time and peak memory of the window over an empty program folder."""
    empty_dir = os.path.join(work, "empty")
    os.mkdir(empty_dir)
    base_startup = best_of(lambda: run_driver("startup", empty_dir)["startup_ns"])
    base_peak = run_driver("startup", empty_dir)["peak_kb"]
    return base_startup, base_peak


def intake_and_startup(work, scale, base_startup):
    """The drop of a tree of about 100,000 x scale entries (the walk alone, and the whole drop
    through the window's drop event up to the list file written) against find over the same
    tree, and the start-up over a list file of its paths against sort of the same paths. The
    tree stays for the caller."""
    tree = os.path.join(work, "tree%d" % scale)
    make_tree(tree, scale)
    paths = list_paths(tree)
    timed(find_modes(tree))  # warm the cache
    intake, find_ns = alternate(lambda: run_driver("intake", tree), lambda: timed(find_modes(tree)))
    dropevent, find2_ns = alternate(lambda: run_driver("dropevent", tree),
                                    lambda: timed(find_modes(tree)))
    program = os.path.join(work, "program%d" % scale)
    os.mkdir(program)
    write_list_file(os.path.join(program, "Tamberlink.dat"), paths)
    text = os.path.join(work, "paths%d.txt" % scale)
    with open(text, "w") as f:
        f.write("\n".join(paths) + "\n")
    sort_env = {**os.environ, "LC_ALL": "C"}
    startup, sort_ns = alternate(lambda: run_driver("startup", program),
                                 lambda: timed(["sort", "-o", os.devnull, text], env=sort_env))
    avg_path = sum(len(p.encode()) for p in paths) / len(paths)
    return dict(tree=tree, program=program, text=text, n=len(paths), avg_path=avg_path,
                intake=intake, find_ns=find_ns, dropevent=dropevent, find2_ns=find2_ns,
                startup=startup, sort_ns=sort_ns, base_startup=base_startup)


def print_table(rows):
    """rows: (measure, value, spread, target, verdict); the spread is the range of the ratios of
    the single pairs of runs, where the value is a ratio."""
    width = max(len(r[0]) for r in rows)
    print("%-*s  %10s  %-13s  %-24s %s" % (width, "measure", "value", "spread", "target", ""))
    for name, value, spread, target, verdict in rows:
        print("%-*s  %10s  %-13s  %-24s %s" % (width, name, value, spread, target,
                                                verdict if target != "-" else ""))


def spread_text(spread):
    return "%.2f-%.2f" % spread if spread else ""


def million():
    """The drop and the start-up at 500,000 and 1,000,000 entries: their ratio to find and sort,
    their growth and the memory per entry. Both trees are made first and the runs alternate
    between them and with their references, so that a change in the machine's load falls on all
    alike; the CPU time of the same runs shows the growth without the waits for other
    processes."""
    started = time.monotonic()
    work = tempfile.mkdtemp(prefix="tamberlink-bench-")
    rows = []
    sizes = {}
    try:
        # The two trees take about 1.5 GB (folders of one block each) and 1,500,000 inodes; their
        # list files and paths about 400 MB.
        disk = os.statvfs(work)
        if disk.f_bavail * disk.f_frsize < 4 << 30 or disk.f_favail < 2000000:
            sys.exit("run_bench.py --million: %s needs 4 GB and 2,000,000 inodes free" % work)
        base_startup, base_peak = baseline(work)
        base_cpu = min(run_driver("startup", os.path.join(work, "empty"))["startup_cpu_ns"] for _ in range(REPEAT))
        for scale in (5, 10):
            tree = os.path.join(work, "tree%d" % scale)
            make_tree(tree, scale)
            paths = list_paths(tree)
            program = os.path.join(work, "program%d" % scale)
            os.mkdir(program)
            write_list_file(os.path.join(program, "Tamberlink.dat"), paths)
            text = os.path.join(work, "paths%d.txt" % scale)
            with open(text, "w") as f:
                f.write("\n".join(paths) + "\n")
            sizes[scale] = dict(tree=tree, program=program, text=text, n=len(paths),
                                avg_path=sum(len(p.encode()) for p in paths) / len(paths),
                                intake=[], find_ns=[], startup=[], sort_ns=[])
            del paths
        made = time.monotonic()
        sort_env = {**os.environ, "LC_ALL": "C"}
        for scale in (5, 10):
            timed(find_modes(sizes[scale]["tree"]))  # warm the cache
        for _ in range(REPEAT):
            for scale in (5, 10):
                f = sizes[scale]
                f["intake"].append(run_driver("intake", f["tree"]))
                f["find_ns"].append(timed(find_modes(f["tree"])))
                f["startup"].append(run_driver("startup", f["program"]))
                f["sort_ns"].append(timed(["sort", "-o", os.devnull, f["text"]], env=sort_env))
        measured = time.monotonic()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    removed = time.monotonic()

    def row(name, value, target, ok, spread=None):
        rows.append((name, value, spread_text(spread), target, "met" if ok else "MISSED"))

    half, one = sizes[5], sizes[10]
    for f in (half, one):
        f["intake_ns"] = min(r["intake_ns"] for r in f["intake"])
        f["intake_cpu_ns"] = min(r["intake_cpu_ns"] for r in f["intake"])
        f["startup_ns"] = min(r["startup_ns"] for r in f["startup"]) - base_startup
        f["startup_cpu_ns"] = min(r["startup_cpu_ns"] for r in f["startup"]) - base_cpu
    # Growths per exactly twice the entries (the trees hold about 500,000 and 1,000,000).
    to_double = half["n"] / one["n"] * 2
    for label, f in (("500k", half), ("1M", one)):
        row("drop %s: us per entry" % label, "%.2f" % (f["intake_ns"] / f["n"] / 1000), "-", True)
        ratio, spread = ratio_of(f["intake"], f["find_ns"], "intake_ns")
        row("drop %s: time / find -printf" % label, "%.2f" % ratio, "<= 1.0" if f is one else "-",
            ratio <= 1.0 or f is half, spread)
    growth = one["intake_ns"] / half["intake_ns"] * to_double
    row("drop: 1M time / 500k time", "%.2f" % growth, "<= 2.1", growth <= 2.1)
    growth = one["intake_cpu_ns"] / half["intake_cpu_ns"] * to_double
    row("drop: 1M CPU time / 500k CPU time", "%.2f" % growth, "-", True)
    for label, f in (("500k", half), ("1M", one)):
        row("start-up %s: extra us per row" % label, "%.2f" % (f["startup_ns"] / f["n"] / 1000), "-", True)
        ratio, spread = ratio_of(f["startup"], f["sort_ns"], "startup_ns", base_startup)
        row("start-up %s: extra / sort" % label, "%.2f" % ratio, "<= 1.0" if f is one else "-",
            ratio <= 1.0 or f is half, spread)
    growth = one["startup_ns"] / half["startup_ns"] * to_double
    row("start-up: 1M extra / 500k extra", "%.2f" % growth, "<= 2.1", growth <= 2.1)
    growth = one["startup_cpu_ns"] / half["startup_cpu_ns"] * to_double
    row("start-up: 1M extra CPU / 500k extra CPU", "%.2f" % growth, "-", True)
    for label, f in (("500k", half), ("1M", one)):
        for name, peak in (("drop", max(r["peak_kb"] - r["peak_before_kb"] for r in f["intake"])),
                           ("start-up", max(r["peak_kb"] for r in f["startup"]) - base_peak)):
            per_entry = peak * 1024 / f["n"]
            limit = f["avg_path"] + 64
            if f is one:
                row("memory %s 1M: bytes per entry" % name, "%.0f" % per_entry,
                    "<= %.0f (path %.0f B + 64)" % (limit, f["avg_path"]), per_entry <= limit)
            else:
                row("memory %s 500k: bytes per entry" % name, "%.0f" % per_entry, "-", True)
    print_table(rows)
    print("entries: %d and %d; %.0f s in all: trees made in %.0f s, measured in %.0f s, removed in %.0f s"
          % (half["n"], one["n"], removed - started, made - started, measured - made, removed - measured))
    print("each row: best of %d runs alternating with its reference; spread: the lowest and the "
          "highest ratio of a single pair" % REPEAT)


def main():
    if OPTIONS == ["--million"]:
        million()
        return
    if OPTIONS:
        sys.exit("usage: run_bench.py <tamberlink_bench> [--million]")
    work = tempfile.mkdtemp(prefix="tamberlink-bench-")
    rows = []
    figures = {}
    try:
        base_startup, base_peak = baseline(work)
        for scale in (1, 2):
            figures[scale] = f = intake_and_startup(work, scale, base_startup)
            tree, program, text = f["tree"], f["program"], f["text"]
            # Tree click: the root, and the folder holding about half the rows, each against
            # grep -c -F of its path over the paths, all three in turn.
            half = os.path.join(tree, "half")
            clicks, grep_root_ns, grep_half_ns = [], [], []
            for _ in range(REPEAT):
                clicks.append(run_driver("click", program, half))
                grep_root_ns.append(timed(["grep", "-c", "-F", tree, text]))
                grep_half_ns.append(timed(["grep", "-c", "-F", half, text]))
            f.update(clicks=clicks, grep_root_ns=grep_root_ns, grep_half_ns=grep_half_ns)
            if scale == 1:
                # Drag-out of every row (the root click selects them all) against stat on the
                # paths; export of every row to a new file against cp of a file of the same
                # size to a new file, both after the tree's own writes have reached the disk.
                f["dragout"], f["stat_ns"] = alternate(
                        lambda: run_driver("dragout", program),
                        lambda: timed(["xargs", "-d", "\n", "-a", text, "stat", "-c", "%i"]))
                out = os.path.join(work, "export.txt")
                copy = os.path.join(work, "copy.txt")
                subprocess.run(["sync"], check=True)

                def export_once():
                    if os.path.exists(out):
                        os.remove(out)
                    return run_driver("export", program, out)

                def cp_once():
                    if os.path.exists(copy):
                        os.remove(copy)
                    return timed(["cp", out, copy])

                export_once()
                f["exported"], f["cp_ns"] = alternate(export_once, cp_once)
            shutil.rmtree(tree)
        renamed = rename_figures(work)

        def row(name, value, target, ok, spread=None):
            rows.append((name, value, spread_text(spread), target, "met" if ok else "MISSED"))

        def ratio_row(name, mine, refs, key, limit, minus=0):
            ratio, spread = ratio_of(mine, refs, key, minus)
            row(name, "%.2f" % ratio, "<= %.1f" % limit if limit else "-",
                ratio <= limit if limit else True, spread)
            return ratio

        one, two = figures[1], figures[2]
        for label, f in (("100k", one), ("200k", two)):
            n = f["n"]
            best = min(r["intake_ns"] for r in f["intake"])
            row("drop %s: us per entry (walk)" % label, "%.2f" % (best / n / 1000), "-", True)
            ratio_row("drop %s: walk / find -printf" % label, f["intake"], f["find_ns"], "intake_ns", 1.0)
            best = min(r["dropevent_ns"] for r in f["dropevent"])
            row("drop %s: us per entry (drop event)" % label, "%.2f" % (best / n / 1000), "-", True)
            ratio_row("drop %s: drop event / find -printf" % label, f["dropevent"], f["find2_ns"],
                      "dropevent_ns", 1.0)
        growth = (min(r["dropevent_ns"] for r in two["dropevent"]) / min(r["dropevent_ns"] for r in one["dropevent"])
                  * one["n"] / two["n"] * 2)
        row("drop: 200k time / 100k time", "%.2f" % growth, "<= 2.1", growth <= 2.1)
        # How the references grow beside it: twice the entries cost the system itself more
        # than twice the time once they no longer fit its caches.
        row("find -printf: 200k time / 100k time",
            "%.2f" % (min(two["find2_ns"]) / min(one["find2_ns"]) * one["n"] / two["n"] * 2), "-", True)

        for label, f in (("100k", one), ("200k", two)):
            extra = min(r["startup_ns"] for r in f["startup"]) - base_startup
            row("start-up %s: extra us per row" % label, "%.2f" % (extra / f["n"] / 1000), "-", True)
            ratio_row("start-up %s: extra / sort" % label, f["startup"], f["sort_ns"], "startup_ns",
                      1.0 if f is one else None, minus=base_startup)
        growth = ((min(r["startup_ns"] for r in two["startup"]) - base_startup)
                  / (min(r["startup_ns"] for r in one["startup"]) - base_startup))
        row("start-up: 200k extra / 100k extra", "%.2f" % growth, "<= 2.3", growth <= 2.3)
        row("sort: 200k time / 100k time", "%.2f" % (min(two["sort_ns"]) / min(one["sort_ns"])), "-", True)

        for label, f in (("100k", one), ("200k", two)):
            for key, name, count in (("click_root_ns", "root", "root_in_view"),
                                     ("click_folder_ns", "folder", "folder_in_view")):
                best = min(c[key] for c in f["clicks"])
                row("click %s %s: ms (%d in view)" % (name, label, f["clicks"][0][count]),
                    "%.1f" % (best / 1e6), "-", True)
            ratio_row("click root %s / grep -c -F" % label, f["clicks"], f["grep_root_ns"],
                      "click_root_ns", None)
            ratio_row("click folder %s / grep -c -F" % label, f["clicks"], f["grep_half_ns"],
                      "click_folder_ns", 1.0 if f is two else None)
        for key, name in (("click_root_ns", "root"), ("click_folder_ns", "folder")):
            growth = min(c[key] for c in two["clicks"]) / min(c[key] for c in one["clicks"])
            row("click %s: 200k / 100k" % name, "%.2f" % growth, "<= 2.3", growth <= 2.3)

        d = one["dragout"]
        row("drag-out 100k: ms (%d selected)" % d[0]["dragout_selected"],
            "%.1f" % (min(r["dragout_ns"] for r in d) / 1e6), "-", True)
        ratio_row("drag-out 100k / stat", d, one["stat_ns"], "dragout_ns", 3)

        e = one["exported"]
        row("export 100k: ms (%d rows)" % e[0]["export_rows"],
            "%.1f" % (min(r["export_ns"] for r in e) / 1e6), "-", True)
        ratio_row("export 100k / cp", e, one["cp_ns"], "export_ns", 3)

        r = renamed["rename"]
        row("rename %dk: ms" % (RENAME_FILES // 1000), "%.1f" % (r["rename_ns"] / 1e6), "-", True)
        ratio = r["rename_ns"] / renamed["reference_ns"]
        row("rename %dk / renameat2 loop" % (RENAME_FILES // 1000), "%.2f" % ratio, "<= 3", ratio <= 3)

        for label, peak in (("drop", max(r["peak_kb"] - r["peak_before_kb"] for r in one["dropevent"])),
                            ("start-up", max(r["peak_kb"] for r in one["startup"]) - base_peak)):
            per_entry = peak * 1024 / one["n"]
            limit = one["avg_path"] + 64
            row("memory %s 100k: bytes per entry" % label, "%.0f" % per_entry,
                "<= %.0f (path %.0f B + 64)" % (limit, one["avg_path"]), per_entry <= limit)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print_table(rows)
    print("each row: best of %d runs alternating with its reference; spread: the lowest and the "
          "highest ratio of a single pair" % REPEAT)


if __name__ == "__main__":
    main()
