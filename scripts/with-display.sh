#!/usr/bin/env bash
# Runs a command with a display: the current one, or a private Xvfb started for it and
# stopped afterwards.
set -euo pipefail

# A display counts when it answers: a socket left behind by a dead server does not.
if [ -n "${DISPLAY:-}" ] && timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    exec "$@"
fi

for number in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || break
done
# -noreset: by default Xvfb resets itself whenever its last client disconnects, and refuses
# whoever connects during that reset. The tests are many short programs, each with its own
# connection, so under load one of them would now and then meet a resetting server.
Xvfb ":$number" -screen 0 1280x720x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$number" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb failed to start" >&2; exit 1; }
    sleep 0.1
done
export DISPLAY=":$number"
"$@"
