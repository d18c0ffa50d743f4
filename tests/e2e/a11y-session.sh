#!/usr/bin/env bash
# Runs a command in a desktop session that screen readers could attach to: an X display of its own
# (Xvfb), a session bus of its own and on it the accessibility bus with accessibility switched on,
# which Qt's AT-SPI bridge looks for when a program starts (desktop-session.sh). The command's exit
# status is the script's; when it fails, the session's logs follow its output.
#
#   a11y-session.sh COMMAND [ARGUMENTS...]
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/desktop-session.sh"

logs=$(mktemp -d)
status=0
cleanup() {
    set +e
    session_stop
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        echo "a11y-session: the run ended with $status; the session's logs:" >&2
        session_dump_logs "$logs"
    fi
    rm -rf "$logs"
}
trap cleanup EXIT
trap 'status=143; exit 143' TERM INT

session_start "$logs" --a11y || status=$?
if [ "$status" -eq 0 ]; then
    "$@" || status=$?
fi
exit "$status"
