#!/usr/bin/env bash
# Prepares what the demo runs on, inside WORK_FOLDER: the link settings (Zelvarin.ini), the simulator's
# configuration (monitor-sim.conf, from BIN_FOLDER/monitor-sim-demo.conf) and a data folder below
# WORK_FOLDER/data whose registry holds the simulated monitors in a LAN and an RS-232C group.
# The LAN monitors listen on 127.0.0.2-4 at port $STELL_DEMO_PORT (10008), discovery on 127.0.0.1 at
# $STELL_DEMO_DISCOVERY_PORT (5006) and the colorimeter on 127.0.0.2 at $STELL_DEMO_COLORIMETER_PORT (10090); the
# registry carries the monitors' port, and every LAN monitor expects the one login dialogue (TLMode 0, empty
# account and password) that the link settings give the client.
# Usage: scripts/demo-prepare.sh WORK_FOLDER BIN_FOLDER
set -euo pipefail
work=${1:?work folder}
bin=${2:?bin folder}
port=${STELL_DEMO_PORT:-10008}
discovery_port=${STELL_DEMO_DISCOVERY_PORT:-5006}
colorimeter_port=${STELL_DEMO_COLORIMETER_PORT:-10090}
case "$port$discovery_port$colorimeter_port" in *[!0-9]*) echo "Ports must be numbers." >&2; exit 2 ;; esac
mkdir -p "$work"

# Link settings: discovery goes to the loopback address the simulator listens on, never further; the login
# dialogue is the first one, which the simulated LAN monitors speak.
printf '[Common]\r\nTimeout=2\r\nRetry=1\r\n[LAN]\r\nTLMode=0\r\nBroadcast=127.0.0.1\r\nFindTimeout=1\r\nFindRetry=1\r\n' \
  > "$work/Zelvarin.ini"

# The simulator: the shipped demo configuration on the chosen ports, each section's Port by its kind.
awk -v lan="$port" -v discovery="$discovery_port" -v colorimeter="$colorimeter_port" '
  /^\[/ { section = $0 }
  /^Port=[0-9]*/ && section ~ /^\[Lan:/ { sub(/^Port=[0-9]*/, "Port=" lan) }
  /^Port=[0-9]*/ && section ~ /^\[Colorimeter:/ { sub(/^Port=[0-9]*/, "Port=" colorimeter) }
  /^DiscoveryPort=[0-9]*/ { sub(/^DiscoveryPort=[0-9]*/, "DiscoveryPort=" discovery) }
  { print }' "$bin/monitor-sim-demo.conf" > "$work/monitor-sim.conf"

# The registry of the data folder (Ferrowin's default: "Vantrel/(Zellan) Quennet" below XDG_DATA_HOME), in the
# store's row format.
data="$work/data/Vantrel/(Zellan) Quennet"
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
  printf '%s\r\n' "$no,$group,[$(printf %03d "$no")] $name,,$model,2,$com,38400,$id,true,false,0,$lan,$ip,$port,$mac,$serial,true,,,0,0,0,-1,-1,-1,0,0,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,0,0"
}
{
  monitor 1 1 Lobby QVR-7706 1 127.0.0.2 1 0 00A0B1C2D302 SX1000201
  monitor 2 1 Hall QVR-3917 1 127.0.0.3 1 0 00A0B1C2D303 SX1000301
  monitor 3 1 Stage PELMAR 1 127.0.0.4 1 0 00A0B1C2D304 SX1000401
  monitor 4 2 "Desk 1" QVR-3917 0 - 3 1 "" SX2000101
  monitor 5 2 "Desk 2" QVR-3917 0 - 3 2 "" SX2000102
  monitor 6 2 "Desk 3" QVR-3917 0 - 3 3 "" SX2000103
} > "$data/Panels.csv"
echo "Data folder: $data"
