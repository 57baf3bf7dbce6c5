#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing ShelfMark need.
# Safe to run again: it does nothing when everything is already installed.
set -euo pipefail

packages=(
  qt6-base-dev libicu-dev qt6-tools-dev qt6-tools-dev-tools qt6-documentation-tools assistant-qt6 qt6-svg-dev
  libqt6svg6
  g++ cmake ninja-build clang-format xvfb xauth xdotool fonts-liberation fonts-liberation2 poppler-utils
  dbus-daemon libglib2.0-bin at-spi2-core python3-pyatspi orca openbox
  cups cups-bsd cups-client cups-filters printer-driver-cups-pdf
  appstream desktop-file-utils dpkg-dev lintian file librsvg2-bin help2man
  shared-mime-info xdg-utils libfile-mimeinfo-perl
  qt6-wayland weston imagemagick bindfs weasyprint
  fuse3 fusefat exfat-fuse ntfs-3g dosfstools exfatprogs strace
  clang-16 libfuzzer-16-dev libclang-rt-16-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
