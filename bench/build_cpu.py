#!/usr/bin/env python3
"""Sums where a build's processor time went.

Reads either the log bench/build_cpu_launcher.sh writes (user, system and wall seconds of each step:
true processor time) or a ninja log (.ninja_log: wall time of each step, which is its processor
time only while the machine has a core free for every step), and prints the totals by phase
(compile, link, archive, other), by target, and the longest steps.

  bench/build_cpu.py LOG [--top N]
"""
import argparse
import collections
import re
import sys


def target_of(out):
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", out)
    if m:
        return m.group(1)
    return re.sub(r"^.*/", "", out) or "?"


def phase_of(out):
    if re.search(r"\.(o|obj)$", out):
        return "compile"
    if out.endswith(".gch") or ".pch" in out:
        return "compile (precompiled header)"
    if out.endswith(".a"):
        return "archive"
    if out.endswith(".so") or "/bin/" in out or re.search(r"/[^./]+$", out):
        return "link"
    return "other"


def read(path):
    steps = []
    with open(path, encoding="utf-8", errors="replace") as f:
        first = f.readline()
        if first.startswith("# ninja log"):
            # ninja log v5: start end mtime output hash (milliseconds); a step rebuilt later appears
            # again, and only its last entry is kept.
            last = {}
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) >= 4:
                    start, end, out = int(parts[0]), int(parts[1]), parts[3]
                    last[out] = (end - start) / 1000.0
            steps = [(out, secs, secs) for out, secs in last.items()]
        else:
            f.seek(0)
            for line in f:
                parts = line.rstrip("\n").split(" ", 3)
                # /usr/bin/time writes "Command exited with non-zero status N" before a failed step.
                if len(parts) < 3 or not re.match(r"^[0-9.]+$", parts[0]):
                    continue
                user, system, wall = float(parts[0]), float(parts[1]), float(parts[2])
                steps.append((parts[3] if len(parts) > 3 else "?", user + system, wall))
    return steps


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("log")
    ap.add_argument("--top", type=int, default=25)
    args = ap.parse_args()
    steps = read(args.log)
    if not steps:
        sys.exit(f"{args.log}: no build steps")
    total = sum(s[1] for s in steps)
    print(f"{len(steps)} steps, {total:.0f} CPU-s (wall of the steps summed: {sum(s[2] for s in steps):.0f} s)")
    by_phase = collections.Counter()
    by_target = collections.Counter()
    by_target_phase = collections.Counter()
    for out, cpu, _ in steps:
        by_phase[phase_of(out)] += cpu
        by_target[target_of(out)] += cpu
        by_target_phase[(target_of(out), phase_of(out))] += cpu
    print("\nby phase:")
    for phase, cpu in by_phase.most_common():
        print(f"  {cpu:8.0f}  {100 * cpu / total:5.1f}%  {phase}")
    print("\nby target (compile / link):")
    for target, cpu in by_target.most_common():
        print(f"  {cpu:8.0f}  {100 * cpu / total:5.1f}%  {target}"
              f"  ({by_target_phase[(target, 'compile')]:.0f} / {by_target_phase[(target, 'link')]:.0f})")
    print(f"\nthe {args.top} longest steps (CPU-s, wall s):")
    for out, cpu, wall in sorted(steps, key=lambda s: -s[1])[: args.top]:
        print(f"  {cpu:8.1f} {wall:7.1f}  {out}")


if __name__ == "__main__":
    main()
