#!/usr/bin/env bash
# Builds the Debian package (lindavar_<version>_amd64.deb), installs it into an empty root with
# dpkg --root, and checks what it lays down: every file in its place with its rights, the desktop
# file valid, the polkit action valid against polkit's DTD and naming the installed writer, the
# writer built without the tests' path seam and starting no other program, and every shared
# library the programs need found. Prints one line per check and a summary; exits 1 on a fault.
set -uo pipefail
cd "$(dirname "$0")/../.."

started=$(date +%s)
build=build/package
root=$(mktemp -d /tmp/lindavar-root.XXXXXX)
trap 'rm -rf "$root"' EXIT
passed=0
failed=0
check() {  # check NAME COMMAND...: runs the command quietly, records the outcome
  local name=$1
  shift
  local out
  if out=$("$@" 2>&1); then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    [ -n "$out" ] && printf '%s\n' "$out" | sed 's/^/       /' | head -20
  fi
}

says_nothing() {  # says_nothing COMMAND...: succeeds when the command does and prints nothing
  local out
  out=$("$@" 2>&1) && [ -z "$out" ] && return 0
  printf '%s\n' "$out"
  return 1
}

echo "=== package: build"
# A fresh clone has no build folder yet, and the logs go beside the build tree.
mkdir -p build
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DLINDAVAR_TESTS=OFF >"$build.log" 2>&1 ||
  ! cmake --build "$build" -j "$(nproc)" >>"$build.log" 2>&1; then
  tail -30 "$build.log"
  echo "package: the build failed"
  exit 1
fi
rm -f "$build"/lindavar_*.deb
if ! (cd "$build" && cpack -G DEB >>../package.log 2>&1); then
  tail -30 "$build.log"
  echo "package: cpack failed"
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/lindavar_${version}_amd64.deb"
check "the package is named lindavar_${version}_amd64.deb" test -f "$deb"
[ -f "$deb" ] || { echo "package: no package to check"; exit 1; }

echo "=== package: the install command of the README and docs/linux.md, as it stands"
for doc in README.md docs/linux.md; do
  named=$(sed -n 's|^sudo apt install \(\./build/package/[^ ]*\.deb\).*|\1|p' "$doc")
  check "$doc installs what was built (${named:-no install command})" \
    test "$(compgen -G "${named:-none}")" = "./$deb"
done

echo "=== package: its control fields"
field() { dpkg-deb -f "$deb" "$1"; }
check "Package: lindavar" test "$(field Package)" = lindavar
check "Architecture: amd64" test "$(field Architecture)" = amd64
check "Version: $version" test "$(field Version)" = "$version"
depends=$(field Depends)
echo "     Depends: $depends"
for need in pkexec polkitd libc6 libstdc++6; do
  check "Depends names $need" grep -qE "(^|, )${need//+/\\+}( |,|\$)" <<<"$depends"
done
# Every text of the window is Chinese: without a font that has it, each is a row of empty boxes.
check "Depends names a Chinese font (fonts-wqy-microhei or an alternative)" \
  grep -qE "(^|, )fonts-wqy-microhei( \| fonts-[a-z0-9-]+)*(,|\$)" <<<"$depends"
recommends=$(field Recommends)
echo "     Recommends: $recommends"
# GNOME's default session is Wayland: the plugin makes the window a native Wayland one.
check "Depends or Recommends names qt6-wayland (Qt's Wayland platform plugin)" \
  grep -qE "(^|, )qt6-wayland( |,|\$)" <<<"$depends, $recommends"
description=$(field Description)
check "the description has no list separators at its lines' starts" \
  test -z "$(grep '^ *;' <<<"$description")"

echo "=== package: installed into an empty root ($root)"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The root has none of the package's dependencies, and none of the system's programs that dpkg
# looks for there: that is what these two forces pass over.
check "dpkg --root installs it" dpkg --root="$root" --log=/dev/null --force-depends \
  --force-bad-path -i "$deb"
check "dpkg knows it installed" sh -c "dpkg --root='$root' -s lindavar | grep -q '^Status: install ok installed'"

writer=/usr/libexec/lindavar/lindavar-hosts-writer
policy=/usr/share/polkit-1/actions/org.orvanta.lindavar.policy
desktop=/usr/share/applications/lindavar.desktop
expected=("$writer" "$policy" "$desktop" /usr/share/icons/hicolor/scalable/apps/lindavar.svg)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/lindavar.png")
done
# grep reads the whole listing (no -q): an early exit would end dpkg-deb by SIGPIPE, and pipefail
# would take that for "no program".
if dpkg-deb -c "$deb" | grep ' \./usr/bin/lindavar$' >/dev/null; then
  expected+=(/usr/bin/lindavar)
  have_program=1
else
  echo "     (no Linux program in this build: /usr/bin/lindavar is not packaged)"
  have_program=0
fi
for file in "${expected[@]}"; do check "lays down $file" test -f "$root$file"; done
laid=$(cd "$root" && find usr -type f | sed 's|^|/|' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
check "lays down nothing else" diff <(echo "$wanted") <(echo "$laid")
check "the writer is root's, 0755, not set-user-ID" \
  test "$(dpkg-deb -c "$deb" | awk -v p=".$writer" '$6 == p {print $1, $2}')" = "-rwxr-xr-x root/root"

echo "=== package: the writer"
check "it has no tests' path seam" sh -c "! grep -q LINDAVAR_TEST_HOSTS_PATH '$root$writer'"
imports=$(nm -D --undefined-only "$root$writer" 2>&1)
check "it imports no way to start a program or read the environment" \
  sh -c "! grep -Ew 'posix_spawnp?|execv[pe]*|execl[pe]*|fexecve|system|popen|fork|vfork|getenv|secure_getenv' <<'EOF2'
$imports
EOF2"
check "it refuses an argument (exit 10) before reading anything" \
  sh -c "'$root$writer' /tmp/x </dev/null; test \$? = 10"

echo "=== package: the polkit action"
dtd=/usr/share/polkit-1/policyconfig-1.dtd
check "valid against polkit's DTD" xmllint --noout --dtdvalid "$dtd" "$root$policy"
xpath() { xmllint --xpath "$1" "$root$policy" 2>/dev/null; }
check "exec.path is the installed writer" test "$(xpath 'string(//annotate[@key="org.freedesktop.policykit.exec.path"])')" = "$writer"
check "allow_active is auth_admin_keep" test "$(xpath 'string(//defaults/allow_active)')" = auth_admin_keep
check "a message in English and in Chinese" \
  test "$(xpath 'count(//message[not(@xml:lang)])')" = 1 -a "$(xpath 'count(//message[@xml:lang="zh_CN"])')" = 1

echo "=== package: the desktop file and icons"
# desktop-file-validate exits 0 on a warning (two main categories, say): what it prints is the fault.
check "desktop-file-validate, with nothing to say" says_nothing desktop-file-validate "$root$desktop"
for key in 'Name=Lindavar' 'Exec=lindavar' 'Icon=lindavar' 'Categories=System;'; do
  check "desktop file: $key" grep -qxF "$key" "$root$desktop"
done
check "desktop file: a Chinese name" grep -q '^Name\[zh_CN\]=' "$root$desktop"
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/lindavar.png"
  check "icon ${size}x${size} is a PNG of that size" \
    python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); sys.exit(not (d[:8]==b'\x89PNG\r\n\x1a\n' and struct.unpack('>II', d[16:24])==($size,$size)))" "$png"
done
check "the SVG icon is well-formed" xmllint --noout "$root/usr/share/icons/hicolor/scalable/apps/lindavar.svg"

if [ "$have_program" = 1 ]; then
  echo "=== package: the program"
  check "every library it needs is found" sh -c "! ldd '$root/usr/bin/lindavar' | grep 'not found'"
  check "it looks for the writer where the package puts it" grep -q "$writer" "$root/usr/bin/lindavar"
fi

echo "=== package: removed again"
check "dpkg --root removes it" dpkg --root="$root" --log=/dev/null --force-depends \
  --force-bad-path -r lindavar
check "and leaves no file" test -z "$(cd "$root" && find usr -type f 2>/dev/null)"

echo "package: $deb checked in $(($(date +%s) - started)) s"
echo "package: $passed passed, $failed failed"
[ "$failed" = 0 ]
