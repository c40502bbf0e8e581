#!/usr/bin/env bash
# Tamberlink as a screen reader gets it, on the real accessibility stack under Xvfb: a session
# bus, the AT-SPI bus and registry, and the program with Qt's AT-SPI bridge on. The program takes
# two paths in from its command line as a drop; screen_reader.py then walks the window over
# AT-SPI and checks roles, names, texts, states and the focus, and what it hears when the totals
# change. Skipped (77) only where the stack cannot start.
set -euo pipefail

program=${1:?usage: screen_reader.sh path/to/Tamberlink}
needs=(dbus-daemon dbus-send)
source "$(dirname -- "${BASH_SOURCE[0]}")/xserver.sh"

launcher=/usr/libexec/at-spi-bus-launcher
[[ -x $launcher ]] || { echo "SKIP: the AT-SPI bus launcher is not installed"; exit 77; }
# The system's Python, where Debian's pyatspi lives, whatever python3 is on the path.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || { echo "SKIP: python3-pyatspi is not installed"; exit 77; }

# A session bus of the test's own; the launcher starts the accessibility bus beside it and
# publishes its address there.
exec {busfd}<> <(:)
dbus-daemon --session --nofork --print-address="$busfd" >"$work/dbus.log" 2>&1 &
pids+=($!)
read -r -t 30 address <&"$busfd" || { echo "SKIP: no session bus: $(cat "$work/dbus.log")"; exit 77; }
export DBUS_SESSION_BUS_ADDRESS=$address
"$launcher" --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        | grep -q 'string "unix:'
}
wait_for 30 a11y_bus_up || { echo "SKIP: the accessibility bus did not start: $(cat "$work/at-spi.log")"; exit 77; }

mkdir -p "$work/app" "$work/files/folder"
cp "$program" "$work/app/Tamberlink"
echo one >"$work/files/one.txt"
echo two >"$work/files/folder/two.txt"

status=0
"$python" "$(dirname -- "${BASH_SOURCE[0]}")/screen_reader.py" "$work/app/Tamberlink" \
    "$work/files/one.txt" "$work/files/folder" || status=$?
if ((status == 1)); then
    echo "--- program output"; cat "$work/app/tamberlink.log" || true
fi
exit "$status"
