#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks the desktop integration there:
# both programs, the desktop entry (desktop-file-validate), the icon it names, the AppStream
# metainfo (appstreamcli validate) and the systemd user unit that runs the reminders. A third
# argument names the prefix folder (a random ending is added), to install where the path holds
# characters that the unit must quote or escape.
set -euo pipefail
build=$1
app_id=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/${3:-qarlin-prefix}.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "check-installed-files: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" || {
    cat "$prefix/install.log" >&2
    fail "cmake --install failed"
}

for program in qarlin qarlin-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done
desktop="$prefix/share/applications/$app_id.desktop"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
icon="$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"
for file in "$desktop" "$metainfo" "$icon"; do
    [ -s "$file" ] || fail "${file#"$prefix"/} is missing"
done

desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app_id.desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $app_id.metainfo.xml"

# The entry starts the installed program and names the installed icon.
grep -qx "Exec=qarlin" "$desktop" || fail "the desktop entry does not start qarlin"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry names another icon"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
grep -q "<svg" "$icon" || fail "the icon is no SVG"

# The user unit runs the installed qarlin-cli (this prefix's, not the configured one) and can be
# enabled: systemd-analyze, where there is one, reads it as systemd would.
unit="$prefix/share/systemd/user/qarlin-remind.service"
[ -s "$unit" ] || fail "share/systemd/user/qarlin-remind.service is missing"
[ "$(grep -c '^ExecStart=' "$unit")" = 1 ] || fail "the unit has not exactly one ExecStart"
# One quoted word, as systemd reads it: "\" and '"' escaped, "%" and "$" doubled.
program=$prefix/bin/qarlin-cli
program=${program//\\/\\\\}
program=${program//\"/\\\"}
program=${program//%/%%}
program=${program//\$/\$\$}
grep -qxF "ExecStart=\"$program\" remind" "$unit" ||
    fail "the unit does not start $prefix/bin/qarlin-cli remind: $(grep '^ExecStart=' "$unit")"
grep -qx "WantedBy=default.target" "$unit" || fail "the unit cannot be enabled for the user's session"
if command -v systemd-analyze >/dev/null; then
    systemd-analyze verify "$unit" || fail "systemd-analyze rejects qarlin-remind.service"
else
    echo "check-installed-files: no systemd-analyze here; the unit was checked by its lines only"
fi

# Only a download needs libcurl and minizip: the programs open them then, not at start. pugixml is
# linked in, and of the command line only remind opens Qt D-Bus (through its module).
needed_by() {
    local needed
    needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [ -n "$needed" ] || fail "cannot read the libraries ${1#"$prefix"/} needs"
    echo "$needed"
}
if needed_by "$prefix/bin/qarlin" | grep -E '^lib(curl|minizip|pugixml)'; then
    fail "bin/qarlin loads the download or XML libraries at start"
fi
if needed_by "$prefix/bin/qarlin-cli" | grep -E '^lib(curl|minizip|pugixml|Qt6DBus|dbus-1)'; then
    fail "bin/qarlin-cli loads the download, XML or D-Bus libraries at start"
fi
module=$(find "$prefix" -name 'libqarlin-desktop-notifications.so')
[ -n "$module" ] || fail "the desktop notifications module is not installed"
# grep reads all its input: with -q it could end first, and pipefail would count that SIGPIPE.
needed_by "$module" | grep '^libQt6DBus' >/dev/null || fail "${module#"$prefix"/} is not the D-Bus scheduler"
echo "check-installed-files: all in place and valid"
