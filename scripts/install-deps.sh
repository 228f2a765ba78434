#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs to build, run and test.
# Does nothing when everything is there already.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config git
    qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-qpa-plugins libgl-dev libqt6opengl6-dev
    libgtest-dev googletest
    xvfb xauth fonts-dejavu-core dbus-daemon at-spi2-core
    clang libclang-rt-14-dev
    desktop-file-utils appstream dpkg-dev
    libmosquitto-dev mosquitto mosquitto-clients protobuf-compiler libprotobuf-dev openssl
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
