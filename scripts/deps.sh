#!/usr/bin/env bash
# Installs the Debian packages the build (and, with "test", the tests) need, when missing,
# without their recommended extras (xdg-utils would bring some fifty and change the system's
# default terminal and opener).
set -euo pipefail

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev libsqlite3-dev)
if [ "${1:-}" = "test" ]; then
  # A virtual display and synthetic clicks and keys for the tests that go through X11; a
  # small reparenting window manager, as every user has one, for the tests of windows under
  # its frames; the reference iCalendar reader the calendar import and export are checked
  # against.
  packages+=(xvfb xauth xdotool openbox python3-icalendar)
else
  # The hand-off programs pass folders, links and mail to the desktop's own programs; the
  # notification bridge reaches the desktop's notification service through gdbus; alarms
  # sound with the freedesktop theme's alarm sound.
  packages+=(xdg-utils libglib2.0-bin sound-theme-freedesktop)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "These Debian packages are missing: ${missing[*]}" >&2
  echo "Install them (apt-get install --no-install-recommends ${missing[*]}) and run this again." >&2
  exit 1
fi
