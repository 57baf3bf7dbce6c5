# A Debian package of the installed tree: cpack -G DEB in a build folder makes
# shelfmark_<version>-1_<arch>.deb, which `apt-get install ./shelfmark_*.deb` installs with
# what it needs to run.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME shelfmark)
set(CPACK_PACKAGE_VENDOR "The ShelfMark team")
set(CPACK_PACKAGE_CONTACT "The ShelfMark team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of books for the desktop")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "ShelfMark keeps one record per book (title, author, year, publisher, description, ISBN,\n"
    "type, pages and price) and shows one at a time beside an index of all titles. It\n"
    "searches, sorts, prints and backs up the catalogue. shelfmark-export prints a catalogue\n"
    "as CSV or JSON, checks it, and makes one from CSV.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link come from dpkg-shlibdeps; what they only start or load at
# run time is named here: Qt's SVG plugins draw every picture, Qt Assistant shows the help,
# which Qt Help reads through its SQLite driver, and lp hands a printed page to CUPS.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, assistant-qt6, libqt6sql6-sqlite, cups-client")
# Metric twins of the fonts the window is laid out in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, fonts-liberation2")

include(CPack)
