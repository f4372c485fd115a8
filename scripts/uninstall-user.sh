#!/usr/bin/env bash
# Removes what scripts/install-user.sh installed for this user. The settings,
# presets, MIDI map and recordings stay unless asked for:
#   --settings   also the settings and temporary files (~/.config/Vontra DSP/Kestrovan,
#                and ~/.config/Vontra DSP/Settings.xml)
#   --documents  also the presets, the MIDI map and the recordings
#                (<documents folder>/Vontra DSP/Kestrovan)
# Each "Vontra DSP" folder goes as well when nothing else is left in it.
set -euo pipefail

settings=no
documents=no
for argument in "$@"; do
    case "$argument" in
        --settings) settings=yes ;;
        --documents) documents=yes ;;
        *) echo "usage: $0 [--settings] [--documents]" >&2; exit 2 ;;
    esac
done

rm -rf "$HOME/.vst3/Kestrovan.vst3"
rm -f "$HOME/.local/bin/kestrovan" \
      "$HOME/.local/share/applications/kestrovan.desktop" \
      "$HOME/.local/share/icons/hicolor/128x128/apps/kestrovan.png" \
      "$HOME/.local/share/icons/hicolor/512x512/apps/kestrovan.png"

if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$HOME/.local/share/applications" 2>/dev/null || true
fi

# Where the program keeps its files, found as it finds them: a folder named in
# ~/.config/user-dirs.dirs when it exists, else the usual one; the documents
# folder from XDG_DOCUMENTS_DIR first.
user_folder() { # name fallback
    local line value
    line="$(grep -E "^[[:space:]]*$1" "$HOME/.config/user-dirs.dirs" 2>/dev/null | head -n 1 || true)"
    if [ -n "$line" ]; then
        value="${line#*=}"
        value="${value//\"/}"
        value="${value//\$HOME/$HOME}"
        if [ -d "$value" ]; then
            echo "$value"
            return
        fi
    fi
    echo "$2"
}

documents_dir="${XDG_DOCUMENTS_DIR:-}"
documents_dir="${documents_dir/#\$HOME/$HOME}"
case "$documents_dir" in
    /*) ;;
    *) documents_dir="$(user_folder XDG_DOCUMENTS_DIR "$HOME/Documents")" ;;
esac
config_dir="$(user_folder XDG_CONFIG_HOME "$HOME/.config")/Vontra DSP"
documents_dir="$documents_dir/Vontra DSP"

if [ "$settings" = yes ]; then
    rm -rf "$config_dir/Kestrovan"
    rm -f "$config_dir/Settings.xml"
    rmdir "$config_dir" 2>/dev/null || true
fi

if [ "$documents" = yes ]; then
    rm -rf "$documents_dir/Kestrovan"
    rmdir "$documents_dir" 2>/dev/null || true
fi

echo "Removed Kestrovan's plug-in, program and menu entry."
[ "$settings" = yes ] && echo "Removed its settings in $config_dir."
[ "$documents" = yes ] && echo "Removed its presets, MIDI map and recordings in $documents_dir."
exit 0
