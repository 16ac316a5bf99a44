#!/usr/bin/env bash
# The project's one entry point.
#   scripts/project.sh test    install what is missing, build, run every test
#   scripts/project.sh run     install what is missing, build, start the librarian
#   scripts/project.sh build   build only
#   scripts/project.sh bench   build and run the benchmark programs
#   scripts/project.sh sanitize build with AddressSanitizer and UBSan into build-sanitize, run every test
#   scripts/project.sh install install what is missing
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
jobs=$(nproc 2>/dev/null || echo 4)

# Debian 12 packages. librtmidi-dev and jackd2 go in one command: installed
# alone, librtmidi-dev pulls in JACK 1, which jackd2 would then replace.
packages=(g++ make cmake pkg-config libgtest-dev qt6-base-dev qt6-tools-dev
          librtmidi-dev libjack-jackd2-dev jackd2 libsndfile1-dev xvfb xauth
          imagemagick tango-icon-theme fonts-dejavu-core)

install_deps() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Run as root (or install sudo) to install: ${missing[*]}" >&2; exit 1; }
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}"
}

build() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$jobs"
}

run_tests() {
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
}

# Every test under AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer, in a build folder of its own. Any report fails
# the test that caused it. The suppressions file names the few reports that
# come from third-party libraries, each with its reason.
sanitize() {
    local dir=${VELMORA_SANITIZE_DIR:-$root/build-sanitize}
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ "${launcher[@]}" \
        -DCMAKE_CXX_FLAGS="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
    cmake --build "$dir" -j "$jobs"
    local supp=$root/scripts/sanitizer-suppressions
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1
    export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

case "${1:-}" in
    install) install_deps ;;
    build) build ;;
    test) install_deps; build; run_tests ;;
    sanitize) install_deps; sanitize ;;
    run)
        install_deps; build
        if [ -x "$build/bin/Quorvel" ]; then
            exec "$build/bin/Quorvel" "${@:2}"
        fi
        echo "Built. The librarian program is not part of this build yet."
        ;;
    bench)
        build
        for b in "$build"/bin/bench_*; do
            [ -x "$b" ] || continue
            echo "== $(basename "$b")"
            QT_QPA_PLATFORM=offscreen "$b"
        done
        ;;
    *)
        sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
        exit 2
        ;;
esac
