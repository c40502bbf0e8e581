#!/usr/bin/env bash
# Files through the clipboard on a real X server: two of three entries selected in the grid are
# copied with Ctrl+C and pasted with Ctrl+V into a file manager showing an empty folder; they
# arrive there as copies with the same bytes, the originals stay, and the third entry is not
# copied. Then the grid's context menu, opened by the Menu key and by Shift+F10 and worked with
# the keys alone, copies another selection the same way.
# Every wait is for a condition, with a generous upper bound.
set -euo pipefail

program=${1:?usage: clipboard_to_file_manager.sh path/to/Tamberlink}
source "$(dirname -- "${BASH_SOURCE[0]}")/xserver.sh"

# Three files; one name is not UTF-8 (Latin-1 "caf\xe9"), copied as its bytes.
latin1=$'caf\xe9'
mkdir -p "$work/app" "$work/files" "$work/out1" "$work/out2" "$work/out3"
cp "$program" "$work/app/Tamberlink"
printf 'alpha\n' >"$work/files/a.txt"
printf 'delta\n' >"$work/files/$latin1.txt"
printf 'zulu\n' >"$work/files/z.txt"
head -c 300000 /dev/urandom >>"$work/files/a.txt"
list=$work/app/Tamberlink.dat

# One file manager window per folder, side by side below Tamberlink. A file manager that does
# not start skips the test.
open_or_skip() {
    open_folder "$@" || {
        echo "SKIP: pcmanfm showed no window for $(basename "$1")"
        cat "$work/pcmanfm.log"
        exit 77
    }
}
open_or_skip "$work/out1" 0 450; out1_win=$opened
open_or_skip "$work/out2" 470 450; out2_win=$opened
open_or_skip "$work/out3" 940 450; out3_win=$opened

# The files come in from the command line, as one drop; each goes in above the one before, so
# the grid shows z.txt, caf\xe9.txt, a.txt.
QT_QPA_PLATFORM=xcb "$work/app/Tamberlink" "$work/files/a.txt" "$work/files/$latin1.txt" \
    "$work/files/z.txt" >>"$work/tamberlink.log" 2>&1 &
pids+=($!)
win=$(wait_for_window 30 '^Tamberlink$') || { echo "no Tamberlink window"; cat "$work/tamberlink.log"; exit 1; }
xdotool windowmove --sync "$win" 300 0
wait_for 30 test -s "$list" || fail "the paths from the command line were not taken in"
caught_up "$win"

# The first row of the grid, and the middle of a file manager's folder view (right of its side
# pane), in their windows.
first_row=(300 66)
folder_middle=(220 250)

# Keys for window $1: it takes the input focus, and they are handled once it has read them.
keys_to() {
    local target=$1; shift
    xdotool windowfocus --sync "$target"
    xdotool key --clearmodifiers "$@"
    caught_up "$target"
}
# Pastes into the file manager window $1 (a click on the folder view's blank part, then Ctrl+V).
paste_into() {
    click "$1" "${folder_middle[@]}"
    keys_to "$1" ctrl+v
}
# The folder $1 holds exactly the files named after it, each the same bytes as its original.
holds() {
    local out=$1 name; shift
    [[ $(ls -A "$out" | sort) == $(printf '%s\n' "$@" | sort) ]] || return 1
    for name; do cmp -s "$work/files/$name" "$out/$name" || return 1; done
}
originals_stay() {
    [[ $(ls -A "$work/files" | sort) == $(printf '%s\n' a.txt "$latin1.txt" z.txt | sort) ]] \
        && [[ $(head -n 1 "$work/files/a.txt") == alpha && $(cat "$work/files/$latin1.txt") == delta \
        && $(cat "$work/files/z.txt") == zulu ]]
}
listing() { (cd "$1" && ls -A | tr '\n' ' '); }

# 1. The second and third rows (caf\xe9.txt and a.txt), selected from the keyboard after a click
# on the first row, copied with Ctrl+C and pasted into out1.
click "$win" "${first_row[@]}"
keys_to "$win" Down shift+Down ctrl+c
paste_into "$out1_win"
wait_for 60 holds "$work/out1" a.txt "$latin1.txt" || fail "out1 holds '$(listing "$work/out1")', not the two selected files"
originals_stay || fail "the originals changed: $(listing "$work/files")"

# 2. The first row alone, copied through the menu of the Menu key (its first entry is Copy).
keys_to "$win" Home
keys_to "$win" Menu
keys_to "$win" Down Return
paste_into "$out2_win"
wait_for 60 holds "$work/out2" z.txt || fail "out2 holds '$(listing "$work/out2")', not z.txt alone"

# 3. Every row, selected with Ctrl+A and copied through the menu of Shift+F10.
keys_to "$win" ctrl+a
keys_to "$win" shift+F10
keys_to "$win" Down Return
paste_into "$out3_win"
wait_for 60 holds "$work/out3" a.txt "$latin1.txt" z.txt || fail "out3 holds '$(listing "$work/out3")', not every file"
originals_stay || fail "the originals changed: $(listing "$work/files")"

if [[ -n ${TAMBERLINK_SCREENSHOT:-} ]] && command -v import >/dev/null; then
    import -window root "$TAMBERLINK_SCREENSHOT"
fi
echo "1 passed, 0 failed"
