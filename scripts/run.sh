#!/usr/bin/env bash
# Builds the system, installs it into the /boot namespace and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build=${ORV_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
if [ -x "$build/bin/start-orvane" ]; then
  exec "$build/bin/start-orvane" "$@"
fi
echo "Built into $build. The programs are not there yet; nothing to start."
