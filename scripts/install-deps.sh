#!/usr/bin/env bash
# Installs the Debian packages that building and testing the editor need.
# Usage: scripts/install-deps.sh [--ci | --package]
#   --package adds what ./package needs (CPack's file, lintian); --ci adds that, clang for the
#   fuzz targets and Qt Core's private headers for the ThreadSanitizer build.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev
    libboost-dev
    # pdftotext, for the tests that read the setlist sheet
    poppler-utils
    # update-mime-database and desktop-file-validate, for the tests of the desktop's files
    shared-mime-info desktop-file-utils
)
if [ "${1:-}" = "--ci" ]; then
    packages+=(clang libclang-rt-14-dev qtbase5-private-dev)
fi
if [ "${1:-}" = "--ci" ] || [ "${1:-}" = "--package" ]; then
    packages+=(dpkg-dev file lintian)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
