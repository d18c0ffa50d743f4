#!/usr/bin/env bash
# The built qarlin read as a screen reader reads it: in a session with an accessibility bus and the
# openbox window manager (desktop-session.sh), qarlin starts on a fresh data folder whose week comes
# from qarlin-schedule-server on 127.0.0.1; read-accessible.py then reads its channel tree and
# today's programme rows over AT-SPI. Ends with 77 (skipped) where python3-pyatspi is missing.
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
command -v openbox >/dev/null || { echo "desktop-a11y: openbox is missing (scripts/install-deps)" >&2; exit 1; }
# Every process here ends by itself: the whole run, and all it starts, within a bound.
if [ -z "${QARLIN_E2E_BOUNDED:-}" ]; then
    export QARLIN_E2E_BOUNDED=1
    exec timeout -k 10 100 "$0" "$@"
fi

source "$here/desktop-session.sh"
source "$helpers"
work=$(mktemp -d)
first=""
fail() {
    echo "desktop-a11y: FAILED: $*" >&2
    exit 1
}
cleanup() { session_cleanup $? desktop-a11y "$work" "$first"; }
trap cleanup EXIT
trap 'echo "desktop-a11y: ended by a signal" >&2; exit 143' TERM INT

session_start "$work" --a11y --wm || fail "no desktop session"

# The system's zone, which the program and the sample week's generator both read, is one where it
# is now noon: no day and no week begins while the test runs, whatever the hour.
TZ=$(session_noon_zone)
export TZ
"$build/tools/sample-week/qarlin-sample-week" "$work/week" >/dev/null
start_demo_server "$build" "$work/week" "$work/server.log" --max-requests 10 --lifetime-ms 90000 ||
    fail "no schedule server"
write_demo_settings "$work/config" "$demo_url"
export XDG_CONFIG_HOME="$work/config"

start_bounded 80 "$work/qarlin.log" "$build/src/gui/qarlin" --data-dir "$work/data" || fail "qarlin did not start"
first=$started pid=$started_pid

# The first start downloads the week; read-accessible.py waits for the rows its reload brings.
"$python" "$here/read-accessible.py" check "$pid" || fail "qarlin did not read as expected"
echo "desktop-a11y: qarlin read through AT-SPI"
