#!/bin/sh
# Checks with_display.sh: a case gets a display of its own even when DISPLAY names one (a developer's
# desktop), and ZARVEL_TEST_DISPLAY picks the display by name.
# Usage: with_display_test.sh PATH/TO/with_display.sh
set -eu

with_display=$1
unset ZARVEL_TEST_DISPLAY

# The outer display stands for the developer's desktop.
DISPLAY= "$with_display" sh -eu -c '
    desktop=$DISPLAY
    with_display=$1

    own=$("$with_display" sh -c "xdotool getdisplaygeometry > /dev/null && echo \$DISPLAY")
    if [ -z "$own" ] || [ "$own" = "$desktop" ]; then
        echo "with DISPLAY=$desktop set, the case ran on \"$own\" instead of a display of its own" >&2
        exit 1
    fi

    named=$(ZARVEL_TEST_DISPLAY=$desktop DISPLAY= "$with_display" sh -c "echo \$DISPLAY")
    if [ "$named" != "$desktop" ]; then
        echo "ZARVEL_TEST_DISPLAY=$desktop gave \"$named\"" >&2
        exit 1
    fi
' check "$with_display"
echo "with_display: each case on a display of its own; ZARVEL_TEST_DISPLAY honoured"
