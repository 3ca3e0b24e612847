#!/usr/bin/env python3
"""A comparison baseline, not part of the product.

The reading that lanthorn-scan does, written the way a user might write it instead: plain
Python 3 with nothing but the standard library (plistlib, tomllib, sqlite3, subprocess). It
lists the same two definition folders, parses every launch agent property list and Codex
automation file, runs launchctl list, ps and launchctl list again, looks up the recent runs
and their conversations in the two Codex databases, and prints one line per task. It keeps
the same limits where they shape the work (1,024 entries per folder, 512 KiB per file, 200
automations, 5 runs each) but none of the product's hardening. bench/compare.sh times it
against lanthorn-scan and the floor program on the generated home.

usage: peer_scan.py HOME
"""

import os
import plistlib
import sqlite3
import subprocess
import sys
import time
import tomllib

MAX_ENTRIES = 1024
MAX_FILE = 512 * 1024
ENV = {"LC_ALL": "C", "PATH": "/bin:/usr/bin"}
DAYS = {"MO": "一", "TU": "二", "WE": "三", "TH": "四", "FR": "五", "SA": "六", "SU": "日"}

RUNS = """SELECT r.created_at, r.thread_id, a.last_run_at,
(SELECT count(*) FROM automation_runs s WHERE s.thread_id=r.thread_id),
(SELECT count(*) FROM automation_runs s WHERE s.automation_id=r.automation_id AND s.created_at=r.created_at)
FROM automation_runs r JOIN automations a ON a.id=r.automation_id
WHERE a.id=?1 AND a.kind='cron' AND a.remote_host IS NULL
ORDER BY r.created_at DESC LIMIT 5"""
THREAD = """SELECT created_at_ms,updated_at_ms,tokens_used
FROM threads WHERE id=?1 AND has_user_event=0 AND attached_thread_parent_id IS NULL
LIMIT 2"""


def entries(folder):
    try:
        with os.scandir(folder) as it:
            names = []
            for n, e in enumerate(it):
                if n >= MAX_ENTRIES:
                    break
                if not e.name.startswith("."):
                    names.append(e.name)
    except FileNotFoundError:
        return []
    return sorted(names)


def read(path):
    try:
        if os.path.getsize(path) > MAX_FILE:
            return None
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def project(path, home):
    if not isinstance(path, str) or not path.startswith(home + "/"):
        return None
    if any(p.startswith(".") for p in path.split("/") if p):
        return None
    return path if os.path.isdir(path) else None


def agent_schedule(d):
    parts = []
    n = d.get("StartInterval")
    if isinstance(n, int) and not isinstance(n, bool) and n > 0:
        if n % 3600 == 0:
            parts.append(f"每 {n // 3600} 小时")
        elif n % 60 == 0:
            parts.append(f"每 {n // 60} 分钟")
        else:
            parts.append(f"每 {n} 秒")
    if "StartCalendarInterval" in d:
        c = d["StartCalendarInterval"]
        if isinstance(c, dict) and set(c) == {"Hour", "Minute"} and \
                0 <= c["Hour"] <= 23 and 0 <= c["Minute"] <= 59:
            parts.append(f"每天 {c['Hour']:02d}:{c['Minute']:02d}")
        else:
            parts.append("日历计划")
    keep = d.get("KeepAlive")
    if keep is True:
        parts.append("持续保活")
    elif isinstance(keep, dict):
        parts.append("按条件保活")
    if d.get("RunAtLoad") is True:
        parts.append("加载时")
    if any(k in d for k in ("WatchPaths", "QueueDirectories", "Sockets", "LaunchEvents",
                            "MachServices")):
        parts.append("事件触发")
    return " · ".join(parts) or "触发方式待核对"


def codex_schedule(rule):
    fallback = "按 Codex 计划"
    if not rule or len(rule.encode()) > 512:
        return fallback
    fields = {}
    for piece in rule.removeprefix("RRULE:").split(";"):
        if not piece:
            continue
        kv = [p for p in piece.split("=") if p]
        if len(kv) != 2 or kv[0] in fields:
            return fallback
        fields[kv[0]] = kv[1]
    try:
        interval = int(fields.get("INTERVAL", "1"))
    except ValueError:
        return fallback
    freq = fields.get("FREQ")
    if freq in ("HOURLY", "MINUTELY"):
        return f"每 {interval} {'小时' if freq == 'HOURLY' else '分钟'}"
    if interval != 1 or fields.get("BYSECOND", "0") != "0" or freq not in ("DAILY", "WEEKLY"):
        return fallback
    start = "每天" if freq == "DAILY" else "每周"
    if "BYDAY" in fields:
        days = fields["BYDAY"].split(",")
        if any(d not in DAYS for d in days) or len(set(days)) != len(days):
            return fallback
        start = "周一至周五" if fields["BYDAY"] == "MO,TU,WE,TH,FR" else \
            "每周" + "、".join(DAYS[d] for d in days)
    try:
        return f"{start} {int(fields['BYHOUR']):02d}:{int(fields['BYMINUTE']):02d}"
    except (KeyError, ValueError):
        return fallback


def run(argv):
    try:
        p = subprocess.run(argv, capture_output=True, env=ENV, timeout=2, stdin=subprocess.DEVNULL)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return p.stdout.decode() if p.returncode == 0 else None


def listing(text):
    if text is None:
        return None
    lines = [l for l in text.split("\n") if l]
    if not lines or lines[0] != "PID\tStatus\tLabel":
        return None
    out = {}
    for l in lines[1:]:
        pid, _status, label = l.split("\t")
        out[label] = 0 if pid == "-" else int(pid)
    return out


def main(home):
    jobs = []
    warnings = set()
    codex = os.path.join(home, ".codex")
    for name in entries(os.path.join(codex, "automations")):
        data = read(os.path.join(codex, "automations", name, "automation.toml"))
        try:
            t = tomllib.loads(data.decode()) if data else None
        except (tomllib.TOMLDecodeError, UnicodeDecodeError):
            t = None
        if not t or t.get("version") != 1 or t.get("id") != name or not t.get("name"):
            warnings.add("部分 Codex 配置不可读、过大或格式不受支持，清单可能不完整。")
            continue
        if t.get("status") == "DELETED" or "remote_host" in t or \
                t.get("execution_environment") == "cloud":
            continue
        cwds = t.get("cwds")
        folder = project(cwds[0], home) if isinstance(cwds, list) and len(cwds) == 1 else None
        jobs.append({"id": "codex:" + name, "title": t["name"], "source": "Codex",
                     "active": {"ACTIVE": True, "PAUSED": False}.get(t.get("status")),
                     "schedule": codex_schedule(t.get("rrule")), "folder": folder})

    agents = os.path.join(home, "Library", "LaunchAgents")
    labels = {}
    for name in entries(agents):
        if not name.endswith(".plist"):
            continue
        data = read(os.path.join(agents, name))
        try:
            d = plistlib.loads(data) if data else None
        except Exception:
            d = None
        if not isinstance(d, dict) or not isinstance(d.get("Label"), str):
            warnings.add("部分启动项不可读、过大或格式不受支持，清单可能不完整。")
            continue
        labels[d["Label"]] = {"schedule": agent_schedule(d),
                              "folder": project(d.get("WorkingDirectory"), home)}

    if labels:
        first = listing(run(["/bin/launchctl", "list"]))
        usage = {}
        if first and any(first.get(l, 0) > 0 for l in labels):
            text = run(["/bin/ps", "-U", str(os.getuid()), "-o", "pid=,uid=,pcpu=,rss="])
            for line in (text or "").split("\n"):
                p = line.split()
                if len(p) == 4 and int(p[1]) == os.getuid():
                    usage[int(p[0])] = (float(p[2]), int(p[3]) * 1024)
        second = listing(run(["/bin/launchctl", "list"]))
        for label, d in labels.items():
            pid = first.get(label) if first and second else None
            cpu, rss = usage.get(pid, (None, None)) if pid else (None, None)
            jobs.append({"id": "launch:" + label, "title": label, "source": "LaunchAgent",
                         "active": None if pid is None else label in first,
                         "pid": pid or None, "cpu": cpu, "rss": rss, **d})
    jobs.sort(key=lambda j: (j["title"].casefold(), j["id"]))

    receipts = {}
    try:
        runs = sqlite3.connect(f"file:{codex}/sqlite/codex.db?mode=ro", uri=True, timeout=0.075)
        threads = sqlite3.connect(f"file:{codex}/state_5.sqlite?mode=ro", uri=True,
                                  timeout=0.075)
        start = time.monotonic()
        ids = sorted(j["id"] for j in jobs if j["id"].startswith("codex:"))[:200]
        for jid in ids:
            if time.monotonic() - start > 0.8:
                break
            found = []
            for created, thread, last, shared, same in runs.execute(RUNS, (jid[6:],)):
                tokens = None
                if thread and shared == 1 and same == 1:
                    rows = threads.execute(THREAD, (thread,)).fetchall()
                    if len(rows) == 1 and rows[0][2]:
                        tokens = rows[0][2]
                found.append((created, tokens))
            if found:
                receipts[jid] = found
    except sqlite3.Error:
        pass

    out = []
    for j in jobs:
        runs_of = receipts.get(j["id"], [])
        tokens = sum(t for _, t in runs_of if t)
        rss = f"{j['rss'] / 1048576:.1f} MiB" if j.get("rss") else ""
        out.append(f"{j['title']}\t{j['source']}\t{j['schedule']}\t{len(runs_of)} 次\t"
                   f"{tokens}\t{rss}")
    out.append(f"{len(jobs)} 项")
    out.extend("注意：" + w for w in sorted(warnings))
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    main(sys.argv[1])
