# Sourced by the end-to-end scripts: a desktop session of their own, each piece waited for by what
# it reports rather than by sleeping, and each logging into a folder of the caller's:
#
#   session_start LOG_FOLDER [--a11y] [--wm]   X display, session bus, accessibility bus, openbox
#   session_stop                               ends them in reverse order
#   session_dump_logs FOLDER...                every *.log there, for a failed run's output
#   session_cleanup STATUS WHO WORK [PID...]   a script's EXIT trap: ends PIDs, the demo server and
#                                              the session, shows WORK's logs after a failure
#                                              (STATUS not 0) and removes WORK
#   wait_until SECONDS COMMAND...              polls COMMAND until it succeeds; 1 at the deadline
#   session_noon_zone                          a zone where it is now between 12:00 and 13:00
#   start_bounded SECONDS LOG COMMAND...       COMMAND in the background under `timeout`; sets
#                                              $started (the timeout) and $started_pid (COMMAND)
#
# Xvfb picks a free display number itself and writes it to a pipe once it takes clients
# (-displayfd), so sessions started side by side never race for one; it does not reset when its
# last client leaves (-noreset), which would drop a client still connecting, such as the window
# manager after the accessibility bus's launcher has looked at the display. The accessibility bus is
# waited for without asking for it: a call to org.a11y.Bus before the launcher here owns the name
# makes the session bus start the launcher of its service file, which turns accessibility off, and
# Qt reads that switch only once, at its start.

# Runs COMMAND every 50 ms until it succeeds (0) or SECONDS have passed (1).
wait_until() {
    local seconds=$1
    shift
    local deadline=$((${EPOCHREALTIME//[!0-9]/} + seconds * 1000000))
    until "$@"; do
        [ "${EPOCHREALTIME//[!0-9]/}" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# An Etc/GMT zone where the local time is now 12:xx: midnight (a new day, a new week on Monday) is
# at least eleven hours away whenever the test runs. (Etc/GMT-N is N hours east of Greenwich.)
session_noon_zone() {
    local offset=$((12 - 10#$(date -u +%H)))
    if [ "$offset" -ge 0 ]; then echo "Etc/GMT-$offset"; else echo "Etc/GMT+$((-offset))"; fi
}

# `timeout` bounds the command; the shell it starts writes its pid, which exec hands on.
start_bounded() {
    local seconds=$1 log=$2
    shift 2
    mkfifo "$session_logs/pid.fifo"
    timeout -k 5 "$seconds" bash -c 'echo $$ >&3; exec 3>&-; exec "$@"' "$1" "$@" 3>"$session_logs/pid.fifo" >"$log" 2>&1 &
    started=$!
    started_pid=$(session_read_fifo "$session_logs/pid.fifo" 30) || session_fail "$1 did not start" || return 1
}

session_fail() {
    echo "desktop-session: $*" >&2
    return 1
}

# Reads one line that a starting process writes to the FIFO (its display number or bus address);
# fails when the process ends first or says nothing within SECONDS.
session_read_fifo() {
    local fifo=$1 seconds=$2 line=""
    read -r -t "$seconds" line <"$fifo" || true
    rm -f "$fifo"
    [ -n "$line" ] && echo "$line"
}

session_start_display() {
    local cookie number
    cookie=$(mcookie)
    export XAUTHORITY="$session_logs/Xauthority"
    # The server takes every cookie of its file whatever display the entry names; the clients'
    # entry follows once the display is known.
    xauth -q -f "$XAUTHORITY" add :0 . "$cookie" 2>>"$session_logs/xvfb.log"
    mkfifo "$session_logs/display.fifo"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -auth "$XAUTHORITY" \
        3>"$session_logs/display.fifo" >"$session_logs/xvfb.log" 2>&1 &
    session_xvfb=$!
    number=$(session_read_fifo "$session_logs/display.fifo" 30) || session_fail "Xvfb did not start" || return 1
    xauth -q -f "$XAUTHORITY" add ":$number" . "$cookie"
    export DISPLAY=":$number"
    echo "display $DISPLAY" >>"$session_logs/session.log"
}

session_start_bus() {
    local address
    mkfifo "$session_logs/bus.fifo"
    dbus-daemon --session --nofork --print-address=3 3>"$session_logs/bus.fifo" >"$session_logs/dbus.log" 2>&1 &
    session_dbus=$!
    address=$(session_read_fifo "$session_logs/bus.fifo" 30) || session_fail "the session bus did not start" ||
        return 1
    export DBUS_SESSION_BUS_ADDRESS="$address"
}

session_a11y_enabled() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Get org.a11y.Status IsEnabled 2>/dev/null | grep -q true
}

session_start_a11y() {
    local launcher="" candidate
    for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
        [ -x "$candidate" ] && launcher=$candidate && break
    done
    [ -n "$launcher" ] ||
        session_fail "at-spi-bus-launcher is missing (at-spi2-core, scripts/install-deps)" || return 1
    "$launcher" --launch-immediately --a11y=1 >"$session_logs/a11y-bus.log" 2>&1 &
    session_launcher=$!
    gdbus wait --session --timeout 30 org.a11y.Bus >>"$session_logs/a11y-bus.log" 2>&1 ||
        session_fail "the accessibility bus did not start" || return 1
    session_a11y_enabled || session_fail "the accessibility bus is there, but accessibility is off" || return 1
}

# A window manager names its window on the root once it has taken the screen; windows mapped from
# then on are managed.
session_wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

session_start_wm() {
    openbox --sm-disable >"$session_logs/openbox.log" 2>&1 &
    session_wm=$!
    wait_until 30 session_wm_ready || session_fail "openbox did not take the screen" || return 1
}

session_start() {
    session_logs=$1
    shift
    session_xvfb="" session_dbus="" session_launcher="" session_wm=""
    local tool
    for tool in Xvfb xauth mcookie dbus-daemon gdbus xprop; do
        command -v "$tool" >/dev/null ||
            session_fail "$tool is missing (scripts/install-deps)" || return 1
    done
    # The session's runtime folder, so the accessibility bus's socket is its own too.
    export XDG_RUNTIME_DIR="$session_logs/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    session_start_display || return 1
    session_start_bus || return 1
    local option
    for option in "$@"; do
        case $option in
        --a11y) session_start_a11y || return 1 ;;
        --wm) session_start_wm || return 1 ;;
        esac
    done
}

session_stop() {
    local pid
    for pid in "${session_wm:-}" "${session_launcher:-}" "${session_dbus:-}" "${session_xvfb:-}"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    session_xvfb="" session_dbus="" session_launcher="" session_wm=""
}

session_dump_logs() {
    local folder f
    for folder in "$@"; do
        for f in "$folder"/*.log; do
            [ -s "$f" ] || continue
            echo "--- $(basename "$f")" >&2
            tail -n 200 "$f" >&2
        done
    done
}

session_cleanup() {
    local status=$1 who=$2 work=$3 pid
    shift 3
    set +e # a process that has ended already must not cut the cleanup short
    for pid in "$@"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    stop_demo_server
    session_stop
    wait 2>/dev/null
    if [ "$status" -ne 0 ]; then
        echo "$who: the logs of the run:" >&2
        session_dump_logs "$work"
    fi
    rm -rf "$work"
}
