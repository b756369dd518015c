#!/usr/bin/env bash
# Starts the simulated monitors of the demo on loopback addresses, prepares a data folder whose registry holds
# them, and runs Ferrowin on it. Closing Ferrowin stops the simulator.
# Without a display Ferrowin runs under Xvfb: the script saves a picture of the main window to
# $STELL_DEMO_SCREENSHOT (default BUILD_FOLDER/Ferrowin-main-window.png), clicks its Calibration button and saves
# a picture of the calibration page to $STELL_DEMO_CALIBRATION_SCREENSHOT (default
# BUILD_FOLDER/Ferrowin-calibration-page.png), and then ends Ferrowin.
# Usage: scripts/demo.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
bin="$build/bin"
screenshot=${STELL_DEMO_SCREENSHOT:-$build/Ferrowin-main-window.png}
calibration_screenshot=${STELL_DEMO_CALIBRATION_SCREENSHOT:-$build/Ferrowin-calibration-page.png}
work=$(mktemp -d "${TMPDIR:-/tmp}/stellwarden-demo.XXXXXX")
sim_pid=""
xvfb_pid=""
app_pid=""
stop() { # pid: ends the process and waits for it
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  stop "$app_pid"
  stop "$sim_pid"
  stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# The demo keeps every folder of its own: COM links, locks, window sockets, data folder.
export STELL_COM_DIR="$work/com" STELL_LOCK_DIR="$work/locks" STELL_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data"
mkdir -p "$STELL_COM_DIR" "$STELL_LOCK_DIR" "$STELL_RUNTIME_DIR" "$XDG_DATA_HOME"
chmod 700 "$STELL_RUNTIME_DIR"

# Link settings, the simulator's configuration and the data folder with the registry of the simulated monitors.
export STELL_ZELVARIN_INI="$work/Zelvarin.ini"
# The colorimeter is the simulated one in front of the lobby monitor (monitor-sim-demo.conf [Colorimeter:lobby]).
export STELL_INSTRUMENTS="simulated:127.0.0.2:${STELL_DEMO_COLORIMETER_PORT:-10090}"
"$(dirname "$0")/demo-prepare.sh" "$work" "$bin"
# Beside the program: the calibration page is offered (HLVCtrlEnv.ini), and its sensor tab lists the i1 kind,
# which the instrument setting above puts in front of the simulated colorimeter (Calibration.ini). Files that
# are already there are kept.
[ -e "$bin/HLVCtrlEnv.ini" ] || printf '[Environment]\r\nCalibration=1\r\n' > "$bin/HLVCtrlEnv.ini"
[ -e "$bin/Calibration.ini" ] || printf '[InstrumentSection]\r\nInstNum=1\r\nInst1=I1\r\n' > "$bin/Calibration.ini"

"$bin/monitor-sim" --config "$work/monitor-sim.conf" > "$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do grep -q COM3 "$work/sim.out" 2>/dev/null && break; sleep 0.1; done
echo "Simulated monitors:"
cat "$work/sim.out"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$bin/Ferrowin"
  exit 0
fi

# No screen: a virtual one, Ferrowin on it, and a picture of its main window.
command -v Xvfb > /dev/null || { echo "Xvfb is missing (scripts/deps.sh installs it)." >&2; exit 1; }
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp > "$work/xvfb.out" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb
echo "No display: running Ferrowin on the virtual screen $DISPLAY."
"$bin/Ferrowin" &
app_pid=$!
title="(Zellan) Quennet"
shown=""
for _ in $(seq 200); do
  if xwd -silent -name "$title" -out "$work/window.xwd" 2> /dev/null; then shown=1; break; fi
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$shown" ] || { echo "The main window did not show." >&2; exit 1; }
sleep 1 # let the window finish painting
xwd -silent -name "$title" -out "$work/window.xwd"
mkdir -p "$(dirname "$screenshot")"
xwdtopnm "$work/window.xwd" 2> /dev/null | pnmtopng > "$screenshot"
echo "Screenshot of the main window: $screenshot"

# The calibration page, opened with its button (template place 367, 7, 86 x 16 dialog units) as the operator does.
command -v xdotool > /dev/null || { echo "xdotool is missing (scripts/deps.sh installs it)." >&2; exit 1; }
window=$(xdotool search --name '^\(Zellan\) Quennet$' | head -n 1)
read -r x y < <("$bin/dialog-point" 367 7 86 16)
xdotool mousemove --window "$window" "$x" "$y" click 1
sleep 1 # let the page finish painting
xwd -silent -name "$title" -out "$work/calibration.xwd"
mkdir -p "$(dirname "$calibration_screenshot")"
xwdtopnm "$work/calibration.xwd" 2> /dev/null | pnmtopng > "$calibration_screenshot"
echo "Screenshot of the calibration page: $calibration_screenshot"
