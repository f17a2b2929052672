#!/bin/sh
# Screenshots of the desktop program's pieces, taken on a virtual X server, for checking the look:
#   tools/screenshots.sh [output folder]      (default: build/screenshots)
# Needs xvfb-run and ImageMagick's `import`. Builds the gallery tool of the debug build first.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/build/screenshots"}
bin="$root/build/debug/bin"

cd "$root"
[ -d build/debug ] || cmake --preset debug >/dev/null
cmake --build --preset debug --target pendulo-gallery -j2 >/dev/null
mkdir -p "$out"

# shoot SCENE NAME [SCREEN [ARGUMENT [ENVIRONMENT]]]: shows one scene of the gallery and photographs the
# whole screen; ENVIRONMENT is a list of VARIABLE=value for the gallery.
shoot() {
    xvfb-run -a -s "-screen 0 ${3:-800x450}x24" sh -c '
        env $5 "$1" "$2" $4 &
        pid=$!
        sleep 2
        import -window root "$3"
        kill $pid' shoot "$bin/pendulo-gallery" "$1" "$out/$2.png" "${4:-}" "${5:-}"
    echo "$out/$2.png"
}

shoot window-idle main-window-idle
shoot window-tracking main-window-tracking
shoot window-error main-window-error
shoot completion completion-popup
shoot previous previous-activities

# In German, and with a dark desktop theme at 200 % scaling.
shoot window-error main-window-german 800x450 "" "LANGUAGE=de LANG=de_DE.UTF-8"
shoot window-error main-window-dark-200 1600x900 "" "PENDULO_GALLERY_DARK=1 QT_SCALE_FACTOR=2"
shoot window-tracking main-window-tracking-dark-200 1600x900 "" "PENDULO_GALLERY_DARK=1 QT_SCALE_FACTOR=2"

# The preferences pages on the smallest screen they must fit, and the General page in a large font.
shoot preferences-general preferences-general 1024x768
shoot preferences-csv preferences-csv 1024x768
shoot preferences-xml preferences-xml 1024x768
shoot preferences-sync preferences-sync 1024x768
shoot preferences-general preferences-general-large-font 1024x768 14

# The tray icons at 16 and 22 pixels on a light and a dark panel, enlarged four times.
QT_QPA_PLATFORM=offscreen "$bin/pendulo-gallery" tray-icons "$out/tray-icons.png"
echo "$out/tray-icons.png"
