#!/usr/bin/env bash
# Starts the real window under its own X server, session bus and accessibility bus, with a
# temporary home, and drives it through AT-SPI only (journey.py). Needs no display, no
# terminal and no desktop; gives up after LANTHORN_A11Y_TIMEOUT seconds instead of hanging.
# Any further programs (QtTest executables) then run on the same X server: the pointer's hover
# that some faults need is only there under a real one.
# usage: tests/a11y/run.sh PATH/TO/lanthorn [PATH/TO/test ...]
set -euo pipefail
app=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
# Expanded as ${extra[@]+"${extra[@]}"}: bash 3.2 (macOS) calls an empty array unbound.
extra=()
for t in "$@"; do extra+=("$(cd "$(dirname "$t")" && pwd)/$(basename "$t")"); done
here=$(cd "$(dirname "$0")" && pwd)
limit=${LANTHORN_A11Y_TIMEOUT:-240}
# The distribution's interpreter: pyatspi comes as a Debian package.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
for tool in Xvfb dbus-run-session "$py"; do
  command -v "$tool" >/dev/null || { echo "a11y: $tool is missing" >&2; exit 1; }
done
launcher=""
for l in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$l" ] && launcher=$l && break
done
[ -n "$launcher" ] || { echo "a11y: at-spi-bus-launcher is missing (at-spi2-core)" >&2; exit 1; }
"$py" -c 'import pyatspi' 2>/dev/null || { echo "a11y: python3-pyatspi is missing" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display number itself and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
display=""
for _ in $(seq 100); do
  display=$(tr -dc 0-9 <"$work/display")
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { echo "a11y: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

mkdir -p "$work/home/Library/LaunchAgents" "$work/runtime"
chmod 700 "$work/runtime"
# One agent of the home's own, so that reading this machine has a task to register.
cp "$here/../fixtures/launchagents/xml/calendar-0805.plist" "$work/home/Library/LaunchAgents/"
# It writes its errors to a log, whose last lines the detail pane shows.
mkdir -p "$work/home/Library/Logs"
printf 'starting\nError: disk full\n' >"$work/home/Library/Logs/calendar.err"
sed -i "s|<key>StartCalendarInterval</key>|<key>StandardErrorPath</key><string>$work/home/Library/Logs/calendar.err</string>&|" \
  "$work/home/Library/LaunchAgents/calendar-0805.plist"
# Launch agents are read only where launchd is, so the window runs where /usr/bin holds a
# stand-in launchctl that lists the agent as loaded: a private mount namespace with an overlay,
# as the benchmark comparison does. Where none can be made (no root, a chroot), it says so.
mkdir -p "$work/bin"
printf '#!/bin/sh\n[ "$1" = list ] || exit 1\nprintf "PID\\tStatus\\tLabel\\n-\\t0\\ttest.calendar-0805\\n"\n' >"$work/bin/launchctl"
chmod 755 "$work/bin/launchctl"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(-r)
if ! unshare ${as_root[@]+"${as_root[@]}"} -m --propagation private true 2>"$work/unshare.log"; then
  echo "a11y: skipped: no private mount namespace for a stand-in launchctl ($(head -n 1 "$work/unshare.log"))"
  exit 0
fi
unshare ${as_root[@]+"${as_root[@]}"} -m --propagation private /bin/sh -c '
  mount -t overlay overlay -o "lowerdir=$0:/usr/bin" /usr/bin && exec "$@"' "$work/bin" \
env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_RUNTIME_DIR="$work/runtime" DISPLAY=":$display" LANG=C.UTF-8 PYTHONDONTWRITEBYTECODE=1 LANTHORN_A11Y_TRACE="${LANTHORN_A11Y_TRACE:-}" \
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb \
  LANTHORN_APP="$app" LANTHORN_AT_SPI_LAUNCHER="$launcher" LANTHORN_PY="$py" \
  timeout -k 10 "$limit" dbus-run-session -- bash -c '
    "$LANTHORN_AT_SPI_LAUNCHER" --launch-immediately >/dev/null 2>&1 &
    "$LANTHORN_PY" "$0" || exit 1
    for t in "$@"; do "$t" || exit 1; done' "$here/journey.py" ${extra[@]+"${extra[@]}"} </dev/null
