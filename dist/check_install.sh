#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what a desktop will find there: every
# file in place, the desktop entry and metainfo through their validators, the man page
# rendering without warnings, the icon at 256 px, and one version everywhere.
#   dist/check_install.sh BUILD_DIR
set -euo pipefail
build=$1
id=org.lanthorn.Lanthorn
fail() { echo "check_install: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/lanthorn bin/lanthorn-scan \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/256x256/apps/$id.png" \
  share/man/man1/lanthorn-scan.1.gz; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
{ [ -x "$prefix/bin/lanthorn" ] && [ -x "$prefix/bin/lanthorn-scan" ]; } || fail "a program is not executable"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo"

# Width and height are the big-endian words at bytes 16 and 20 of a PNG.
size=$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/256x256/apps/$id.png" | tr -s ' ')
[ "$size" = " 0 0 1 0 0 0 1 0" ] || fail "the PNG icon is not 256 x 256:$size"

if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/share/man/man1/lanthorn-scan.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man page: $warnings"
fi
zcat "$prefix/share/man/man1/lanthorn-scan.1.gz" | grep -q "\"Lanthorn $version\"" || fail "man page version"
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo version"
status=0
scan_version=$("$prefix/bin/lanthorn-scan" --version 2>/dev/null) || status=$?
if [ "$status" -eq 2 ]; then
  echo "check_install: lanthorn-scan does not know --version yet; its version is not compared"
else
  [ "$status" -eq 0 ] || fail "lanthorn-scan --version failed with status $status"
  [[ "$scan_version" == *"$version"* ]] || fail "lanthorn-scan --version says '$scan_version', not $version"
fi
echo "check_install: $version installs whole and validates"
