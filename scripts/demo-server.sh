# Sourced by the demo scripts and the end-to-end test: starts qarlin-schedule-server on any free
# port of 127.0.0.1 for the listing files of one folder and waits for its URL.
#
#   start_demo_server BUILD WEEK_FOLDER LOG [server options...]
#
# sets $demo_server (its pid) and $demo_url (the archive's URL); returns 1 when it did not start.
# The caller stops it (stop_demo_server); options such as --lifetime-ms make it end by itself too.
start_demo_server() {
    local build=$1 week=$2 log=$3
    shift 3
    "$build/tools/schedule-server/qarlin-schedule-server" --port 0 --folder "$week" "$@" >"$log" 2>&1 &
    demo_server=$!
    demo_url=""
    for _ in $(seq 1 100); do
        demo_url=$(sed -n 's/^serving \(http:[^ ]*\).*/\1/p' "$log")
        [ -n "$demo_url" ] && return 0
        kill -0 "$demo_server" 2>/dev/null || break
        sleep 0.1
    done
    echo "the schedule server did not start:" >&2
    cat "$log" >&2
    return 1
}

stop_demo_server() {
    if [ -n "${demo_server:-}" ]; then
        kill "$demo_server" 2>/dev/null || true
        wait "$demo_server" 2>/dev/null || true
        demo_server=""
    fi
}

# Writes a settings file Qarlin/Qarlin.conf under CONFIG_HOME that points at URL with no proxy.
write_demo_settings() {
    local config_home=$1 url=$2
    mkdir -p "$config_home/Qarlin"
    printf '[General]\nScheduleArchiveUrl=%s\nCarrierProxy=\n' "$url" >"$config_home/Qarlin/Qarlin.conf"
}
