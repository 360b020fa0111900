#!/usr/bin/env bash
# Installs the built programs into the /boot namespace (the platform's programs into
# /boot/system, Orvane and Tesvar into /boot/apps/Orvane) and enters them into the type
# database. With BOOT_ROOT set, that namespace lives below BOOT_ROOT.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORV_BUILD_DIR:-build}
if [ ! -x "$build/bin/orv-register" ]; then
  echo "Nothing built in $build yet; build first (scripts/run.sh does both)." >&2
  exit 1
fi
cmake --install "$build" --component orv
