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

# Starts a program in the background unless it runs already, so running this again is harmless.
start() {
  local program=$1
  shift
  if pgrep -u "$(id -u)" -f -x -- "$program( .*)?" >/dev/null 2>&1; then
    echo "already running: $program"
    return
  fi
  echo "starting $program"
  nohup "$program" "$@" >/dev/null 2>&1 &
}

started=0
if [ -x "$system/Deskbar" ]; then
  start "$system/Deskbar"
  started=1
fi
if [ -x "$apps/Tesvar" ]; then
  start "$apps/Tesvar"
  started=1
fi
if [ "$started" -eq 0 ]; then
  echo "Built into $build and installed into $system. The panel and Tesvar are not there yet; nothing to start."
fi
