#!/usr/bin/env bash
# End to end with an XMLTV listings source, in a desktop session of its own (desktop-session.sh):
# a sample week is exported as an XMLTV guide (qarlin-cli export --xmltv) and served as it is by
# qarlin-schedule-server on 127.0.0.1; the settings name it as XmltvSource. The built qarlin
# starts on a fresh data folder, its start-up update imports the guide (the week folder then
# records the guide it came from) and the day list on show reads its rows over AT-SPI; SIGTERM
# ends it with 0. Ends with 77 (skipped) where python3-pyatspi is missing.
#
#   desktop-guide.sh BUILD_DIR DEMO_SERVER_SH
set -euo pipefail
build=$(realpath "$1")
helpers=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

command -v openbox >/dev/null || { echo "desktop-guide: openbox is missing (scripts/install-deps)" >&2; exit 1; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import importlib.util, sys; sys.exit(importlib.util.find_spec("pyatspi") is None)' ||
    { echo "desktop-guide: python3-pyatspi is missing (scripts/install-deps)"; exit 77; }
if [ -z "${QARLIN_E2E_BOUNDED:-}" ]; then
    export QARLIN_E2E_BOUNDED=1
    exec timeout -k 10 100 "$0" "$@"
fi

source "$here/desktop-session.sh"
source "$helpers"
work=$(mktemp -d)
first=""
fail() {
    echo "desktop-guide: FAILED: $*" >&2
    exit 1
}
cleanup() { session_cleanup $? desktop-guide "$work" "$first"; }
trap cleanup EXIT
trap 'exit 143' TERM INT

session_start "$work" --a11y --wm || fail "no desktop session"
TZ=$(session_noon_zone)
export TZ

# The guide: this week's sample listings, exported as XMLTV from a data folder of their own.
"$build/tools/sample-week/qarlin-sample-week" "$work/week" >/dev/null
key=$(head -n 1 "$work/week/01.txt" | tr -d '\r' | tr / -)
mkdir -p "$work/made/programs"
cp -r "$work/week" "$work/made/programs/$key"
XDG_CONFIG_HOME="$work/made-config" "$build/src/cli/qarlin-cli" --data-dir "$work/made" export --xmltv \
    -o "$work/guide.xml" || fail "the sample week could not be exported"
# Served as it is, at the archive's path, for a few requests.
start_demo_server "$build" "$work/week" "$work/server.log" --archive "$work/guide.xml" --max-requests 4 \
    --lifetime-ms 90000 || fail "no server for the guide"
guide_url=$demo_url
write_demo_settings "$work/config" "http://127.0.0.1:9/download/showtime.zip"
printf 'XmltvSource=%s\n' "$guide_url" >>"$work/config/Qarlin/Qarlin.conf"
export XDG_CONFIG_HOME="$work/config"
data="$work/data"

start_bounded 80 "$work/qarlin.log" "$build/src/gui/qarlin" --data-dir "$data" || fail "qarlin did not start"
first=$started pid=$started_pid
"$python" "$here/read-accessible.py" listed "$pid" >>"$work/read-accessible.log" 2>&1 ||
    fail "the day list on show got no rows (read-accessible.log)"
origin="$data/programs/$key/origin.ini"
[ -f "$origin" ] || fail "the week $key was not imported from the guide (no origin.ini; programs/: $(ls -a "$data/programs" 2>&1))"
grep -qx "Source=$guide_url" "$origin" || fail "the week came from elsewhere: $(cat "$origin")"
grep -qx "Zone=$TZ" "$origin" || fail "the week was not written in $TZ: $(cat "$origin")"
echo "desktop-guide: the week $key imported from $guide_url and listed"

kill -TERM "$pid"
status=0
wait "$first" || status=$?
first=""
[ "$status" -eq 0 ] || fail "qarlin ended by SIGTERM with $status, not 0"
