#!/usr/bin/env bash
# Whole-process comparison on the generated home: lanthorn-scan against the floor program
# and the Python peer, each started afresh, timed by hyperfine (medians).
#   bench/compare.sh BUILD_DIR [--indexed 0|1] [--runs N] [--rounds N] [--part N]
# hyperfine times each program's runs one after another, so a machine whose speed drifts
# (the floor moves between 21 and 33 ms from batch to batch on a shared host) skews the
# ratios; the programs are then also timed in alternation, one run of each per round, and
# the ratio of each round's times gives the figure that drift does not move.
# BUILD_DIR is a Release build with -DLANTHORN_BENCH=ON. /bin/launchctl, /bin/ps and crontab
# are the stand-in tool with fixed outputs, mounted over /usr/bin in a private mount namespace
# (Linux; needs root or unprivileged user namespaces), so every program runs the same
# children. lanthorn-scan reads the generated home as the user's own (HOME, no --home), so it
# also reads the crontab; with no session bus to be found it reads no systemd units.
# --part N reads 1/N of the generated home (its agents, automations and crontab lines).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: compare.sh BUILD_DIR [--indexed 0|1] [--runs N] [--rounds N]}" && pwd)
shift
indexed=0
runs=30
rounds=40
part=1
while [ $# -gt 0 ]; do
  case "$1" in
    --indexed) indexed=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --part) part=$2; shift 2 ;;
    *) echo "compare.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
command -v hyperfine >/dev/null || { echo "compare.sh: needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$("$build/bench/lanthorn-bench-home" "$work" --indexed "$indexed" --part "$part")
mkdir -m 700 "$work/run"
scan="$build/tools/lanthorn-scan --usage --json --registrations $work/registrations.json"
floor="$build/bench/lanthorn-floor $home"
peer="python3 $here/peer_scan.py $home"

# Each array is expanded as ${a[@]+"${a[@]}"}: bash 3.2 (macOS) calls an empty one unbound.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(-r)
HOME=$home XDG_RUNTIME_DIR=$work/run \
  unshare ${as_root[@]+"${as_root[@]}"} -m bash -s -- "$work" "$runs" "$scan" "$floor" "$peer" "$rounds" <<'EOF'
set -euo pipefail
work=$1 runs=$2 rounds=$6
unset DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME XDG_DATA_HOME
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
python3 - "$rounds" "$3" "$4" "$5" <<'PY'
import os, shlex, statistics, sys, time
rounds = int(sys.argv[1])
names = ("lanthorn-scan", "floor", "peer")
argvs = [shlex.split(c) for c in sys.argv[2:5]]
null = os.open(os.devnull, os.O_WRONLY)
actions = [(os.POSIX_SPAWN_DUP2, null, 1)]

def once(argv):
    start = time.perf_counter_ns()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    took = (time.perf_counter_ns() - start) / 1e6
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"compare.sh: {argv[0]} failed")
    # CPU of the program and its children (the children are waited for before it ends).
    return took, (usage.ru_utime + usage.ru_stime) * 1000

for argv in argvs:  # warm-up
    once(argv)
times = {n: [] for n in names}
cpu = {n: [] for n in names}
for _ in range(rounds):
    for n, argv in zip(names, argvs):
        wall, used = once(argv)
        times[n].append(wall)
        cpu[n].append(used)
med = {n: statistics.median(t) for n, t in times.items()}
ratio = lambda t, a, b: statistics.median(x / y for x, y in zip(t[a], t[b]))
print(f"alternating, {rounds} rounds (wall: median, fastest; CPU: median):")
for n in names:
    print(f"{n:14s} median {med[n]:8.1f} ms  fastest {min(times[n]):8.1f} ms  "
          f"CPU {statistics.median(cpu[n]):8.1f} ms")
print(f"lanthorn-scan / floor = {ratio(times, 'lanthorn-scan', 'floor'):.2f}x "
      f"(median of the rounds' ratios; fastest / fastest "
      f"{min(times['lanthorn-scan']) / min(times['floor']):.2f}x), "
      f"CPU {ratio(cpu, 'lanthorn-scan', 'floor'):.2f}x")
print(f"peer / lanthorn-scan  = {ratio(times, 'peer', 'lanthorn-scan'):.2f}x")
print(f"peer / floor          = {ratio(times, 'peer', 'floor'):.2f}x")
PY
EOF
