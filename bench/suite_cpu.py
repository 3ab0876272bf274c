#!/usr/bin/env python3
"""Runs a build tree's tests as ctest would (each test's command, folder and environment) and prints
the processor seconds each took, its children included (the virtual X server of a window test, the
host compiler of a reference run), summed by label and test program, and the costliest tests.

  bench/suite_cpu.py BUILD_TREE [-j N] [-R REGEX] [-E REGEX] [-LE LABEL] [--top N]
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import time


def tests_of(tree):
    out = subprocess.run(["ctest", "--test-dir", tree, "--show-only=json-v1"], check=True,
                         capture_output=True, text=True).stdout
    for t in json.loads(out)["tests"]:
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        yield t["name"], t["command"], props


def run(name, command, props):
    env = dict(os.environ)
    for kv in props.get("ENVIRONMENT", []):
        k, _, v = kv.partition("=")
        env[k] = v
    start = time.monotonic()
    p = subprocess.Popen(command, cwd=props.get("WORKING_DIRECTORY"), env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    return name, usage.ru_utime + usage.ru_stime, time.monotonic() - start, p.returncode


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tree")
    ap.add_argument("-j", type=int, default=os.cpu_count())
    ap.add_argument("-R", default="")
    ap.add_argument("-E", default="")
    ap.add_argument("-LE", default="")
    ap.add_argument("--top", type=int, default=30)
    args = ap.parse_args()
    tests = []
    for name, command, props in tests_of(args.tree):
        labels = props.get("LABELS", [])
        if args.R and not re.search(args.R, name):
            continue
        if args.E and re.search(args.E, name):
            continue
        if args.LE and any(re.search(args.LE, l) for l in labels):
            continue
        tests.append((name, command, props))
    # The costliest first, as ctest starts them.
    tests.sort(key=lambda t: -float(t[2].get("COST", 0)))
    rows = []
    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        for row in pool.map(lambda t: run(*t), tests):
            rows.append(row)
    program = {n: (c[0] if c else "?") for n, c, _ in tests}
    labels = {n: ",".join(p.get("LABELS", [])) for n, _, p in tests}
    total = sum(r[1] for r in rows)
    failed = [r[0] for r in rows if r[3] != 0]
    print(f"{len(rows)} tests, {total:.0f} CPU-s, {len(failed)} failed")
    for title, key in (("by label", labels), ("by program", {n: os.path.basename(p) for n, p in program.items()})):
        sums = collections.Counter()
        counts = collections.Counter()
        for name, cpu, _, _ in rows:
            sums[key[name]] += cpu
            counts[key[name]] += 1
        print(f"\n{title}:")
        for k, cpu in sums.most_common():
            print(f"  {cpu:8.0f}  {counts[k]:4d} tests  {k}")
    print(f"\nthe {args.top} costliest tests (CPU-s, wall s):")
    for name, cpu, wall, rc in sorted(rows, key=lambda r: -r[1])[: args.top]:
        print(f"  {cpu:8.1f} {wall:7.1f}  {name}{'  FAILED' if rc else ''}")
    for name in failed:
        print(f"failed: {name}", file=sys.stderr)


if __name__ == "__main__":
    main()
