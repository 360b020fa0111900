#!/usr/bin/env bash
# Builds the system, installs it into the /boot namespace and starts it: the panel, then
# Tesvar, which puts its replicant into the panel. Their output goes to a log file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${ORV_BUILD_DIR:-build}
# A build folder made by scripts/test.sh keeps its tests.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
ORV_BUILD_DIR="$build" bash scripts/install.sh

system=$("$build/bin/orv-register" --host-path /boot/system)
apps=$("$build/bin/orv-register" --host-path /boot/apps/Orvane)
panel="$system/Deskbar"
tesvar="$apps/Tesvar"
# The home of the /boot namespace: the user's own, or the one below BOOT_ROOT.
home=$("$build/bin/orv-register" --host-path /boot/home)

# Errors and, with ORVANE_DEBUG=1, the diagnostic lines of the programs started here.
state=${XDG_STATE_HOME:-$home/.local/state}
[[ $state == /* ]] || state=$home/.local/state
log="$state/orvane/orvane.log"
mkdir -p "$(dirname "$log")"

running() {
  pgrep -u "$(id -u)" -f -x -- "$1( .*)?" >/dev/null 2>&1
}

start() {
  echo "starting $1"
  echo "--- $(date '+%F %T') starting $*" >>"$log"
  nohup "$@" >>"$log" 2>&1 &
}

# Running this again starts nothing twice: a panel that runs keeps its Tesvar, and gets it
# back when it runs without; a Tesvar in a window of its own keeps running.
started=0
if [ -x "$panel" ]; then
  if running "$panel"; then
    echo "already running: $panel"
  else
    start "$panel"
    # Tesvar looks for the panel once, at its start: wait until the panel answers.
    for _ in $(seq 100); do
      "$panel" --running && break
      sleep 0.1
    done
  fi
  if [ -x "$tesvar" ]; then
    if "$panel" --has Tesvar; then
      echo "already running: $tesvar (in the panel)"
    else
      start "$tesvar"
    fi
  fi
  started=1
elif [ -x "$tesvar" ]; then
  if running "$tesvar"; then
    echo "already running: $tesvar"
  else
    start "$tesvar"
  fi
  started=1
fi
# A newcomer sees the editor with a blank event (Orvane runs once: starting it again only
# reaches the one that runs).
orvane="$apps/Orvane"
if [ "$started" -eq 1 ] && [ -x "$orvane" ]; then
  start "$orvane"
fi
if [ "$started" -eq 0 ]; then
  echo "Built into $build and installed into $system. The panel and Tesvar are not there yet; nothing to start."
else
  echo "Errors and messages of the programs: $log"
fi
