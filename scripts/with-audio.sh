#!/usr/bin/env bash
# Runs a command with a private sound server whose only output is a null sink: sounds play in
# real time and nothing is heard. SFML 3 plays through miniaudio, which has no null output of
# its own to choose from outside, but plays through PulseAudio; SFML 2 plays through OpenAL
# Soft, which the test environment sets to its own null output (ALSOFT_DRIVERS=null) and could
# play through this server as well. The server lives as long as the command.
set -euo pipefail

runtime=$(mktemp -d /tmp/tovalinn-pulse.XXXXXX)
cleanup() {
    [ -n "${pulse:-}" ] && kill "$pulse" 2>/dev/null && wait "$pulse" 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT

# The clients take their cookie from here; the server asks for none.
head -c 256 /dev/urandom >"$runtime/cookie"
echo "autospawn = no" >"$runtime/client.conf"
export PULSE_RUNTIME_PATH=$runtime PULSE_STATE_PATH=$runtime PULSE_COOKIE=$runtime/cookie
export PULSE_CLIENTCONFIG=$runtime/client.conf

# Its home is the runtime folder too: left to itself it writes a cookie into the user's.
HOME=$runtime XDG_CONFIG_HOME=$runtime pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disable-shm=true -n \
    --load="module-null-sink sink_name=silence" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$runtime/native" \
    --load="module-always-sink" >"$runtime/log" 2>&1 &
pulse=$!
for _ in $(seq 1 100); do
    [ -S "$runtime/native" ] && break
    kill -0 "$pulse" 2>/dev/null || { echo "the sound server failed to start:" >&2; cat "$runtime/log" >&2; exit 1; }
    sleep 0.1
done
[ -S "$runtime/native" ] || { echo "the sound server did not start in time" >&2; exit 1; }
export PULSE_SERVER=unix:$runtime/native
"$@"
