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

# One file manager window per folder, placed side by side; prints its window id.
open_folder() {
    local folder=$1 x=$2 y=$3 name win
    name=$(basename "$folder")
    pcmanfm --no-desktop --new-win "$folder" >>"$work/pcmanfm.log" 2>&1 &
    pids+=($!)
    wait_for 30 xdotool search --onlyvisible --name "^$name\$" || { echo "no window for $name"; cat "$work/pcmanfm.log"; exit 1; }
    win=$(xdotool search --onlyvisible --name "^$name\$" | head -n 1)
    xdotool windowmove --sync "$win" "$x" "$y"
    xdotool windowsize --sync "$win" "${4:-440}" 400
    echo "$win"
}

open_folder "$work/files" 0 0 >/dev/null
open_folder "$work/out1" 0 450 >/dev/null
open_folder "$work/out2" 470 450 >/dev/null
open_folder "$work/out3" 940 450 >/dev/null
open_folder "$work/out4" 450 0 240 >/dev/null

QT_QPA_PLATFORM=xcb "$work/app/Tamberlink" >>"$work/tamberlink.log" 2>&1 &
pids+=($!)
wait_for 30 xdotool search --onlyvisible --name '^Tamberlink$' || { echo "no Tamberlink window"; cat "$work/tamberlink.log"; exit 1; }
win=$(xdotool search --onlyvisible --name '^Tamberlink$' | head -n 1)
tx=700 ty=0
xdotool windowmove --sync "$win" "$tx" "$ty"
sleep 1

# Window points, by the layout at 96 DPI: "Add SubDirectories Content On Drop", the tree's
# root, a point of the tree below every node (and above its scroll bar), the first row of the
# grid, the grid's middle.
checkbox=($((tx + 268)) $((ty + 19)))
root=($((tx + 50)) $((ty + 48)))
tree_blank=($((tx + 60)) $((ty + 200)))
first_row=($((tx + 300)) $((ty + 66)))
grid=($((tx + 390)) $((ty + 170)))
# The items of the file manager window at 0,0, in name order: the folder, then a file.
item=(205 100)
late_item=(297 100)
folder_middle() { echo $(($1 + ${3:-220})) $(($2 + 250)); }

list_stamp() { stat -c %Y.%s.%i "$list" 2>/dev/null || echo none; }
list_changed_since() { [[ $(list_stamp) != "$1" ]]; }

# 1. Drop the folder with its content.
xdotool mousemove "${checkbox[@]}" click 1
drag "${item[@]}" "${grid[@]}"
wait_for 30 test -s "$list" || fail "the drop wrote no list file"
grep -q -a "sub dir/c.txt" "$list" || fail "the folder's content was not taken in"

# 2. Select the folder "src" in the tree: expand everything, walk down to it with the keys,
# then click below the nodes, which re-applies the selected node's folder.
xdotool mousemove "${root[@]}" click 1
sleep 0.3
xdotool key KP_Multiply
# The nodes from the root down: "/", then one per name of the path, "src" last.
nodes=$(($(tr -cd / <<<"$src" | wc -c) + 1))
for _ in $(seq 1 "$nodes"); do xdotool key Down; sleep 0.05; done
xdotool mousemove "${tree_blank[@]}" click 1
sleep 0.5

# 3. Drag the selection out to the first empty folder.
expect_copies() {
    local out=$1
    [[ $(cat "$out/a.txt") == alpha && $(cat "$out/b 100%.txt") == bravo \
        && $(cat "$out/sub dir/c.txt") == charlie && $(cat "$out/c.txt") == charlie \
        && $(cat "$out/src/sub dir/c.txt") == charlie && $(cat "$out/$latin1.txt") == delta \
        && $(cat "$out/$latin1/$latin1.txt") == delta ]]
}
read -r x y < <(folder_middle 0 450)
drag "${first_row[@]}" "$x" "$y"
wait_for 30 expect_copies "$work/out1" || fail "not every selected entry arrived in out1: $(cd "$work/out1" && find . | sort | tr '\n' ' ')"
[[ -f $src/a.txt && -f "$src/sub dir/c.txt" ]] || fail "the originals are gone"

# 4. The selection is unchanged: a second drag copies the same entries.
read -r x y < <(folder_middle 470 450)
drag "${first_row[@]}" "$x" "$y"
wait_for 30 expect_copies "$work/out2" || fail "the second drag did not carry the same selection"
[[ $(cd "$work/out1" && find . | sort) == $(cd "$work/out2" && find . | sort) ]] || fail "the two drags differ"

# 5. Escape or the right button during a drag copies nothing; the same drag without them does.
read -r x y < <(folder_middle 940 450)
for cancel in escape right; do
    drag "${first_row[@]}" "$x" "$y" "$cancel"
    sleep 3
    [[ -z $(ls -A "$work/out3") ]] || fail "a drag cancelled with $cancel copied $(ls -A "$work/out3")"
done
drag "${first_row[@]}" "$x" "$y"
wait_for 30 expect_copies "$work/out3" || fail "the drag after the cancelled ones copied nothing"

# 6. Right after a drag-out a drop is ignored, until a click in the grid.
stamp=$(list_stamp)
drag "${late_item[@]}" "${grid[@]}"
sleep 3
[[ $(list_stamp) == "$stamp" ]] || fail "a drop right after a drag-out was taken in"
xdotool mousemove "${first_row[@]}" click 1
drag "${late_item[@]}" "${grid[@]}"
wait_for 30 list_changed_since "$stamp" || fail "a drop after a click in the grid was ignored"
grep -q -a "zlate.txt" "$list" || fail "the second drop is not in the list file"

# 7. A drag-out after the window took a drop from the file manager still hands over its data.
xdotool mousemove "${tree_blank[@]}" click 1
read -r x y < <(folder_middle 450 0 190) # right of its sidebar, left of Tamberlink
drag "${first_row[@]}" "$x" "$y"
wait_for 30 expect_copies "$work/out4" || fail "a drag-out after a drop copied nothing"

if [[ -n ${TAMBERLINK_SCREENSHOT:-} ]] && command -v import >/dev/null; then
    import -window root "$TAMBERLINK_SCREENSHOT"
fi
echo "1 passed, 0 failed"
