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
# The panel and Tesvar share the layer as one library; the panel's replicants read their
# language files beside the panel, which is the application they run in.
system=$("$build/bin/orv-register" --host-path /boot/system)
apps=$("$build/bin/orv-register" --host-path /boot/apps/Orvane)
if [ -f "$build/lib/liborv_layer.so" ]; then
  mkdir -p "$system/lib"
  cp "$build/lib/liborv_layer.so" "$system/lib/liborv_layer.so.new"
  mv "$system/lib/liborv_layer.so.new" "$system/lib/liborv_layer.so"
fi
if [ -d "$apps/Dictionaries" ] && [ ! -e "$system/Dictionaries" ]; then
  ln -s "$apps/Dictionaries" "$system/Dictionaries"
fi

# The desktop's own file manager offers Orvane for calendar files. They open through the
# file manager stand-in, which names an untyped file by its contents and hands it to Orvane
# as a document.
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
tracker="$system/Tracker"
if [ -x "$tracker" ] && [ -x "$apps/Orvane" ]; then
  case "$tracker" in
    *$'\n'*) echo "install: not writing a desktop entry for a path with a line break" >&2 ;;
    *)
      # Quoted as desktop entries quote: backslash, double quote, backtick and dollar escaped.
      quoted=$(printf '%s' "$tracker" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g')
      mkdir -p "$applications"
      entry="$applications/orvane.desktop"
      cat > "$entry.new" <<ENTRY
[Desktop Entry]
Type=Application
Name=Orvane
GenericName=Event reminder
Comment=Edit events and their alarms
Exec="$quoted" %F
MimeType=text/calendar;
Categories=Office;Calendar;
Terminal=false
ENTRY
      mv "$entry.new" "$entry"
      if command -v update-desktop-database >/dev/null 2>&1; then
        update-desktop-database -q "$applications" 2>/dev/null || true
      fi
      ;;
  esac
fi
