# Shared by the real-X tests: checks the tools (its own and those the test lists in the array
# needs, set before), makes a work folder with a home of its own, starts Xvfb on a free display
# (DISPLAY is exported), and ends every process started by the test (listed in pids) and removes
# the work folder on exit; offers fail, start_window_manager, install_program, click and drag,
# and the waits of wait.sh. Source it after `set -euo pipefail`.

source "$(dirname -- "${BASH_SOURCE[0]}")/wait.sh"
require_tools Xvfb xdotool pcmanfm xauth python3 ${needs[@]+"${needs[@]}"}

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf -- "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export XAUTHORITY=$work/Xauthority
touch "$XAUTHORITY"

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1400x900x24 -dpi 96 -nolisten tcp -auth "$XAUTHORITY" \
    >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 30 number <&"$displayfd" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$number
xauth -f "$XAUTHORITY" add "$DISPLAY" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null || true

# Ends the test as failed, with a screenshot where TAMBERLINK_SCREENSHOT names a file.
fail() {
    echo "FAIL: $*"
    if [[ -n ${TAMBERLINK_SCREENSHOT:-} ]] && command -v import >/dev/null; then
        import -window root "$TAMBERLINK_SCREENSHOT" || true
    fi
    exit 1
}

# Starts openbox and waits until it answers as a window manager by name, then until it handles
# requests: right after _NET_SUPPORTING_WM_CHECK appears it sometimes never maps a window.
start_window_manager() {
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_for 30 wmctrl -m || fail "openbox did not start: $(cat "$work/openbox.log")"
    wm_caught_up
}

# A file manager window on folder $1 of its own, moved to $2,$3 and $4 (440 by default) by 400
# pixels; its id is left in opened. Fails (status 1) where no window shows; pcmanfm says why in
# $work/pcmanfm.log.
open_folder() {
    local folder=$1 x=$2 y=$3 name win
    name=$(basename "$folder")
    pcmanfm --no-desktop --new-win "$folder" >>"$work/pcmanfm.log" 2>&1 &
    pids+=($!)
    win=$(wait_for_window 30 "^$name\$") || return 1
    xdotool windowmove --sync "$win" "$x" "$y"
    xdotool windowsize --sync "$win" "${4:-440}" 400
    opened=$win
}

# Installs the build folder $1 with `cmake --install` into the prefix $2; the program's folder
# is then in folder.
install_program() {
    cmake --install "$1" --prefix "$2" >"$work/install.log" \
        || fail "cmake --install failed: $(cat "$work/install.log")"
    folder="$2/Tamberlink"
}

# A click of the left button at the point $2,$3 of window $1's client area.
click() {
    local x y
    read -r x y < <(window_point "$1" "$2" "$3")
    xdotool mousemove "$x" "$y" click 1
}

# A drag with the left button from the point $2,$3 of window $1 to the point $5,$6 of window $4
# (client areas), in steps as a user moves. Halfway the user may press Escape or click the right
# button ("escape" or "right" in $7), which must end Tamberlink's drag there. Otherwise the button
# goes up once the target's acceptance has reached the source. Returns once both programs have
# handled the release: the source has sent the drop, and the target has read it.
drag() {
    local from=$1 to=$4 cancel=${7:-} x1 y1 x2 y2 i
    read -r x1 y1 < <(window_point "$from" "$2" "$3")
    read -r x2 y2 < <(window_point "$to" "$5" "$6")
    xdotool mousemove "$x1" "$y1" mousedown 1
    # The steps are paced, and only they: a toolkit starts a drag, and follows it from window to
    # window, from motion that it sees arrive over time, not from one jump.
    for i in $(seq 1 20); do
        xdotool mousemove $((x1 + (x2 - x1) * i / 20)) $((y1 + (y2 - y1) * i / 20)); sleep 0.05
        if ((i == 10)) && [[ -n $cancel ]]; then
            # Once Tamberlink has read the motion so far, its drag runs and shows a drag cursor.
            caught_up "$from"
            is_drag_cursor "$(cursor_name)" || fail "no drag had started halfway (cursor: $(cursor_name))"
            case $cancel in
            escape) xdotool key Escape ;;
            right) xdotool click 3 ;;
            esac
            wait_for 30 drag_ended || fail "the drag did not end on $cancel (cursor: $(cursor_name))"
        fi
    done
    if [[ -z $cancel ]]; then
        # The release drops only where the source holds the target's acceptance; otherwise it
        # cancels. Once the source has read the last motion (and sent the target the position),
        # the target has read that, and the source has read what came back, a target that answers
        # as it reads (Tamberlink) has been heard. The file manager may answer later, once it has
        # fetched the dragged data: Tamberlink's drag is watched until its cursor shows the answer.
        caught_up "$from"
        caught_up "$to"
        caught_up "$from"
        if [[ $(xdotool getwindowname "$from") == Tamberlink ]]; then
            wait_for 30 drop_accepted \
                || fail "the drop on '$(xdotool getwindowname "$to")' was not accepted (cursor: $(cursor_name))"
        fi
    fi
    xdotool mouseup 1
    caught_up "$from"
    caught_up "$to"
}
