#!/usr/bin/env bash
# A drop that would never end, stopped by the user, on a real X server under a window manager:
# the file manager drags a link to /proc/self onto Tamberlink with "Add SubDirectories Content On
# Drop" checked, so the walk follows the links into the whole system. Once it has taken in a good
# part, Escape stops it, then (after another drop) the stop control in the status bar: each time
# the list file is written with what was taken in and the program goes on answering. Closing the
# window through the window manager, and SIGTERM, during such a drop end the program, the list
# file written first. Every wait is for a condition, with a generous upper bound.
set -euo pipefail

program=${1:?usage: stop_drop.sh path/to/Tamberlink}
needs=(openbox wmctrl import xwininfo)
source "$(dirname -- "${BASH_SOURCE[0]}")/xserver.sh"

start_window_manager
# Under the window manager xdotool counts the frame's offset twice; the client area's own place on
# the screen is the one xwininfo gives.
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}

mkdir -p "$work/app" "$work/files"
cp "$program" "$work/app/Tamberlink"
ln -s /proc/self "$work/files/self"
list=$work/app/Tamberlink.dat

start_tamberlink() {
    QT_QPA_PLATFORM=xcb "$work/app/Tamberlink" >>"$work/tamberlink.log" 2>&1 &
    tamberlink_pid=$!
    pids+=("$tamberlink_pid")
    tamberlink_win=$(wait_for_window 30 '^Tamberlink$') || fail "no Tamberlink window: $(cat "$work/tamberlink.log")"
    xdotool windowmove --sync "$tamberlink_win" 700 100
    wm_caught_up
    caught_up "$tamberlink_win"
}

# Resident memory of the program in kB.
resident() { awk '/^VmRSS:/ { print $2 }' "/proc/$tamberlink_pid/status"; }
grown_by() { (($(resident) > $1 + $2)); }
rows_in_list() { grep -a -o "$work/files/self" "$list" 2>/dev/null | wc -l; }
list_stamp() { stat -c %Y.%s.%i "$list" 2>/dev/null || echo none; }
list_changed_since() { [[ $(list_stamp) != "$1" ]]; }
ended() { ! kill -0 "$tamberlink_pid" 2>/dev/null; }

# Drops the link with the option on and waits until the walk has taken in some 20 MB of rows.
drop_proc_self() {
    local base
    base=$(resident)
    wait_for 30 shows_item "$fm_win" 205 100 || fail "the file manager shows no item"
    drag "$fm_win" 205 100 "$tamberlink_win" 300 170
    wait_for 60 grown_by "$base" 20000 || fail "the drop of /proc/self took nothing in ($(resident) kB)"
}

# The option is off at every start: a click on its caption checks it.
check_the_option() { click "$tamberlink_win" 275 19; caught_up "$tamberlink_win"; }

pcmanfm --no-desktop "$work/files" >"$work/pcmanfm.log" 2>&1 &
pids+=($!)
fm_win=$(wait_for_window 30 'files') || fail "no file manager window: $(cat "$work/pcmanfm.log")"
xdotool windowmove --sync "$fm_win" 0 0
xdotool windowsize --sync "$fm_win" 600 400

start_tamberlink
check_the_option

# Escape, the window active.
before=$(list_stamp)
drop_proc_self
xdotool windowactivate --sync "$tamberlink_win" key Escape
wait_for 30 list_changed_since "$before" || fail "Escape did not end the drop"
caught_up "$tamberlink_win"
after_escape=$(rows_in_list)
((after_escape > 1000)) || fail "the stopped drop wrote $after_escape rows"
echo "Escape: $after_escape rows written"

# The stop control, at the start of the status bar's second panel.
before=$(list_stamp)
drop_proc_self
read -r _ _ _ height < <(window_geometry "$tamberlink_win")
click "$tamberlink_win" 265 $((height - 10))
wait_for 30 list_changed_since "$before" || fail "the stop control did not end the drop"
caught_up "$tamberlink_win"
after_stop=$(rows_in_list)
((after_stop > after_escape + 1000)) || fail "the second stopped drop wrote $((after_stop - after_escape)) rows"
if [[ -n ${TAMBERLINK_SCREENSHOT:-} ]]; then
    import -window root "$TAMBERLINK_SCREENSHOT"
fi
echo "stop control: $((after_stop - after_escape)) rows more"

# Ends the program during a drop by running $1: it must end, and write the list with more rows
# than $2. $3 names the way in the messages ("closing the window"), $4 what it did ("closed").
# The rows written are left in rows, the seconds from the command to the end in took.
end_during_drop() {
    local end=$1 previous=$2 way=$3 done=$4 before asked
    before=$(list_stamp)
    drop_proc_self
    asked=$EPOCHREALTIME
    $end
    wait_for 30 ended || fail "$way did not end the program during a drop"
    took=$(awk "BEGIN { print $EPOCHREALTIME - $asked }")
    list_changed_since "$before" || fail "$done during a drop, the program did not write the list"
    rows=$(rows_in_list)
    ((rows > previous + 1000)) || fail "$done during a drop, $((rows - previous)) rows more"
}

# Closed through the window manager during a drop: the program ends, the list written.
end_during_drop "wmctrl -c Tamberlink" "$after_stop" "closing the window" "closed"
echo "closed: $((rows - after_stop)) rows more, ended after $took s"
after_close=$rows

# SIGTERM during a drop: the same.
start_tamberlink
check_the_option
end_during_drop "kill -TERM $tamberlink_pid" "$after_close" "SIGTERM" "ended by SIGTERM"
echo "SIGTERM: $((rows - after_close)) rows more, ended after $took s"
echo "4 passed, 0 failed"
