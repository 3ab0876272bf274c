#!/usr/bin/env python3
"""A student's compile as a whole run, timed as a user waits for it.

Each figure is one fresh veltra-probe process: start, load the settings of a program folder, read
the system include, compile, list and write the program image (`veltra-probe compile --image`).
The programs are generated (declarations, if/while blocks, arithmetic), split into subroutines
that task main calls, so that no code segment outgrows its 64 KB. Every size runs RUNS times; the
table shows the median wall time and processor time (steadier on a loaded machine), the lines per
second of the wall time, the same with the start-up run (the system include and an empty task)
taken off, and the largest peak resident memory of the runs.
When the peer command-line compiler (nqc) is installed, the same program goes through it in the
same run and the ratio of the two is shown.

    whole_compile.py PROBE [--platform RCX|NXT|TETRIX] [--runs N] [--sizes 2000,20000,50000]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

GLOBALS = 40
CHUNKS_PER_SUBROUTINE = 32  # at least; more where the platform has few subroutines
SUBROUTINE_LIMIT = {"RCX": 8, "NXT": 256, "TETRIX": 256}


def chunk(n):
    """One block of twelve lines using the globals."""
    a = f"g{n % GLOBALS}"
    b = f"g{(n * 7 + 3) % GLOBALS}"
    return (f"  {{\n"
            f"    int nLocal = {a} + {n % 97};\n"
            f"    nLocal = nLocal * 3 - {b} / 2;\n"
            f"    if (nLocal > 100)\n"
            f"    {{\n"
            f"      {a} = nLocal - 100;\n"
            f"    }}\n"
            f"    while ({b} < 10)\n"
            f"    {{\n"
            f"      {b} = {b} + 1;\n"
            f"    }}\n"
            f"  }}\n")


def generate(lines, subroutine_limit=256):
    """A program of about `lines` lines (0: an empty task) in at most `subroutine_limit`
    subroutines; answers its text."""
    chunks = max(0, (lines - GLOBALS - 4) // 12)
    per_subroutine = max(CHUNKS_PER_SUBROUTINE, -(-chunks // subroutine_limit))
    parts = ["// generated for the whole-process compile benchmark\n"]
    parts += [f"int g{i} = {i};\n" for i in range(GLOBALS)]
    so_far = GLOBALS + 1
    subroutines = 0
    n = 0
    while lines and so_far + 12 + 4 + 3 <= lines:
        if n % per_subroutine == 0:
            if n:
                parts.append("}\n")
            parts.append(f"void f{subroutines}()\n{{\n")
            subroutines += 1
            so_far += 4  # its head, its end and its call
        parts.append(chunk(n))
        so_far += 12
        n += 1
    if subroutines:
        parts.append("}\n")
    parts.append("task main()\n{\n")
    parts += [f"  f{i}();\n" for i in range(subroutines)]
    parts.append("}\n")
    return "".join(parts)


def run_once(argv, cwd):
    """Wall seconds, processor seconds and peak resident megabytes of one process; what it said
    when it fails."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        child = subprocess.Popen(argv, cwd=cwd, stdout=out, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            out.seek(0)
            err.seek(0)
            said = (err.read() or out.read()).decode(errors="replace").strip()
            return None, None, None, said or f"exit status {os.waitstatus_to_exitcode(status)}"
    # ru_maxrss is in kilobytes
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, None


def measure(argv, cwd, runs):
    """Median wall seconds, median processor seconds and the largest peak memory, or an error
    text."""
    walls, cpus, peaks = [], [], []
    for _ in range(runs):
        wall, cpu, peak, failure = run_once(argv, cwd)
        if failure is not None:
            return None, None, None, failure
        walls.append(wall)
        cpus.append(cpu)
        peaks.append(peak)
    return statistics.median(walls), statistics.median(cpus), max(peaks), None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("probe", help="the veltra-probe program (an optimised build)")
    parser.add_argument("--platform", default="RCX", choices=["RCX", "NXT", "TETRIX"])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="2000,20000,50000")
    args = parser.parse_args()
    probe = os.path.realpath(args.probe)
    includes = os.path.join(os.path.dirname(probe), "Includes")
    if not os.path.isfile(probe) or not os.path.isdir(includes):
        sys.exit(f"{probe}: no such probe, or no Includes folder beside it")
    try:
        sizes = [int(s) for s in args.sizes.split(",")]
    except ValueError:
        sys.exit(f"--sizes: not a list of line counts: {args.sizes}")
    peer = shutil.which("nqc") if args.platform == "RCX" else None

    with tempfile.TemporaryDirectory(prefix="veltra-whole-compile-") as root:
        # A program folder as a user's: default settings, the system include files installed.
        folder = os.path.join(root, "folder")
        os.makedirs(folder)
        with open(os.path.join(folder, "VELTRA.ini"), "w") as ini:
            ini.write("[Settings]\nLastInstalledIDEVersion=798\n")
        shutil.copytree(includes, os.path.join(folder, "Includes"))
        env_home = os.path.join(root, "config")
        os.environ["XDG_CONFIG_HOME"] = env_home

        def compile_argv(path):
            return [probe, "compile", path, "--platform", args.platform, "--program-folder", folder,
                    "--messages", os.path.join(root, "messages"), "--image", os.path.join(root, "image")]

        def program(lines):
            path = os.path.join(root, f"program{lines}.c")
            text = generate(lines, SUBROUTINE_LIMIT[args.platform])
            with open(path, "w") as f:
                f.write(text)
            return path, text.count("\n")

        start_path, _ = program(0)
        startup, startup_cpu, startup_peak, failure = measure(compile_argv(start_path), root, args.runs)
        if failure is not None:
            sys.exit(f"the empty program does not compile:\n{failure}")

        print(f"veltra-probe compile --image, {args.platform}, system include, default settings, "
              f"median of {args.runs} runs")
        print(f"start-up (system include, empty task): {startup * 1000:.1f} ms wall, "
              f"{startup_cpu * 1000:.1f} ms processor, {startup_peak:.1f} MB peak")
        header = "| lines | wall | processor | lines/s | lines/s less start-up | peak memory |"
        rule = "|---:|---:|---:|---:|---:|---:|"
        if peer:
            header += " nqc wall | ratio |"
            rule += "---:|---:|"
        print(header)
        print(rule)
        for size in sizes:
            path, lines = program(size)
            wall, cpu, peak, failure = measure(compile_argv(path), root, args.runs)
            if failure is not None:
                print(f"| {lines:,} | does not compile: {failure.strip().splitlines()[-1]} |")
                continue
            net = wall - startup
            row = (f"| {lines:,} | {wall * 1000:.1f} ms | {cpu * 1000:.1f} ms | {lines / wall:,.0f} | "
                   f"{(lines / net) if net > 0 else float('inf'):,.0f} | {peak:.1f} MB |")
            if peer:
                peer_path = os.path.join(root, f"program{size}.nqc")
                shutil.copyfile(path, peer_path)
                peer_argv = [peer, "-TRCX", "-O" + os.path.join(root, "peer.rcx"), peer_path]
                peer_wall, _, _, peer_failure = measure(peer_argv, root, args.runs)
                if peer_failure is not None:
                    row += " fails | |"
                else:
                    row += f" {peer_wall * 1000:.1f} ms | {peer_wall / wall:.2f}x |"
            print(row, flush=True)
        if not peer:
            print("peer compiler (nqc): not installed" if args.platform == "RCX"
                  else "peer compiler: RCX only")


if __name__ == "__main__":
    main()
