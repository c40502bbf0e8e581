# Shared by the real-X tests: checks the tools (its own and those the test lists in the array
# needs, set before), makes a work folder with a home of its own, starts Xvfb on a free display
# (DISPLAY is exported), and ends every process started by the test (listed in pids) and removes
# the work folder on exit; offers wait_for, fail, start_window_manager, install_program and
# drag. Source it after `set -euo pipefail`.

source "$(dirname -- "${BASH_SOURCE[0]}")/wait.sh"
require_tools Xvfb xdotool pcmanfm xauth ${needs[@]+"${needs[@]}"}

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

# Starts openbox and waits until it answers as a window manager by name: right after
# _NET_SUPPORTING_WM_CHECK appears it sometimes never maps a window.
start_window_manager() {
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_for 30 wmctrl -m || fail "openbox did not start: $(cat "$work/openbox.log")"
}

# Installs the build folder $1 with `cmake --install` into the prefix $2; the program's folder
# is then in folder.
install_program() {
    cmake --install "$1" --prefix "$2" >"$work/install.log" \
        || fail "cmake --install failed: $(cat "$work/install.log")"
    folder="$2/Tamberlink"
}

# A drag with the left button from one point to another, in steps as a user moves; halfway
# the user may press Escape or the right button ("escape", "right").
drag() {
    local x1=$1 y1=$2 x2=$3 y2=$4 cancel=${5:-} i
    xdotool mousemove "$x1" "$y1"; sleep 0.3; xdotool mousedown 1; sleep 0.3
    for i in $(seq 1 20); do
        xdotool mousemove $((x1 + (x2 - x1) * i / 20)) $((y1 + (y2 - y1) * i / 20)); sleep 0.05
        if ((i == 10)); then
            case $cancel in
            escape) xdotool key Escape; sleep 0.3 ;;
            right) xdotool mousedown 3; sleep 0.2; xdotool mouseup 3; sleep 0.3 ;;
            esac
        fi
    done
    sleep 0.5; xdotool mousemove "$x2" "$y2"; sleep 0.5; xdotool mouseup 1
}
