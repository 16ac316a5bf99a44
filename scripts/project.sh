#!/usr/bin/env bash
# The project's one entry point.
#   scripts/project.sh test    install what is missing, build, run every test
#   scripts/project.sh run     install what is missing, build, start the librarian
#   scripts/project.sh build   build only
#   scripts/project.sh bench   build and run the benchmark programs
#   scripts/project.sh sanitize build with AddressSanitizer and UBSan into build-sanitize, run every test
#   scripts/project.sh fuzz [seconds]  build the fuzz harnesses (clang) and run each that long
#   scripts/project.sh install install what is missing
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELMORA_BUILD_DIR:-$root/build}
fuzz_build=${VELMORA_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=$(nproc 2>/dev/null || echo 4)

# Debian 12 packages. librtmidi-dev and jackd2 go in one command: installed
# alone, librtmidi-dev pulls in JACK 1, which jackd2 would then replace.
packages=(g++ make cmake pkg-config libgtest-dev qt6-base-dev qt6-tools-dev
          librtmidi-dev libjack-jackd2-dev jackd2 libsndfile1-dev xvfb xauth
          imagemagick tango-icon-theme fonts-dejavu-core)
# The fuzz command's compiler: clang with libFuzzer and the sanitizers.
fuzz_packages=(clang libclang-rt-14-dev)

install_deps() {
    local wanted=("${packages[@]}" "$@")
    local missing=()
    for p in "${wanted[@]}"; do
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
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${wanted[@]}"
}

build() {
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$jobs"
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
    # The build runs programs too (the manuals' pictures): the same rules.
    local supp=$root/scripts/sanitizer-suppressions
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1
    export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# Builds the harnesses of tests/fuzz into their own folder and runs each for
# the given seconds, a few at a time. Each keeps its corpus (seeded by the
# harness itself on the first run) and what it finds in the build folder;
# the run fails when any harness found something.
fuzz() {
    local seconds=${1:-30}
    [[ $seconds =~ ^[0-9]+$ ]] || { echo "fuzz: seconds must be a number" >&2; exit 2; }
    install_deps "${fuzz_packages[@]}"
    cmake -S "$root" -B "$fuzz_build" -DVELMORA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
          -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$fuzz_build" -j "$jobs" --target fuzzers

    local parallel=${VELMORA_FUZZ_JOBS:-4}
    local logs="$fuzz_build/fuzz-logs"
    mkdir -p "$logs"
    export QT_QPA_PLATFORM=offscreen
    export LSAN_OPTIONS="suppressions=$root/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    local harnesses=()
    for h in "$fuzz_build"/bin/fuzz_*; do
        [ -x "$h" ] && harnesses+=("$(basename "$h")")
    done
    local running=0
    for name in "${harnesses[@]}"; do
        rm -rf "$fuzz_build/findings/$name"
        mkdir -p "$fuzz_build/corpus/$name" "$fuzz_build/findings/$name"
        (cd "$fuzz_build" && "bin/$name" "corpus/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
             -print_final_stats=1 -artifact_prefix="findings/$name/" >"$logs/$name.log" 2>&1; echo $? >"$logs/$name.rc") &
        running=$((running + 1))
        if [ "$running" -ge "$parallel" ]; then
            wait -n || true
            running=$((running - 1))
        fi
    done
    wait || true

    local failed=0
    printf '%-20s %12s %9s\n' harness executions findings
    for name in "${harnesses[@]}"; do
        local runs found
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log" | tail -1)
        found=$(find "$fuzz_build/findings/$name" -type f | wc -l)
        printf '%-20s %12s %9s\n' "$name" "${runs:-?}" "$found"
        if [ "$found" -gt 0 ] || [ "$(cat "$logs/$name.rc")" != 0 ]; then
            failed=1
        fi
    done
    if [ "$failed" -ne 0 ]; then
        echo "Findings are in $fuzz_build/findings, the runs' output in $logs." >&2
        exit 1
    fi
}

run_tests() {
    export QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
}

case "${1:-}" in
    install) install_deps ;;
    build) build ;;
    test) install_deps; build; run_tests ;;
    sanitize) install_deps; sanitize ;;
    fuzz) fuzz "${@:2}" ;;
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
        sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
        exit 2
        ;;
esac
