#!/usr/bin/env bash
# Pictures of the six programs: each main window after a receive from the
# emulated MO, every window a menu command opens and, in the editors, every
# dialog a panel button opens. The real window classes run in one process
# with the emulated instrument, on the offscreen platform.
#   tools/screenshots.sh [--geometry] FOLDER [PROGRAM...]
# FOLDER gets one PNG per window and <program>-index.txt, one line per
# picture: the file and what opened the window. --geometry adds, beside each
# picture, the geometry of every widget of its window (<picture>.geometry.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
options=()
if [ "${1:-}" = --geometry ]; then
    options=(--geometry)
    shift
fi
out=${1:?usage: tools/screenshots.sh [--geometry] FOLDER [PROGRAM...]}
mkdir -p "$out"

cmake --build "$build" --target velmora_screenshots -j 6 >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/velmora_screenshots" "${options[@]}" "$out" "${@:2}"
