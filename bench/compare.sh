#!/usr/bin/env bash
# Whole-process comparison on the generated home: lanthorn-scan against the floor program
# and the Python peer, each started afresh, timed by hyperfine (medians).
#   bench/compare.sh BUILD_DIR [--indexed 0|1] [--runs N]
# BUILD_DIR is a Release build with -DLANTHORN_BENCH=ON. /bin/launchctl and /bin/ps are the
# stand-in tool with fixed outputs, mounted over /usr/bin in a private mount namespace (Linux;
# needs root or unprivileged user namespaces), so every program runs the same three children.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: compare.sh BUILD_DIR [--indexed 0|1] [--runs N]}" && pwd)
shift
indexed=0
runs=30
while [ $# -gt 0 ]; do
  case "$1" in
    --indexed) indexed=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
command -v hyperfine >/dev/null || { echo "compare.sh: needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$("$build/bench/lanthorn-bench-home" "$work" --indexed "$indexed")
scan="$build/tools/lanthorn-scan --home $home --usage --json --registrations $work/registrations.json"
floor="$build/bench/lanthorn-floor $home"
peer="python3 $here/peer_scan.py $home"

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(-r)
unshare "${as_root[@]}" -m bash -s -- "$work" "$runs" "$scan" "$floor" "$peer" <<'EOF'
set -euo pipefail
work=$1 runs=$2
mount -t overlay overlay -o "lowerdir=$work/bin:/usr/bin" /usr/bin
/bin/launchctl list | head -n 1 | grep -q '^PID' || { echo "compare.sh: stand-in tools missing" >&2; exit 1; }
hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  -n lanthorn-scan "$3" -n floor "$4" -n peer "$5" >&2
python3 - "$work/times.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
m = {k: v["median"] * 1000 for k, v in r.items()}
for k in ("lanthorn-scan", "floor", "peer"):
    print(f"{k:14s} median {m[k]:8.1f} ms")
print(f"lanthorn-scan / floor = {m['lanthorn-scan'] / m['floor']:.2f}x")
print(f"peer / lanthorn-scan  = {m['peer'] / m['lanthorn-scan']:.2f}x")
print(f"peer / floor          = {m['peer'] / m['floor']:.2f}x")
PY
EOF
