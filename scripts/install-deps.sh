#!/usr/bin/env bash
# Installs the Debian packages that building, validating and testing Vastor need.
# Runs as root or through sudo; non-interactive.
set -euo pipefail

packages=(
	# toolchain
	cmake ninja-build g++ clang libclang-rt-14-dev pkg-config ccache patch
	# VSTGUI on X11 / cairo (gtkmm only for VSTGUI's standalone library)
	libx11-xcb-dev libxcb-util-dev libxcb-cursor-dev libxcb-xkb-dev libxkbcommon-dev
	libxkbcommon-x11-dev libfontconfig1-dev libcairo2-dev libpango1.0-dev libfreetype-dev
	libxcb-keysyms1-dev libexpat1-dev libsqlite3-dev libgtkmm-3.0-dev libxcb1-dev
	# tests and benchmarks
	libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth imagemagick xdotool xclip x11-xkb-utils
	x11-utils fonts-liberation2 locales
	# fetching the SDK sources
	dpkg-dev debian-archive-keyring ca-certificates
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
	dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
	export DEBIAN_FRONTEND=noninteractive
	$SUDO apt-get update -qq
	$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale for the preset locale tests.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
	$SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
	grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
	$SUDO locale-gen >/dev/null
fi
