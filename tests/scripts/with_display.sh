#!/bin/sh
# Runs a command on a virtual X server of its own (Xvfb), whatever DISPLAY says: cases run many at
# once, and on a developer's desktop they would take each other's focus and open windows there.
# ZARVEL_TEST_DISPLAY names a display to use instead (":0" to watch the windows; run one case at a
# time then). Xvfb picks a free display number itself (-displayfd), so many of these can start at
# once, as ctest -j does.
# Usage: with_display.sh COMMAND [ARGS...]
set -eu

if [ -n "${ZARVEL_TEST_DISPLAY:-}" ]; then
    DISPLAY=$ZARVEL_TEST_DISPLAY
    export DISPLAY
    exec "$@"
fi

# The server writes its display number into the pipe once it takes connections; reading it waits
# for that without polling, and finds the pipe closed if the server ends first. Without GLX: nothing
# here draws with OpenGL, and the server starts in half the CPU time without Mesa's renderer.
folder=$(mktemp -d)
mkfifo "$folder/number"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -extension GLX 3> "$folder/number" > /dev/null 2>&1 &
server=$!
trap 'kill "$server" 2> /dev/null; wait "$server" 2> /dev/null; rm -rf "$folder"' EXIT

number=""
read -r number < "$folder/number" || true

if [ -z "$number" ]; then
    echo "with_display: Xvfb did not start" >&2
    exit 1
fi

DISPLAY=:$number
export DISPLAY
status=0
"$@" || status=$?
exit $status
