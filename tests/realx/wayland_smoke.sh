#!/usr/bin/env bash
# Tamberlink as a Wayland client: a headless weston, Qt's wayland platform plugin, a program
# folder with a list file of four rows and a settings file of 700x420. Weston's own scene graph
# must show the program's xdg_toplevel titled "Tamberlink" mapped on its output with a client
# area of 700x420 (the position is the compositor's to choose on Wayland, the size is the
# program's); a screenshot through weston's screenshooter, read by OCR, must show the status
# bar's first panel counting the four rows loaded from the list file.
# There is no seat on the headless backend: no pointer, no keyboard, so no close, drop or drag
# can be driven here.
# Every wait is for a condition, with a generous upper bound.
set -euo pipefail

program=${1:?usage: wayland_smoke.sh path/to/Tamberlink}
source "$(dirname -- "${BASH_SOURCE[0]}")/wait.sh"
require_tools weston weston-debug weston-screenshooter tesseract convert python3

work=$(mktemp -d)
pids=()
cleanup() {
    # The program first, then the compositor, which takes its own helper clients with it.
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
    rm -rf -- "$work"
}
trap 'cleanup' EXIT

fail() {
    echo "FAIL: $*"
    echo "--- Tamberlink's output"; cat "$work/tamberlink.log" 2>/dev/null || true
    echo "--- weston's log"; tail -n 30 "$work/weston.log" 2>/dev/null || true
    if [[ -n ${TAMBERLINK_SCREENSHOT:-} && -f $work/shots/shot.png ]]; then
        cp "$work/shots/shot.png" "$TAMBERLINK_SCREENSHOT" || true
    fi
    exit 1
}

# Nothing of a desktop the test runs in reaches the compositor or the program.
unset DISPLAY WAYLAND_SOCKET QT_WAYLAND_SHELL_INTEGRATION QT_WAYLAND_DISABLE_WINDOWDECORATION
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/shots"
chmod 700 "$XDG_RUNTIME_DIR"
export WAYLAND_DISPLAY=tamberlink-smoke

# --debug offers the debug streams (the scene graph) and lets any client take screenshots;
# --use-pixman makes the headless output render, which the screenshots need.
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 \
    --socket="$WAYLAND_DISPLAY" --no-config --idle-time=0 --debug --log="$work/weston.log" \
    >"$work/weston.out" 2>&1 &
weston_pid=$!
pids+=("$weston_pid")
listening_or_ended() { [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] || ! kill -0 "$weston_pid"; }
wait_for 30 listening_or_ended || true
if ! [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] || ! kill -0 "$weston_pid" 2>/dev/null; then
    echo "SKIP: weston does not start here"
    cat "$work/weston.out" "$work/weston.log" 2>/dev/null || true
    exit 77
fi

# The program runs from a folder of its own, with its list file and settings file beside it.
mkdir -p "$work/app" "$work/files/photos"
cp "$program" "$work/app/Tamberlink"
for name in alpha beta gamma; do printf '%s\n' "$name" >"$work/files/$name.txt"; done
python3 "$(dirname -- "${BASH_SOURCE[0]}")/write_list_file.py" "$work/app/Tamberlink.dat" \
    "$work/files/alpha.txt" "$work/files/beta.txt" "$work/files/photos" "$work/files/gamma.txt"
printf '[WinPos]\r\nLeft=40\r\nTop=60\r\nWidth=700\r\nHeight=420\r\nState=0\r\n' >"$work/app/Tamberlink.ini"

QT_QPA_PLATFORM=wayland QT_LOGGING_RULES='qt.qpa.wayland=true' \
    "$work/app/Tamberlink" >"$work/tamberlink.log" 2>&1 &
tamberlink_pid=$!
pids=("$tamberlink_pid" "${pids[@]}")
area=

# The program's toplevel in weston's scene graph, once it is mapped on the headless output:
# prints "x1 y1 x2 y2" of its client area, the opaque part of a view drawn with the program's
# own frame (title bar and borders), or the whole view where there is no frame.
client_area() {
    timeout 10 weston-debug scene-graph 2>/dev/null | awk -v pid="$tamberlink_pid" '
        /^\tView / { inside = index($0, "role xdg_toplevel, PID " pid ",") \
                              && index($0, "top-level window '\''Tamberlink'\''"); next }
        !inside { next }
        /^\t\tposition:/ { gsub(/->|[][(),]/, " "); view = $2 " " $3 " " $4 " " $5 }
        /^\t\t\[opaque:/ { gsub(/->|[][(),]/, " "); opaque = $2 " " $3 " " $4 " " $5 }
        /^\t\t\[fully opaque\]/ { opaque = view }
        /^\t\toutputs: .*headless/ { mapped = 1 }
        END { if (mapped && opaque != "") print opaque; else exit 1 }'
}
mapped_or_ended() { area=$(client_area) || ! kill -0 "$tamberlink_pid"; }
wait_for 30 mapped_or_ended || true
if ! kill -0 "$tamberlink_pid" 2>/dev/null; then
    if grep -q 'Could not find the Qt platform plugin "wayland"' "$work/tamberlink.log"; then
        echo "SKIP: Qt's wayland platform plugin is not installed"
        exit 77
    fi
    fail "Tamberlink ended before its window was mapped"
fi
[[ -n $area ]] || fail "no toplevel 'Tamberlink' of the program mapped: $(timeout 10 weston-debug scene-graph 2>&1)"
read -r x1 y1 x2 y2 <<<"$area"
[[ $((x2 - x1))x$((y2 - y1)) == 700x420 ]] \
    || fail "the client area is $((x2 - x1))x$((y2 - y1)), not the 700x420 of the settings file"

# The status bar's first panel (250 pixels at the client area's bottom, 19 high), read by OCR
# from a screenshot of the whole output at a few scales; the text at any scale is enough, as a
# misreading rarely gives exactly the text expected.
panel_reads() {
    local scale
    rm -f "$work"/shots/*.png
    (cd "$work/shots" && timeout 10 weston-screenshooter) || return 1
    mv "$work"/shots/wayland-screenshot-*.png "$work/shots/shot.png" || return 1
    for scale in 300 400 500; do
        convert "$work/shots/shot.png" -crop "250x19+$x1+$((y2 - 19))" +repage -colorspace Gray \
            -filter Lanczos -resize "$scale%" -bordercolor white -border 20 "$work/panel-$scale.png"
        read_text=$(tesseract "$work/panel-$scale.png" - --psm 7 2>/dev/null | tr -s ' ' | sed '/^\s*$/d')
        [[ $read_text == "$1" ]] && return 0
    done
    return 1
}
wait_for 30 panel_reads "Total In View: 4 Selected: 1" \
    || fail "the status bar reads '${read_text:-}', not 'Total In View: 4 Selected: 1'"

kill -0 "$tamberlink_pid" 2>/dev/null || fail "Tamberlink ended after showing its window"
if [[ -n ${TAMBERLINK_SCREENSHOT:-} ]]; then
    cp "$work/shots/shot.png" "$TAMBERLINK_SCREENSHOT"
fi
echo "1 passed, 0 failed"
