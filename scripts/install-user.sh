#!/usr/bin/env bash
# Installs Kestrovan for the user who runs it (no root needed):
#   ~/.vst3/Kestrovan.vst3                                  the VST3 plug-in
#   ~/.local/bin/kestrovan                                  the standalone program
#   ~/.local/share/applications/kestrovan.desktop           its desktop entry
#   ~/.local/share/icons/hicolor/{128x128,512x512}/apps/kestrovan.png
# It builds the plug-in and the program first (the Debian packages they need
# come from scripts/install-dependencies.sh); with --no-build it installs what
# build/ holds. scripts/uninstall-user.sh removes it all again.
set -euo pipefail
cd "$(dirname "$0")/.."

build=yes
for argument in "$@"; do
    case "$argument" in
        --no-build) build=no ;;
        *) echo "usage: $0 [--no-build]" >&2; exit 2 ;;
    esac
done

if [ "$build" = yes ]; then
    scripts/build.sh Kestrovan_VST3 Kestrovan_Standalone
fi

artefacts=build/Kestrovan_artefacts/Release
plugin="$artefacts/VST3/Kestrovan.vst3"
program="$artefacts/Standalone/Kestrovan"
for deliverable in "$plugin" "$program"; do
    if [ ! -e "$deliverable" ]; then
        echo "$deliverable is missing: build it first (scripts/install-user.sh without --no-build)" >&2
        exit 1
    fi
done

vst3_dir="$HOME/.vst3"
bin_dir="$HOME/.local/bin"
applications_dir="$HOME/.local/share/applications"
icons_dir="$HOME/.local/share/icons/hicolor"
mkdir -p "$vst3_dir" "$bin_dir" "$applications_dir" "$icons_dir/128x128/apps" "$icons_dir/512x512/apps"

# Each file is copied beside its place and renamed into it, so that a host or
# a desktop that looks meanwhile finds the old one or the new one, never half.
install_file() { # source destination mode
    cp "$1" "$2.installing"
    chmod "$3" "$2.installing"
    mv -f "$2.installing" "$2"
}

rm -rf "$vst3_dir/.Kestrovan.vst3.installing"
cp -R "$plugin" "$vst3_dir/.Kestrovan.vst3.installing"
rm -rf "$vst3_dir/Kestrovan.vst3"
mv "$vst3_dir/.Kestrovan.vst3.installing" "$vst3_dir/Kestrovan.vst3"

install_file "$program" "$bin_dir/kestrovan" 755
install_file resources/images/icon128.png "$icons_dir/128x128/apps/kestrovan.png" 644
install_file resources/images/icon512.png "$icons_dir/512x512/apps/kestrovan.png" 644

cat > "$applications_dir/kestrovan.desktop.installing" <<DESKTOP
[Desktop Entry]
Type=Application
Version=1.0
Name=Kestrovan
GenericName=Guitar amplifier
Comment=Guitar-amplifier simulator by Vontra DSP
Exec="$bin_dir/kestrovan"
Icon=kestrovan
Terminal=false
Categories=AudioVideo;Audio;Music;
Keywords=guitar;amplifier;amp;JACK;
DESKTOP
chmod 644 "$applications_dir/kestrovan.desktop.installing"
mv -f "$applications_dir/kestrovan.desktop.installing" "$applications_dir/kestrovan.desktop"

# Menus pick the entry up at once where the desktop's own tools are installed.
if command -v update-desktop-database >/dev/null 2>&1; then
    update-desktop-database -q "$applications_dir" || true
fi

echo "Installed the plug-in in $vst3_dir/Kestrovan.vst3 and the program as $bin_dir/kestrovan (menu entry Kestrovan)."

# Debian's ~/.profile puts ~/.local/bin on the PATH at login, and only when the
# folder exists then: right after the first install the shell does not find
# the program by its name yet.
case ":$PATH:" in
    *":$bin_dir:"* | *":$bin_dir/:"*) ;;
    *) echo "$bin_dir is not on your PATH yet: log out and in again to start the program as kestrovan," \
            "or start it as $bin_dir/kestrovan or from the menu." ;;
esac
