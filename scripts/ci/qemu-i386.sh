#!/usr/bin/env bash
# Builds qemu-i386 (linux-user, the i386 target only) from Debian's source package with our
# patches (scripts/ci/qemu-i386-*.patch: a descriptor table per thread, MAP_FIXED_NOREPLACE), for
# the emulated route of the 32-bit Windows programs (win32-emulated.sh). Usage: qemu-i386.sh
# <output binary>. The binary is kept with a copy of the patches it was built with, so a second
# run costs nothing and a changed patch rebuilds it.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$1
patches=("$PWD"/scripts/ci/qemu-i386-*.patch)
if [ -x "$out" ] && cat "${patches[@]}" | cmp -s - "$out.patch"; then
  exit 0
fi

started=$(date +%s)
packages=(dpkg-dev meson ninja-build pkg-config python3 libglib2.0-dev zlib1g-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
export DEBIAN_FRONTEND=noninteractive
if [ "${#missing[@]}" -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

work=$(mktemp -d "$PWD/build/qemu-i386.XXXXXX")
trap 'rm -rf "$work"' EXIT
chown _apt "$work" 2>/dev/null || true  # apt downloads as its own user
# apt-get source needs deb-src entries; where the sources have none, one file of our own adds
# Debian's for bookworm.
if ! (cd "$work" && apt-get source -q --download-only qemu >/dev/null 2>&1); then
  cat >/etc/apt/sources.list.d/lindavar-deb-src.sources <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt-get update -qq
  (cd "$work" && apt-get source -q --download-only qemu >/dev/null)
fi
dpkg-source -x --no-check "$work"/qemu_*.dsc "$work/src" >/dev/null
for patch in "${patches[@]}"; do
  patch -d "$work/src" -p1 --forward --quiet <"$patch"
done

# Only what the linux-user emulator of 32-bit x86 needs: no system emulation, tools, docs or
# optional libraries.
mkdir "$work/build"
(cd "$work/build" &&
  ../src/configure --target-list=i386-linux-user --without-default-features --disable-system \
    --disable-tools --disable-docs --disable-werror --disable-debug-info >configure.log 2>&1 ||
  { tail -30 configure.log; exit 1; })
ninja -C "$work/build" -j "$(nproc)" qemu-i386 >"$work/build/ninja.log" 2>&1 ||
  { tail -30 "$work/build/ninja.log"; exit 1; }
mkdir -p "$(dirname "$out")"
cp "$work/build/qemu-i386" "$out.part" && mv "$out.part" "$out"
cat "${patches[@]}" >"$out.patch"
echo "--- qemu-i386 $(sed -n 's/^Version: //p' "$work"/qemu_*.dsc) built with ${patches[*]##*/}" \
  "in $(($(date +%s) - started)) s"
