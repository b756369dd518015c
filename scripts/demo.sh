#!/usr/bin/env bash
# Starts the simulated monitors of the demo on loopback addresses, prepares a data folder whose registry holds
# them, and runs Ferrowin on it. Closing Ferrowin stops the simulator.
# Without a display Ferrowin runs under Xvfb: the script saves a picture of the main window to
# $STELL_DEMO_SCREENSHOT (default BUILD_FOLDER/Ferrowin-main-window.png) and then ends Ferrowin.
# Usage: scripts/demo.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
bin="$build/bin"
screenshot=${STELL_DEMO_SCREENSHOT:-$build/Ferrowin-main-window.png}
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

# Link settings for the demo: discovery goes to the loopback address the simulator listens on, never further.
export STELL_ZELVARIN_INI="$work/Zelvarin.ini"
# The colorimeter is the simulated one in front of the lobby monitor (monitor-sim-demo.conf [Colorimeter:lobby]).
export STELL_INSTRUMENTS="simulated:127.0.0.2:10090"
printf '[Common]\r\nTimeout=2\r\nRetry=1\r\n[LAN]\r\nBroadcast=127.0.0.1\r\nFindTimeout=1\r\nFindRetry=1\r\n' > "$STELL_ZELVARIN_INI"

# The registry of the data folder (Ferrowin's default: "Vantrel/(Zellan) Quennet" below XDG_DATA_HOME), in the
# store's row format: the monitors of monitor-sim-demo.conf in two groups, LAN and RS-232C.
data="$XDG_DATA_HOME/Vantrel/(Zellan) Quennet"
mkdir -p "$data"
# Groups.csv: the last group number and the root, then one group a line (number, name, parent, portrait, rows,
# columns, six bezel widths).
printf '%s\r\n' "2,0,,0,0,2,2,50,50,50,50,50,50" "1,LAN,0,0,2,2,50,50,50,50,50,50" \
  "2,RS-232C,0,0,2,2,50,50,50,50,50,50" > "$data/Groups.csv"
ipv4() { # dotted address -> the stored integer (first octet in the high byte)
  local IFS=.
  set -- $1
  echo $(( ($1 << 24) | ($2 << 16) | ($3 << 8) | $4 ))
}
monitor() { # number group name model interface(1 LAN, 0 RS-232C) address comPort monitorId mac serial
  local no=$1 group=$2 name=$3 model=$4 lan=$5 ip=0 com=$7 id=$8 mac=$9 serial=${10}
  [ "$lan" = 1 ] && ip=$(ipv4 "$6")
  # number, group, name, text2, model, model code, COM port, speed, ID, in use, scheduled, schedule, interface,
  # address, data port, MAC, serial, monitoring target, log-in name and password (empty), spare, option flags,
  # wall fields (assigned, cell, row, column, enlarge state, enlarged, nine areas, enlarge number, wall number),
  # position adjustment.
  printf '%s\r\n' "$no,$group,[$(printf %03d "$no")] $name,,$model,2,$com,38400,$id,true,false,0,$lan,$ip,10008,$mac,$serial,true,,,0,0,0,-1,-1,-1,0,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0"
}
{
  monitor 1 1 Lobby QVR-3917 1 127.0.0.2 1 0 00A0B1C2D302 SX1000201
  monitor 2 1 Hall QVR-3917 1 127.0.0.3 1 0 00A0B1C2D303 SX1000301
  monitor 3 1 Stage PELMAR 1 127.0.0.4 1 0 00A0B1C2D304 SX1000401
  monitor 4 2 "Desk 1" QVR-3917 0 - 3 1 "" SX2000101
  monitor 5 2 "Desk 2" QVR-3917 0 - 3 2 "" SX2000102
  monitor 6 2 "Desk 3" QVR-3917 0 - 3 3 "" SX2000103
} > "$data/Panels.csv"
echo "Data folder: $data"

"$bin/monitor-sim" --config "$bin/monitor-sim-demo.conf" > "$work/sim.out" 2>&1 &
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
