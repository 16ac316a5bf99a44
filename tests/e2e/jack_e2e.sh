#!/usr/bin/env bash
# End to end through real MIDI ports: a private JACK server with the dummy
# driver, the emulated MO on JACK ports, and the client test talking to it
# through RtMidi. Stops everything it started, also on failure. Fails loudly
# when JACK cannot run: a silent pass would hide a broken machine.
#   jack_e2e.sh MO_EMULATOR CLIENT_TEST
set -uo pipefail

emulator=${1:?mo-emulator path}
client=${2:?client test path}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

command -v jackd >/dev/null || fail "jackd is not installed (bash scripts/project.sh install)"
command -v jack_wait >/dev/null || fail "jack_wait is not installed (package jackd2)"

# Two JACK servers starting at the same moment trip over each other's
# shared-memory registry: one end-to-end run at a time on a machine.
exec 9>"${TMPDIR:-/tmp}/velmora-e2e.lock"
command -v flock >/dev/null && { flock -w 300 9 || fail "another end-to-end run holds the lock"; }

server="velmora-e2e-$$"
work=$(mktemp -d)
jack_pid=""
emulator_pid=""

stop() {
    local pid
    for pid in "$emulator_pid" "$jack_pid"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        # A server must be gone before the next one starts.
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap stop EXIT
trap 'exit 1' INT TERM

export JACK_DEFAULT_SERVER="$server"
export JACK_NO_AUDIO_RESERVATION=1
export QT_QPA_PLATFORM=offscreen

# Synchronous mode: each cycle waits for every client. In the default
# asynchronous mode a client that the machine schedules late misses the
# cycle, and the MIDI events of that cycle are gone (JACK's MIDI buffers
# live one cycle): the server's log then shows "XRun: client = ... was not
# finished" and a reply lacks a block.
jackd --no-realtime --sync -n "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jack_pid=$!
if ! timeout 15 jack_wait -s "$server" -w -t 10 >/dev/null 2>&1; then
    cat "$work/jackd.log" >&2
    fail "the JACK server did not start"
fi

# At the rate of a 5-pin cable, as an instrument answers: no burst can
# overrun a JACK period on a busy machine.
"$emulator" --api jack --client mo-emulator --ports "MO Emulator" --cable >"$work/emulator.log" 2>&1 &
emulator_pid=$!
for _ in $(seq 100); do
    grep -q '^ready' "$work/emulator.log" && break
    kill -0 "$emulator_pid" 2>/dev/null || break
    sleep 0.1
done
if ! grep -q '^ready' "$work/emulator.log"; then
    cat "$work/emulator.log" >&2
    fail "the emulator did not open its JACK ports"
fi

timeout 60 "$client"
rc=$?
kill "$emulator_pid" 2>/dev/null || true
wait "$emulator_pid" 2>/dev/null || true
emulator_pid=""
echo "--- emulator"
cat "$work/emulator.log"
if grep -q 'mo-emulator: .*errors' "$work/emulator.log" && ! grep -q ', 0 errors,' "$work/emulator.log"; then
    fail "the emulator found faults in what it received"
fi
[ "$rc" -eq 0 ] || fail "the client test failed ($rc)"
exit 0
