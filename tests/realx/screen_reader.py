#!/usr/bin/python3
"""Walks Tamberlink's window over AT-SPI as a screen reader does (screen_reader.sh runs it).

Usage: screen_reader.py PROGRAM PATH...

Listens for the events a reader listens for, starts the program with the paths (which it takes in
as a drop), and checks roles, names, texts, states and the focus as the reader gets them. Every
wait is for a condition, with an upper bound. Exits 0 when all checks hold, 1 when one fails, 77
when the accessibility registry does not answer.
"""

import os
import re
import subprocess
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError as error:
    print(f"SKIP: {error}")
    sys.exit(77)

failures = []
events = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)
    return condition


def end(message=None):
    if message:
        failures.append(message)
        print("FAIL " + message)
    if failures:
        print(f"{len(failures)} check(s) failed")
    sys.exit(1 if failures else 0)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def until(seconds, condition):
    """Polls condition (handling the events that arrive meanwhile) until it gives a true value,
    which it returns; None once the time is up."""
    deadline = time.monotonic() + seconds
    while True:
        pump()
        try:
            result = condition()
        except Exception:  # an object gone while it was read: read again
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            return None
        time.sleep(0.1)


def states(accessible):
    return {pyatspi.stateToString(s) for s in accessible.getState().getStates()}


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def walk(accessible):
    yield accessible
    for child in children(accessible):
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    for accessible in walk(root):
        if accessible.getRoleName() == role and (name is None or accessible.name == name):
            return accessible
    return None


def text_of(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def describe(accessible):
    return f"{accessible.getRoleName()} '{accessible.name}'"


def is_within(accessible, ancestor):
    while accessible is not None:
        if accessible == ancestor:
            return True
        accessible = accessible.parent
    return False


def depth(accessible):
    levels = 0
    while accessible.parent is not None:
        accessible = accessible.parent
        levels += 1
    return levels


def focused(frame):
    return [a for a in walk(frame) if "focused" in states(a)]


def one_focus_line(objects):
    """The focused objects make one line from a control down to what in it has the focus: each
    is the deepest one or an ancestor of it. Returns the deepest, or None."""
    if not objects:
        return None
    deepest = max(objects, key=depth)
    return deepest if all(is_within(deepest, a) for a in objects) else None


def on_event(event):
    try:
        source = event.source
        events.append((event.type, source.getRoleName(), source.name, str(event.any_data)))
    except Exception:
        pass


def click_at(accessible):
    x, y, width, height = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"],
                   check=True)


def main():
    program, paths = sys.argv[1], sys.argv[2:]
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:
        print(f"SKIP: the accessibility registry does not answer: {error}")
        sys.exit(77)

    # Registered before the program starts, which asks the registry what readers listen for.
    pyatspi.Registry.registerEventListener(
        on_event, "object:property-change:accessible-name", "object:text-changed",
        "object:state-changed:focused")
    pump()

    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    log = open(os.path.join(os.path.dirname(program), "tamberlink.log"), "wb")
    process = subprocess.Popen([program, *paths], env=environment, stdout=log, stderr=log)
    try:
        run(desktop, len(paths), os.path.join(os.path.dirname(program), "Tamberlink.dat"))
    finally:
        process.terminate()
        process.wait(30)
    end()


def run(desktop, dropped, list_file):
    def window():
        for application in children(desktop):
            if application is not None and application.name == "Tamberlink":
                for child in children(application):
                    if child.getRoleName() in ("frame", "filler", "window") and child.name == "Tamberlink":
                        return child
        return None

    frame = until(60, window)
    if frame is None:
        end("no Tamberlink window on the accessibility bus")
    check(frame.getRoleName() == "frame", f"the main window is a frame ({describe(frame)})")

    bar = find(frame, "status bar")
    if not check(bar is not None, "a status bar"):
        end()
    panels = children(bar)
    check(len(panels) == 3 and all(p.getRoleName() == "label" for p in panels),
          "three labels in the status bar: " + ", ".join(describe(p) for p in panels))
    totals = panels[0]
    # The drop ends with the list file written.
    if not until(60, lambda: os.path.exists(list_file)):
        end("the drop of the paths on the command line wrote no list file")
    dropped_line = re.compile(rf"Total In View: {dropped}   Selected: \d+   Total Added: {dropped}")
    check(until(30, lambda: dropped_line.fullmatch(totals.name)),
          f"the totals' panel is named as it reads after the drop: '{totals.name}'")
    for panel in panels:
        check(text_of(panel) == panel.name,
              f"the text interface reads what the name says: '{text_of(panel)}'")
    check(panels[1].name == "", "the empty panel says nothing")
    check(re.fullmatch(r"v(\d+\.\d+\.\d+\.\d+)?", panels[2].name) is not None,
          f"the version panel reads '{panels[2].name}'")

    grid = find(frame, "table", "Entries")
    if check(grid is not None, "the grid, a table named 'Entries'"):
        check("multiselectable" in states(grid), f"the grid is multi-selectable: {sorted(states(grid))}")

    tree = find(frame, "tree", "Folders")
    if not check(tree is not None, "the folder tree, a tree named 'Folders'"):
        end()
    tree_children = children(tree)
    header = tree_children[0] if tree_children else None
    check(header is not None and header.getRoleName() == "table column header"
          and header.name == "Folders",
          f"the tree's column header is named 'Folders' ({describe(header) if header else 'none'})")
    root = find(tree, "table cell", "Tamberlink")
    if not check(root is not None, "the tree's root node 'Tamberlink'"):
        end()

    # A click on the root node: the tree has the focus, the node is the focused object, and the
    # totals change (every row selected), which the reader hears of.
    del events[:]
    click_at(root)
    # Objects are compared by what they are: the tree may hand out a new object for a node.
    def root_focused():
        deepest = one_focus_line(focused(frame))
        return deepest is not None and describe(deepest) == describe(root) and is_within(deepest, tree)

    check(until(30, root_focused), "after a click on the root node, the node is the focused object: "
          + ", ".join(describe(a) for a in focused(frame)))
    selected_all = f"Total In View: {dropped}   Selected: {dropped}   "
    named = until(30, lambda: any(e[0].startswith("object:property-change:accessible-name")
                                  and e[1] == "label" and e[2] == selected_all for e in events))
    check(named, f"the reader heard the totals' panel renamed '{selected_all}'")
    inserted = until(30, lambda: any(e[0].startswith("object:text-changed:insert")
                                     and e[1] == "label" and e[2] == selected_all for e in events))
    check(inserted, "the reader heard the totals' panel's new text")
    check(totals.name == selected_all and text_of(totals) == selected_all,
          f"the totals' panel reads '{totals.name}'")

    # The focus moves on, by key and by click: one focused object, and no node of the tree.
    def moved_on():
        objects = focused(frame)
        return objects if any(not is_within(a, tree) for a in objects) else None

    subprocess.run(["xdotool", "key", "Tab"], check=True)
    objects = until(30, moved_on)
    if check(objects is not None, "Tab moves the focus out of the tree"):
        check(one_focus_line(objects) is not None and not any(is_within(a, tree) for a in objects),
              "after Tab one object has the focus: " + ", ".join(describe(a) for a in objects))

    cell = find(grid, "table cell") if grid is not None else None
    if check(cell is not None, "a cell of the grid"):
        click_at(root)
        until(30, root_focused)
        click_at(cell)

        def in_grid():
            objects = focused(frame)
            return objects if any(is_within(a, grid) for a in objects) else None

        objects = until(30, in_grid)
        if check(objects is not None, "a click on a row of the grid gives the grid the focus"):
            check(one_focus_line(objects) is not None and not any(is_within(a, tree) for a in objects),
                  "after the click one object has the focus: "
                  + ", ".join(describe(a) for a in objects))

        # Down moves to the other row: the reader hears the row the focus went to.
        clicked = cell.name
        del events[:]
        subprocess.run(["xdotool", "key", "Down"], check=True)
        heard = until(30, lambda: [e for e in events if e[0] == "object:state-changed:focused"
                                   and e[1] == "table cell" and e[2] != clicked])
        check(bool(heard), "Down in the grid: the reader hears the row it moved to"
              + (f" ({heard[0][2]})" if heard else f", not the row after '{clicked}'"))


if __name__ == "__main__":
    main()
