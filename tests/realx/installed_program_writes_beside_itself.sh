#!/usr/bin/env bash
# The installed program on a real X server with a window manager: `cmake --install` into a
# fresh prefix, the program started by its path from another current folder; a drop from the
# file manager writes Tamberlink.dat beside the installed executable, and a close through the
# window manager writes Tamberlink.ini there; neither goes to the current folder or the home.
# Every wait is for a condition, with a generous upper bound.
set -euo pipefail

build=${1:?usage: installed_program_writes_beside_itself.sh BUILD_DIR}
needs=(openbox wmctrl cmake import)
source "$(dirname -- "${BASH_SOURCE[0]}")/xserver.sh"

start_window_manager

install_program "$build" "$work/my prefix"
mkdir -p "$work/elsewhere" "$work/files"
printf 'hello\n' >"$work/files/dropme.txt"

pcmanfm --no-desktop "$work/files" >"$work/pcmanfm.log" 2>&1 &
pids+=($!)
fm_win=$(wait_for_window 30 '^files$') || fail "no file manager window: $(cat "$work/pcmanfm.log")"
xdotool windowsize --sync "$fm_win" 600 400
xdotool windowmove --sync "$fm_win" 0 0

(cd "$work/elsewhere" && QT_QPA_PLATFORM=xcb exec "$folder/Tamberlink") >"$work/tamberlink.log" 2>&1 &
tamberlink_pid=$!
pids+=("$tamberlink_pid")
win=$(wait_for_window 30 '^Tamberlink$') || fail "no Tamberlink window: $(cat "$work/tamberlink.log")"
xdotool windowmove --sync "$win" 700 0
# The window takes drops once it has handled its first events after being placed.
caught_up "$win"

# drag takes its points in the windows' client areas, past the window manager's frames.
wait_for 30 shows_item "$fm_win" 205 100 || fail "the file manager shows no item"
drag "$fm_win" 205 100 "$win" 300 170

wait_for 30 test -s "$folder/Tamberlink.dat" || fail "the drop wrote no Tamberlink.dat beside the installed program"
wait_for 10 grep -q -a -F "$work/files/dropme.txt" "$folder/Tamberlink.dat" \
    || fail "Tamberlink.dat beside the installed program lacks the dropped path"

wmctrl -c Tamberlink
wait_for 30 bash -c "! kill -0 $tamberlink_pid 2>/dev/null" || fail "Tamberlink did not end when closed"
[[ -s $folder/Tamberlink.ini ]] || fail "the close wrote no Tamberlink.ini beside the installed program"
grep -q -i '^\[winpos\]' "$folder/Tamberlink.ini" \
    || fail "Tamberlink.ini holds no window placement: $(cat -A "$folder/Tamberlink.ini")"

stray=$(find "$work/elsewhere" "$HOME" -name 'Tamberlink*' | head -n 5)
[[ -z $stray ]] || fail "files written outside the program's folder: $stray"
echo "1 passed, 0 failed"
