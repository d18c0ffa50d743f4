#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks the desktop integration there:
# both programs, the desktop entry (desktop-file-validate), the icon it names, the AppStream
# metainfo (appstreamcli validate) and the systemd user unit that runs the reminders. A third
# argument names the prefix folder (a random ending is added), to install where the path holds
# characters that the unit must quote or escape.
set -euo pipefail
build=$1
app_id=$2
source "$(dirname "$0")/installed-checks.sh"
prefix=$(mktemp -d "${TMPDIR:-/tmp}/${3:-qarlin-prefix}.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" || {
    cat "$prefix/install.log" >&2
    fail "cmake --install failed"
}

for program in qarlin qarlin-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done
check_desktop_files "$prefix/share" "$app_id"
# The unit runs this prefix's qarlin-cli, not the configured one's.
check_remind_unit "$prefix/share/systemd/user/qarlin-remind.service" "$prefix/bin/qarlin-cli"
check_start_libraries "$prefix/bin" "$prefix"
echo "check-installed-files: all in place and valid"
