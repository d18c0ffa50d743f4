#!/bin/sh
# A private desktop session for one test: a session bus with a notification daemon (dunst) on its
# own Xvfb display. Prints "BUS <address>" once the daemon owns its bus name, then lives until its
# standard input closes (the test ends) or 60 seconds pass, and stops everything it started.
set -u
for tool in dbus-run-session dbus-send Xvfb dunst; do
    command -v "$tool" >/dev/null 2>&1 || { echo "MISSING $tool"; exit 3; }
done
exec timeout -k 5 60 dbus-run-session -- sh -c '
    work=$(mktemp -d) || exit 4
    Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    stop() { kill "${dunst:-}" "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
    trap stop EXIT
    i=0
    while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    [ -s "$work/display" ] || { echo "FAILED Xvfb: $(cat "$work/xvfb.log")"; exit 5; }
    DISPLAY=":$(cat "$work/display")" dunst 2>"$work/dunst.log" &
    dunst=$!
    i=0
    until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q true; do
        i=$((i + 1))
        [ $i -lt 100 ] && kill -0 "$dunst" 2>/dev/null || { echo "FAILED dunst: $(cat "$work/dunst.log")"; exit 6; }
        sleep 0.1
    done
    echo "BUS $DBUS_SESSION_BUS_ADDRESS"
    cat >/dev/null
'
