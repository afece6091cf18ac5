#!/bin/sh
# Runs a command with a display: the one already set, or a virtual X server of its own. Xvfb picks
# a free display number itself (-displayfd), so many of these can start at once, as ctest -j does.
# Usage: with_display.sh COMMAND [ARGS...]
set -eu

if [ -n "${DISPLAY:-}" ]; then
    exec "$@"
fi

number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3> "$number_file" > /dev/null 2>&1 &
server=$!
trap 'kill "$server" 2> /dev/null; wait "$server" 2> /dev/null; rm -f "$number_file"' EXIT

# The server writes its display number once it takes connections.
tries=0
while [ ! -s "$number_file" ]; do
    if ! kill -0 "$server" 2> /dev/null || [ $tries -ge 200 ]; then
        echo "with_display: Xvfb did not start" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done

DISPLAY=:$(head -n 1 "$number_file")
export DISPLAY
status=0
"$@" || status=$?
exit $status
