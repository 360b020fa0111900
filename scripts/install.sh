#!/usr/bin/env bash
# Installs the built programs into the /boot namespace (the platform's programs into
# /boot/system, Orvane and Tesvar into /boot/apps/Orvane) and enters them into the type
# database; makes the events folder and puts the attribute tools on PATH the freedesktop way
# (links in ~/.local/bin). With BOOT_ROOT set, that namespace, the home folder included,
# lives below BOOT_ROOT.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ORV_BUILD_DIR:-build}
if [ ! -x "$build/bin/orv-register" ]; then
  echo "Nothing built in $build yet; build first (scripts/run.sh does both)." >&2
  exit 1
fi
cmake --install "$build" --component orv
hostpath() {
  "$build/bin/orv-register" --host-path "$1"
}
# The panel and Tesvar share the layer as one library; the panel's replicants read their
# language files beside the panel, which is the application they run in.
system=$(hostpath /boot/system)
apps=$(hostpath /boot/apps/Orvane)
home=$(hostpath /boot/home)
if [ -f "$build/lib/liborv_layer.so" ]; then
  mkdir -p "$system/lib"
  cp "$build/lib/liborv_layer.so" "$system/lib/liborv_layer.so.new"
  mv "$system/lib/liborv_layer.so.new" "$system/lib/liborv_layer.so"
fi
if [ -d "$apps/Dictionaries" ] && [ ! -e "$system/Dictionaries" ]; then
  ln -s "$apps/Dictionaries" "$system/Dictionaries"
fi

mkdir -p "$home/events"

# An older install kept the boot script in ~/config/boot; it now lives out of sight.
old_script="$home/config/boot/UserBootscript"
new_script=$(hostpath /boot/home/config/boot/UserBootscript)
if [ -f "$old_script" ] && [ ! -e "$new_script" ]; then
  mkdir -p "$(dirname "$new_script")"
  mv "$old_script" "$new_script"
  rmdir "$home/config/boot" "$home/config" 2>/dev/null || true
  echo "moved $old_script to $new_script"
fi

# The tools on PATH: links, so that an update of /boot/system/bin needs nothing here. A file
# of that name that is not ours is left alone.
bin="$home/.local/bin"
mkdir -p "$bin"
for tool in listattr catattr addattr rmattr query mkindex lsindex reindex bootpath; do
  target="$system/bin/$tool"
  [ -x "$target" ] || continue
  link="$bin/$tool"
  if [ -L "$link" ] || [ ! -e "$link" ]; then
    ln -sfn "$target" "$link"
  elif [ "$(readlink -f "$link")" != "$(readlink -f "$target")" ]; then
    echo "left alone: $link (not one of this system's tools; $target is the tool)" >&2
  fi
done
case ":$PATH:" in
  *":$bin:"*) ;;
  *) echo "The attribute tools are in $bin; add it to PATH (a new login does so on Debian)." ;;
esac

# The desktop's own file manager offers Orvane for calendar files. They open through the
# file manager stand-in, which names an untyped file by its contents and hands it to Orvane
# as a document.
applications="${XDG_DATA_HOME:-$home/.local/share}/applications"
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
