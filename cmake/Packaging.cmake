# A Debian package of the installed tree: cpack -G DEB in a build folder makes
# shelfmark_<version>-1_<arch>.deb, which `apt-get install ./shelfmark_*.deb` installs with
# what it needs to run. scripts/check_deb.sh holds it to lintian.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shelfmark)
set(CPACK_PACKAGE_VENDOR "The ShelfMark authors")
set(CPACK_PACKAGE_CONTACT "The ShelfMark authors <shelfmark@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/shelfmark")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of books for the desktop")
# Lines of at most 80 characters, as Debian's tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "ShelfMark keeps one record per book (title, author, year, publisher,\n"
    "description, ISBN, type, pages and price) and shows one at a time beside an\n"
    "index of all titles. It searches, sorts, prints and backs up the catalogue.\n"
    "shelfmark-export prints a catalogue as CSV or JSON, checks it, and makes one\n"
    "from CSV.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped of their debug symbols (there is no debug package) and of their .comment section.
set(CPACK_STRIP_FILES ON)
set(CPACK_SHELFMARK_OBJCOPY "${CMAKE_OBJCOPY}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link come from dpkg-shlibdeps; what they only start or load at
# run time is named here: Qt's SVG plugins draw every picture, Qt Assistant shows the help,
# which Qt Help reads through its SQLite driver, and lp hands a printed page to CUPS.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, assistant-qt6, libqt6sql6-sqlite, cups-client")
# Metric twins of the fonts the window is laid out in, and Qt's Wayland plugin, without which
# a desktop that has no X server cannot show the window at all.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-liberation2, qt6-wayland")

include(CPack)
