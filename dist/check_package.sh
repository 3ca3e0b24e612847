#!/usr/bin/env bash
# Installs the Debian package on this machine as a person would, runs lanthorn-scan from PATH
# and the window from its desktop entry's Exec line under Xvfb, then purges the package and
# checks that nothing of it is left. Needs root (or sudo without a password).
#   dist/check_package.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
id=org.lanthorn.Lanthorn
entry=/usr/share/applications/$id.desktop
fail() { echo "check_package: $*" >&2; exit 1; }

apt=(env DEBIAN_FRONTEND=noninteractive timeout 600 apt-get -y -qq --no-install-recommends
  -o DPkg::Lock::Timeout=120 -o Dpkg::Use-Pty=0)
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || fail "installing a package needs root or sudo without a password"
  apt=(sudo -n "${apt[@]}")
fi
name=$(dpkg-deb -f "$deb" Package)
installed() { dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null | grep -qx installed; }

work=$(mktemp -d)
chmod 755 "$work"
# Every way out leaves the machine without the package and without our scratch folder.
cleanup() {
  local status=$?
  if installed; then "${apt[@]}" purge "$name" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if installed; then
  echo "check_package: $name is installed already; removing it first"
  "${apt[@]}" purge "$name" >/dev/null
fi

# Computed from the linked libraries; the QML modules are checked against what the window loads.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6quick6 libqt6qml6 libplist3 libsqlite3-0; do
  [[ ", $depends," == *", $d "* || ", $depends," == *", $d,"* ]] || fail "Depends lacks $d: $depends"
done

"${apt[@]}" install "$deb" >/dev/null || fail "apt-get could not install $deb"
installed || fail "$name is not installed after apt-get"
dpkg-query -L "$name" >"$work/files"

# Both programs come from PATH, and from this package, not from a build folder.
for program in lanthorn lanthorn-scan; do
  found=$(command -v "$program") || fail "$program is not on PATH"
  grep -qxF "$found" "$work/files" || fail "$program on PATH is $found, not the package's"
done
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
help=$(timeout 30 lanthorn-scan --help) || fail "lanthorn-scan --help failed"
[[ "$help" == Usage:* ]] || fail "lanthorn-scan --help printed: $help"
HOME=$work/home timeout 30 lanthorn-scan --home "$work/home" --json >"$work/scan.json" ||
  fail "lanthorn-scan could not read an empty home"
grep -q '"entries"' "$work/scan.json" || fail "lanthorn-scan --json printed no entries"

# The desktop entry's command line, field codes removed; ours has no quoting.
command_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1 | sed -e 's/%[fFuUdDnNickvm]//g' -e 's/%%/%/g')
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry" | head -n 1)
{ [ -n "$command_line" ] && [ -n "$wm_class" ]; } || fail "$entry has no Exec or StartupWMClass"
[[ "$command_line" != *[\"\'\\]* ]] || fail "Exec needs quoting rules this check does not read: $command_line"
cat >"$work/window.sh" <<'PROBE'
#!/usr/bin/env bash
# Starts the command line, waits for a window whose class is the entry's StartupWMClass,
# and ends the program on every way out.
wm_class=$1 maps=$2
shift 2
"$@" &
pid=$!
trap 'kill "$pid" 2>/dev/null; sleep 1; kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT
for _ in $(seq 100); do
  if xwininfo -root -tree 2>/dev/null | grep -qF "\"$wm_class\")"; then
    sleep 1
    # What the window loaded once its views were up, for the dependency check.
    cp "/proc/$pid/maps" "$maps" 2>/dev/null
    kill -0 "$pid" 2>/dev/null || { echo "the window closed at once" >&2; exit 1; }
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || { echo "the program ended without a window" >&2; exit 1; }
  sleep 0.2
done
echo "no window of class $wm_class" >&2
exit 1
PROBE
chmod +x "$work/window.sh"
# shellcheck disable=SC2086 # the command line is split into words as the entry gives it
env -u QT_QPA_PLATFORM HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
  timeout 90 xvfb-run -a -s "-screen 0 1280x900x24" "$work/window.sh" "$wm_class" "$work/maps" \
  $command_line || fail "the window did not start from the desktop entry (Exec=$command_line)"

# Qt and QML plugins are loaded by name, so linking finds none of them: every one the window
# loaded must come from a package its dependencies pull in, or a fresh machine lacks it.
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances "$name" 2>/dev/null | grep -v '^ ' | sed 's/:.*//' |
  sort -u >"$work/closure"
grep -oE '/[^ ]*/qt6/(plugins|qml)/[^ ]*[.]so' "$work/maps" | sort -u >"$work/plugins" ||
  fail "the window loaded no Qt plugin, or its memory map was not read"
while IFS= read -r plugin; do
  owner=$(dpkg-query -S "$plugin" 2>/dev/null | head -n 1 | cut -d: -f1)
  [ -n "$owner" ] || fail "no package owns $plugin"
  grep -qxF "$owner" "$work/closure" || fail "$plugin comes from $owner, which $name does not depend on"
done <"$work/plugins"

"${apt[@]}" purge "$name" >/dev/null || fail "apt-get could not purge $name"
! installed || fail "$name is still installed"
left=()
while IFS= read -r path; do
  [ "$path" = "/." ] && continue
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # A folder others share stays; one only this package had must go.
    dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
  elif [ -e "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left behind after purge: ${left[*]}"
echo "check_package: $(basename "$deb") installs, runs from PATH and its desktop entry, and purges clean"
