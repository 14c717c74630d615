#!/usr/bin/env python3
"""Groups the allocation stacks a benchmark prints with STOMRAX_HEAP_TRACE (HeapCounter.h).

    STOMRAX_HEAP_TRACE=600 build/city_bench --benchmark_filter=Biting 2> trace.txt
    bench/heap_trace.py build/city_bench trace.txt [-v]

Each stack is named by its first frames in the project's own code (engine/, game/, platform/,
app/), most frequent first; -v adds the whole stack of one example of each.
"""
import collections
import re
import subprocess
import sys

OWN = ("/engine/", "/game/", "/platform/", "/app/")
GAME = ("/game/", "/platform/", "/app/")
SKIP = ("HeapCounter.h", "/bench/")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, trace = sys.argv[1], sys.argv[2]
    stacks, current, header = [], None, None
    for line in open(trace, errors="replace"):
        if line.startswith("-- alloc") or line.startswith("=="):
            if current is not None:
                stacks.append((header, current))
            current, header = ([], line.strip()) if line.startswith("-- alloc") else (None, None)
            if line.startswith("=="):
                print(line.strip())
            continue
        m = re.search(r"\(\+?(0x[0-9a-f]+)\)", line)
        if current is not None and m and program.split("/")[-1] in line:
            current.append(m.group(1))
    if current is not None:
        stacks.append((header, current))
    addrs = sorted({a for _, s in stacks for a in s})
    names = {}
    if addrs:
        out = subprocess.run(["addr2line", "-f", "-C", "-i", "-a", "-e", program] + addrs,
                             capture_output=True, text=True).stdout.splitlines()
        cur = None
        i = 0
        while i < len(out):
            if out[i].startswith("0x"):
                cur = "0x" + out[i][2:].lstrip("0") or "0x0"
                cur = hex(int(out[i], 16))
                names[cur] = []
                i += 1
                continue
            func, where = out[i], out[i + 1] if i + 1 < len(out) else "?"
            names[cur].append((func, where))
            i += 2
    groups = collections.Counter()
    origins = collections.Counter()
    example = {}
    for header, stack in stacks:
        frames = [f for a in stack for f in names.get(hex(int(a, 16)), [])]
        own = [f for f in frames if any(o in f[1] for o in OWN) and not any(s in f[1] for s in SKIP)]
        key = " <- ".join(f"{f[0][:70]} @{f[1].split('/')[-1]}" for f in own[:3]) or "(outside own code)"
        groups[key] += 1
        example.setdefault(key, frames)
        game = [f for f in own if any(g in f[1] for g in GAME)]
        origin = f"{game[0][0][:90]} @{game[0][1].split('/')[-1]}" if game else (key.split(" <- ")[-1] if own else key)
        origin = re.sub(r" \(discriminator \d+\)", "", origin)
        origins[origin] += 1
        example.setdefault(origin, frames)
    total = sum(groups.values())
    print(f"{total} allocations")
    print("\n---- by the first frame in game code")
    for key, n in origins.most_common():
        print(f"{n:6d}  {key}")
    print("\n---- by the first three own frames")
    for key, n in groups.most_common():
        print(f"{n:6d}  {key}")
    if "-v" in sys.argv:
        print("\n---- examples")
        for key, _ in origins.most_common(25):
            print(f"\n## {key}")
            for func, where in example[key][:24]:
                print(f"   {func[:110]}  {where.split('wt-alloc/')[-1]}")


if __name__ == "__main__":
    main()
