#!/usr/bin/env bash
# Builds the Debian package from a build folder and holds it to lintian; installs it as a user
# would (apt-get install ./shelfmark_*.deb, which brings in what it needs); starts the
# installed program headless, from its desktop entry with a catalogue as a file manager
# passes it, and natively on Wayland; checks that the file type names a BOOK.DAT and has its
# icon, and that the installed help's text doubles at the desktop's scale factor 2; then
# removes the package and checks nothing is left.
#   check_deb.sh BUILD_DIR
# Where the check cannot run here it says so and exits 0, except under CI=true, where that is
# a failure: a green CI run must mean the package was checked.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:?usage: check_deb.sh BUILD_DIR}" && pwd)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
cannot_run() {
    [ "${CI:-}" != true ] || fail "the package check cannot run: $*"
    echo "== package check not run: $*"
    exit 0
}
if [ "$(id -u)" -ne 0 ]; then
    cannot_run "installing a package needs root"
fi
if dpkg-query -W -f='${Status}' shelfmark 2>/dev/null | grep -q 'install ok installed'; then
    cannot_run "a shelfmark package is already installed here, and the check would remove it"
fi

start=$(date +%s)
work=$(mktemp -d)
pid=
installed=
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300)
# A failed check still takes its package away again, so that the next run can install it.
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    [ -z "$installed" ] || "${apt[@]}" remove shelfmark > /dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

echo "== package: build"
rm -f "$build"/shelfmark_*.deb
(cd "$build" && cpack -G DEB > "$work/cpack.log") || {
    cat "$work/cpack.log"
    fail "cpack could not build the package"
}
debs=("$build"/shelfmark_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one shelfmark_*.deb in $build"
deb=${debs[0]}
dpkg-deb -f "$deb" Package Version Depends Recommends

echo "== package: lintian"
# Notes below warnings (info, pedantic) are shown but pass.
linted=0
lintian --fail-on error,warning --display-info --pedantic "$deb" > "$work/lintian.log" 2>&1 \
    || linted=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
[ "$linted" = 0 ] || fail "lintian found an error or a warning"
# Notes the package once had and must not have again.
! grep -E ': binary-has-unneeded-section ' "$work/lintian.log" \
    || fail "a packaged program keeps a section it does not need"

echo "== package: install $(basename "$deb")"
installed=yes
"${apt[@]}" install "$deb" > "$work/install.log" 2>&1 || {
    cat "$work/install.log"
    fail "apt-get install failed"
}
files=$(dpkg -L shelfmark)

echo "== package: installed files"
entry=/usr/share/applications/org.shelfmark.ShelfMark.desktop
desktop-file-validate "$entry"
appstreamcli validate --pedantic --no-net /usr/share/metainfo/org.shelfmark.ShelfMark.metainfo.xml
shelfmark-export --help | grep -q '^Usage: shelfmark-export' || fail "shelfmark-export --help"
# As over ssh: no display, and none asked of Qt.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM shelfmark --help | grep -q '^Usage: ' \
    || fail "shelfmark --help without a display"
for page in shelfmark shelfmark-desktop shelfmark-export; do
    man -w "$page" > /dev/null 2>&1 || fail "man $page finds no page"
done

echo "== package: the file type of a catalogue"
mkdir -p "$work/stick"
printf '%-999s' 'A title on the stick' > "$work/stick/BOOK.DAT"
printf '%-999s' 'Copied from a FAT medium' > "$work/stick/book.dat"
type=application/x-shelfmark-catalogue
for name in BOOK.DAT book.dat; do
    found=$(XDG_UTILS_DEBUG_LEVEL=0 xdg-mime query filetype "$work/stick/$name")
    [ "$found" = "$type" ] || fail "xdg-mime calls $name \"$found\", not $type"
done
grep -q "^$type=org.shelfmark.ShelfMark.desktop;" /usr/share/applications/mimeinfo.cache \
    || fail "the desktop does not offer ShelfMark for $type"
# Its own icon, which the package brings, at every size the desktop's theme lists.
icon=application-x-shelfmark-catalogue
grep -qx "$type:$icon" /usr/share/mime/icons || fail "the file type names no icon of its own"
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256 scalable; do
    ls /usr/share/icons/hicolor/$size/mimetypes/$icon.* > /dev/null 2>&1 \
        || fail "no $size icon for the file type"
done

echo "== package: start it as the desktop entry does"
export HOME=$work/home QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime
unset XDG_DATA_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
program=${exec_line% %f}
[ "$program %f" = "$exec_line" ] || fail "the entry does not take a file: Exec=$exec_line"
report=$(cd / && $program --self-check 2> "$work/start.err") || {
    cat "$work/start.err" >&2
    fail "the installed program did not start: $report"
}
echo "$report"
grep -q '^window: "ShelfMark for Windows 1.1" shown$' <<< "$report" || fail "no window"
grep -qx 'help: /usr/share/shelfmark/help/shelfmark.qhc (found)' <<< "$report" \
    || fail "the installed help is not found"
[ -f "$HOME/.local/share/shelfmark/BOOK.DAT" ] || fail "no catalogue in ~/.local/share/shelfmark"

# Without the self check it waits for the user; it must still be up a little later, working
# in the folder of the file it was given, with that file open.
(cd / && exec $program "$work/stick/book.dat") > "$work/run.log" 2>&1 &
pid=$!
opened=
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || { cat "$work/run.log"; fail "the program ended by itself"; }
    if [ "$(readlink "/proc/$pid/cwd")" = "$work/stick" ] \
        && find "/proc/$pid/fd" -lname "$work/stick/book.dat" | grep -q .; then
        opened=yes
        break
    fi
    sleep 0.1
done
[ -n "$opened" ] || fail "the program started from the entry with a file is not working on it"
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

echo "== package: the installed help at the desktop's scale factor 2"
bash "$root/tests/help/help_text_scale.sh" "$build/tests/help_text_scale" \
    /usr/share/shelfmark/help/shelfmark.qhc || fail "the installed help's text does not scale"

echo "== package: natively on Wayland"
bash "$root/tests/wayland/on_wayland.sh" /usr/bin/shelfmark || fail "the start on Wayland"
bash "$root/tests/wayland/title_bars.sh" /usr/bin/shelfmark || fail "the title bars on Wayland"

echo "== package: remove"
"${apt[@]}" remove shelfmark > "$work/remove.log" 2>&1 || {
    cat "$work/remove.log"
    fail "apt-get remove failed"
}
installed=
if dpkg-query -W -f='${Status}' shelfmark 2>/dev/null | grep -q 'installed'; then
    fail "shelfmark is still installed: $(dpkg-query -W -f='${Status}' shelfmark)"
fi
while read -r path; do
    [ -f "$path" ] && fail "$path is left after removal"
done <<< "$files"
[ ! -e /usr/share/shelfmark ] || fail "/usr/share/shelfmark is left after removal"
! grep -q "$type" /usr/share/mime/globs2 2>/dev/null || fail "the file type is left after removal"

echo "== package check passed in $(($(date +%s) - start)) s"
