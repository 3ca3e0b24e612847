#!/usr/bin/env python3
"""Tables the resident memory of two processes mapping by mapping.

    LANTHORN_BENCH_SMAPS=DIR bench_window_start --child=bare-controls
    LANTHORN_BENCH_SMAPS=DIR bench_window_start --child=lanthorn
    bench/mappings.py DIR/bare-controls.smaps DIR/lanthorn.smaps

Each line: the difference in KiB, then both sides' resident KiB, then the mapping. Files are
named by path; anonymous mappings by what their size says they are: glibc's arenas of the other
threads (reserved in 64 MiB steps), thread stacks (right above their guard page), the rest.
"""
import collections
import re
import sys

HEADER = re.compile(r"^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \d+\s*(.*)$")
ARENA = 1 << 26


def resident(path):
    out = collections.Counter()
    name = None
    arena_end = 0
    guard_end = -1
    with open(path) as f:
        for line in f:
            m = HEADER.match(line)
            if m:
                lo, hi = int(m.group(1), 16), int(m.group(2), 16)
                name = m.group(3).strip()
                after_guard = lo == guard_end
                guard_end = hi if line.split()[1] == "---p" and hi - lo == 4096 else -1
                if not name:
                    # An arena starts on a 64 MiB boundary; its unused rest follows it.
                    if lo % ARENA == 0 or lo < arena_end:
                        name = "[anon: arenas of other threads]"
                        arena_end = max(arena_end, lo - lo % ARENA + ARENA)
                    elif after_guard:
                        name = "[anon: thread stacks]"
                    else:
                        name = "[anon: other]"
                continue
            if name and line.startswith("Rss:"):
                out[name] += int(line.split()[1])
    return out


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: mappings.py BASE.smaps OTHER.smaps [MIN_KIB]")
    base, other = resident(sys.argv[1]), resident(sys.argv[2])
    least = int(sys.argv[3]) if len(sys.argv) > 3 else 64
    print(f"{'diff':>8} {'base':>8} {'other':>8}  mapping (KiB)")
    print(f"{sum(other.values()) - sum(base.values()):8d} {sum(base.values()):8d} "
          f"{sum(other.values()):8d}  total")
    rows = sorted(set(base) | set(other), key=lambda n: base[n] - other[n])
    for n in rows:
        if abs(other[n] - base[n]) >= least:
            print(f"{other[n] - base[n]:8d} {base[n]:8d} {other[n]:8d}  {n}")


if __name__ == "__main__":
    main()
