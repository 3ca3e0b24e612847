#!/usr/bin/env bash
# How a scan's cost grows with the home: lanthorn-scan and the floor program on 1/16, 1/4 and
# all of the generated home (agents, automations, recorded automations and crontab lines
# alike), started in alternation as in compare.sh, in milliseconds per thousand tasks.
#   bench/scaling.sh BUILD_DIR [--indexed 0|1] [--rounds N]
# The tasks are those the scan reports. The full home is the largest a scan reads: each
# definition folder is read up to 1,024 entries.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: scaling.sh BUILD_DIR [--indexed 0|1] [--rounds N]}" && pwd)
shift
indexed=1
rounds=30
while [ $# -gt 0 ]; do
  case "$1" in
    --indexed) indexed=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) echo "scaling.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-6s %7s %12s %12s %12s %12s %12s %12s\n' part tasks "scan ms" "floor ms" \
  "scan CPU" "floor CPU" "ms/1k tasks" "CPU/1k"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(-r)
for part in 16 4 1; do
  dir=$work/part$part
  mkdir -p "$dir"
  home=$("$build/bench/lanthorn-bench-home" "$dir" --indexed "$indexed" --part "$part")
  mkdir -m 700 "$dir/run"
  HOME=$home XDG_RUNTIME_DIR=$dir/run \
    unshare ${as_root[@]+"${as_root[@]}"} -m bash -s -- "$dir" "$build" "$rounds" "$part" <<'EOF'
set -euo pipefail
dir=$1 build=$2 rounds=$3 part=$4
unset DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME XDG_DATA_HOME
mount -t overlay overlay -o "lowerdir=$dir/bin:/usr/bin" /usr/bin
python3 - "$build" "$dir" "$rounds" "$part" <<'PY'
import json, os, statistics, subprocess, sys, time
build, dir, rounds, part = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
home = os.environ["HOME"]
scan = [f"{build}/tools/lanthorn-scan", "--usage", "--json",
        "--registrations", f"{dir}/registrations.json"]
floor = [f"{build}/bench/lanthorn-floor", home]
report = json.loads(subprocess.run(scan, capture_output=True, check=True).stdout)
tasks = len(report["entries"])
null = os.open(os.devnull, os.O_WRONLY)
actions = [(os.POSIX_SPAWN_DUP2, null, 1)]
def once(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"scaling.sh: {argv[0]} failed")
    return (time.perf_counter_ns() - start) / 1e6, (usage.ru_utime + usage.ru_stime) * 1000
once(scan); once(floor)
t = {"scan": [], "floor": []}
c = {"scan": [], "floor": []}
for _ in range(rounds):
    for n, argv in (("scan", scan), ("floor", floor)):
        w, u = once(argv)
        t[n].append(w)
        c[n].append(u)
m = {n: statistics.median(v) for n, v in t.items()}
mc = {n: statistics.median(v) for n, v in c.items()}
print(f"1/{part:<4s} {tasks:7d} {m['scan']:12.1f} {m['floor']:12.1f} {mc['scan']:12.1f} "
      f"{mc['floor']:12.1f} {1000 * m['scan'] / tasks:12.2f} {1000 * mc['scan'] / tasks:12.2f}")
PY
EOF
done
