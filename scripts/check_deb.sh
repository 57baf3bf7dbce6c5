#!/usr/bin/env bash
# Builds the Debian package from a build folder, installs it as a user would
# (apt-get install ./shelfmark_*.deb, which brings in what it needs), starts the installed
# program headless and finds its window, then removes the package and checks nothing is left.
#   check_deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: check_deb.sh BUILD_DIR}" && pwd)

if [ "$(id -u)" -ne 0 ]; then
    echo "== package check skipped: installing a package needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' shelfmark 2>/dev/null | grep -q 'install ok installed'; then
    echo "== package check skipped: a shelfmark package is already installed here, and the" \
        "check would remove it"
    exit 0
fi

start=$(date +%s)
work=$(mktemp -d)
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300)

echo "== package: build"
rm -f "$build"/shelfmark_*.deb
(cd "$build" && cpack -G DEB > "$work/cpack.log") || {
    cat "$work/cpack.log"
    fail "cpack could not build the package"
}
debs=("$build"/shelfmark_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one shelfmark_*.deb in $build"
deb=${debs[0]}
dpkg-deb -f "$deb" Package Version Depends

echo "== package: install $(basename "$deb")"
"${apt[@]}" install "$deb" > "$work/install.log" 2>&1 || {
    cat "$work/install.log"
    fail "apt-get install failed"
}
files=$(dpkg -L shelfmark)

echo "== package: installed files"
desktop-file-validate /usr/share/applications/org.shelfmark.ShelfMark.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.shelfmark.ShelfMark.metainfo.xml
shelfmark-export --help | grep -q '^SYNOPSIS' || fail "shelfmark-export --help"

echo "== package: start it as the desktop entry does"
export HOME=$work/home QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime
unset XDG_DATA_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/org.shelfmark.ShelfMark.desktop)
report=$(cd / && SHELFMARK_SELF_CHECK=1 $exec_line 2> "$work/start.err") || {
    cat "$work/start.err" >&2
    fail "the installed program did not start: $report"
}
echo "$report"
grep -q '^window: "ShelfMark for Windows 1.1" shown$' <<< "$report" || fail "no window"
grep -qx 'help: /usr/share/shelfmark/help/shelfmark.qhc (found)' <<< "$report" \
    || fail "the installed help is not found"
[ -f "$HOME/.local/share/shelfmark/BOOK.DAT" ] || fail "no catalogue in ~/.local/share/shelfmark"

# Without the self check it waits for the user; it must still be up a little later.
(cd / && exec $exec_line) > "$work/run.log" 2>&1 &
pid=$!
for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$pid" 2>/dev/null || { cat "$work/run.log"; fail "the program ended by itself"; }
    sleep 0.3
done
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

echo "== package: remove"
"${apt[@]}" remove shelfmark > "$work/remove.log" 2>&1 || {
    cat "$work/remove.log"
    fail "apt-get remove failed"
}
if dpkg-query -W -f='${Status}' shelfmark 2>/dev/null | grep -q 'installed'; then
    fail "shelfmark is still installed: $(dpkg-query -W -f='${Status}' shelfmark)"
fi
while read -r path; do
    [ -f "$path" ] && fail "$path is left after removal"
done <<< "$files"
[ ! -e /usr/share/shelfmark ] || fail "/usr/share/shelfmark is left after removal"

echo "== package check passed in $(($(date +%s) - start)) s"
