#!/usr/bin/env bash
# Runs a command with a display: the current one, or a private Xvfb started for it and
# stopped afterwards.
set -euo pipefail

# A display counts when it answers: a socket left behind by a dead server does not.
if [ -n "${DISPLAY:-}" ] && timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
    exec "$@"
fi

# Xvfb picks a free display number itself and writes it down once it accepts connections;
# names on the file system would not show a server in another root that shares the machine.
# -noreset: by default Xvfb resets itself whenever its last client disconnects, and refuses
# whoever connects during that reset. The tests are many short programs, each with its own
# connection, so under load one of them would now and then meet a resetting server.
ready=$(mktemp)
trap 'kill "${xvfb:-}" 2>/dev/null || true; wait "${xvfb:-}" 2>/dev/null || true; rm -f "$ready"' EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$ready" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do
    [ -s "$ready" ] && break
    kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb failed to start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$ready" ] || { echo "Xvfb did not start in time" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$ready")"
export DISPLAY
"$@"
