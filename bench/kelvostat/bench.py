#!/usr/bin/env python3
"""Times kelvostat on a large binary log.

Makes a binary log of 10 million records (a year of sessions of a busy hub
with 2000 remote addresses, in time order, as the converter writes them),
runs each command on it (and list and merge on its two halves, the later
first) with the output thrown away, and prints the best wall
time of a few runs, the records per second and the peak resident memory of
the program (measured by GNU time, /usr/bin/time, where it is installed).

    bench.py path/to/kelvostat [--records N] [--runs N] [--log FILE]

A figure, not a test: nothing here passes or fails.
"""
import argparse
import os
import struct
import subprocess
import sys
import tempfile
import time

RECORD = struct.Struct("<4H2i2i2BH")
START = 1041379200  # 2003-01-01 00:00:00
YEAR = 365 * 86400


def make_log(path, count):
    # Values drawn from short tables by strides that share no factor with
    # their lengths: varied enough for the summaries, and quick to make.
    nodes = [(2, 5000 + n % 40, n // 40 + 1, (0, 0, 0, 1, 2)[n % 5]) for n in range(2000)]
    durations = [(i * 7919) % 3600 - (5 if i % 97 == 0 else 0) for i in range(4099)]
    amounts = [(i * 104729) % 3_000_000 for i in range(4093)]
    block = 1 << 16
    buffer = bytearray(RECORD.size * block)
    with open(path, "wb") as f:
        for base in range(0, count, block):
            n = min(block, count - base)
            for j in range(n):
                i = base + j
                zone, net, node, point = nodes[(i * 613) % 2000]
                RECORD.pack_into(buffer, j * RECORD.size, zone, net, node, point,
                                 START + i * YEAR // count, durations[i % 4099],
                                 amounts[i % 4093], amounts[(i * 31) % 4093] // 7,
                                 i % 5, i % 3, (1 + i % 2) | (4 if i % 11 else 0) | (8 if i % 3 else 0))
            f.write(memoryview(buffer)[:n * RECORD.size])


# GNU time reads the peak of the program alone: a program that Python starts
# inherits the high-water mark of the Python process that forked it, so its
# own wait4 figure would be no less than Python's size.
GNU_TIME = "/usr/bin/time" if os.path.exists("/usr/bin/time") else None


def run_once(command, stdin_path, scratch):
    """Wall seconds and peak resident memory in MiB (None where unknown)."""
    peak_file = os.path.join(scratch, "peak")
    launch = [GNU_TIME, "-f", "%M", "-o", peak_file] + command if GNU_TIME else command
    with open(os.devnull, "wb") as sink, open(stdin_path or os.devnull, "rb") as source:
        began = time.perf_counter()
        p = subprocess.run(launch, stdin=source, stdout=sink, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - began
    if p.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({p.returncode}): {p.stderr.decode()}")
    peak = None
    if GNU_TIME:
        with open(peak_file) as f:
            peak = int(f.read().split()[-1]) / 1024
    return seconds, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kelvostat")
    parser.add_argument("--records", type=int, default=10_000_000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--log", help="binary log to use (made when missing)")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="kelvostat-bench-") as scratch:
        log = args.log or os.path.join(scratch, "year.bin")
        if not os.path.exists(log):
            began = time.perf_counter()
            make_log(log, args.records)
            print(f"made {log}: {args.records} records in {time.perf_counter() - began:.1f} s")
        records = os.path.getsize(log) // RECORD.size
        print(f"{records} records, {os.path.getsize(log) / 2**20:.0f} MiB; best of {args.runs} runs,"
              " output to the null device\n")
        exe = os.path.abspath(args.kelvostat)
        # The log's two halves, the later first, for the commands that merge.
        halves = [os.path.join(scratch, "later.bin"), os.path.join(scratch, "earlier.bin")]
        with open(log, "rb") as f:
            first = f.read(records // 2 * RECORD.size)
            rest = f.read()
        for path, data in zip(halves, (rest, first)):
            with open(path, "wb") as f:
                f.write(data)
        del first, rest
        merged = os.path.join(scratch, "merged.bin")
        cases = [
            ("nodes", [exe, "nodes", log], None),
            ("nodes --by-address", [exe, "nodes", "--by-address", log], None),
            ("days", [exe, "days", log], None),
            ("hours", [exe, "hours", log], None),
            ("weeks", [exe, "weeks", log], None),
            ("months", [exe, "months", log], None),
            ("years", [exe, "years", log], None),
            ("nodes --by net --sort sessions --top 10", [exe, "nodes", "--by", "net", "--sort",
                                                          "sessions", "--top", "10", log], None),
            ("nodes --csv", [exe, "nodes", "--csv", log], None),
            ("days --json", [exe, "days", "--json", log], None),
            ("nodes --node 2:5020/*.* --completed", [exe, "nodes", "--node", "2:5020/*.*",
                                                      "--completed", log], None),
            ("days --month 2003-06", [exe, "days", "--month", "2003-06", log], None),
            ("nodes - (standard input)", [exe, "nodes", "-"], log),
            ("list", [exe, "list", log], None),
            ("list --csv", [exe, "list", "--csv", log], None),
            ("list --json", [exe, "list", "--json", log], None),
            ("list (two halves, merged)", [exe, "list"] + halves, None),
            ("merge -o (two halves)", [exe, "merge", "-o", merged] + halves, None),
        ]
        print(f"{'command':<42} {'seconds':>8} {'records/s':>12} {'peak MiB':>9}")
        for name, command, stdin_path in cases:
            runs = [run_once(command, stdin_path, scratch) for _ in range(args.runs)]
            seconds = min(r[0] for r in runs)
            peak = max((r[1] for r in runs if r[1] is not None), default=None)
            peak_text = f"{peak:9.1f}" if peak is not None else f"{'-':>9}"
            print(f"{name:<42} {seconds:8.3f} {records / seconds:12.3g} {peak_text}")


if __name__ == "__main__":
    main()
