#!/usr/bin/env bash
# Installs what building and testing Lindavar needs on Debian 12 (run as root).
# Cheap when everything is already there: packages are only fetched when missing.
set -euo pipefail

want=(cmake g++ make ninja-build googletest libgtest-dev libbenchmark-dev
      mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
      wine wine32:i386 wine64 xvfb xauth locales libc-l10n fonts-wqy-microhei imagemagick
      dpkg-dev desktop-file-utils libxml2-utils polkitd python3
      clang libclang-rt-14-dev clang-format-14 clang-tidy-14
      # The Linux desktop program: Qt 6 Widgets, its xcb platform plugin (what it needs to run
      # on an X display, Xvfb included), fontconfig for the Chinese font, x11-utils to wait for
      # the window.
      qt6-base-dev qt6-qpa-plugins libfontconfig-dev libxkbcommon-x11-0 x11-utils
      # The accessibility tests' AT-SPI bus in a private D-Bus session.
      at-spi2-core dbus-daemon
      # The window under a Wayland compositor (scripts/wayland-shots.sh): weston's headless
      # backend and Qt's Wayland platform plugin.
      weston qt6-wayland
      # The GUI tests' own X client, as the window manager speaks to the window (ping, close).
      libxcb1-dev)

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# zh_CN.UTF-8 for wine's code page 936; zh_CN.GBK for the Linux program's tests in a GBK locale
# (their ANSI code page is then 936, as on a Chinese Windows).
wanted_locales=()
locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$' || wanted_locales+=('zh_CN.UTF-8 UTF-8')
locale -a 2>/dev/null | grep -qi '^zh_CN\.gbk$' || wanted_locales+=('zh_CN.GBK GBK')
if [ "${#wanted_locales[@]}" -gt 0 ]; then
  for line in "${wanted_locales[@]}"; do
    sed -i "s/^# *\(${line}\)\$/\1/" /etc/locale.gen
    grep -qx "${line}" /etc/locale.gen || echo "${line}" >>/etc/locale.gen
  done
  locale-gen >/dev/null
fi
