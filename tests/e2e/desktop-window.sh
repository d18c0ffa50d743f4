#!/usr/bin/env bash
# End to end in a real desktop session: starts the built qarlin on a fresh data folder whose week
# comes from qarlin-schedule-server on 127.0.0.1, waits for the window "卡林", checks a screenshot
# (page tabs drawn, command bar at the bottom), starts a second qarlin (ends with 1, the first is
# raised), books a programme with keys, leaves through the exit question with keys, and
# expects exit status 0 and the booking in tv.qdx; then, beside a lock holder that never answers,
# a start shows a message box and ends with 1; last, a run ended by SIGTERM saves on its way out
# (0, the booking it made in tv.qdx). Every process here ends by itself.
#
#   desktop-window.sh BUILD_DIR SCREENSHOT_DIR DEMO_SERVER_SH
set -euo pipefail
build=$(realpath "$1")
shots=$2
helpers=$(realpath "$3")
mkdir -p "$shots"
shots=$(realpath "$shots")

for tool in xvfb-run dbus-run-session openbox xdotool import convert identify pgrep; do
    command -v "$tool" >/dev/null || { echo "desktop-window: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

if [ -z "${QARLIN_E2E_INSIDE:-}" ]; then
    # A display of its own with a window manager, and a session bus of its own.
    export QARLIN_E2E_INSIDE=1
    exec timeout -k 10 200 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
        dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
first=""
log() { echo "desktop-window: $*"; }
fail() {
    echo "desktop-window: FAILED: $*" >&2
    for f in "$work"/*.log; do
        [ -s "$f" ] && { echo "--- $(basename "$f")" >&2; tail -n 30 "$f" >&2; }
    done
    exit 1
}
source "$helpers"
cleanup() {
    [ -n "$first" ] && kill "$first" 2>/dev/null
    [ -n "${holder:-}" ] && kill "$holder" 2>/dev/null
    stop_demo_server
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!

# A zone where it is now early afternoon, so the evening's programmes of today are still to come.
offset=$(( 14 - 10#$(date -u +%H) ))
# (Etc/GMT-N is N hours east of Greenwich.)
if [ "$offset" -ge 0 ]; then export TZ="Etc/GMT-$offset"; else export TZ="Etc/GMT+$((-offset))"; fi

"$build/tools/sample-week/qarlin-sample-week" "$work/week" >/dev/null
start_demo_server "$build" "$work/week" "$work/server.log" --max-requests 10 --lifetime-ms 180000 ||
    fail "no schedule server"
write_demo_settings "$work/config" "$demo_url"
data="$work/data"
export XDG_CONFIG_HOME="$work/config"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
qarlin=("$build/src/gui/qarlin" --data-dir "$data")

# Starts qarlin under `timeout` (SECONDS, LOG): `first` is the timeout process, `pid` the program.
start_program() {
    timeout -k 5 "$1" "${qarlin[@]}" >"$2" 2>&1 &
    first=$!
    pid=""
    for _ in $(seq 1 50); do
        pid=$(pgrep -P "$first" || true)
        [ -n "$pid" ] && break
        sleep 0.1
    done
    [ -n "$pid" ] || fail "qarlin did not start"
}
start_program 150 "$work/qarlin.log"

# The frame: the program's visible window "卡林" at its full size (the wait dialog is small).
frame_window() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if [ "$(xdotool getwindowname "$id")" = "卡林" ] && [ "$WIDTH" -ge 300 ] && [ "$HEIGHT" -ge 300 ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
visible_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }

frame=""
for _ in $(seq 1 300); do
    frame=$(frame_window) && break
    kill -0 "$first" 2>/dev/null || fail "qarlin ended before its window showed"
    sleep 0.1
done
[ -n "$frame" ] || fail "no window \"卡林\""
log "window $frame"
# The first start downloads the week (its folder is missing): wait until the wait dialog is gone.
# A week folder (the extraction folder inside programs/ is hidden) and the frame alone again.
for _ in $(seq 1 300); do
    [ "$(visible_windows)" -eq 1 ] && ls "$data/programs" 2>/dev/null | grep -q . && break
    sleep 0.1
done
[ "$(visible_windows)" -eq 1 ] || fail "a second window stays open after the first update"
ls "$data/programs" | grep -q . || fail "the first update installed no week"
sleep 0.5

# Region statistics of a screenshot: the spread of grey levels (0: one flat colour).
spread() { convert "$1" -crop "$2" +repage -colorspace Gray -format '%[fx:standard_deviation]' info:; }
nonblank() { awk -v s="$1" 'BEGIN { exit !(s > 0.08) }'; }

import -window root "$shots/screen.png"
import -window "$frame" "$shots/window.png"
size=$(identify -format '%w %h' "$shots/window.png")
fw=${size% *} fh=${size#* }
log "frame ${fw}x${fh}; screenshots in $shots"
# The page tabs "节目预告" / "节目预订" along the top (118 x 28 each at Xvfb's 96 dpi): where their
# texts stand the grey levels spread (a flat gradient does not); the command bar along the bottom
# (the "选单" button and the icons) too.
text1=$(spread "$shots/window.png" "60x16+29+6")
text2=$(spread "$shots/window.png" "60x16+147+6")
bar=$(spread "$shots/window.png" "${fw}x24+0+$((fh - 30))")
log "spread of the tab texts $text1 and $text2, of the command bar $bar"
nonblank "$text1" || fail "the text of the tab \"节目预告\" is blank"
nonblank "$text2" || fail "the text of the tab \"节目预订\" is blank"
nonblank "$bar" || fail "the command bar is missing"

# A second start hands over to the first: it ends with 1, and the minimised first comes back.
xdotool windowminimize --sync "$frame"
xdotool search --onlyvisible --pid "$pid" | grep -qx "$frame" && fail "the window did not minimise"
status=0
timeout -k 5 30 "${qarlin[@]}" >"$work/second.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the second start ended with $status, not 1"
for _ in $(seq 1 50); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$frame" ] && break
    sleep 0.1
done
[ "$(xdotool getactivewindow 2>/dev/null)" = "$frame" ] || fail "the first window was not raised"
xdotool search --onlyvisible --pid "$pid" | grep -qx "$frame" || fail "the first window stays minimised"
log "second start ended with 1 and raised the first"

# Book the last programme of today: Tab from the channel tree to the day tabs, Down into the day's
# list, End, Space.
xdotool key --window "$frame" Tab Down End space
sleep 0.5
import -window root "$shots/booked.png"

# Ctrl+Q asks whether to leave; Enter answers "确定" (the default button).
xdotool key --window "$frame" ctrl+q
for _ in $(seq 1 50); do
    [ "$(visible_windows)" -ge 2 ] && break
    sleep 0.1
done
[ "$(visible_windows)" -ge 2 ] || fail "Ctrl+Q showed no exit question"
import -window root "$shots/exit-question.png"
xdotool key Return
status=0
wait "$first" || status=$?
first=""
[ "$status" -eq 0 ] || fail "qarlin ended with $status, not 0"
log "qarlin ended with 0"
grep -q '<user><week date="[0-9-]*"><channel name="CCTV-1"><program weekday=' "$data/tv.qdx" ||
    fail "tv.qdx holds no booking of CCTV-1: $(cat "$data/tv.qdx" 2>/dev/null)"
log "tv.qdx: $(cat "$data/tv.qdx")"

# A live holder of the data folder's lock that never answers (started, never listening): no
# program starts beside it; a message box says so, and the start ends with 1.
"$build/tests/core/platform/qarlin-test-lock-holder" "$data/Qarlin.lock" >"$work/holder.log" 2>&1 &
holder=$!
for _ in $(seq 1 100); do
    grep -q locked "$work/holder.log" && break
    sleep 0.1
done
grep -q locked "$work/holder.log" || fail "the lock holder did not take the lock"
timeout -k 5 60 "${qarlin[@]}" >"$work/silent.log" 2>&1 &
first=$!
box=""
for _ in $(seq 1 200); do
    box=$(xdotool search --onlyvisible --name '^卡林$' 2>/dev/null | head -n 1) && [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || fail "no message box beside a silent holder"
eval "$(xdotool getwindowgeometry --shell "$box")"
[ "$HEIGHT" -lt 300 ] || fail "a frame started beside a silent holder"
import -window root "$shots/silent-holder.png"
xdotool windowactivate --sync "$box" key Return
status=0
wait "$first" || status=$?
first=""
[ "$status" -eq 1 ] || fail "the start beside a silent holder ended with $status, not 1"
log "beside a silent holder: message box, exit 1"
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
holder=""

# Ended by the session (SIGTERM) instead of the window: the program saves on its way out as when
# its frame closes. Started without bookings, the same keys book again; the saved file holds it.
rm -f "$data/tv.qdx"
start_program 60 "$work/terminated.log"
# Ready once the frame alone has been shown and active for a second (its reload's wait dialog,
# which may come up just after the frame, is gone).
frame=""
steady=0
for _ in $(seq 1 300); do
    if candidate=$(frame_window) && [ "$(visible_windows)" -eq 1 ] &&
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$candidate" ]; then
        frame=$candidate
        steady=$((steady + 1))
        [ "$steady" -ge 10 ] && break
    else
        steady=0
    fi
    sleep 0.1
done
[ "$steady" -ge 10 ] || fail "no active window \"卡林\" on the second run"
# Through the server's keyboard (XTEST) into the active frame, with no modifier left down by the
# keys sent to windows before.
xdotool keyup ctrl shift alt
xdotool key Tab Down End space
sleep 0.5
import -window root "$shots/terminated.png"
kill -TERM "$pid"
status=0
wait "$first" || status=$?
first=""
[ "$status" -eq 0 ] || fail "qarlin ended by SIGTERM with $status, not 0"
grep -q '<channel name="CCTV-1"><program weekday=' "$data/tv.qdx" ||
    fail "tv.qdx holds no booking of CCTV-1 after SIGTERM: $(cat "$data/tv.qdx" 2>/dev/null)"
log "ended by SIGTERM with 0; tv.qdx saved with the booking"
