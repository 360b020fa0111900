#!/usr/bin/env bash
# Builds the system, installs it into the /boot namespace and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${ORV_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
ORV_BUILD_DIR="$build" bash scripts/install.sh

system=$("$build/bin/orv-register" --host-path /boot/system)
apps=$("$build/bin/orv-register" --host-path /boot/apps/Orvane)

running() {
  pgrep -u "$(id -u)" -f -x -- "$1( .*)?" >/dev/null 2>&1
}

start() {
  echo "starting $1"
  nohup "$@" >/dev/null 2>&1 &
}

# Running this again starts nothing twice: a panel that runs keeps its Tesvar, and a Tesvar
# in a window of its own keeps running.
panel="$system/Deskbar"
tesvar="$apps/Tesvar"
started=0
if [ -x "$panel" ]; then
  if running "$panel"; then
    echo "already running: $panel"
  else
    start "$panel"
    # Tesvar looks for the panel once, at its start: give the panel a moment to come up.
    for _ in $(seq 50); do
      "$panel" --running && break
      sleep 0.2
    done
    [ -x "$tesvar" ] && start "$tesvar"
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
fi
