#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that every file lands in its usual
# place, and that the desktop launcher makes the user's catalogue folder and starts the
# installed program there, which finds its installed help.
#   install_tree.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" > "$work/install.log" || {
    cat "$work/install.log"
    exit 1
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

for file in bin/shelfmark bin/shelfmark-export bin/shelfmark-desktop; do
    [ -x "$prefix/$file" ] || fail "$file is not an installed program"
done
for file in share/shelfmark/help/shelfmark.qhc share/shelfmark/help/shelfmark.qch \
    share/applications/org.shelfmark.ShelfMark.desktop \
    share/metainfo/org.shelfmark.ShelfMark.metainfo.xml \
    share/icons/hicolor/scalable/apps/org.shelfmark.ShelfMark.svg \
    share/man/man1/shelfmark-export.1; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done

# Starts the installed launcher with the given XDG_DATA_HOME ("-" for none) and a HOME of its
# own; prints what the program reported.
launch() {
    local home=$work/home
    mkdir -p "$home"
    local env=(env -u XDG_DATA_HOME HOME="$home" SHELFMARK_SELF_CHECK=1 QT_QPA_PLATFORM=offscreen)
    [ "$1" = - ] || env+=(XDG_DATA_HOME="$1")
    # Started from elsewhere, as a desktop would: the launcher picks the folder.
    (cd / && "${env[@]}" "$prefix/bin/shelfmark-desktop") 2> "$work/launch.err" || {
        cat "$work/launch.err" >&2
        fail "the launcher or the program failed (XDG_DATA_HOME=$1)"
    }
}

check_folder() {
    local folder=$1 report=$2
    [ -f "$folder/BOOK.DAT" ] || fail "no catalogue in $folder: $report"
    grep -q '^window: "ShelfMark for Windows 1.1" shown$' <<< "$report" || fail "no window: $report"
    grep -qx "help: $prefix/share/shelfmark/help/shelfmark.qhc (found)" <<< "$report" \
        || fail "the installed help is not the one found: $report"
}

report=$(launch "$work/data")
check_folder "$work/data/shelfmark" "$report"

report=$(launch -)
check_folder "$work/home/.local/share/shelfmark" "$report"

# A relative XDG_DATA_HOME is to be ignored (XDG Base Directory rules), not made under /.
rm -rf "$work/home/.local"
report=$(launch relative/data)
check_folder "$work/home/.local/share/shelfmark" "$report"
[ ! -e /relative ] || fail "a relative XDG_DATA_HOME was used"

echo "installed tree and launcher: ok"
