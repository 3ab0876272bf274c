#!/usr/bin/env python3
"""A student's compile as a whole run, timed as a user waits for it.

Each figure is one fresh veltra-probe process: start, load the settings of a program folder, read
the system include, compile, list and write the program image (`veltra-probe compile --image`).
The programs are generated (declarations, if/while blocks, arithmetic), split into subroutines
that task main calls, so that no code segment outgrows its 64 KB. Every size runs RUNS times; the
table shows the median wall time and processor time (steadier on a loaded machine), the lines per
second of the wall time, the same with the start-up run (the system include and an empty task)
taken off, and the largest peak resident memory of the runs. A program of a few thousand lines
takes milliseconds, which a loaded machine's scheduling shifts by as much: it runs five times as
often (SMALL_RUNS_FACTOR).
When the peer command-line compiler (nqc, RCX only) is installed, the same program goes through
it in the same run, interleaved run by run with ours so that both see the same load, and the ratio
of the two is shown; a peer run that crashes or refuses the program is shown as such. Beside it
runs tcc on the same text as C (a few defines for the robot words), the limit of a simple one-pass
compiler. A ratio is the median of the runs' own ratios: each run starts the compilers one right
after the other (the order turns round every run), because on a shared machine a processor can run
at half its speed a moment later, and two medians taken apart can fall on different sides of that.
The instructions of one more run of each (valgrind's callgrind, when installed) are counted too:
unlike the times they do not change with the load. No run is tied to a
processor: one that another program keeps busy would make the run wait its turn. The peak memory is
the "Maximum resident set size" of one more run under `/usr/bin/time -v`: the rusage of a child
this script starts itself counts the script's own memory, which the child shares until it loads
its program. The machine's load (`uptime`) is printed before and after, and the
closing lines say which of the targets the figures meet.

    whole_compile.py PROBE [--platform RCX|NXT|TETRIX] [--runs N] [--sizes 500,2000,20000,50000,100000]
                     [--no-instructions]
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

# The RCX has 32 variables in all: with 30 globals the peer still finds room for a block's local
# and its one temporary, so it accepts the same program as ours.
GLOBALS = 30
CHUNKS_PER_SUBROUTINE = 32  # at least; more where the platform has few subroutines
CHUNKS_PER_SEGMENT_LIMIT = 800  # at most: about 58 KB of RCX code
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
    subroutines; answers its text. Where those would outgrow a code segment's 64 KB, the rest of
    the blocks go to tasks that task main starts."""
    chunks = max(0, (lines - GLOBALS - 4) // 12)
    per_subroutine = min(CHUNKS_PER_SEGMENT_LIMIT,
                         max(CHUNKS_PER_SUBROUTINE, -(-chunks // subroutine_limit)))
    parts = ["// generated for the whole-process compile benchmark\n"]
    parts += [f"int g{i} = {i};\n" for i in range(GLOBALS)]
    so_far = GLOBALS + 1
    segments = []  # the calls and starts in task main
    n = 0
    while lines and so_far + 12 + 4 + 3 <= lines:
        if n % per_subroutine == 0:
            if n:
                parts.append("}\n")
            if len(segments) < subroutine_limit:
                parts.append(f"void f{len(segments)}()\n{{\n")
                segments.append(f"  f{len(segments)}();\n")
            else:
                parts.append(f"task t{len(segments)}()\n{{\n")
                segments.append(f"  StartTask(t{len(segments)});\n")
            so_far += 4  # its head, its end and its call
        parts.append(chunk(n))
        so_far += 12
        n += 1
    if segments:
        parts.append("}\n")
    parts.append("task main()\n{\n")
    parts += segments
    parts.append("}\n")
    return "".join(parts)


SMALL_PROGRAM_LINES = 5000
SMALL_RUNS_FACTOR = 5

TIME_LIMIT = 120  # seconds; a compiler that runs longer is reported as not finishing


def describe_failure(code, said):
    """One line for a run that did not succeed: a crash by its signal, else the exit status and
    the last line the program said."""
    if code < 0:
        try:
            name = signal.Signals(-code).name
        except ValueError:
            name = f"signal {-code}"
        return f"crashes ({name})"
    last = said.strip().splitlines()[-1] if said.strip() else ""
    return f"exit status {code}" + (f": {last}" if last else "")


def run_once(argv, cwd):
    """Wall seconds and processor seconds of one process; a line that says how it failed when it
    does."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        child = subprocess.Popen(argv, cwd=cwd, stdout=out, stderr=err)
        # A blocking wait keeps the wall time exact; the timer only ends a run that hangs.
        watchdog = threading.Timer(TIME_LIMIT, child.kill)
        watchdog.start()
        _, status, usage = os.wait4(child.pid, 0)
        watchdog.cancel()
        wall = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        if code == -signal.SIGKILL and wall >= TIME_LIMIT:
            return None, None, f"does not finish within {TIME_LIMIT} s"
        if code != 0:
            out.seek(0)
            err.seek(0)
            said = (err.read() or out.read()).decode(errors="replace")
            return None, None, describe_failure(code, said)
    return wall, usage.ru_utime + usage.ru_stime, None


def peak_memory(argv, cwd):
    """Peak resident megabytes of one run as `/usr/bin/time -v` reports it, or None."""
    if not os.access("/usr/bin/time", os.X_OK):
        return None
    with tempfile.NamedTemporaryFile(mode="r") as report:
        subprocess.run(["/usr/bin/time", "-v", "-o", report.name] + argv, cwd=cwd,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIME_LIMIT)
        for line in report:
            if "Maximum resident set size" in line:
                return int(line.rsplit(":", 1)[1]) / 1024.0
    return None


def measure(argvs, cwd, runs):
    """For each command line: median wall seconds, median processor seconds, the peak memory
    and the failure text (None when every run succeeded); and for each command after the first,
    the median over the runs of each run's wall ratio of it to the first (None for the first or a
    failure). The commands take turns run by run, one right after the other, so a change of the
    machine's load falls on all; a failed command is not run again."""
    walls = [[] for _ in argvs]
    cpus = [[] for _ in argvs]
    failures = [None for _ in argvs]
    ratios = [[] for _ in argvs]
    for run in range(runs):
        order = list(range(len(argvs)))
        order = order[run % len(order):] + order[:run % len(order)]
        if run % 2:
            order.reverse()
        this_run = {}
        for i in order:
            if failures[i] is not None:
                continue
            wall, cpu_time, failures[i] = run_once(argvs[i], cwd)
            if failures[i] is None:
                walls[i].append(wall)
                cpus[i].append(cpu_time)
                this_run[i] = wall
        for i in range(1, len(argvs)):
            if 0 in this_run and i in this_run:
                ratios[i].append(this_run[i] / this_run[0])
    paired = [statistics.median(ratios[i]) if i and failures[0] is None and failures[i] is None and ratios[i]
              else None for i in range(len(argvs))]
    return [(None, None, None, failures[i]) if failures[i] is not None else
            (statistics.median(walls[i]), statistics.median(cpus[i]), peak_memory(argv, cwd), None)
            for i, argv in enumerate(argvs)], paired


def instructions(argv, cwd):
    """The instructions one run executes, counted by valgrind's callgrind, or None."""
    valgrind = shutil.which("valgrind")
    if not valgrind:
        return None
    with tempfile.NamedTemporaryFile() as out:
        done = subprocess.run([valgrind, "--tool=callgrind", f"--callgrind-out-file={out.name}"] + argv,
                              cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              timeout=TIME_LIMIT * 20)
    found = re.search(r"Collected : (\d+)", done.stderr)
    return int(found.group(1)) if found and done.returncode == 0 else None


# The robot words of the generated programs as C: a task is a function, and task main is not C's.
TCC_DEFINES = ["-Dtask=void", "-Dmain=task_main"]


def megabytes(peak):
    return "n/a" if peak is None else f"{peak:.1f} MB"


def load():
    """The machine's load averages as `uptime` prints them."""
    try:
        return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    except OSError:
        return "uptime: not available"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("probe", help="the veltra-probe program (an optimised build)")
    parser.add_argument("--platform", default="RCX", choices=["RCX", "NXT", "TETRIX"])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sizes", default="500,2000,20000,50000,100000")
    parser.add_argument("--no-instructions", action="store_true", help="count no instructions")
    args = parser.parse_args()
    probe = os.path.realpath(args.probe)
    includes = os.path.join(os.path.dirname(probe), "Includes")
    if not os.path.isfile(probe) or not os.path.isdir(includes):
        sys.exit(f"{probe}: no such probe, or no Includes folder beside it")
    try:
        sizes = [int(s) for s in args.sizes.split(",")]
    except ValueError:
        sys.exit(f"--sizes: not a list of line counts: {args.sizes}")
    peers = []  # (name, command line of a program's path and its output)
    nqc = shutil.which("nqc") if args.platform == "RCX" else None
    if nqc:
        peers.append(("nqc", lambda path, out: [nqc, "-TRCX", "-O" + out + ".rcx", path + ".nqc"]))
    tcc = shutil.which("tcc")
    if tcc:
        peers.append(("tcc", lambda path, out: [tcc, "-c"] + TCC_DEFINES + ["-o", out + ".o", path]))
    counting = not args.no_instructions and shutil.which("valgrind") is not None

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
            shutil.copyfile(path, path + ".nqc")  # the peer takes its own file name extension
            return path, text.count("\n")

        start_path, _ = program(0)
        small_runs = args.runs * SMALL_RUNS_FACTOR
        ((startup, startup_cpu, startup_peak, failure),), _ = measure([compile_argv(start_path)], root, small_runs)
        if failure is not None:
            sys.exit(f"the empty program does not compile: {failure}")
        startup_count = instructions(compile_argv(start_path), root) if counting else None

        print(f"veltra-probe compile --image, {args.platform}, system include, default settings, "
              f"median of {args.runs} runs ({small_runs} up to {SMALL_PROGRAM_LINES:,} lines)")
        print(f"load before: {load()}")
        print(f"start-up (system include, empty task): {startup * 1000:.1f} ms wall, "
              f"{startup_cpu * 1000:.1f} ms processor, {megabytes(startup_peak)} peak"
              + (f", {startup_count:,} instructions" if startup_count else ""))
        header = "| lines | wall | processor | lines/s | lines/s less start-up | peak memory |"
        rule = "|---:|---:|---:|---:|---:|---:|"
        if counting:
            header += " instructions/line |"
            rule += "---:|"
        for name, _ in peers:
            header += (f" {name} wall | {name} processor | {name} peak |"
                       f" our speed / {name}'s (wall, run by run; processor) |")
            rule += "---:|---:|---:|---:|"
            if counting:
                header += f" {name} instructions/line |"
                rule += "---:|"
        print(header)
        print(rule)
        rates, peaks, counts, ratios = {}, {}, {}, {name: {} for name, _ in peers}
        for size in sizes:
            path, lines = program(size)
            argvs = [compile_argv(path)] + [make(path, os.path.join(root, "peer")) for _, make in peers]
            results, paired = measure(argvs, root, small_runs if size <= SMALL_PROGRAM_LINES else args.runs)
            wall, cpu, peak, failure = results[0]
            if failure is not None:
                row = f"| {lines:,} | does not compile: {failure} | | | | |"
                if counting:
                    row += " |"
            else:
                net = wall - startup
                rates[size], peaks[size] = lines / wall, peak
                row = (f"| {lines:,} | {wall * 1000:.1f} ms | {cpu * 1000:.1f} ms | {lines / wall:,.0f} | "
                       f"{(lines / net) if net > 0 else float('inf'):,.0f} | {megabytes(peak)} |")
                if counting:
                    count = instructions(argvs[0], root)
                    if count:
                        counts[size] = count / lines
                    row += f" {count / lines:,.0f} |" if count else " n/a |"
            for i, (name, _) in enumerate(peers, start=1):
                peer_wall, peer_cpu, peer_peak, peer_failure = results[i]
                if peer_failure is not None:
                    row += f" {peer_failure} | | | |"
                    if counting:
                        row += " |"
                    continue
                row += f" {peer_wall * 1000:.1f} ms | {peer_cpu * 1000:.1f} ms | {megabytes(peer_peak)} |"
                if failure is None and paired[i] is not None:
                    ratios[name][size] = paired[i]
                    row += f" {paired[i]:.2f}x, {peer_cpu / cpu if cpu > 0 else float('inf'):.2f}x |"
                else:
                    row += " |"
                if counting:
                    count = instructions(argvs[i], root)
                    row += f" {count / lines:,.0f} |" if count else " n/a |"
            print(row, flush=True)
        print(f"load after: {load()}")
        if not nqc:
            print("peer compiler (nqc): not installed" if args.platform == "RCX"
                  else "peer compiler (nqc): RCX only")
        if not tcc:
            print("tcc: not installed")
        report_targets(rates, peaks, counts, ratios.get("nqc", {}))


def report_targets(rates, peaks, counts, ratios):
    """The targets, each as met or not with the figure behind it; a size that was not run or did
    not compile leaves its target unjudged."""
    def verdict(ok):
        return "met" if ok else "NOT met"
    for size, least in ((2000, 2.0), (500, 1.6)):
        if size in ratios:
            print(f"target: {size:,} lines at least {least:.1f}x nqc's speed (wall): {ratios[size]:.2f}x, "
                  f"{verdict(ratios[size] >= least)}")
    if 50000 in rates:
        print(f"target: 50,000 lines at 260,000 lines/s or more: {rates[50000]:,.0f}, "
              f"{verdict(rates[50000] >= 260000)}")
        if peaks[50000] is not None:
            print(f"target: 50,000 lines within 20 MB peak: {peaks[50000]:.1f} MB, "
                  f"{verdict(peaks[50000] <= 20)}")
    for size in (50000, 100000):
        if size in rates and 20000 in rates:
            share = rates[size] / rates[20000]
            print(f"target: lines/s at {size:,} at least 0.8 of that at 20,000: {share:.2f}, "
                  f"{verdict(share >= 0.8)}")
    if 50000 in counts:
        print(f"target: 50,000 lines at most 9,000 instructions a line: {counts[50000]:,.0f}, "
              f"{verdict(counts[50000] <= 9000)}")


if __name__ == "__main__":
    main()
