#!/usr/bin/env python3
"""Prints the 28-byte records of a binary log, one a line."""
import datetime
import struct
import sys

RECORD = struct.Struct("<4H2i2i2BH")
FLAGS = ((1, "I"), (2, "O"), (4, "C"), (8, "P"))


def main(path):
    data = open(path, "rb").read()
    print(f"{'address':<18} {'start':<19} {'duration':>8} {'recv bytes':>10} {'files':>5}"
          f" {'sent bytes':>10} {'files':>5} flags")
    for offset in range(0, len(data) - RECORD.size + 1, RECORD.size):
        (zone, net, node, point, start, duration, received, sent, files_in, files_out,
         flags) = RECORD.unpack_from(data, offset)
        when = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=start)
        letters = "".join(letter if flags & bit else "-" for bit, letter in FLAGS)
        print(f"{f'{zone}:{net}/{node}.{point}':<18} {when:%Y-%m-%d %H:%M:%S} {duration:>8}"
              f" {received:>10} {files_in:>5} {sent:>10} {files_out:>5} {letters}")
    if len(data) % RECORD.size:
        print(f"warning: {len(data) % RECORD.size} trailing bytes", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1])
