# shellcheck shell=bash
# Checks of an installed Qarlin, shared by the install test and the package test (sourced).
# Each takes the folders it looks at, so that a tree under a temporary prefix and a package
# unpacked into a throw-away root are checked alike.

fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

# The desktop entry (desktop-file-validate), the icon it names and the AppStream metainfo
# (appstreamcli validate) under DATA_DIR (the share folder).
check_desktop_files() {
    local data_dir=$1 app_id=$2
    local desktop="$data_dir/applications/$app_id.desktop"
    local metainfo="$data_dir/metainfo/$app_id.metainfo.xml"
    local icon="$data_dir/icons/hicolor/scalable/apps/$app_id.svg"
    local file
    for file in "$desktop" "$metainfo" "$icon"; do
        [ -s "$file" ] || fail "${file#"$data_dir"/} is missing"
    done

    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app_id.desktop"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $app_id.metainfo.xml"

    # The entry starts the installed program and names the installed icon.
    grep -qx "Exec=qarlin" "$desktop" || fail "the desktop entry does not start qarlin"
    grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry names another icon"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $app_id.desktop"
    grep -q "<svg" "$icon" || fail "the icon is no SVG"
}

# PATH as the inside of one quoted word of a unit's command line: "\\" and '"' escaped, "%" and
# "$" doubled.
systemd_word() {
    local word=$1
    word=${word//\\/\\\\}
    word=${word//\"/\\\"}
    word=${word//%/%%}
    word=${word//\$/\$\$}
    printf '%s' "$word"
}

# The user unit UNIT runs `CLI remind` (CLI as the unit names it) and can be enabled;
# systemd-analyze, where there is one, reads it as systemd would. When the unit names a place
# the program is not installed at yet (an unpacked package), RUNNABLE_CLI is where it is now and
# the copy that systemd-analyze reads, naming that, goes into SCRATCH_DIR.
check_remind_unit() {
    local unit=$1 cli=$2 runnable_cli=${3:-$2} scratch_dir=${4:-}
    [ -s "$unit" ] || fail "${unit##*/} is missing"
    [ "$(grep -c '^ExecStart=' "$unit")" = 1 ] || fail "the unit has not exactly one ExecStart"
    grep -qxF "ExecStart=\"$(systemd_word "$cli")\" remind" "$unit" ||
        fail "the unit does not start $cli remind: $(grep '^ExecStart=' "$unit")"
    grep -qx "WantedBy=default.target" "$unit" || fail "the unit cannot be enabled for the user's session"
    [ -x "$runnable_cli" ] || fail "$runnable_cli, which the unit starts, is missing"
    if ! command -v systemd-analyze >/dev/null; then
        echo "${0##*/}: no systemd-analyze here; the unit was checked by its lines only"
        return
    fi
    local verified=$unit
    if [ "$runnable_cli" != "$cli" ]; then
        verified=$scratch_dir/${unit##*/}
        sed "s|^ExecStart=.*|ExecStart=\"$(systemd_word "$runnable_cli")\" remind|" "$unit" >"$verified"
    fi
    systemd-analyze verify "$verified" || fail "systemd-analyze rejects ${unit##*/}"
}

# Only a download or an archive needs libcurl and minizip: the programs in BIN_DIR open the
# transfer module, which links them, then, not at start. pugixml is linked in, and of the command line only remind opens Qt D-Bus (through its
# module, found under MODULE_ROOT).
check_start_libraries() {
    local bin_dir=$1 module_root=$2
    needed_by() {
        local needed
        needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
        [ -n "$needed" ] || fail "cannot read the libraries ${1##*/} needs"
        echo "$needed"
    }
    if needed_by "$bin_dir/qarlin" | grep -E '^lib(curl|minizip|pugixml)'; then
        fail "qarlin loads the download or XML libraries at start"
    fi
    if needed_by "$bin_dir/qarlin-cli" | grep -E '^lib(curl|minizip|pugixml|Qt6DBus|dbus-1)'; then
        fail "qarlin-cli loads the download, XML or D-Bus libraries at start"
    fi
    local module
    module=$(find "$module_root" -name 'libqarlin-desktop-notifications.so')
    [ -n "$module" ] || fail "the desktop notifications module is not installed"
    # grep reads all its input: with -q it could end first, and pipefail would count that SIGPIPE.
    needed_by "$module" | grep '^libQt6DBus' >/dev/null || fail "${module#"$module_root"/} is not the D-Bus scheduler"
    module=$(find "$module_root" -name 'libqarlin-transfer.so')
    [ -n "$module" ] || fail "the transfer module is not installed"
    needed_by "$module" | grep '^libcurl' >/dev/null || fail "${module#"$module_root"/} is not the download engine"
}
