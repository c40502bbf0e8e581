# Shared by the tests on a display server of their own; source it. Every wait is for a condition,
# polled, with an upper bound. A wait that returns no status ends the test through the script's
# fail when its condition does not come, naming what did not happen.

probe_script=$(dirname -- "${BASH_SOURCE[0]}")/xprobe.py

# Waits until the command succeeds, polling every 0.2 s, for at most $1 seconds.
wait_for() {
    local limit=$1; shift
    local deadline=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# Ends the test as skipped (exit 77) unless every tool named is installed.
require_tools() {
    local tool
    for tool; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

# Runs xprobe.py. It runs often, so on the interpreter itself rather than through whatever
# python3 is on the path (a version manager's wrapper script costs a quarter of a second a run).
probe() {
    "${probe_python:=$(python3 -c 'import sys; print(sys.executable)')}" "$probe_script" "$@"
}

# Prints the id of the first visible window whose name matches the pattern $2, once there is
# one, waiting at most $1 seconds; fails (status 1) when none shows.
wait_for_window() {
    wait_for "$1" xdotool search --onlyvisible --name "$2" || return 1
    xdotool search --onlyvisible --name "$2" | head -n 1
}

# A window's client area on the screen, past a window manager's frame: "X Y WIDTH HEIGHT".
window_geometry() {
    xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | paste -sd ' '
}

# The point $2,$3 of window $1's client area, on the screen: "X Y".
window_point() {
    local x y _
    read -r x y _ < <(window_geometry "$1")
    echo $(($2 + x)) $(($3 + y))
}

# Waits until the program that owns window $1 has handled every X event that reached it so far,
# and the work those events queued for it (a drop's intake, the tree's follow-up to a click): it
# answers a ping, which it reads after those events, then a second ping, sent after that answer,
# which it reads once back in its event loop, past the queued work.
caught_up() {
    local _
    for _ in 1 2; do
        probe ping "$1" 30 \
            || fail "the window '$(xdotool getwindowname "$1")' ($1) answered no ping within 30 s"
    done
}

# The number of desktops on the root window is $1.
desktops_are() { [[ $(xprop -root _NET_NUMBER_OF_DESKTOPS) == *" = $1" ]]; }

# Waits until the window manager has handled every request sent to it so far: it answers a
# request for one more desktop, which it reads after them, by changing the count on the root
# window; the count is then put back the same way.
wm_caught_up() {
    local count
    count=$(xprop -root _NET_NUMBER_OF_DESKTOPS | sed -n 's/.* = //p')
    [[ -n $count ]] || fail "the window manager publishes no number of desktops"
    wmctrl -n $((count + 1))
    wait_for 30 desktops_are $((count + 1)) || fail "the window manager did not add a desktop when asked"
    wmctrl -n "$count"
    wait_for 30 desktops_are "$count" || fail "the window manager did not remove a desktop when asked"
}

# Prints the id of the window the window manager manages (and wmctrl finds) under the title $1;
# fails (status 1) while there is none.
wm_window() {
    wmctrl -l | awk -v title="$1" '$NF == title { print $1; found = 1; exit } END { exit !found }'
}

# The part of window $1 around its point $2,$3 (32 pixels square) is drawn in more than one
# colour: the file manager shows an item there, not yet the bare background of its folder view.
shows_item() {
    (($(import -window "$1" -crop "32x32+$(($2 - 16))+$(($3 - 16))" +repage -format %k info:) > 1))
}

# The name of the cursor the pointer shows; empty for a cursor drawn by the program.
cursor_name() {
    local _ name
    read -r _ name < <(probe cursor)
    echo "$name"
}

# Tamberlink's drag shows the cursor theme's drag cursors (Qt names them): dnd-copy over a target
# that takes the drop, not-allowed anywhere else.
is_drag_cursor() { [[ $1 == dnd-* || $1 == not-allowed ]]; }
drag_ended() { ! is_drag_cursor "$(cursor_name)"; }

# Tamberlink's drag holds the target's acceptance of the drop: it shows its dnd-copy cursor. Until
# then the pointer moves a pixel and back, as a hand over the target does, so that a position the
# target refused (while the drag crossed its edge) is followed by another.
drop_accepted() {
    [[ $(cursor_name) == dnd-copy ]] && return 0
    xdotool mousemove_relative -- 1 0 mousemove_relative -- -1 0
    return 1
}
