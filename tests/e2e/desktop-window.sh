#!/usr/bin/env bash
# End to end in a real desktop session (desktop-session.sh: Xvfb, a session bus with the
# accessibility bus, openbox): starts the built qarlin on a fresh data folder whose week comes from
# qarlin-schedule-server on 127.0.0.1, waits for the window "卡林" and the rows of its first update,
# checks a screenshot (page tabs drawn, command bar at the bottom), starts a second qarlin (ends
# with 1, the first is raised), books a programme with keys, goes to 节目预订 and back and saves
# with Ctrl+S (tv.qdx holds it), books one more and runs 选单 → 更新节目表 at once, saves, leaves
# through the exit question with keys, and expects exit status 0 and both bookings in tv.qdx;
# then, beside a lock holder that never answers, a start shows a message box and ends with 1;
# last, a run books again, opens 正在播出 (F5) and 节目表格 (F6) and reads their rows and cells,
# and, ended by SIGTERM, saves on its way out (0, the booking it made in tv.qdx). Each step
# waits for what shows it has happened: a window, a file, a row or a focus read over AT-SPI
# (read-accessible.py). Every process here ends by itself; a failed run prints the logs of the
# program, the server, Xvfb, the buses and openbox. Ends with 77 (skipped) where python3-pyatspi
# is missing.
#
#   desktop-window.sh BUILD_DIR SCREENSHOT_DIR DEMO_SERVER_SH
set -euo pipefail
build=$(realpath "$1")
shots=$2
helpers=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
mkdir -p "$shots"
shots=$(realpath "$shots")

for tool in openbox xdotool import convert identify; do
    command -v "$tool" >/dev/null || { echo "desktop-window: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done
# The distribution's interpreter, where the packaged pyatspi lives (see desktop-a11y.sh).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import importlib.util, sys; sys.exit(importlib.util.find_spec("pyatspi") is None)' ||
    { echo "desktop-window: python3-pyatspi is missing (scripts/install-deps)"; exit 77; }
# The whole run, and everything it starts, within a bound.
if [ -z "${QARLIN_E2E_BOUNDED:-}" ]; then
    export QARLIN_E2E_BOUNDED=1
    exec timeout -k 10 150 "$0" "$@"
fi

source "$here/desktop-session.sh"
source "$helpers"
work=$(mktemp -d)
first=""
holder=""
began=${EPOCHREALTIME//[!0-9]/}
log() {
    local ms=$(((${EPOCHREALTIME//[!0-9]/} - began) / 1000))
    printf 'desktop-window: [%d.%03d s] %s\n' $((ms / 1000)) $((ms % 1000)) "$*"
}
fail() {
    log "FAILED: $*" >&2
    exit 1
}
cleanup() {
    local status=$?
    [ "$status" -ne 0 ] && echo "desktop-window: screenshots in $shots" >&2
    session_cleanup "$status" desktop-window "$work" "$first" "$holder"
}
trap cleanup EXIT
trap 'log "ended by a signal" >&2; exit 143' TERM INT

session_start "$work" --a11y --wm || fail "no desktop session"
log "display $DISPLAY"

# The system's zone, which the program and the sample week's generator both read, is one where it
# is now noon: no day and no week begins while the test runs, whatever the hour.
TZ=$(session_noon_zone)
export TZ
"$build/tools/sample-week/qarlin-sample-week" "$work/week" >/dev/null
start_demo_server "$build" "$work/week" "$work/server.log" --max-requests 10 --lifetime-ms 140000 ||
    fail "no schedule server"
write_demo_settings "$work/config" "$demo_url"
export XDG_CONFIG_HOME="$work/config"
data="$work/data"
qarlin=("$build/src/gui/qarlin" --data-dir "$data")
read_accessible() { "$python" "$here/read-accessible.py" "$@" >>"$work/read-accessible.log" 2>&1; }

# Starts qarlin bounded by SECONDS with its output in LOG: `first` is the bound, `pid` the program.
start_program() {
    start_bounded "$1" "$2" "${qarlin[@]}" || fail "qarlin did not start"
    first=$started pid=$started_pid
}

# Fails at once when the program has ended, else runs the check.
while_running() {
    kill -0 "$pid" 2>/dev/null || fail "qarlin ended early"
    "$@"
}

# The frame: the program's visible window "卡林" at its full size (the wait dialog is small).
find_frame() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        WIDTH=0 HEIGHT=0
        eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "卡林" ] && [ "$WIDTH" -ge 300 ] && [ "$HEIGHT" -ge 300 ]; then
            frame=$id
            return 0
        fi
    done
    return 1
}
visible_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
# The X input focus, where keys sent through XTEST go: the window manager marks a window active
# before the server has moved the focus to it, and keys sent in between are lost.
has_focus() { [ "$(xdotool getwindowfocus -f 2>/dev/null)" = "$1" ]; }
frame_alone_and_active() { [ "$(visible_windows)" -eq 1 ] && is_active "$frame" && has_focus "$frame"; }

# Ready once the start's update is over: the day list on show reads its rows (they come in as the
# wait dialog closes, in the same turn of the program's loop as the rest of the update's end), the
# frame alone is shown, active and has the X input focus, and the channel tree itself has the
# program's keyboard focus: the X server and the window manager can hold the frame focused while
# the program has no active window, and then the keys move nothing.
wait_until_ready() {
    frame=""
    wait_until 60 while_running find_frame || fail "no window \"卡林\""
    log "window $frame"
    read_accessible listed "$pid" || fail "the day list on show got no rows (read-accessible.log)"
    wait_until 30 while_running frame_alone_and_active || fail "the frame is not alone and active after the update"
    read_accessible focused "$pid" || fail "the keyboard focus did not reach the channel tree (read-accessible.log)"
    log "the update's rows are in, the frame alone and active, the focus in the channel tree"
}

start_program 100 "$work/qarlin.log"
wait_until_ready
ls "$data/programs" | grep -q . || fail "the first update installed no week"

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
# (windowminimize --sync returns before the window manager has acted.)
frame_shown() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$frame"; }
frame_hidden() { ! frame_shown; }
xdotool windowminimize "$frame"
wait_until 30 while_running frame_hidden || fail "the window did not minimise"
status=0
timeout -k 5 30 "${qarlin[@]}" >"$work/second.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the second start ended with $status, not 1"
wait_until 30 while_running is_active "$frame" || fail "the first window was not raised"
frame_shown || fail "the first window stays minimised"
log "second start ended with 1 and raised the first"

# Where the page tabs and the menu button "选单" are on the screen.
centre_of() { "$python" "$here/read-accessible.py" centre "$pid" "$@" 2>>"$work/read-accessible.log"; }
read_accessible focused "$pid" || fail "the raised frame does not have the keyboard focus (read-accessible.log)"
places=$(centre_of 节目预告 节目预订 选单) || fail "the page tabs or the menu button are not on show (read-accessible.log)"
read -r preview_x preview_y booking_x booking_y menu_x menu_y <<<"$(echo $places)"
log "page tabs at $preview_x,$preview_y and $booking_x,$booking_y; 选单 at $menu_x,$menu_y"

# Bookings as tv.qdx holds them, and how many.
bookings_in_file() { grep -o '<program weekday=' "$data/tv.qdx" 2>/dev/null | wc -l; }
file_holds() { [ "$(bookings_in_file)" -eq "$1" ]; }

# Book the last programme of today (after midnight, so always to come): Tab from the channel tree
# to the day tabs, Down into the day's list, End, Space. Then to 节目预订 and back, and Ctrl+S:
# the page switch refreshes the booked list and must leave the save its work. One burst, so the
# save made a few seconds after a change cannot come first and do Ctrl+S's work.
xdotool key Tab Down End space mousemove "$booking_x" "$booking_y" click 1 \
    mousemove "$preview_x" "$preview_y" click 1 key ctrl+s
read_accessible booked "$pid" || fail "the last row of the day does not read as booked (read-accessible.log)"
import -window root "$shots/booked.png"
wait_until 30 while_running file_holds 1 ||
    fail "Ctrl+S after a visit to 节目预订 did not save the booking: $(cat "$data/tv.qdx" 2>/dev/null)"
log "booked, to 节目预订 and back, Ctrl+S: tv.qdx holds the booking"

# The row above booked as well, and at once 选单 → 更新节目表 (the menu's third item; the menu
# takes the keys while it is open): the update reads tv.qdx again after its download, so the new
# booking must reach the file first. It is over when its reload has put the focus back into the
# channel tree (it was in the day's list) and the frame is alone again.
xdotool key Up space mousemove "$menu_x" "$menu_y" click 1 key Down Down Down Return
read_accessible focused "$pid" || fail "the update did not end with the focus in the channel tree (read-accessible.log)"
wait_until 30 while_running frame_alone_and_active || fail "the frame is not alone and active after the update"
xdotool key ctrl+s
log "booked one more, updated, Ctrl+S"

# Ctrl+Q asks whether to leave; Enter answers "确定" (the default button).
question_active() {
    question=$(xdotool getactivewindow 2>/dev/null) && [ "$question" != "$frame" ] &&
        xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -qx "$question"
}
xdotool key --window "$frame" ctrl+q
wait_until 30 while_running question_active || fail "Ctrl+Q showed no exit question"
import -window root "$shots/exit-question.png"
# Through the server's keyboard into the question, which has the focus: it closes at the key's
# press, before a release sent to its window could reach it.
xdotool key Return
status=0
wait "$first" || status=$?
first=""
[ "$status" -eq 0 ] || fail "qarlin ended with $status, not 0"
log "qarlin ended with 0"
grep -q '<user><week date="[0-9-]*"><channel name="CCTV-1"><program weekday=' "$data/tv.qdx" && file_holds 2 ||
    fail "tv.qdx does not hold the two bookings of CCTV-1: $(cat "$data/tv.qdx" 2>/dev/null)"
log "tv.qdx: $(cat "$data/tv.qdx")"

# A live holder of the data folder's lock that never answers (started, never listening): no
# program starts beside it; a message box says so, and the start ends with 1.
"$build/tests/core/platform/qarlin-test-lock-holder" "$data/Qarlin.lock" >"$work/holder.log" 2>&1 &
holder=$!
wait_until 30 grep -q locked "$work/holder.log" || fail "the lock holder did not take the lock"
start_program 60 "$work/silent.log"
find_box() { box=$(xdotool search --onlyvisible --pid "$pid" --name '^卡林$' 2>/dev/null | head -n 1) && [ -n "$box" ]; }
wait_until 30 while_running find_box || fail "no message box beside a silent holder"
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
wait_until_ready
# Through the server's keyboard (XTEST) into the active frame, with no modifier left down by the
# keys sent to windows before.
xdotool keyup ctrl shift alt
xdotool key Tab Down End space
read_accessible booked "$pid" || fail "the last row of the day does not read as booked (read-accessible.log)"
import -window root "$shots/terminated.png"
# 正在播出 (F5) and 节目表格 (F6) read over AT-SPI: each opens with the keyboard focus in it.
# Escape closes 正在播出 and the frame takes the focus back before F6, a key of the frame's.
xdotool key F5
read_accessible onnow "$pid" || fail "正在播出 does not read its rows (read-accessible.log)"
import -window root "$shots/on-now.png"
xdotool key Escape
read_accessible list-focused "$pid" || fail "the frame did not take the focus back from 正在播出 (read-accessible.log)"
xdotool key F6
read_accessible grid "$pid" || fail "节目表格 does not read its focused cell (read-accessible.log)"
import -window root "$shots/grid.png"
log "正在播出 and 节目表格 read over AT-SPI"
kill -TERM "$pid"
status=0
wait "$first" || status=$?
first=""
[ "$status" -eq 0 ] || fail "qarlin ended by SIGTERM with $status, not 0"
grep -q '<channel name="CCTV-1"><program weekday=' "$data/tv.qdx" ||
    fail "tv.qdx holds no booking of CCTV-1 after SIGTERM: $(cat "$data/tv.qdx" 2>/dev/null)"
log "ended by SIGTERM with 0; tv.qdx saved with the booking"
