#!/usr/bin/env bash
# Starts the simulated monitors of the demo on loopback addresses and runs Ferrowin against them.
# Usage: scripts/demo.sh BUILD_FOLDER
set -euo pipefail
build=${1:?build folder}
bin="$build/bin"
work=$(mktemp -d "${TMPDIR:-/tmp}/stellwarden-demo.XXXXXX")
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The demo keeps every folder of its own: COM links, locks, window sockets, data folder.
export STELL_COM_DIR="$work/com" STELL_LOCK_DIR="$work/locks" STELL_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/data"
mkdir -p "$STELL_COM_DIR" "$STELL_LOCK_DIR" "$STELL_RUNTIME_DIR" "$XDG_DATA_HOME"
chmod 700 "$STELL_RUNTIME_DIR"

# Link settings for the demo: discovery goes to the loopback address the simulator listens on, never further.
export STELL_ZELVARIN_INI="$work/Zelvarin.ini"
printf '[Common]\r\nTimeout=2\r\nRetry=1\r\n[LAN]\r\nBroadcast=127.0.0.1\r\nFindTimeout=1\r\nFindRetry=1\r\n' > "$STELL_ZELVARIN_INI"

"$bin/monitor-sim" --config "$bin/monitor-sim-demo.conf" > "$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do grep -q COM3 "$work/sim.out" 2>/dev/null && break; sleep 0.1; done
echo "Simulated monitors:"
cat "$work/sim.out"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No screen: run offscreen for a moment and keep a picture of the window.
  export QT_QPA_PLATFORM=offscreen
  echo "No display: running Ferrowin offscreen for 5 seconds."
  timeout 5 "$bin/Ferrowin" || [ $? -eq 124 ]
else
  "$bin/Ferrowin"
fi
