#!/usr/bin/env bash
# Makes the Debian package from the build tree (cpack), checks its control fields and file list
# and lintian's verdict, unpacks it into a throw-away root and runs what it installed there:
# both programs' --version, `qarlin-cli now` on a sample week, `qarlin-cli remind` in a private
# session bus until its notification module is loaded, and the desktop file validators.
#   check-package.sh CPACK BUILD APP_ID VERSION SAMPLE_WEEK BUILT_CLI
# Exits 77 (skipped) when a tool it needs is missing; without lintian it checks the rest first.
set -euo pipefail
cpack=$1
build=$2
app_id=$3
version=$4
sample_week=$5
built_cli=$6
source "$(dirname "$0")/installed-checks.sh"
export LC_ALL=C.UTF-8 # the programs' own sentences in English, whatever the session's language

for tool in dpkg dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file dbus-run-session desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "check-package: skipped: $tool is missing (scripts/install-deps installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack failed"
}
architecture=$(dpkg --print-architecture)
deb="$work/out/qarlin_${version}_$architecture.deb"
[ -f "$deb" ] || fail "no ${deb##*/}; cpack made: $(ls "$work/out")"

# --- control fields
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = qarlin ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not the project's $version"
[ "$(field Architecture)" = "$architecture" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = video ] || fail "Section: $(field Section)"
field Maintainer | grep -Eqx '[^<>]+ <[^@<> ]+@[^@<> ]+>' || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
# Each shared library that a program or one of its modules links (libcurl, minizip) is a dependency; nothing
# that only building needs is one.
depends=$(field Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6svg6 libqt6dbus6 \
    zlib1g libcurl4 libminizip1 libexpat1; do
    grep -Eq "(^|, )${package//+/\\+}( \(|,|$)" <<<"$depends" || fail "Depends names no $package: $depends"
done
depends_names=$(sed 's/[,|]/\n/g' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
if grep -Ex '.*-dev|.*-dev-tools|cmake|ninja-build|build-essential|make|(gcc|g\+\+|clang)(-[0-9]+)?|pkg-config' \
    <<<"$depends_names"; then
    fail "Depends names build tools: $depends"
fi
# Nothing runs at install or removal (a module below lib/ would draw in ldconfig calls).
controls=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$controls" = "control md5sums " ] || fail "the control archive holds $controls"

# --- the file list: every file expected, each once, and nothing else
expected=(
    "usr/bin/qarlin" "usr/bin/qarlin-cli"
    "usr/lib/([^/]+/)?qarlin/libqarlin-desktop-notifications\\.so"
    "usr/lib/([^/]+/)?qarlin/libqarlin-transfer\\.so"
    "usr/lib/systemd/user/qarlin-remind\\.service"
    "usr/share/applications/$app_id\\.desktop" "usr/share/metainfo/$app_id\\.metainfo\\.xml"
    "usr/share/icons/hicolor/scalable/apps/$app_id\\.svg"
    "usr/share/man/man1/qarlin\\.1\\.gz" "usr/share/man/man1/qarlin-cli\\.1\\.gz"
    "usr/share/doc/qarlin/copyright" "usr/share/doc/qarlin/changelog\\.gz"
)
# "MODE OWNER PATH" of every entry that is no folder.
listing=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub("^\\./", "", $6); print $1, $2, $6 }')
files=$(awk '{ print $3 }' <<<"$listing")
for pattern in "${expected[@]}"; do
    [ "$(grep -Ecx "$pattern" <<<"$files")" = 1 ] || fail "not one file matches $pattern in: $files"
done
while read -r file; do
    matched=""
    for pattern in "${expected[@]}"; do
        grep -Eqx "$pattern" <<<"$file" && matched=yes
    done
    [ -n "$matched" ] || fail "the package holds an unexpected file $file"
done <<<"$files"
while read -r mode owner file; do
    [ "$owner" = root/root ] || fail "$file belongs to $owner"
    case $file in
    usr/bin/*) want=-rwxr-xr-x ;;
    *) want=-rw-r--r-- ;;
    esac
    [ "$mode" = "$want" ] || fail "$file has the mode $mode, not $want"
done <<<"$listing"

# --- lintian: no error and no warning
lintian_missing=""
if command -v lintian >/dev/null; then
    verdict=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian finds errors or warnings: $verdict"
else
    lintian_missing=yes
fi

# --- the package installed into a throw-away root
root="$work/root"
dpkg --extract "$deb" "$root"
cli="$root/usr/bin/qarlin-cli"
[ "$("$cli" --version)" = "qarlin-cli $version" ] || fail "qarlin-cli --version says: $("$cli" --version)"
gui_version=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/qarlin" --version)
[ "$gui_version" = "qarlin $version" ] || fail "qarlin --version says: $gui_version"

zcat "$root/usr/share/doc/qarlin/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog --file "$work/changelog" --show-field Version)" = "$version" ] ||
    fail "the changelog's latest entry is not $version"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo names no release $version"
# Every command and option that a program's --help lists has its entry in its manual page.
man_entries() { # the lines after .TP, without fonts and quotes
    zcat "$root/usr/share/man/man1/$1.1.gz" | awk 'previous == ".TP" { print } { previous = $0 }' |
        sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/^\.B[IR]* //' -e 's/"//g'
}
check_manual_page() {
    local program=$1 help=$2 entries commands options name
    entries=$(man_entries "$program")
    commands=$(sed -n '/^Commands:/,/^$/s/^  \([a-z]\+\).*/\1/p' <<<"$help")
    options=$(sed -n 's/^  \(-[a-zA-Z], \)\?\(--[a-z-]\+\).*/\2/p' <<<"$help")
    [ -n "$options" ] || fail "cannot read the options of $program --help"
    for name in $commands; do
        grep -Eq "^$name( |$)" <<<"$entries" || fail "the manual page $program.1 describes no command $name"
    done
    for name in $options; do
        grep -E '^-' <<<"$entries" | grep -Eq "(^| )$name( |$)" ||
            fail "the manual page $program.1 describes no option $name"
    done
}
help=$("$cli" --help)
grep -q '^Commands:' <<<"$help" || fail "qarlin-cli --help lists no commands"
check_manual_page qarlin-cli "$help"
check_manual_page qarlin "$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/qarlin" --help)"

# The translations are in the program: its sentences are Chinese in a Chinese locale.
unknown=$(LC_ALL=zh_CN.UTF-8 "$cli" no-such-command 2>&1) && fail "qarlin-cli takes an unknown command"
grep -q '没有命令' <<<"$unknown" || fail "qarlin-cli speaks no Chinese in zh_CN.UTF-8: $unknown"

# A sample week: what is on the air, as the build's own qarlin-cli says it.
data="$work/data"
"$sample_week" --week 2011-04-11 "$data/programs/2011-4-11"
at=(--data-dir "$data" --tz Asia/Shanghai --now "2011-04-13 20:00")
now=$("$cli" "${at[@]}" now) || fail "qarlin-cli now failed"
[ "$(wc -l <<<"$now")" = 93 ] || fail "qarlin-cli now shows not 93 channels: $now"
[ "$now" = "$("$built_cli" "${at[@]}" now)" ] || fail "the installed qarlin-cli now differs from the built one's"
# The next programme of the first channel, booked (tv.qdx written with the linked-in pugixml).
next=$(sed -n '1s/.*next: \([0-9:]\+\).*/\1/p' <<<"$now")
[ -n "$next" ] || fail "no next programme in: $(head -1 <<<"$now")"
"$cli" "${at[@]}" book CCTV-1 3 "$next" >/dev/null || fail "qarlin-cli book CCTV-1 3 $next failed"

# remind on a private session bus, until it says it reminds: it has loaded its module by then.
# The helper ends it (SIGTERM, as systemd does) and exits with its status.
remind_log="$work/remind.log"
dbus-run-session -- "$(dirname "$0")/remind-until-ready.sh" "$remind_log" "$cli" "${at[@]}" remind ||
    fail "qarlin-cli remind did not run to its end: $(cat "$remind_log")"
grep -q 'reminding of 1 booked programmes' "$remind_log" || fail "qarlin-cli remind says: $(cat "$remind_log")"

# An update opens the transfer module from where the package puts it: libcurl's own reason for
# an address that cannot be reached (port 0: nothing is sent anywhere), not a module that is missing.
update_log="$work/update.log"
"$cli" "${at[@]}" update --quiet --url http://127.0.0.1:0/none.zip >"$update_log" 2>&1 &&
    fail "an update from port 0 succeeded: $(cat "$update_log")"
grep -q "Couldn't connect" "$update_log" || fail "the installed update did not reach libcurl: $(cat "$update_log")"

check_desktop_files "$root/usr/share" "$app_id"
check_remind_unit "$root/usr/lib/systemd/user/qarlin-remind.service" /usr/bin/qarlin-cli "$cli" "$work"
check_start_libraries "$root/usr/bin" "$root/usr/lib"

if [ -n "$lintian_missing" ]; then
    echo "check-package: skipped lintian, which is missing (scripts/install-deps installs it); the rest passed"
    exit 77
fi
echo "check-package: ${deb##*/} is complete and installs working programs"
