#!/usr/bin/env bash
# Installs the Debian packages that building and testing the editor need.
# Usage: scripts/install-deps.sh [--qt5] [--qt6] [--ci | --package]
#   --qt5, --qt6 the Qt versions to build with (either or both; Qt 5 when neither is given).
#   --package adds what ./package needs (CPack's file, lintian); --ci adds that, clang for the
#   fuzz targets and Qt 5 Core's private headers for the ThreadSanitizer build.
set -euo pipefail

qt5=no qt6=no ci=no package=no
for arg in "$@"; do
    case "$arg" in
        --qt5) qt5=yes ;;
        --qt6) qt6=yes ;;
        --ci) ci=yes package=yes qt5=yes ;;
        --package) package=yes ;;
        *) echo "install-deps.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done
[ "$qt5" = no ] && [ "$qt6" = no ] && qt5=yes

packages=(
    build-essential cmake ninja-build pkg-config
    libboost-dev
    # libudev, through which the editor hears of ports coming and going; the Debian package
    # depends on libudev1 as dpkg-shlibdeps finds, and -DKELTRA_UDEV=OFF builds without it
    libudev-dev
    # pdftotext, for the tests that read the setlist sheet
    poppler-utils
    # update-mime-database and desktop-file-validate, for the tests of the desktop's files
    shared-mime-info desktop-file-utils
)
if [ "$qt5" = yes ]; then
    packages+=(qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev)
fi
if [ "$qt6" = yes ]; then
    # The platform plug-ins (offscreen and xcb) are a package of their own in Qt 6.
    packages+=(qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-qpa-plugins)
fi
if [ "$ci" = yes ]; then
    packages+=(clang libclang-rt-14-dev qtbase5-private-dev)
fi
if [ "$package" = yes ]; then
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
