#!/usr/bin/env bash
# The window's placement under a window manager (openbox), on a real X server: moved, resized
# and closed, it comes back at the same place to the pixel; maximized and closed, it comes back
# maximized and un-maximizes to its old rectangle; a settings file written by hand with odd case,
# hexadecimal, a non-number and State=7 is read by the settings file's rules; State=1 starts it
# minimized, and a close while minimized keeps State=1 and the rectangle.
# Every wait is for a condition, with a generous upper bound.
set -euo pipefail

program=${1:?usage: placement_with_window_manager.sh path/to/Tamberlink}
needs=(openbox wmctrl xprop)
source "$(dirname -- "${BASH_SOURCE[0]}")/xserver.sh"

start_window_manager

mkdir -p "$work/app"
cp "$program" "$work/app/Tamberlink"
ini=$work/app/Tamberlink.ini

start_tamberlink() {
    QT_QPA_PLATFORM=xcb "$work/app/Tamberlink" >>"$work/tamberlink.log" 2>&1 &
    tamberlink_pid=$!
    pids+=("$tamberlink_pid")
    win=$(wait_for_window 30 '^Tamberlink$') \
        || fail "no Tamberlink window ($step): $(cat "$work/tamberlink.log"; ps -o pid,stat,wchan:20,cmd -p "$tamberlink_pid"; xwininfo -root -tree | grep -i tamberlink; ps -o pid,stat,wchan:20,cmd -C openbox; cat "$work/openbox.log")"
    settled
}
# The placement has settled: the program has handled its events (its start-up's requests to the
# window manager are sent), then the window manager has handled those requests.
settled() {
    caught_up "$win"
    wm_caught_up
}
# Closed the way a user closes it, through the window manager.
close_tamberlink() {
    wmctrl -c Tamberlink
    wait_for 30 bash -c "! kill -0 $tamberlink_pid 2>/dev/null" || fail "Tamberlink did not end"
}
# Position and size, without the window's id (a restarted program's window may get another).
geometry() { xdotool getwindowgeometry "$win" | tail -n +2 | tr -s ' \n' ' '; }
maximized() { xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
key() { sed -n "s/^$1=//p" "$ini" | tr -d '\r'; }

# 1. Moved, resized and closed: back at the same place, to the pixel.
step=moved
start_tamberlink
xdotool windowmove --sync "$win" 200 150
xdotool windowsize --sync "$win" 700 400
settled
before=$(geometry)
close_tamberlink
[[ $(key State) == 0 ]] || fail "State after a normal close: $(key State)"
start_tamberlink
[[ $(geometry) == "$before" ]] || fail "moved window came back as '$(geometry)', not '$before'"

# 2. Maximized and closed: back maximized, and un-maximized to the old rectangle.
step=maximized
wmctrl -r Tamberlink -b add,maximized_vert,maximized_horz
wait_for 10 maximized || fail "the window manager did not maximize the window"
close_tamberlink
[[ $(key State) == 2 ]] || fail "State after a maximized close: $(key State)"
start_tamberlink
wait_for 10 maximized || fail "the maximized window came back not maximized"
wmctrl -r Tamberlink -b remove,maximized_vert,maximized_horz
wait_for 10 bash -c "[[ \"\$(xdotool getwindowgeometry $win | tail -n +2 | tr -s ' \n' ' ')\" == \"$before\" ]]" \
    || fail "un-maximized to '$(geometry)', not '$before'"
close_tamberlink

# 3. A settings file written by hand: the rules of the settings file, seen in what is saved.
step=hand-written
printf '[winpos]\r\nleft=0x20\r\nTOP=$40\r\nWidth=abc\r\nheight=300\r\nState=7\r\n[Export]\r\nFileName=/x\r\n' >"$ini"
# start_tamberlink waited until the placement had settled: a maximize the program asked for at
# start-up would show by now.
start_tamberlink
maximized && fail "State=7 maximized the window"
close_tamberlink
[[ $(key left) == 32 && $(key TOP) == 64 && $(key Width) == 595 && $(key height) == 300 && $(key State) == 0 ]] \
    || fail "saved after the hand-written file: $(tr '\r\n' '  ' <"$ini")"
grep -q "^FileName=/x" "$ini" || fail "the Export section was lost"

# 4. State=1: shown, then minimized; closed while minimized, State=1 again and the rectangle kept.
step=minimized
printf '[WinPos]\r\nLeft=120\r\nTop=90\r\nWidth=640\r\nHeight=380\r\nState=1\r\n' >"$ini"
QT_QPA_PLATFORM=xcb "$work/app/Tamberlink" >>"$work/tamberlink.log" 2>&1 &
tamberlink_pid=$!
pids+=("$tamberlink_pid")
# The window the window manager manages, visible or not.
wait_for 30 wm_window Tamberlink || fail "no Tamberlink window ($step)"
win=$(wm_window Tamberlink)
wait_for 10 bash -c "xprop -id $win WM_STATE | grep -q Iconic" \
    || fail "State=1 did not minimize the window: $(xprop -id "$win" WM_STATE _NET_WM_STATE)"
close_tamberlink
[[ $(key Left) == 120 && $(key Top) == 90 && $(key Width) == 640 && $(key Height) == 380 && $(key State) == 1 ]] \
    || fail "saved after a minimized close: $(tr '\r\n' '  ' <"$ini")"

if [[ -n ${TAMBERLINK_SCREENSHOT:-} ]] && command -v import >/dev/null; then
    import -window root "$TAMBERLINK_SCREENSHOT"
fi
echo "1 passed, 0 failed"
