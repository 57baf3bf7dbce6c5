#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that every file lands in its usual
# place, that the file type names its icons, that man shelfmark names the options --help lists,
# and that the desktop launcher makes the user's catalogue folder and starts the
# installed program there, which finds its installed help; that a BOOK.DAT handed to the
# launcher (as a file manager does) is the catalogue opened; and that what cannot be opened
# ends the program with its reason.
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
    share/mime/packages/org.shelfmark.ShelfMark.xml \
    share/icons/hicolor/scalable/apps/org.shelfmark.ShelfMark.svg \
    share/icons/hicolor/scalable/mimetypes/application-x-shelfmark-catalogue.svg \
    share/doc/shelfmark/copyright share/doc/shelfmark/changelog.Debian.gz; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done
for page in shelfmark shelfmark-desktop shelfmark-export; do
    gzip -t "$prefix/share/man/man1/$page.1.gz" 2>/dev/null || fail "no gzipped man page $page.1"
done
for size in 16 24 32 48 64 128 256; do
    for icon in apps/org.shelfmark.ShelfMark mimetypes/application-x-shelfmark-catalogue; do
        icon=$prefix/share/icons/hicolor/${size}x$size/$icon.png
        file "$icon" | grep -q "PNG image data, $size x $size," \
            || fail "no $size px icon: $(file "$icon")"
    done
done

# The file type as the desktop's database reads it: BOOK.DAT, with an icon of its own.
command -v update-mime-database > /dev/null \
    || fail "update-mime-database is not installed (scripts/setup.sh installs shared-mime-info)"
update-mime-database "$prefix/share/mime" 2> "$work/mime.log" || {
    cat "$work/mime.log" >&2
    fail "update-mime-database refused the file type"
}
grep -qx 'application/x-shelfmark-catalogue:application-x-shelfmark-catalogue' \
    "$prefix/share/mime/icons" || fail "the file type names no icon of its own"
grep -qx 'application/x-shelfmark-catalogue:x-office-document' \
    "$prefix/share/mime/generic-icons" || fail "the file type names no generic icon"

# The manual page names the options --help lists, and no others.
options_of_help=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/shelfmark" --help | grep -oE -- '--[a-z-]+' \
    | sort -u)
options_of_page=$(gzip -dc "$prefix/share/man/man1/shelfmark.1.gz" | grep -oE '(\\-){2}[a-z\\-]+' \
    | tr -d '\\' | sort -u)
[ "$options_of_help" = "$options_of_page" ] \
    || fail "the options of man shelfmark differ from --help's: $(diff <(echo "$options_of_page") \
        <(echo "$options_of_help"))"

# Starts the installed launcher with the given XDG_DATA_HOME ("-" for none), a HOME of its
# own and any further arguments; prints what the program reported.
launch() {
    local home=$work/home
    mkdir -p "$home"
    local env=(env -u XDG_DATA_HOME HOME="$home" QT_QPA_PLATFORM=offscreen)
    [ "$1" = - ] || env+=(XDG_DATA_HOME="$1")
    shift
    # Started from elsewhere, as a desktop would: the launcher picks the folder.
    (cd / && "${env[@]}" "$prefix/bin/shelfmark-desktop" --self-check "$@") 2> "$work/launch.err" || {
        cat "$work/launch.err" >&2
        fail "the launcher or the program failed: $*"
    }
}

check_folder() {
    local folder=$1 report=$2
    [ -f "$folder/BOOK.DAT" ] || fail "no catalogue in $folder: $report"
    grep -q '^window: "ShelfMark for Windows 1.1" shown$' <<< "$report" || fail "no window: $report"
    grep -qx "catalogue: $folder/BOOK.DAT" <<< "$report" || fail "not the catalogue in $folder: $report"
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

# A catalogue on a stick, as the file manager hands it over: the program works in its folder.
mkdir -p "$work/stick"
printf '%-999s' 'A title on the stick' > "$work/stick/BOOK.DAT"
report=$(launch "$work/data" "$work/stick/BOOK.DAT")
check_folder "$work/stick" "$report"
[ "$(stat -c %s "$work/stick/BOOK.DAT")" = 999 ] || fail "the catalogue on the stick was changed"

# What is not a catalogue is refused with its reason, and no window opens.
touch "$work/stick/notes.txt"
for target in "$work/stick/notes.txt" "$work/gone/BOOK.DAT"; do
    status=0
    report=$(cd / && QT_QPA_PLATFORM=offscreen "$prefix/bin/shelfmark" --self-check "$target") \
        || status=$?
    [ "$status" = 2 ] || fail "$target: exit status $status, not 2: $report"
    grep -q "^error: .*$target" <<< "$report" || fail "$target: no reason given: $report"
done

echo "installed tree and launcher: ok"
