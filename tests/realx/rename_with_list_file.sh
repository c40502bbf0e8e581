#!/usr/bin/env bash
# Export and Rename through the real file dialogs on a real X server, as a user does them: the
# list file names files and a folder under src/; Export, accepting the proposed
# ~/Desktop/ExportList.txt, then again to a typed path, writes the rows' paths with CR LF in
# table order; the export, edited with sed to send them under dst/sub/ (folders that do not
# exist yet), one line to a file that exists and one line past the last row, renamed through a
# typed path: the files and the folder are where the list says, the folders were made, the
# existing file keeps its content, the line past the rows makes nothing; the status bar's first
# panel, read from a screenshot with OCR, counts them. A second Rename of the same list,
# proposed by the dialog, moves nothing and counts every line as an error.
# Every wait is for a condition, with a generous upper bound.
set -euo pipefail

program=${1:?usage: rename_with_list_file.sh path/to/Tamberlink}
needs=(tesseract import convert)
source "$(dirname -- "${BASH_SOURCE[0]}")/xserver.sh"

# The program runs from a folder of its own, with its list file beside it.
mkdir -p "$work/app" "$work/src/album" "$work/keep" "$work/lists" "$HOME/Desktop"
cp "$program" "$work/app/Tamberlink"
for name in alpha beta gamma delta; do printf '%s\n' "$name" >"$work/src/$name.txt"; done
printf 'photo\n' >"$work/src/album/photo.jpg"
printf 'keep me\n' >"$work/keep/existing.txt"
rows=("$work/src/alpha.txt" "$work/src/beta.txt" "$work/src/album" "$work/src/gamma.txt"
      "$work/src/delta.txt")

# The list file: a header with the FileName and Attributes fields, then one record a row, in
# the order the rows load.
python3 "$(dirname -- "${BASH_SOURCE[0]}")/write_list_file.py" "$work/app/Tamberlink.dat" "${rows[@]}"

# Points of the window: the tool panel's buttons are 80 pixels wide from x = 3, 6 apart: Clear,
# Export, Rename.
export_button=(129 19)
rename_button=(215 19)

QT_QPA_PLATFORM=xcb "$work/app/Tamberlink" >>"$work/tamberlink.log" 2>&1 &
pids+=($!)
# Taken before any dialog: the file dialog's completion list is a window named Tamberlink too.
main_win=$(wait_for_window 30 '^Tamberlink$') || fail "no Tamberlink window: $(cat "$work/tamberlink.log")"
xdotool windowmove --sync "$main_win" 0 0
caught_up "$main_win"
read -r _ _ _ main_height < <(window_geometry "$main_win")

dialog_shown() { xdotool search --onlyvisible --name "^$1\$"; }
dialog_gone() { ! xdotool search --onlyvisible --name "^$1\$"; }

# Clicks a button and waits for the file dialog it opens; the dialog has the keyboard, and has
# handled taking it (its file name field has the focus).
open_dialog() {
    local title=$1 dialog
    click "$main_win" "$2" "$3"
    wait_for 30 dialog_shown "$title" || fail "the dialog '$title' did not open"
    dialog=$(dialog_shown "$title" | head -n 1)
    timeout 10 xdotool windowfocus --sync "$dialog" || fail "the dialog '$title' did not take the focus"
    caught_up "$dialog"
}
# Enter in the dialog, which must then close.
accept_dialog() {
    xdotool key Return
    wait_for 30 dialog_gone "$1" || fail "the dialog '$1' stayed open after Enter"
}
# Types into the dialog's file name field, which has the focus and its text selected; returns
# once the dialog has handled the keys.
type_name() {
    xdotool type --delay 20 "$1"
    caught_up "$(dialog_shown "$2" | head -n 1)"
}

# The first panel of the status bar (250 by 19 pixels at the window's bottom), read by OCR at a few
# scales; the text at any scale is enough, as a misreading rarely gives exactly the text
# expected.
panel_reads() {
    local shot=$work/panel.png scale
    import -window "$main_win" "$shot" || return 1
    for scale in 300 400 500; do
        convert "$shot" -crop "250x19+0+$((main_height - 19))" +repage -colorspace Gray -filter Lanczos \
            -resize "$scale%" -bordercolor white -border 20 "$work/panel-$scale.png"
        read_text=$(tesseract "$work/panel-$scale.png" - --psm 7 2>/dev/null | tr -s ' ' | sed '/^\s*$/d')
        [[ $read_text == "$1" ]] && return 0
    done
    return 1
}
expect_panel() {
    wait_for 30 panel_reads "$1" || fail "the status bar reads '${read_text:-}', not '$1'"
}

# Every file and folder under the work folder's test trees, with the files' content.
disk_state() {
    (cd "$work" && find src dst keep -printf '%y %p\n' 2>/dev/null | LC_ALL=C sort
     find src dst keep -type f -exec md5sum {} + 2>/dev/null | LC_ALL=C sort -k 2)
}

expected_export=$work/expected-export.txt
printf '%s\r\n' "${rows[@]}" >"$expected_export"

# 1. Export, accepting what the dialog proposes: ExportList.txt on the Desktop.
expect_panel "Total In View: 5 Selected: 1"
open_dialog "Export List Of Files to\.\.\." "${export_button[@]}"
accept_dialog "Export List Of Files to\.\.\."
wait_for 30 test -s "$HOME/Desktop/ExportList.txt" \
    || fail "the proposed export wrote nothing in $HOME/Desktop: $(ls -a "$HOME/Desktop")"
cmp -s "$HOME/Desktop/ExportList.txt" "$expected_export" \
    || fail "the export holds: $(od -c "$HOME/Desktop/ExportList.txt" | head -n 20)"

# 2. Export to a path typed in the file name field.
export_file=$work/lists/export.txt
open_dialog "Export List Of Files to\.\.\." "${export_button[@]}"
type_name "$export_file" "Export List Of Files to\.\.\."
accept_dialog "Export List Of Files to\.\.\."
wait_for 30 test -s "$export_file" || fail "the export to a typed path wrote nothing"
cmp -s "$export_file" "$expected_export" \
    || fail "the typed export holds: $(od -c "$export_file" | head -n 20)"

# 3. The export edited: under dst/sub/, beta to a new name in a folder of its own, gamma to a
# file that exists, and one more line than there are rows.
rename_file=$work/lists/rename.txt
sed -e "s|^$work/src/|$work/dst/sub/|" \
    -e '2s|beta\.txt|more/beta moved.txt|' \
    -e "4s|^.*\\r\$|$work/keep/existing.txt\\r|" \
    -e "\$a $work/dst/beyond/extra.txt\\r" \
    "$export_file" >"$rename_file"
[[ $(grep -c $'\r$' "$rename_file") == 6 ]] || fail "the edited list: $(cat -A "$rename_file")"

moved_into_place() {
    [[ -f $work/dst/sub/alpha.txt && -f "$work/dst/sub/more/beta moved.txt"
       && -f $work/dst/sub/album/photo.jpg && -f $work/dst/sub/delta.txt ]]
}
open_dialog "Rename Files List According to File\.\.\." "${rename_button[@]}"
type_name "$rename_file" "Rename Files List According to File\.\.\."
accept_dialog "Rename Files List According to File\.\.\."
wait_for 60 moved_into_place || fail "not moved where the list says: $(disk_state)"
expect_panel "Renamed: 4 - Errors: 2"
for moved in alpha:alpha.txt "beta:more/beta moved.txt" delta:delta.txt; do
    [[ $(cat "$work/dst/sub/${moved#*:}") == "${moved%%:*}" ]] || fail "dst/sub/${moved#*:} holds the wrong file"
done
[[ $(cat "$work/dst/sub/album/photo.jpg") == photo ]] || fail "the moved folder lost its content"
for gone in alpha.txt beta.txt album delta.txt; do
    [[ ! -e $work/src/$gone ]] || fail "src/$gone is still there after the move"
done
[[ $(cat "$work/keep/existing.txt") == "keep me" ]] || fail "the existing file was overwritten"
[[ $(cat "$work/src/gamma.txt") == gamma ]] || fail "gamma, whose new path exists, did not stay"
[[ ! -e $work/dst/beyond ]] || fail "the line past the last row made its folder"

# 4. Rename again, accepting the list the dialog proposes: nothing is left to move.
before=$(disk_state)
open_dialog "Rename Files List According to File\.\.\." "${rename_button[@]}"
accept_dialog "Rename Files List According to File\.\.\."
expect_panel "Renamed: 0 - Errors: 6"
[[ $(disk_state) == "$before" ]] || fail "the second rename changed the disk: $(diff <(echo "$before") <(disk_state))"

if [[ -n ${TAMBERLINK_SCREENSHOT:-} ]]; then
    import -window root "$TAMBERLINK_SCREENSHOT"
fi
echo "1 passed, 0 failed"
