#!/usr/bin/env bash
# A real drop on a real X server: a file manager drags a file onto Tamberlink, the list file
# is written, and after a restart the entry is back (a second drop then writes two rows).
# Every wait is for a condition, with a generous upper bound.
set -euo pipefail

program=${1:?usage: drop_from_file_manager.sh path/to/Tamberlink}
needs=(import)
source "$(dirname -- "${BASH_SOURCE[0]}")/xserver.sh"

# The program runs from a folder of its own, so its list file is written there.
mkdir -p "$work/app" "$work/files"
cp "$program" "$work/app/Tamberlink"
printf 'hello\n' >"$work/files/dropme.txt"
list=$work/app/Tamberlink.dat

start_tamberlink() {
    QT_QPA_PLATFORM=xcb "$work/app/Tamberlink" >>"$work/tamberlink.log" 2>&1 &
    tamberlink_pid=$!
    pids+=("$tamberlink_pid")
    tamberlink_win=$(wait_for_window 30 '^Tamberlink$') || { echo "no Tamberlink window"; cat "$work/tamberlink.log"; exit 1; }
    xdotool windowmove --sync "$tamberlink_win" 700 0
    # The window takes drops once it has handled its first events after being placed.
    caught_up "$tamberlink_win"
}

stop_tamberlink() {
    kill "$tamberlink_pid"
    wait "$tamberlink_pid" 2>/dev/null || true
}

# Drags the file manager's one item onto the middle of the Tamberlink window.
drag_file() {
    wait_for 30 shows_item "$fm_win" 205 100 || { echo "FAIL: the file manager shows no item"; exit 1; }
    drag "$fm_win" 205 100 "$tamberlink_win" 300 170
}

# Entries of the dropped file in the list file.
rows_in_list() {
    grep -a -o "dropme.txt" "$list" 2>/dev/null | wc -l
}
has_rows() { (($(rows_in_list) >= $1)); }
list_changed_since() { [[ $(stat -c %Y.%s "$list") != "$1" ]]; }

pcmanfm --no-desktop "$work/files" >"$work/pcmanfm.log" 2>&1 &
pids+=($!)
fm_win=$(wait_for_window 30 'files') || { echo "no file manager window"; cat "$work/pcmanfm.log"; exit 1; }
xdotool windowmove --sync "$fm_win" 0 0
xdotool windowsize --sync "$fm_win" 600 400

start_tamberlink
drag_file
wait_for 30 test -s "$list" || { echo "FAIL: the drop wrote no list file"; exit 1; }
wait_for 10 has_rows 1 || { echo "FAIL: the list file lacks the dropped path"; exit 1; }
grep -q -a "$work/files/dropme.txt" "$list" || { echo "FAIL: the stored path is not the dropped one"; exit 1; }

stop_tamberlink
start_tamberlink
before=$(stat -c %Y.%s "$list")
drag_file
wait_for 30 list_changed_since "$before" || { echo "FAIL: the second drop wrote nothing"; exit 1; }
rows=$(rows_in_list)
if [[ $rows -ne 2 ]]; then
    echo "FAIL: expected the restored entry and the new one, found $rows"
    exit 1
fi
if [[ -n ${TAMBERLINK_SCREENSHOT:-} ]] && command -v import >/dev/null; then
    import -window root "$TAMBERLINK_SCREENSHOT"
fi
stop_tamberlink
echo "1 passed, 0 failed"
