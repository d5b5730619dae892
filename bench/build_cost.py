#!/usr/bin/env python3
"""Processor time (user + system) of a cold build, without the compiler cache.

    bench/build_cost.py SOURCE_DIR BUILD_DIR [--every K] [--target T] [--jobs N]

Configures BUILD_DIR as scripts/setup does, then runs the build's own commands: every generator
step (moc, rcc, copies) and every precompiled header whole, and one source compile in K (chosen
by a hash of its output path, so the same files are chosen in every tree), scaled by K. Links
are timed apart for the executables of the target only with --links (they need every object).
With --every 1 every compile runs. Processor time hardly depends on the load of a shared machine;
run it niced there. Prints the load, each part, the estimate and the folder size.
"""
import argparse
import concurrent.futures
import hashlib
import os
import resource
import subprocess
import sys


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run_all(commands, jobs, folder):
    """Runs the shell commands in the folder, jobs at a time; the processor seconds they took."""
    start = children_cpu()
    failed = []

    def one(command):
        output = output_of(command)
        if output:  # ninja makes the folder of each output
            os.makedirs(os.path.join(folder, os.path.dirname(output)), exist_ok=True)
        done = subprocess.run(command, shell=True, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              text=True)
        if done.returncode != 0:
            failed.append((command[:200], done.stderr[-2000:]))

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        list(pool.map(one, commands))
    if failed:
        for command, error in failed[:3]:
            print("FAILED:", command, "\n", error, file=sys.stderr)
        sys.exit(1)
    return children_cpu() - start


def output_of(command):
    parts = command.split()
    for i, part in enumerate(parts[:-1]):
        if part == "-o":
            return parts[i + 1]
    return ""


def chosen(path, every):
    return int(hashlib.sha1(path.encode()).hexdigest(), 16) % every == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("build")
    parser.add_argument("--every", type=int, default=1)
    parser.add_argument("--target", default="all")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("ZT_JOBS", "2")))
    parser.add_argument("--links", action="store_true")
    parser.add_argument("--npm", default=os.environ.get("ZT_NPM_DIR", ""))
    args = parser.parse_args()
    os.environ["CCACHE_DISABLE"] = "1"

    npm = args.npm or os.path.join(args.source, "build", "npm")
    subprocess.run(["cmake", "-S", args.source, "-B", args.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    f"-DZT_NPM_DIR={npm}"], check=True, stdout=subprocess.DEVNULL)
    listed = subprocess.run(["ninja", "-C", args.build, "-t", "commands", args.target], check=True,
                            capture_output=True, text=True).stdout.splitlines()
    commands = list(dict.fromkeys(line for line in listed if line.strip()))
    compiles = [c for c in commands if " -c " in c and output_of(c)]
    headers = [c for c in compiles if output_of(c).endswith(".gch")]
    objects = [c for c in compiles if output_of(c).endswith(".o")]
    links = [c for c in commands if c not in compiles and (" -o " in c or "/usr/bin/ar " in c)]
    generators = [c for c in commands if c not in compiles and c not in links]
    sample = [c for c in objects if chosen(output_of(c), args.every)]

    loads = open("/proc/loadavg").read().split()[:3]
    print(f"load {' '.join(loads)} on {os.cpu_count()} cores, {args.jobs} jobs; target {args.target}")
    print(f"steps: {len(generators)} generators, {len(headers)} precompiled headers, {len(objects)} objects, "
          f"{len(links)} links; {len(sample)} objects sampled (1 in {args.every})")
    generated = run_all(generators, 1, args.build)
    precompiled = run_all(headers, args.jobs, args.build)
    sampled = run_all(sample, args.jobs, args.build)
    scaled = sampled * len(objects) / max(1, len(sample))
    print(f"generators {generated:.0f} s, precompiled headers {precompiled:.0f} s, "
          f"sampled objects {sampled:.0f} s -> all objects {scaled:.0f} s")
    total = generated + precompiled + scaled
    if args.links:
        if args.every != 1:
            print("links need every object: run with --every 1", file=sys.stderr)
        else:
            linked = run_all(links, 1, args.build)
            print(f"links {linked:.0f} s")
            total += linked
    print(f"estimated processor time of the cold build: {total:.0f} s ({total / 60:.1f} min)"
          + ("" if args.links else ", links left out"))
    size = subprocess.run(["du", "-sh", args.build], capture_output=True, text=True).stdout.split()[0]
    print(f"build folder: {size}")


if __name__ == "__main__":
    main()
