#!/usr/bin/env bash
# A real drop on a real X server: a file manager drags a file onto Tamberlink, the list file
# is written, and after a restart the entry is back (a second drop then writes two rows).
# Every wait is for a condition, with a generous upper bound.
set -euo pipefail

program=${1:?usage: drop_from_file_manager.sh path/to/Tamberlink}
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
    wait_for 30 xdotool search --onlyvisible --name '^Tamberlink$' || { echo "no Tamberlink window"; cat "$work/tamberlink.log"; exit 1; }
    tamberlink_win=$(xdotool search --onlyvisible --name '^Tamberlink$' | head -n 1)
    xdotool windowmove --sync "$tamberlink_win" 700 0
    # The window takes drops once it has handled its first events after being placed.
    sleep 1
}

stop_tamberlink() {
    kill "$tamberlink_pid"
    wait "$tamberlink_pid" 2>/dev/null || true
}

# Drags the file manager's one item onto the middle of the Tamberlink window.
drag_file() {
    drag $((fm_x + 205)) $((fm_y + 100)) $((700 + 300)) 170
}

# Entries of the dropped file in the list file.
rows_in_list() {
    grep -a -o "dropme.txt" "$list" 2>/dev/null | wc -l
}
has_rows() { (($(rows_in_list) >= $1)); }
list_changed_since() { [[ $(stat -c %Y.%s "$list") != "$1" ]]; }

pcmanfm --no-desktop "$work/files" >"$work/pcmanfm.log" 2>&1 &
pids+=($!)
wait_for 30 xdotool search --onlyvisible --name 'files' || { echo "no file manager window"; cat "$work/pcmanfm.log"; exit 1; }
fm_win=$(xdotool search --onlyvisible --name 'files' | head -n 1)
xdotool windowmove --sync "$fm_win" 0 0
xdotool windowsize --sync "$fm_win" 600 400
fm_x=0 fm_y=0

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
