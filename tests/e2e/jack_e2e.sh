#!/usr/bin/env bash
# End to end through real MIDI ports: a private JACK server with the dummy
# driver, two emulated MOs on JACK ports ("MO Emulator" at the rate of a
# 5-pin cable, "MO USB" at full speed), and the client test talking to them
# through RtMidi. Afterwards it holds what the client counted against what
# each emulator counted, and the user banks the client sent against the
# memory the USB emulator kept, byte for byte. Stops everything it started,
# also on failure. Fails loudly when JACK cannot run: a silent pass would
# hide a broken machine.
#   jack_e2e.sh MO_EMULATOR CLIENT_TEST [GTEST_FILTER]
set -uo pipefail

emulator=${1:?mo-emulator path}
client=${2:?client test path}
filter=${3:-*}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

command -v jackd >/dev/null || fail "jackd is not installed (bash scripts/project.sh install)"
command -v jack_wait >/dev/null || fail "jack_wait is not installed (package jackd2)"

# Two JACK servers starting at the same moment trip over each other's
# shared-memory registry: one end-to-end run at a time on a machine.
exec 9>"${TMPDIR:-/tmp}/velmora-e2e.lock"
command -v flock >/dev/null && { flock -w 600 9 || fail "another end-to-end run holds the lock"; }

# One name for every run (the lock above keeps runs apart): JACK reclaims a
# registry entry left by a server that was killed only when a server of the
# same name starts, so a new name per run would leak one of its eight
# entries at every killed run, until no JACK server starts on the machine.
# (Not a client's name: JACK makes a client's socket from its name the way
# it makes the server's, and the one would take the other's place.)
server="velmora-e2e-jack"
work=$(mktemp -d)
jack_pid=""
cable_pid=""
usb_pid=""

stop_pid() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    # A server must be gone before the next one starts.
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
stop() {
    stop_pid "$cable_pid"
    stop_pid "$usb_pid"
    stop_pid "$jack_pid"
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
# finished" and a reply lacks a block. E2E_JACK_ASYNC=1 runs it that way,
# to see it happen.
# A cycle waits for a late client up to the client time-out, and beyond
# it goes on without the client, whose MIDI events of that cycle are gone
# as in asynchronous mode: on a busy machine a client may be held up for
# more than jackd's default half second, so the time-out is 5 s.
sync="--sync -t 5000"
[ "${E2E_JACK_ASYNC:-0}" = 1 ] && sync=""
# A server of that name still running from an earlier run would be the one
# the test talks to, whatever its settings.
if [ "$(timeout 5 jack_wait -s "$server" -c 2>/dev/null)" = running ]; then
    fail "a JACK server named $server is running already (left by an earlier run?)"
fi
jackd --no-realtime $sync -n "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jack_pid=$!
# The server must be ours: it stops at once when the name is taken.
sleep 0.2
kill -0 "$jack_pid" 2>/dev/null || { cat "$work/jackd.log" >&2; fail "the JACK server did not start"; }
if ! timeout 15 jack_wait -s "$server" -w -t 10 >/dev/null 2>&1; then
    cat "$work/jackd.log" >&2
    fail "the JACK server did not start"
fi

# Every user patch of each emulator is a patch of its own, so that a block
# in the wrong slot or order shows.
mkdir -p "$work/memory" "$work/expect"
"$emulator" --api jack --client mo-cable --ports "MO Emulator" --cable --distinct >"$work/cable.log" 2>&1 &
cable_pid=$!
"$emulator" --api jack --client mo-usb --ports "MO USB" --distinct --save-memory "$work/memory" >"$work/usb.log" 2>&1 &
usb_pid=$!
for log in cable usb; do
    for _ in $(seq 100); do
        grep -q '^ready' "$work/$log.log" && break
        sleep 0.1
    done
    grep -q '^ready' "$work/$log.log" || { cat "$work/$log.log" >&2; fail "the $log emulator did not open its JACK ports"; }
done

E2E_EXPECT="$work/expect" E2E_TRACE="$work/trace" timeout 500 "$client" --gtest_filter="$filter"
rc=$?
stop_pid "$cable_pid"
cable_pid=""
stop_pid "$usb_pid"
usb_pid=""
for log in cable usb; do
    echo "--- $log emulator"
    cat "$work/$log.log"
done
echo "--- client"
cat "$work/trace" 2>/dev/null
echo "--- JACK: $(grep -c 'JackTimedDriver::Process XRun' "$work/jackd.log") late cycles of the driver, \
$(grep -c 'was not finished' "$work/jackd.log") cycles a client missed"
[ "$rc" -eq 0 ] || fail "the client test failed ($rc)"

# The emulators' own checks: framing, checksums, block sizes, and at the
# cable's rate nothing that arrived faster than the input takes it.
for log in cable usb; do
    grep -q ', 0 errors,' "$work/$log.log" || fail "the $log emulator found faults in what it received"
done

# Nothing lost on the way in: every byte and every message an emulator
# sent came in at the client's port and was handed on whole.
check_traffic() {
    local log=$1 prefix=$2 sent_messages sent_bytes line
    read -r sent_messages sent_bytes < <(sed -n 's/.*, sent \([0-9]*\) (\([0-9]*\) bytes).*/\1 \2/p' "$work/$log.log")
    [ -n "${sent_bytes:-}" ] || fail "the $log emulator did not count its traffic"
    local received=0 events=0 delivered=0
    while IFS= read -r line; do
        received=$((received + $(sed -n 's/.*received \([0-9]*\) bytes.*/\1/p' <<<"$line")))
        events=$((events + $(sed -n 's/.*, \([0-9]*\) MIDI events.*/\1/p' <<<"$line")))
        delivered=$((delivered + $(sed -n 's/.*, \([0-9]*\) messages delivered.*/\1/p' <<<"$line")))
    done < <(grep "^$prefix: " "$work/trace")
    echo "$prefix: the emulator sent $sent_messages messages ($sent_bytes bytes); the client's port got $events MIDI events and handed on $delivered messages ($received bytes)"
    [ "$received" -eq "$sent_bytes" ] && [ "$events" -eq "$sent_messages" ] && [ "$delivered" -eq "$sent_messages" ] \
        || fail "$prefix: messages were lost on the way in"
}
if [ "$filter" = "*" ]; then
    check_traffic cable "MO Emulator"
    check_traffic usb "MO USB"
    # The bank as the client sent it, in the USB emulator's memory.
    count=0
    for f in "$work/expect"/*.syx; do
        cmp -s "$f" "$work/memory/$(basename "$f")" || fail "slot $(basename "$f" .syx) differs from what was sent"
        count=$((count + 1))
    done
    [ "$count" -eq 256 ] || fail "the client wrote $count slots of the two banks, not 256"
    echo "the banks arrived whole: 256 slots byte for byte"
fi
exit 0
