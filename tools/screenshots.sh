#!/usr/bin/env bash
# Pictures of the librarian: the main window, a library view and the
# preferences dialog, taken on a virtual X display.
#   tools/screenshots.sh FOLDER
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
out=${1:?usage: tools/screenshots.sh FOLDER}
mkdir -p "$out"
out=$(cd "$out" && pwd)

cmake --build "$build" --target quorvel_screenshots Quorvel -j 6 >/dev/null

# A free display number from 99 up.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb

# The windows themselves, grabbed by the program.
"$build/bin/quorvel_screenshots" "$out"

# The whole screen with the librarian running, as a user sees it.
profile=$(mktemp -d)
XDG_CONFIG_HOME=$profile "$build/bin/Quorvel" >/dev/null 2>&1 &
app=$!
sleep 3
if command -v import >/dev/null; then
    import -window root "$out/quorvel-screen.png" && echo "wrote $out/quorvel-screen.png"
fi
kill "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true
rm -rf "$profile"
