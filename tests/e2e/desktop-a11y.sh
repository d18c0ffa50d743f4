#!/usr/bin/env bash
# The built qarlin read as a screen reader reads it: in a session with an accessibility bus
# (a11y-session.sh) and the openbox window manager, qarlin starts on a fresh data folder whose week
# comes from qarlin-schedule-server on 127.0.0.1; read-accessible.py then reads its channel tree
# and today's programme rows over AT-SPI. Ends with 77 (skipped) where python3-pyatspi is missing.
#
#   desktop-a11y.sh BUILD_DIR DEMO_SERVER_SH
set -euo pipefail
build=$(realpath "$1")
helpers=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

# The distribution's interpreter, where the packaged pyatspi lives, rather than whatever python3
# comes first on the PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
# Looked up, not imported: importing pyatspi connects to the accessibility bus, which exists only
# inside the session.
"$python" -c 'import importlib.util, sys; sys.exit(importlib.util.find_spec("pyatspi") is None)' ||
    { echo "desktop-a11y: python3-pyatspi is missing (scripts/install-deps)"; exit 77; }
if [ -z "${QARLIN_A11Y_INSIDE:-}" ]; then
    exec "$here/a11y-session.sh" "$0" "$@"
fi
command -v openbox >/dev/null || { echo "desktop-a11y: openbox is missing (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d)
first=""
fail() {
    echo "desktop-a11y: FAILED: $*" >&2
    for f in "$work"/*.log; do
        [ -s "$f" ] && { echo "--- $(basename "$f")" >&2; tail -n 30 "$f" >&2; }
    done
    exit 1
}
source "$helpers"
cleanup() {
    [ -n "$first" ] && kill "$first" 2>/dev/null
    stop_demo_server
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!

"$build/tools/sample-week/qarlin-sample-week" "$work/week" >/dev/null
start_demo_server "$build" "$work/week" "$work/server.log" --max-requests 10 --lifetime-ms 180000 ||
    fail "no schedule server"
write_demo_settings "$work/config" "$demo_url"
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

timeout -k 5 150 "$build/src/gui/qarlin" --data-dir "$work/data" >"$work/qarlin.log" 2>&1 &
first=$!
pid=""
for _ in $(seq 1 50); do
    pid=$(pgrep -P "$first" || true)
    [ -n "$pid" ] && break
    sleep 0.1
done
[ -n "$pid" ] || fail "qarlin did not start"
# The first start downloads the week: the lists are filled once it is installed.
for _ in $(seq 1 300); do
    [ -d "$work/data/programs" ] && ls "$work/data/programs" | grep -q . && break
    sleep 0.1
done
sleep 1

"$python" "$here/read-accessible.py" "$pid" || fail "qarlin did not read as expected"
echo "desktop-a11y: qarlin read through AT-SPI"
