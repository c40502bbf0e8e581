#!/usr/bin/env bash
# The launcher on a real X server: `cmake --install` into a prefix whose path holds a space,
# scripts/install-desktop adds the launcher to a fresh home, and the desktop's launcher
# (gtk-launch, by the launcher's id) starts the installed program: its window shows with the
# class the launcher names, and closed through the window manager it writes Tamberlink.ini
# beside the installed executable. A second launch with two files (as "Open With" passes them)
# hands them to the window that runs, which comes to the front, and ends. After --uninstall the
# launcher is gone.
# Every wait is for a condition, with a generous upper bound.
set -euo pipefail

build=${1:?usage: launch_from_desktop_entry.sh BUILD_DIR}
repo=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/../.." && pwd)
needs=(openbox wmctrl cmake gtk-launch xprop xmessage)
source "$(dirname -- "${BASH_SOURCE[0]}")/xserver.sh"

start_window_manager

install_program "$build" "$work/my programs"
export XDG_DATA_HOME=$HOME/.local/share
# Only the fresh home's launchers, and the system's for nothing else.
export XDG_DATA_DIRS=$work/no-system-data
"$repo/scripts/install-desktop" "$folder" >"$work/install-desktop.log" 2>&1 \
    || fail "install-desktop failed: $(cat "$work/install-desktop.log")"
launcher=$(find "$XDG_DATA_HOME/applications" -name '*.desktop')
[[ $(wc -l <<<"$launcher") -eq 1 ]] || fail "expected one launcher, found: $launcher"
id=$(basename -- "$launcher" .desktop)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$launcher")

# The launched program is no child of this script: it is found by its executable, and killed
# outright on the way out, since a program ended by a signal still saves into the work folder
# that is being removed.
tamberlink_pid=
find_launched() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        if [[ $(readlink -- "$exe" 2>/dev/null) == "$folder/Tamberlink" ]]; then
            tamberlink_pid=${exe#/proc/}
            tamberlink_pid=${tamberlink_pid%/exe}
            return 0
        fi
    done
    return 1
}
trap '[[ -z $tamberlink_pid ]] || kill -KILL "$tamberlink_pid" 2>/dev/null || true; cleanup' EXIT

mkdir -p "$work/elsewhere"
# The program inherits the launcher's environment: the X server, not the tests' offscreen.
export QT_QPA_PLATFORM=xcb
(cd "$work/elsewhere" && exec gtk-launch "$id") >"$work/gtk-launch.log" 2>&1 \
    || fail "gtk-launch $id failed: $(cat "$work/gtk-launch.log")"
wait_for 30 find_launched || fail "gtk-launch started no installed program: $(cat "$work/gtk-launch.log")"
win=$(wait_for_window 30 '^Tamberlink$') \
    || fail "no Tamberlink window after gtk-launch: $(cat "$work/gtk-launch.log")"
[[ $(xdotool getwindowpid "$win") == "$tamberlink_pid" ]] || fail "the window is not the launched program's"
xprop -id "$win" WM_CLASS | grep -q "\"$wm_class\"" \
    || fail "the window's class ($(xprop -id "$win" WM_CLASS)) is not the launcher's StartupWMClass $wm_class"
# Closed once the window manager lists the window (wmctrl finds it there) and the program has
# handled its start-up.
wait_for 30 wm_window Tamberlink || fail "the window manager does not list the Tamberlink window"
caught_up "$win"

# Another window in front, then the launcher with two files: they land in the running
# program's list, the second start ends, and the window comes to the front.
mkdir -p "$work/files"
touch "$work/files/first photo.jpg" "$work/files/second.txt"
xmessage -title InFront "another window" &
front_pid=$!
wait_for 30 wm_window InFront || fail "the other window did not show"
wmctrl -a InFront
front=$(wm_window InFront)
active_is_front() { (($(xdotool getactivewindow 2>/dev/null || echo 0) == front)); }
wait_for 10 active_is_front || fail "the other window did not come to the front"
(cd "$work/elsewhere" && exec gtk-launch "$id" "$work/files/first photo.jpg" "$work/files/second.txt") \
    >"$work/gtk-launch-files.log" 2>&1 || fail "gtk-launch $id with files failed: $(cat "$work/gtk-launch-files.log")"
list_holds_both() {
    [[ -s $folder/Tamberlink.dat ]] && grep -qa "first photo.jpg" "$folder/Tamberlink.dat" \
        && grep -qa "second.txt" "$folder/Tamberlink.dat"
}
wait_for 30 list_holds_both || fail "the files launched with were not written to the running program's list"
running=0
for exe in /proc/[0-9]*/exe; do
    [[ $(readlink -- "$exe" 2>/dev/null) != "$folder/Tamberlink" ]] || running=$((running + 1))
done
[[ $running -eq 1 ]] || fail "$running programs run from the folder after the second launch"
active_is_tamberlink() { [[ $(xdotool getactivewindow 2>/dev/null) == "$win" ]]; }
wait_for 10 active_is_tamberlink || fail "the running window did not come to the front"
kill "$front_pid" 2>/dev/null || true

wmctrl -c Tamberlink
wait_for 30 bash -c "! kill -0 $tamberlink_pid 2>/dev/null" || fail "Tamberlink did not end when closed"
tamberlink_pid=
[[ -s $folder/Tamberlink.ini ]] || fail "the close wrote no Tamberlink.ini beside the installed program"
stray=$(find "$work/elsewhere" "$HOME" -name 'Tamberlink*' | head -n 5)
[[ -z $stray ]] || fail "files written outside the program's folder: $stray"

"$repo/scripts/install-desktop" --uninstall "$folder" >>"$work/install-desktop.log" 2>&1 \
    || fail "install-desktop --uninstall failed: $(cat "$work/install-desktop.log")"
if gtk-launch "$id" >"$work/gtk-launch-after.log" 2>&1; then
    fail "gtk-launch still finds $id after --uninstall"
fi
echo "1 passed, 0 failed"
