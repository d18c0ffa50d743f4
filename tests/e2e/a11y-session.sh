#!/usr/bin/env bash
# Runs a command in a desktop session that screen readers could attach to: an X display of its own
# (Xvfb), a session bus of its own and on it the accessibility bus (at-spi-bus-launcher), which Qt's
# AT-SPI bridge looks for when a program starts. The command's exit status is the script's.
#
#   a11y-session.sh COMMAND [ARGUMENTS...]
set -euo pipefail

for tool in xvfb-run dbus-run-session gdbus; do
    command -v "$tool" >/dev/null || { echo "a11y-session: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || { echo "a11y-session: at-spi-bus-launcher is missing (at-spi2-core, scripts/install-deps)" >&2; exit 1; }

# Now and then, in a full parallel test run, a session's accessibility bridge or the program's
# first update does not come up in time; a failed run is tried once more in a fresh session, so
# only a failure that repeats fails the test.
if [ -z "${QARLIN_A11Y_INSIDE:-}" ]; then
    export QARLIN_A11Y_INSIDE=1
    for attempt in 1 2; do
        status=0
        timeout -k 10 220 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" dbus-run-session -- "$0" "$@" ||
            status=$?
        # 77 asks to skip the test: a second session would not change that.
        if [ "$status" = 0 ] || [ "$status" = 77 ]; then
            exit "$status"
        fi
        [ "$attempt" = 1 ] && echo "a11y-session: the run failed (status $status); once more in a fresh session" >&2
    done
    exit "$status"
fi

"$launcher" --launch-immediately --a11y=1 >/dev/null 2>&1 &
bus=$!
trap 'kill "$bus" 2>/dev/null; wait 2>/dev/null' EXIT
for _ in $(seq 1 100); do
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
done
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress >/dev/null ||
    { echo "a11y-session: the accessibility bus did not start" >&2; exit 1; }

status=0
"$@" || status=$?
exit "$status"
