#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs every Debian package Varnex needs to build, run and test. Safe to run again:
# it says nothing and changes nothing when everything is already present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang clang-format lld libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
    libcurl4-openssl-dev libjpeg62-turbo-dev libasound2-dev alsa-utils
    libsimpleini-dev libsodium-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    ffmpeg xvfb xauth fonts-dejavu-core xdotool imagemagick procps
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    python3-gi gir1.2-gst-rtsp-server-1.0 gstreamer1.0-tools gstreamer1.0-plugins-base
    gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
