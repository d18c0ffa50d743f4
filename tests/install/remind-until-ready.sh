#!/usr/bin/env bash
# Runs PROGRAM ARGUMENTS... (a `qarlin-cli ... remind`) until it says it reminds ("Ctrl-C ends"),
# then ends it with SIGTERM, as systemd stops the unit, and exits with its status. Its output
# goes into LOG. The read's time-out only bounds a program that never gets ready.
#   remind-until-ready.sh LOG PROGRAM ARGUMENTS...
set -uo pipefail
log=$1
shift
coproc remind { exec "$@" 2>&1; }
ready=""
while IFS= read -r -t 60 line <&"${remind[0]}"; do
    printf '%s\n' "$line" >>"$log"
    if [[ $line == *"Ctrl-C ends"* ]]; then
        ready=yes
        break
    fi
done
# shellcheck disable=SC2154 # remind_PID is set by coproc
pid=$remind_PID
kill -TERM "$pid" 2>/dev/null
wait "$pid"
status=$?
[ -n "$ready" ] || { echo "remind-until-ready: it never said it reminds" >>"$log"; exit 1; }
exit "$status"
