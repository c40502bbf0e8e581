#!/usr/bin/env bash
# A real drag-out on a real X server: a folder with its content is dropped from a file manager,
# a click in the tree selects the folder's entries, and a drag from the grid to a file manager
# showing an empty folder copies every one of them there; the originals stay and the grid's
# selection stays (a second drag copies the same entries again). A drop right after a drag-out
# is ignored until a click in the grid, and Escape or the right button during a drag copies
# nothing.
# Every wait is for a condition, with a generous upper bound.
set -euo pipefail

program=${1:?usage: drag_to_file_manager.sh path/to/Tamberlink}
needs=(import)
source "$(dirname -- "${BASH_SOURCE[0]}")/xserver.sh"

# What is dropped in: one folder, with files and a subfolder; names with a blank, a "%" and a
# byte that is not UTF-8.
mkdir -p "$work/app" "$work/files/src/sub dir" "$work/out1" "$work/out2" "$work/out3" "$work/out4"
cp "$program" "$work/app/Tamberlink"
printf 'alpha\n' >"$work/files/src/a.txt"
printf 'bravo\n' >"$work/files/src/b 100%.txt"
printf 'charlie\n' >"$work/files/src/sub dir/c.txt"
# Names that are not UTF-8 (Latin-1 "caf\xe9"), legal on Linux: a folder and a file in it,
# collected and copied as their bytes.
latin1=$'caf\xe9'
mkdir "$work/files/src/$latin1"
printf 'delta\n' >"$work/files/src/$latin1/$latin1.txt"
printf 'late\n' >"$work/files/zlate.txt"
list=$work/app/Tamberlink.dat
src=$work/files/src

# One file manager window per folder, placed side by side.
open_or_fail() {
    open_folder "$@" || {
        echo "no window for $(basename "$1")"
        cat "$work/pcmanfm.log"
        exit 1
    }
}
open_or_fail "$work/files" 0 0; files_win=$opened
open_or_fail "$work/out1" 0 450; out1_win=$opened
open_or_fail "$work/out2" 470 450; out2_win=$opened
open_or_fail "$work/out3" 940 450; out3_win=$opened
open_or_fail "$work/out4" 450 0 240; out4_win=$opened

QT_QPA_PLATFORM=xcb "$work/app/Tamberlink" >>"$work/tamberlink.log" 2>&1 &
pids+=($!)
win=$(wait_for_window 30 '^Tamberlink$') || { echo "no Tamberlink window"; cat "$work/tamberlink.log"; exit 1; }
xdotool windowmove --sync "$win" 700 0
caught_up "$win"

# Points of the Tamberlink window, by its layout at 96 DPI: "Add SubDirectories Content On
# Drop", the tree's root, a point of the tree below every node (and above its scroll bar), the
# first row of the grid, the grid's middle.
checkbox=(268 19)
root=(50 48)
tree_blank=(60 200)
first_row=(300 66)
grid=(390 170)
# The items of the file manager window of files/, in name order: the folder, then a file.
item=(205 100)
late_item=(297 100)
wait_for 30 shows_item "$files_win" "${item[@]}" || fail "the file manager shows no item in files/"
wait_for 30 shows_item "$files_win" "${late_item[@]}" || fail "the file manager shows no second item in files/"
# The middle of a file manager window's folder view, right of its side pane.
folder_middle=(220 250)

list_stamp() { stat -c %Y.%s.%i "$list" 2>/dev/null || echo none; }
list_changed_since() { [[ $(list_stamp) != "$1" ]]; }

# 1. Drop the folder with its content.
click "$win" "${checkbox[@]}"
drag "$files_win" "${item[@]}" "$win" "${grid[@]}"
wait_for 30 test -s "$list" || fail "the drop wrote no list file"
grep -q -a "sub dir/c.txt" "$list" || fail "the folder's content was not taken in"

# 2. Select the folder "src" in the tree: expand everything, walk down to it with the keys,
# then click below the nodes, which re-applies the selected node's folder. Each click's
# follow-up (queued by the tree) is done before the next step.
click "$win" "${root[@]}"
caught_up "$win"
# The nodes from the root down: "/", then one per name of the path, "src" last.
nodes=$(($(tr -cd / <<<"$src" | wc -c) + 1))
mapfile -t downs < <(yes Down | head -n "$nodes")
xdotool key KP_Multiply "${downs[@]}"
click "$win" "${tree_blank[@]}"
caught_up "$win"

# 3. Drag the selection out to the first empty folder.
expect_copies() {
    local out=$1
    [[ $(cat "$out/a.txt") == alpha && $(cat "$out/b 100%.txt") == bravo \
        && $(cat "$out/sub dir/c.txt") == charlie && $(cat "$out/c.txt") == charlie \
        && $(cat "$out/src/sub dir/c.txt") == charlie && $(cat "$out/$latin1.txt") == delta \
        && $(cat "$out/$latin1/$latin1.txt") == delta ]]
}
drag "$win" "${first_row[@]}" "$out1_win" "${folder_middle[@]}"
wait_for 30 expect_copies "$work/out1" || fail "not every selected entry arrived in out1: $(cd "$work/out1" && find . | sort | tr '\n' ' ')"
[[ -f $src/a.txt && -f "$src/sub dir/c.txt" ]] || fail "the originals are gone"

# 4. The selection is unchanged: a second drag copies the same entries.
drag "$win" "${first_row[@]}" "$out2_win" "${folder_middle[@]}"
wait_for 30 expect_copies "$work/out2" || fail "the second drag did not carry the same selection"
[[ $(cd "$work/out1" && find . | sort) == $(cd "$work/out2" && find . | sort) ]] || fail "the two drags differ"

# 5. Escape or the right button during a drag copies nothing; the same drag without them does.
# drag saw Tamberlink's drag end halfway, before the pointer reached out3, and returns once the
# file manager too has handled the release over out3: no drop can have gone there.
for cancel in escape right; do
    drag "$win" "${first_row[@]}" "$out3_win" "${folder_middle[@]}" "$cancel"
    [[ -z $(ls -A "$work/out3") ]] || fail "a drag cancelled with $cancel copied $(ls -A "$work/out3")"
done
drag "$win" "${first_row[@]}" "$out3_win" "${folder_middle[@]}"
wait_for 30 expect_copies "$work/out3" || fail "the drag after the cancelled ones copied nothing"

# 6. Right after a drag-out a drop is ignored, until a click in the grid. drag returns once the
# file manager has sent the drop and Tamberlink has answered two pings sent after that: it has
# read the drop and run the intake queued for it. One round more, since an intake that takes
# entries in answers events between them: a list file written for this drop is there by then.
stamp=$(list_stamp)
drag "$files_win" "${late_item[@]}" "$win" "${grid[@]}"
caught_up "$win"
[[ $(list_stamp) == "$stamp" ]] || fail "a drop right after a drag-out was taken in"
click "$win" "${first_row[@]}"
drag "$files_win" "${late_item[@]}" "$win" "${grid[@]}"
wait_for 30 list_changed_since "$stamp" || fail "a drop after a click in the grid was ignored"
grep -q -a "zlate.txt" "$list" || fail "the second drop is not in the list file"

# 7. A drag-out after the window took a drop from the file manager still hands over its data.
click "$win" "${tree_blank[@]}"
caught_up "$win"
drag "$win" "${first_row[@]}" "$out4_win" 190 250 # right of its side pane, left of Tamberlink
wait_for 30 expect_copies "$work/out4" || fail "a drag-out after a drop copied nothing"

if [[ -n ${TAMBERLINK_SCREENSHOT:-} ]] && command -v import >/dev/null; then
    import -window root "$TAMBERLINK_SCREENSHOT"
fi
echo "1 passed, 0 failed"
