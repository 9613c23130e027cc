#!/usr/bin/env bash
# Builds the Release programs for 32-bit and 64-bit Windows (stripped, no time stamps) and
# writes what a user downloads: dist/lindavar-<version>-win32.zip and -win64.zip, each holding
# lindavar.exe and a read-me in Chinese and English, and dist/SHA256SUMS. The version is the
# project's (CMakeLists.txt). Two runs from the same commit write the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

for arch in win32 win64; do
  echo "=== release build: $arch"
  cmake --preset "release-$arch" >/dev/null
  cmake --build --preset "release-$arch" -j "$(nproc)" --target lindavar
done
version=$(sed -n 's/^#define LINDAVAR_VERSION_TEXT "\(.*\)"$/\1/p' build/release-win32/generated/Version.h)
[ -n "$version" ] || { echo "release: no version in build/release-win32/generated/Version.h"; exit 1; }

rm -rf dist
mkdir -p dist
status=0
for arch in win32 win64; do
  exe=build/release-$arch/lindavar.exe
  size=$(stat -c %s "$exe")
  if [ "$size" -ge 1048576 ]; then
    echo "release: $exe is $size bytes, more than 1 MB"
    status=1
  fi
  name=lindavar-$version-$arch
  # The zip's entries in a fixed order with fixed dates and modes, so that only the contents
  # decide its bytes; the read-me with Windows line ends and a byte order mark for Notepad.
  python3 - "$exe" "resources/release-readme.txt" "dist/$name.zip" "$name" "$version" "$arch" <<'PY'
import sys, zipfile
exe, readme, out, folder, version, arch = sys.argv[1:]
text = open(readme, encoding="utf-8").read()
text = text.replace("@VERSION@", version).replace("@ARCH@", arch)
entries = [
    ("lindavar.exe", open(exe, "rb").read(), 0o755),
    ("README.txt", b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8"), 0o644),
]
with zipfile.ZipFile(out, "w") as archive:
    for name, data, mode in sorted(entries):
        info = zipfile.ZipInfo(f"{folder}/{name}", date_time=(2010, 5, 16, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3  # the modes below are Unix ones
        info.external_attr = (0o100000 | mode) << 16
        archive.writestr(info, data, compresslevel=9)
PY
  echo "--- dist/$name.zip: lindavar.exe $size bytes"
done
(cd dist && sha256sum lindavar-*.zip >SHA256SUMS)
cat dist/SHA256SUMS
exit $status
