#!/usr/bin/env bash
# Starts the simulated monitors of the demo on loopback addresses, prepares a data folder whose registry holds
# them, and runs Ferrowin on it. Closing Ferrowin stops the simulator.
# Without a display Ferrowin runs under Xvfb: the script saves a picture of the main window to
# $STELL_DEMO_SCREENSHOT (default BUILD_FOLDER/Ferrowin-main-window.png), clicks its Calibration button and saves
# a picture of the calibration page to $STELL_DEMO_CALIBRATION_SCREENSHOT (default
# BUILD_FOLDER/Ferrowin-calibration-page.png). Then it calibrates the lobby monitor as an operator does (selects it,
# switches its calibration mode on, initialises the simulated colorimeter, runs the calibration, starts it in the
# sensor positioning window and waits for the pattern window to end), saves a picture of the calibration page
# with the result to $STELL_DEMO_RESULT_SCREENSHOT (default BUILD_FOLDER/Ferrowin-calibration-result.png). Then
# it opens the other pages as the operator does and saves a picture of each in BUILD_FOLDER: the operation page
# with the lobby monitor selected (Ferrowin-operation-page.png), the video wall (Ferrowin-video-wall-page.png),
# PIP/PbyP (Ferrowin-pip-page.png), colour adjustment (Ferrowin-adjust-color-page.png) and schedule
# (Ferrowin-schedule-page.png) pages and the configuration sheet (Ferrowin-configuration.png), and ends Ferrowin.
# Usage: scripts/demo.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
bin="$build/bin"
screenshot=${STELL_DEMO_SCREENSHOT:-$build/Ferrowin-main-window.png}
calibration_screenshot=${STELL_DEMO_CALIBRATION_SCREENSHOT:-$build/Ferrowin-calibration-page.png}
result_screenshot=${STELL_DEMO_RESULT_SCREENSHOT:-$build/Ferrowin-calibration-result.png}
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
# Beside the program: the calibration page and the schedule and configuration of the companion server are offered
# (HLVCtrlEnv.ini), and the calibration's sensor tab lists the i1 kind, which the instrument setting above puts in
# front of the simulated colorimeter (Calibration.ini). Files that are already there are kept; a key they lack is
# added.
environment_key() { # file key value: adds key=value to the [Environment] section when the file has no such key
  if [ ! -e "$1" ]; then
    printf '[Environment]\r\n%s=%s\r\n' "$2" "$3" > "$1"
  elif ! grep -qi "^$2 *=" "$1"; then
    if grep -qi '^\[Environment\]' "$1"; then
      awk -v entry="$2=$3" '{ print } tolower($0) ~ /^\[environment\]\r?$/ { printf "%s\r\n", entry }' "$1" \
        > "$1.new" && mv "$1.new" "$1"
    else
      printf '[Environment]\r\n%s=%s\r\n' "$2" "$3" >> "$1"
    fi
  fi
}
environment_key "$bin/HLVCtrlEnv.ini" Calibration 1
environment_key "$bin/HLVCtrlEnv.ini" HLVCtrlSvr 1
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

# ---- The calibration of the lobby monitor, as the operator makes it ----
# Places are in dialog units. A control of the page lies at the page area's place (7, 50) of the main window; one
# of a tab page below the tab bar of the page's tab control (190, 4), which with its frame is about 15 units high.
page_x=7 page_y=50
tab_x=$((page_x + 190 + 1)) tab_y=$((page_y + 4 + 15))
click_at() { # window X Y CX CY: clicks the centre of a place given in dialog units of the window
  local x y
  read -r x y < <("$bin/dialog-point" "$2" "$3" "$4" "$5")
  xdotool mousemove --window "$1" "$x" "$y" click 1
}
# The sensor positioning window and the pattern window of a run with the display's own pattern have the fixed
# sizes of their templates (214 x 67 and 234 x 92 units); a message box is any other window with a title.
template_size() { # CX CY -> "width height" in pixels
  local x y
  read -r x y < <("$bin/dialog-point" 0 0 "$1" "$2")
  echo "$((2 * x)) $((2 * y))"
}
read -r positioning_width positioning_height < <(template_size 214 67)
read -r pattern_width pattern_height < <(template_size 234 92)
has_size() { # window width height: true when the window is that size, give or take the centre's rounding
  local width height
  read -r width height < <(xdotool getwindowgeometry "$1" 2> /dev/null |
    sed -n 's/^ *Geometry: \([0-9]*\)x\([0-9]*\)$/\1 \2/p')
  [ -n "$height" ] && [ $((width - $2)) -ge -2 ] && [ $((width - $2)) -le 2 ] &&
    [ $((height - $3)) -ge -2 ] && [ $((height - $3)) -le 2 ]
}
handled=" "  # the windows started or answered so far
started=""   # set once the sensor positioning window was started
patterned="" # set once the pattern window showed
# Plays the operator until Ferrowin shows its main window alone for quiet seconds: starts the sensor positioning
# window, leaves the communication progress and the pattern window at work, and answers every message box with
# its default button; a window is handled once it has shown for two polls. With patient, the main window alone
# counts only once the pattern window has shown or patient seconds have passed. Fails after limit seconds.
operate() { # what limit quiet [patient]
  local what=$1 limit=$2 quiet=$3 patient=${4:-0} alone=0 seen=" " shown id name
  local begin=$SECONDS
  while [ $((SECONDS - begin)) -lt "$limit" ]; do
    kill -0 "$app_pid" 2> /dev/null || { echo "Ferrowin ended during $what." >&2; return 1; }
    shown=" "
    for id in $(xdotool search --onlyvisible --pid "$app_pid" 2> /dev/null); do
      [ "$id" = "$window" ] && continue
      shown="$shown$id "
      case "$seen" in *" $id "*) ;; *) continue ;; esac # new: handled at the next poll
      case "$handled" in *" $id "*) continue ;; esac
      # A window that went meanwhile, or one without a title (a tool tip), is no one's to answer.
      name=$(xdotool getwindowname "$id" 2> /dev/null) || continue
      if [ -z "$name" ] || [ "$name" = "Communicating" ]; then
        :
      elif has_size "$id" "$positioning_width" "$positioning_height"; then
        click_at "$id" 103 46 50 14 # Start
        handled="$handled$id "
        started=1
        echo "Sensor positioning window: Start."
      elif has_size "$id" "$pattern_width" "$pattern_height"; then
        [ -n "$patterned" ] || echo "Pattern window: the calibration runs."
        patterned=1
      else
        xdotool windowfocus "$id" 2> /dev/null
        xdotool key Return
        handled="$handled$id "
        echo "Message box \"$name\" answered with its default button."
      fi
    done
    seen=$shown
    if [ "$shown" != " " ] || { [ -z "$patterned" ] && [ $((SECONDS - begin)) -lt "$patient" ]; }; then
      alone=0
    else
      alone=$((alone + 1))
      [ "$alone" -ge $((quiet * 2)) ] && return 0
    fi
    sleep 0.5
  done
  echo "Ferrowin did not finish $what within $limit seconds." >&2
  return 1
}
# The operator's steps up to the end of the run; false, having said why, at the first step that fails.
calibrate_lobby() {
  # The lobby monitor: the tree's first row is its root, the current item; the lobby is two rows below.
  click_at "$window" $((page_x + 27)) $((page_y + 22)) 40 6 && xdotool key Down Down || return 1
  operate "the selection of the lobby monitor" 30 1 || return 1
  # Calibration Mode ON, its question answered.
  click_at "$window" $((page_x + 14)) $((page_y + 258)) 80 13 || return 1
  operate "switching calibration mode on" 120 2 || return 1
  # The sensor tab, shown while no colorimeter is ready: Execute initialises the simulated one.
  click_at "$window" $((tab_x + 258)) $((tab_y + 278)) 80 16 || return 1
  operate "the colorimeter's initialisation" 60 1 || return 1
  # The calibration tab and its target: the colour temperature slider at D65 (the tenth of its presets, the
  # simulated display's native white) and the standard gamma.
  click_at "$window" $((page_x + 192)) $((page_y + 5)) 30 9 || return 1
  sleep 1
  click_at "$window" $((tab_x + 132)) $((tab_y + 73)) 102 14 &&
    xdotool key Home Right Right Right Right Right Right Right Right Right || return 1
  click_at "$window" $((tab_x + 250)) $((tab_y + 101)) 96 10 || return 1
  sleep 1
  # "Run calibration", played until the pattern window has ended and Ferrowin is idle again.
  click_at "$window" $((tab_x + 7)) $((tab_y + 152)) 90 16 || return 1
  operate "the calibration run" 900 3 60 || return 1
  if [ -z "$started" ]; then
    echo "The calibration run did not start: no sensor positioning window showed after \"Run calibration\"." >&2
    return 1
  fi
  if [ -z "$patterned" ]; then
    echo "The calibration run ended before its pattern window showed." >&2
    return 1
  fi
  # A run that produced a result saved it as the monitor's newest calibration history file.
  local result
  result=$(find "$XDG_DATA_HOME" -name '*_SX1000201_C1.ini' -print -quit)
  if [ -z "$result" ]; then
    echo "The calibration run ended without a result (the picture shows why)." >&2
    return 1
  fi
  echo "The calibration run ended with a result: $result"
}
# The pictures so far are the demo's; a calibration that goes wrong is told and pictured, not fatal.
calibrate_lobby || echo "The calibration of the lobby monitor did not complete." >&2
sleep 1 # let the page finish painting
xwd -silent -id "$window" -out "$work/result.xwd"
mkdir -p "$(dirname "$result_screenshot")"
xwdtopnm "$work/result.xwd" 2> /dev/null | pnmtopng > "$result_screenshot"
echo "Screenshot of the calibration page after the run: $result_screenshot"

# ---- The other pages, as the operator opens them with their buttons (template places in dialog units) ----
picture_of() { # window file what: saves a picture of the window
  xwd -silent -id "$1" -out "$work/picture.xwd" && xwdtopnm "$work/picture.xwd" 2> /dev/null | pnmtopng > "$2"
  echo "Screenshot of $3: $2"
}
# Opens a page with its button and plays the operator until the page is quiet; a step that fails is told and the
# picture still saved.
page_picture() { # what x y file [steps...]: the page button's place, the picture, then the steps on the page
  local what=$1 x=$2 y=$3 file=$4
  shift 4
  { click_at "$window" "$x" "$y" 86 16 && operate "opening the $what page" 60 1 && "$@"; } ||
    echo "The $what page did not open as the operator expects (the picture shows it)." >&2
  sleep 1 # let the page finish painting
  picture_of "$window" "$file" "the $what page"
}
# The lobby monitor on the operation page: its tree's first row is the root; the lobby is two rows below. The
# page reads the monitor's power state and input when it is selected.
select_lobby() {
  click_at "$window" $((page_x + 21)) $((page_y + 35)) 40 6 && xdotool key Down Down &&
    operate "reading the lobby monitor" 60 2
}
page_picture operation 7 7 "$build/Ferrowin-operation-page.png" select_lobby
page_picture "video wall" 97 7 "$build/Ferrowin-video-wall-page.png" true
page_picture PIP/PbyP 187 7 "$build/Ferrowin-pip-page.png" true
page_picture "colour adjustment" 277 7 "$build/Ferrowin-adjust-color-page.png" true
page_picture schedule 457 7 "$build/Ferrowin-schedule-page.png" true

# The configuration sheet is a window of its own; it is closed with Esc, which changes nothing.
click_at "$window" 187 27 86 16
sheet=""
for _ in $(seq 50); do
  sheet=$(xdotool search --all --onlyvisible --pid "$app_pid" --name '^Configuration$' 2> /dev/null | head -n 1)
  [ -n "$sheet" ] && break
  sleep 0.2
done
if [ -n "$sheet" ]; then
  sleep 1 # let the sheet finish painting
  picture_of "$sheet" "$build/Ferrowin-configuration.png" "the configuration sheet"
  xdotool windowfocus "$sheet" 2> /dev/null
  xdotool key Escape
else
  echo "The configuration sheet did not open." >&2
fi
