#!/usr/bin/env python3
"""End-to-end tests of kelvostat: the built program run on binary logs that the
built converter writes from small session logs, and on binary logs made byte
by byte for the records a converter run rarely yields; its output, messages
and exit codes compared with what a user or a script must see."""
import argparse
import csv
import datetime
import gzip
import io
import json
import os
import random
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import program_runs  # noqa: E402

KELVOSTAT = None
KELVO2BIN = None
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE_LOGS = os.path.join(HERE, "..", "..", "examples", "logs")
GOLDEN = os.path.join(HERE, "golden")
# A command that runs the executables, such as wine for a Windows build.
RUNNER = []
WINDOWS = False
RECORD = struct.Struct("<4H2i2i2BH")
FIELDS = ("Zone", "Net", "Node", "Point", "StartTime", "Duration", "BytesReceived", "BytesSent",
          "FilesReceived", "FilesSent", "Flags")
INCOMING, OUTGOING, COMPLETED, PROTECTED = 1, 2, 4, 8
INT32_MIN, INT32_MAX = -2**31, 2**31 - 1
TRAILING_WARNING = ("kelvostat: warning: {}: {} trailing bytes after the last whole record"
                    " (the size is no multiple of 28 bytes)\n")


def line(time, event, day):
    return f"  {day} {time} {event}"


def session_in(day):
    return [
        line("09:59:58", "Answering call", day),
        line("09:59:59", "From 10.0.0.1 (binkp)", day),
        line("10:00:00", "Handshake time - 1 sec", day),
        line("10:00:00", "   Address : 2:5020/1234.5@fidonet", day),
        line("10:00:00", "Password-protected session", day),
        line("10:00:01", "Receiving 'ABCD.SU0' (5,000b)", day),
        line("10:00:02", "Received ABCD.SU0, 5000 cps", day),
        line("10:00:03", "Sending 'C:\\OUT\\X.PKT' (700b)", day),
        line("10:00:04", "Sent X.PKT", day),
        line("10:00:05", "Binkp transfer protocol complete", day),
        line("10:00:06", "Session completed successfully", day),
    ]


def session_out(day):
    return [
        line("08:00:00", "Dialling 2:5030/15 (+7-095-555-0100)", day),
        line("08:00:30", "CONNECT 33600/ARQ", day),
        line("08:00:35", "Handshake time - 5 sec", day),
        line("08:00:35", "   Address : 2:5030/15", day),
        line("08:01:00", "Zmodem: End of batch", day),
        line("08:01:30", "Session aborted", day),
    ]


def write_log(path, lines):
    with open(path, "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("latin-1"))


def image(*records):
    return b"".join(RECORD.pack(*r) for r in records)


def decode(data):
    return [dict(zip(FIELDS, RECORD.unpack_from(data, i)))
            for i in range(0, len(data) - len(data) % RECORD.size, RECORD.size)]


def unsigned_bytes(record):
    """The record as kelvostat shows it: its byte counters wrap modulo 2^32."""
    return dict(record, BytesReceived=record["BytesReceived"] % 2**32,
                BytesSent=record["BytesSent"] % 2**32)


def exported(record):
    """The record as list --json and --csv export it: the address and the start
    as people write them, the fields, the flags as booleans."""
    start = datetime.datetime(1970, 1, 1) + datetime.timedelta(seconds=record["StartTime"])
    flags = record["Flags"]
    return dict(Address="{Zone}:{Net}/{Node}.{Point}".format(**record),
                Start=start.strftime("%Y-%m-%d %H:%M:%S"), **unsigned_bytes(record),
                Incoming=bool(flags & INCOMING), Outgoing=bool(flags & OUTGOING),
                Completed=bool(flags & COMPLETED), PasswordProtected=bool(flags & PROTECTED))


class Run:
    def __init__(self, args, stdin=b"", locale="C"):
        p = program_runs.run(RUNNER, [KELVOSTAT] + args, input=stdin, capture_output=True,
                           env=dict(os.environ, LC_ALL=locale, TZ="UTC0",
                                    SOURCE_DATE_EPOCH="1735732800"), timeout=120)
        # Code page 437 bytes of a report are carried through undecoded.
        self.code = p.returncode
        self.out = p.stdout.decode(errors="surrogateescape")
        self.err = p.stderr.decode()
        # The raw bytes, for the line ends; the texts with LF line ends on
        # every system, as the tests compare them.
        self.raw = p.stdout
        if WINDOWS:
            self.out = self.out.replace("\r\n", "\n")
            self.err = self.err.replace("\r\n", "\n")


class KelvostatTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kelvostat-e2e-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def assertSameLines(self, got, want):
        """assertEqual without the diff, which takes minutes on long texts."""
        if got != want:
            pairs = zip(got.splitlines() + [None], want.splitlines() + [None])
            number, (a, b) = next((n, p) for n, p in enumerate(pairs, 1) if p[0] != p[1])
            self.fail(f"line {number} differs: {a!r} != {b!r}")

    def run_ok(self, *args, stdin=b""):
        run = Run(list(args), stdin)
        self.assertEqual((run.code, run.err), (0, ""), run.out)
        return run.out


class FromTheConverter(KelvostatTest):
    """A binary log as the converter writes it from two session logs."""

    def setUp(self):
        super().setUp()
        os.mkdir(self.path("logs"))
        write_log(self.path("logs/a.log"), session_out("09 Nov 2003") + session_in("09 Nov 2003"))
        write_log(self.path("logs/b.log"), session_in("12 Nov 2003"))
        # Run in the logs' directory: a pattern there needs no separator,
        # which differs between the systems.
        p = program_runs.run(RUNNER, [KELVO2BIN, "*.log", "out.bin"], cwd=self.path("logs"),
                           capture_output=True, env=dict(os.environ, TZ="UTC0"), timeout=60)
        self.assertEqual(p.returncode, 0, p.stdout)
        self.log = self.path("logs/out.bin")
        with open(self.log, "rb") as f:
            self.records = decode(f.read())
        self.assertEqual(len(self.records), 3)

    def test_list_shows_each_record_in_aligned_columns(self):
        self.assertEqual(self.run_ok("list", "--wide", self.log), (
            "Address                  Start                     Duration    Received  Files"
            "        Sent  Files  Flags\n"
            "2:5030/15.0              2003-11-09 08:00:35        0:00:55           0      0"
            "           0      0  -O--\n"
            "2:5020/1234.5            2003-11-09 10:00:00        0:00:05        5000      1"
            "         700      1  I-CP\n"
            "2:5020/1234.5            2003-11-12 10:00:00        0:00:05        5000      1"
            "         700      1  I-CP\n"))

    def test_json_and_csv_carry_the_records_fields(self):
        objects = [json.loads(l) for l in self.run_ok("list", "--json", self.log).splitlines()]
        self.assertEqual(objects, [exported(r) for r in self.records])
        self.assertEqual(list(objects[0])[2:13], list(FIELDS))
        self.assertEqual(objects[1]["Address"], "2:5020/1234.5")
        self.assertEqual(objects[1]["Start"], "2003-11-09 10:00:00")

        rows = list(csv.DictReader(io.StringIO(self.run_ok("list", "--csv", self.log))))
        self.assertEqual(rows, [{k: str(v).lower() if isinstance(v, bool) else str(v)
                                 for k, v in exported(r).items()} for r in self.records])
        self.assertEqual([r["Outgoing"] for r in rows], ["true", "false", "false"])

    def test_nodes_sums_up_each_address(self):
        header = ("Address        Sessions  In  Out  Completed  Failed  Protected  Received  Files"
                  "  Sent  Files   Online  Throughput\n")
        node = ("2:5020/1234.5         2   2    0          2       0          2     10000      2"
                "  1400      2  0:00:10   1.1 KiB/s\n")
        hub = ("2:5030/15.0           1   0    1          0       1          0         0      0"
               "     0      0  0:00:55       0 B/s\n")
        total = ("Total                 3   2    1          2       1          2     10000      2"
                 "  1400      2  0:01:05     175 B/s\n")
        self.assertEqual(self.run_ok("nodes", "--wide", self.log), header + node + hub + total)
        self.assertEqual(self.run_ok("nodes", "--wide", "--by-address", self.log),
                         header + node + hub + total)
        self.assertEqual(self.run_ok("nodes", "--wide", "--outgoing", self.log).splitlines()[1]
                         .split(), hub.split())
        # Within 80 columns: the columns that matter most, the sizes shortened.
        self.assertEqual(self.run_ok("nodes", self.log), (
            "Address        Sessions  Failed  Received     Sent   Online\n"
            "2:5020/1234.5         2       0   9.8 KiB  1.4 KiB  0:00:10\n"
            "2:5030/15.0           1       1       0 B      0 B  0:00:55\n"
            "Total                 3       1   9.8 KiB  1.4 KiB  0:01:05\n"))
        self.assertEqual(self.run_ok("list", self.log), (
            "Address        Start                Duration    Received        Sent  Flags\n"
            "2:5030/15.0    2003-11-09 08:00:35   0:00:55         0 B         0 B  -O--\n"
            "2:5020/1234.5  2003-11-09 10:00:00   0:00:05     4.9 KiB       700 B  I-CP\n"
            "2:5020/1234.5  2003-11-12 10:00:00   0:00:05     4.9 KiB       700 B  I-CP\n"))

    def test_days_shows_every_day_between_with_a_bar(self):
        self.assertEqual(self.run_ok("days", "--wide", self.log), (
            "Date        Day  Sessions  Received  Sent   Online  Traffic\n"
            "2003-11-09  Sun         2      5000   700  0:01:00  " + "#" * 40 + "\n"
            "2003-11-10  Mon         0         0     0  0:00:00\n"
            "2003-11-11  Tue         0         0     0  0:00:00\n"
            "2003-11-12  Wed         1      5000   700  0:00:05  " + "#" * 40 + "\n"
            "Total                   3     10000  1400  0:01:05\n"))

    def test_standard_input_and_several_files(self):
        with open(self.log, "rb") as f:
            data = f.read()
        for command in ("list", "nodes", "days"):
            with self.subTest(command=command):
                self.assertEqual(self.run_ok(command, "-", stdin=data),
                                 self.run_ok(command, self.log))
        twice = self.run_ok("nodes", "--wide", self.log, "-", stdin=data).splitlines()
        self.assertEqual(twice[-1].split()[:7], ["Total", "6", "4", "2", "4", "2", "4"])
        self.assertEqual(len(self.run_ok("list", "--json", "-", self.log, stdin=data).splitlines()), 6)

    def test_every_view_in_every_format(self):
        views = {"nodes": 2, "hours": 24, "days": 4, "weeks": 2, "months": 1, "years": 1}
        for view, rows in views.items():
            with self.subTest(view=view):
                table = self.run_ok(view, self.log).splitlines()
                self.assertEqual(len(table), rows + 2)
                self.assertEqual(table[-1].split()[:2], ["Total", "3"])
                data = list(csv.DictReader(io.StringIO(self.run_ok(view, "--csv", self.log))))
                objects = [json.loads(l) for l in self.run_ok(view, "--json", self.log).splitlines()]
                self.assertEqual(len(data), rows)
                # No value is an empty field in CSV, null in JSON; a sign first
                # has a ' before it in CSV.
                self.assertEqual([{k: "" if v is None else str(v).lower() if isinstance(v, bool)
                                   else str(v) for k, v in o.items()} for o in objects],
                                 [{k: v[1:] if v.startswith("'-") else v for k, v in r.items()}
                                  for r in data])
                self.assertEqual(sum(o["Sessions"] for o in objects), 3)
                self.assertEqual(sum(o["BytesReceived"] for o in objects), 10000)
                self.assertFalse([f for r in data for f in r.values() if f[:1] in "=+-@" and f])
                if shutil.which("jq"):
                    p = subprocess.run(["jq", "-s", "map(.Sessions) | add"], capture_output=True,
                                       input=self.run_ok(view, "--json", self.log).encode())
                    self.assertEqual(p.stdout.strip(), b"3")
        nodes = [json.loads(l) for l in self.run_ok("nodes", "--json", "--by", "net", self.log)
                 .splitlines()]
        self.assertEqual([(o["Address"], o["Sessions"]) for o in nodes],
                         [("2:5020", 2), ("2:5030", 1)])
        self.assertEqual(self.run_ok("days", "--sort", "sessions", "--top", "1", self.log)
                         .splitlines()[1].split()[:3], ["2003-11-09", "Sun", "2"])
        self.assertEqual(self.run_ok("nodes", "--wide", "-H", self.log).splitlines()[1].split()[7:9],
                         ["9.8", "KiB"])

    def test_a_compressed_binary_log_reads_as_it_is(self):
        with open(self.log, "rb") as f:
            plain = f.read()
        # Whatever its name, from a file or from standard input, one member
        # or several back to back.
        packed = self.write("history", gzip.compress(plain[:28]) + gzip.compress(plain[28:]))
        for command in ("list", "nodes", "days", "report"):
            with self.subTest(command=command):
                want = self.run_ok(command, self.log)
                if command == "report":
                    want = want.replace(os.path.basename(self.log), "history")
                self.assertEqual(self.run_ok(command, packed), want)
                if command != "report":
                    self.assertEqual(self.run_ok(command, "-", stdin=gzip.compress(plain)), want)
        merged = self.path("merged.bin")
        self.run_ok("merge", "-o", merged, packed)
        with open(merged, "rb") as f:
            self.assertEqual(f.read(), plain)

    def test_merge_and_list_join_files_in_the_converters_order(self):
        parts = []
        for name in ("a", "b"):
            os.mkdir(self.path(name))
            shutil.copy(self.path(f"logs/{name}.log"), self.path(f"{name}/{name}.log"))
            p = program_runs.run(RUNNER, [KELVO2BIN, "*.log", "out.bin"], cwd=self.path(name),
                               capture_output=True, env=dict(os.environ, TZ="UTC0"), timeout=60)
            self.assertEqual(p.returncode, 0, p.stdout)
            parts.append(self.path(f"{name}/out.bin"))
        merged = self.path("merged.bin")
        self.assertEqual(self.run_ok("merge", "-o", merged, parts[1], parts[0]), "")
        with open(merged, "rb") as f, open(self.log, "rb") as g:
            self.assertEqual(f.read(), g.read())
        self.assertEqual(self.run_ok("list", parts[1], parts[0]), self.run_ok("list", self.log))
        as_is = self.run_ok("list", "--as-is", "--json", parts[1], parts[0]).splitlines()
        self.assertEqual([json.loads(l)["Start"][:10] for l in as_is],
                         ["2003-11-12", "2003-11-09", "2003-11-09"])
        self.assertEqual(len(self.run_ok("list", "--json", "--outgoing", parts[1], parts[0])
                             .splitlines()), 1)

    def test_filters(self):
        cases = [
            (["--node", "2:5020/1234.5"], 2),
            (["--node", "2:5020/*.*"], 2),
            # Without a point a pattern means point 0, as an address does.
            (["--node", "2:5020/*"], 0),
            (["--node", "2:5020/1234"], 0),
            (["--node", "*:*/*.0"], 1),
            (["--node", "2:5030/15", "--node", "2:5020/*.5"], 3),
            # As the logs write addresses.
            (["--node", "2:5020/1234.5@fidonet"], 2),
            (["--node", "2:5030/15@fidonet"], 1),
            (["--from", "2003-11-09", "--to", "2003-11-09"], 2),
            (["--from", "2003-11-10"], 1),
            (["--to", "2003-11-08"], 0),
            (["--from", "2003-11", "--to", "2003"], 3),
            (["--from", "2003-12"], 0),
            (["--month", "2003-11"], 3),
            (["--to", "2003-10"], 0),
            (["--incoming"], 2),
            (["--outgoing", "--failed"], 1),
            (["--completed"], 2),
            (["--incoming", "--failed"], 0),
        ]
        for options, count in cases:
            with self.subTest(options=options):
                lines = self.run_ok("list", "--json", *options, self.log).splitlines()
                self.assertEqual(len(lines), count)
                total = self.run_ok("nodes", *options, self.log).splitlines()[-1].split()
                self.assertEqual(total[:2], ["Total", str(count)])
                total = self.run_ok("days", *options, self.log).splitlines()[-1].split()
                self.assertEqual(total[:2], ["Total", str(count)])


# A hand-made nodelist: each keyword, LF and CR LF, a comment, a malformed
# line and the Ctrl-Z at its end. 2:5030/15 is a hub; 2:5020/1234 is held,
# and its point 5 goes by its name; no line holds 2:5020/99.
NODELIST = (b";A nodelist for the tests\r\n"
            b"Zone,2,Europe,Europe,Zone_Coordinator,-Unpublished-,300,CM\r\n"
            b"Region,50,Russia,Moscow,Region_Coordinator,-Unpublished-,300\n"
            b"Host,5020,Moscow_Net,Moscow,Net_Coordinator,-Unpublished-,300\r\n"
            b"Hold,1234,Kelvo_Station,Moscow,Ivan_Petrov,7-095-555-0052,33600,CM,IBN\n"
            b"Pvt,7,Quiet,Moscow,Pavel,-Unpublished-,300\r\n"
            b"Down,8,Gone,Moscow,Gleb,-Unpublished-,300\r\n"
            b",9,Plain,Moscow,Petr,-Unpublished-,300\r\n"
            b"Host,5030,Tver_Net,Tver,Tver_Coordinator,-Unpublished-,300\r\n"
            b"Hub,15,Tver_Hub,Tver,Oleg,-Unpublished-,300\r\n"
            b",16,too,few\r\n"
            b"\x1a")


class Nodelist(KelvostatTest):
    """--nodelist names the systems of list and nodes."""

    def setUp(self):
        super().setUp()
        self.log = self.write("out.bin", image((2, 5030, 15, 0, 1068365235, 55, 0, 0, 0, 0, 2),
                                               (2, 5020, 1234, 5, 1068372000, 5, 5000, 700, 1, 1,
                                                13),
                                               (2, 5020, 1234, 5, 1068631200, 5, 5000, 700, 1, 1,
                                                13)))
        self.nodelist = self.write("nodelist.txt", NODELIST)
        self.warning = (f"kelvostat: warning: {self.nodelist}:11: "
                        "4 fields where an entry has at least 7\n")

    def named(self, *args):
        run = Run(list(args) + ["--nodelist", self.nodelist, self.log])
        self.assertEqual((run.code, run.err), (0, self.warning), run.out)
        return run.out

    def test_list_and_nodes_show_the_names(self):
        plain = self.run_ok("list", "--wide", self.log).splitlines()
        self.assertEqual(self.named("list", "--wide").splitlines(),
                         [plain[0] + "  System", plain[1] + "   Tver Hub",
                          plain[2] + "   Kelvo Station", plain[3] + "   Kelvo Station"])
        rows = list(csv.DictReader(io.StringIO(self.named("list", "--csv"))))
        self.assertEqual([(r["Address"], r["System"], r["Location"], r["Sysop"]) for r in rows],
                         [("2:5030/15.0", "Tver Hub", "Tver", "Oleg"),
                          ("2:5020/1234.5", "Kelvo Station", "Moscow", "Ivan Petrov"),
                          ("2:5020/1234.5", "Kelvo Station", "Moscow", "Ivan Petrov")])
        objects = [json.loads(l) for l in self.named("list", "--json").splitlines()]
        self.assertEqual([{k: o[k] for k in ("System", "Location", "Sysop")} for o in objects][0],
                         {"System": "Tver Hub", "Location": "Tver", "Sysop": "Oleg"})

        plain = self.run_ok("nodes", "--wide", self.log).splitlines()
        named = self.named("nodes", "--wide").splitlines()
        self.assertEqual([l.split("  System")[0] for l in named[:1]], [plain[0]])
        self.assertTrue(named[1].endswith("Kelvo Station  Moscow    Ivan Petrov"), named[1])
        self.assertTrue(named[2].endswith("Tver Hub       Tver      Oleg"), named[2])
        self.assertEqual(named[3].rstrip(), plain[3])
        # Within 80 columns the name alone, the list without the duration.
        self.assertEqual(self.named("list").splitlines(), [
            "Address        Start                  Received        Sent  Flags  System",
            "2:5030/15.0    2003-11-09 08:07:15         0 B         0 B  -O--   Tver Hub",
            "2:5020/1234.5  2003-11-09 10:00:00     4.9 KiB       700 B  I-CP   Kelvo Station",
            "2:5020/1234.5  2003-11-12 10:00:00     4.9 KiB       700 B  I-CP   Kelvo Station"])
        self.assertEqual(self.named("nodes").splitlines(), [
            "Address        Sessions  Failed  Received     Sent   Online  System",
            "2:5020/1234.5         2       0   9.8 KiB  1.4 KiB  0:00:10  Kelvo Station",
            "2:5030/15.0           1       1       0 B      0 B  0:00:55  Tver Hub",
            "Total                 3       1   9.8 KiB  1.4 KiB  0:01:05"])
        nets = [json.loads(l) for l in self.named("nodes", "--by", "net", "--json").splitlines()]
        self.assertEqual([(o["Address"], o["System"]) for o in nets],
                         [("2:5020", "Moscow Net"), ("2:5030", "Tver Net")])

    def test_an_address_it_does_not_hold_is_shown_as_without_it(self):
        log = self.write("other.bin", image((2, 5020, 99, 0, 1068336000, 1, 1, 1, 1, 1, 1)))
        for command in ("list", "nodes"):
            with self.subTest(command=command):
                run = Run([command, "--wide", "--nodelist", self.nodelist, log])
                self.assertEqual(run.err, self.warning)
                self.assertEqual([l.rstrip() for l in run.out.splitlines()[1:]],
                                 self.run_ok(command, "--wide", log).splitlines()[1:])

    def test_a_nodelist_that_cannot_be_read_is_an_error(self):
        missing = self.path("missing.txt")
        for command in ("list", "nodes"):
            with self.subTest(command=command):
                run = Run([command, "--nodelist", missing, self.log])
                self.assertEqual((run.code, run.out), (1, ""))
                # The system's own words for a missing file.
                if WINDOWS:
                    self.assertRegex(run.err, "\\A" + re.escape(f"kelvostat: {missing}: ") + ".+\n\\Z")
                else:
                    self.assertEqual(run.err, f"kelvostat: {missing}: No such file or directory\n")


# Names a nodelist line can hold to take over a terminal, and letters of
# code page 437; 2:5020/1 to 2:5020/7.
ATTACK = (b"Zone,2,Europe,Europe,Zone_Coordinator,-Unpublished-,300\r\n"
          b"Host,5020,Moscow_Net,Moscow,Net_Coordinator,-Unpublished-,300\r\n"
          b",1,\x1b]0;owned\x07Title,Moscow,Sysop,-Unpublished-,300\r\n"
          b",2,\x1b[2JClear,Moscow,Sysop,-Unpublished-,300\r\n"
          b",3,Back\rOver,Moscow,Sysop,-Unpublished-,300\r\n"
          b",4,Nul\x00Byte,Moscow,Sysop,-Unpublished-,300\r\n"
          b",5,Csi\x9b2J,Moscow,Sysop,-Unpublished-,300\r\n"
          b",6,Del\x7fete,Moscow,Sysop,-Unpublished-,300\r\n"
          b",7,M\x81hle,K\x94ln,J\x81rgen_M\x81ller,-Unpublished-,300\r\n")

# What no view for people may hold: C0 but the line end, DEL, and C1 (raw,
# or in UTF-8).
CONTROL = re.compile("[\x00-\x09\x0b-\x0c\x0e-\x1f\x7f-\x9f]")


def terminal(locale):
    """The encoding of the text views under a locale: on Windows the
    console's code page instead, 437 under wine."""
    if WINDOWS:
        return "cp437"
    return "ascii" if locale == "C" else "utf-8"


def controls(data, encoding="utf-8"):
    """The control characters of an output, decoded strictly; the line ends
    of every system pass."""
    return CONTROL.search(data.decode(encoding).replace("\r\n", "\n"))


class NodelistCharsets(KelvostatTest):
    """Names are read in the nodelist's code page, and no control character of
    theirs reaches an output."""

    def setUp(self):
        super().setUp()
        self.log = self.write("out.bin", image(*[(2, 5020, n, 0, 1068365235 + n, 5, 10, 10, 1, 1,
                                                  13) for n in range(1, 8)]))
        self.nodelist = self.write("attack.txt", ATTACK)

    def run_views(self, *args, locale="C"):
        run = Run(list(args) + ["--nodelist", self.nodelist, self.log], locale=locale)
        self.assertEqual((run.code, run.err), (0, ""))
        return run

    def test_terminal_views_show_no_control_character(self):
        # Each case: the locale, the charset, how 2:5020/5 and /7 read.
        cases = [("C", "cp437", "Csi\u00a22J", "M?hle"),
                 ("C.UTF-8", "cp437", "Csi\u00a22J", "M\u00fchle"),
                 ("C.UTF-8", "latin1", "Csi?2J", "M?hle"),
                 ("C", "latin1", "Csi?2J", "M?hle")]
        for locale, charset, csi, muehle in cases:
            for view in ("list", "nodes"):
                with self.subTest(locale=locale, charset=charset, view=view):
                    # Wide, so that no name is cut.
                    run = self.run_views(view, "--wide", "--charset", charset, locale=locale)
                    text = run.raw.decode(terminal(locale))
                    self.assertIsNone(controls(run.raw, terminal(locale)))
                    if WINDOWS:
                        # The console's code page, not the locale, is used there.
                        continue
                    for shown in ("?]0;owned?Title", "?[2JClear", "Back?Over", "Nul?Byte",
                                  "Del?ete", muehle if charset == "cp437" else "M?hle"):
                        self.assertIn(shown, text)
                    if locale != "C":
                        self.assertIn(csi, text)

    def test_csv_json_and_the_page_are_valid_utf8_with_the_controls_escaped(self):
        names = ["\x1b]0;owned\x07Title", "\x1b[2JClear", "Back\rOver", "Nul\x00Byte",
                 "Csi\u00a22J", "Del\x7fete", "M\u00fchle"]
        for view in ("list", "nodes"):
            with self.subTest(view=view):
                run = self.run_views(view, "--json")
                self.assertIsNone(controls(run.raw))
                rows = [json.loads(l) for l in run.raw.decode("utf-8").splitlines()]
                self.assertEqual(sorted(r["System"] for r in rows), sorted(names))
                muehle = [r for r in rows if r["System"] == "M\u00fchle"][0]
                self.assertEqual((muehle["Location"], muehle["Sysop"]),
                                 ("K\u00f6ln", "J\u00fcrgen M\u00fcller"))
                run = self.run_views(view, "--csv")
                self.assertIsNone(controls(run.raw))
                rows = list(csv.DictReader(io.StringIO(run.raw.decode("utf-8"))))
                self.assertIn("\\u001b]0;owned\\u0007Title", [r["System"] for r in rows])
                self.assertIn("M\u00fchle", [r["System"] for r in rows])
        page = self.path("page.html")
        run = Run(["report", "--nodelist", self.nodelist, "--html", page, self.log])
        self.assertEqual((run.code, run.err), (0, ""))
        with open(page, "rb") as f:
            html = f.read()
        self.assertIsNone(controls(html))
        text = html.decode("utf-8")
        self.assertIn("M\u00fchle", text)
        self.assertIn("&#xFFFD;]0;owned&#xFFFD;Title", text)

    def test_the_echo_report_is_ascii_or_code_page_437(self):
        for extra, muehle in (([], b"M?hle"), (["--cp437"], b"M\x81hle")):
            with self.subTest(extra=extra):
                run = self.run_views("report", *extra, locale="C.UTF-8")
                # Bytes 0x80 to 0x9F are letters of code page 437.
                self.assertIsNone(re.search(rb"[\x00-\x09\x0b-\x0c\x0e-\x1f\x7f]",
                                            run.raw.replace(b"\r\n", b"\n")))
                self.assertIn(muehle, run.raw)
                self.assertIn(b"?[2JClear", run.raw)

    def test_cp866_and_utf8_nodelists(self):
        for charset, name in (("cp866", b"\x8c\xae\xe1\xaa\xa2\xa0"),
                              ("utf-8", "\u041c\u043e\u0441\u043a\u0432\u0430".encode())):
            with self.subTest(charset=charset):
                self.write("ru.txt", b"Zone,2,Z,Z,Z,-Unpublished-,300\nHost,5020,N,N,N,-,300\n"
                           b",1," + name + b",Moscow,S,-Unpublished-,300\n")
                run = Run(["nodes", "--json", "--charset", charset, "--nodelist",
                           self.path("ru.txt"), self.log])
                self.assertEqual(run.code, 0, run.err)
                rows = [json.loads(l) for l in run.raw.decode("utf-8").splitlines()]
                self.assertIn("\u041c\u043e\u0441\u043a\u0432\u0430", [r["System"] for r in rows])
        run = Run(["nodes", "--charset", "koi8-r", "--nodelist", self.nodelist, self.log])
        self.assertEqual(run.code, 2)
        self.assertIn("'koi8-r' is no character set (cp437, cp866, cp850, cp1251, latin1, utf-8)",
                      run.err)


class EightyColumns(KelvostatTest):
    """The text views keep to 80 columns on a year of sessions and a nodelist
    of long names; --wide gives every column."""

    def setUp(self):
        super().setUp()
        rng = random.Random(23)
        nodes = [(2, 5020, n, 0) for n in (52, 100, 1234, 9999)] + [(2, 463, 68, 12), (1, 234, 5, 0)]
        start = 1704067200  # 2024-01-01
        records = []
        for i in range(3000):
            records.append(rng.choice(nodes) + (start + i * 10800, rng.randrange(5, 20000),
                                                rng.randrange(1 << 31), rng.randrange(1 << 29),
                                                rng.randrange(9), rng.randrange(4),
                                                rng.choice([5, 6, 13, 14, 1, 2])))
        self.log = self.write("year.bin", image(*records))
        long_name = b"M\x81hlenb\x84cker_" + b"Very_Long_System_Name_" * 4
        self.nodelist = self.write("nodelist.txt", (
            b"Zone,2,Europe,Europe,ZC,-Unpublished-,300\r\n"
            b"Host,5020,Moscow_Net,Moscow,NC,-Unpublished-,300\r\n"
            b",52,Kelvo_Station,Moscow,Ivan_Petrov,-Unpublished-,300\r\n"
            b",100," + long_name + b",K\x94ln,J\x81rgen,-Unpublished-,300\r\n"))

    def test_every_view_fits_and_wide_shows_all(self):
        for view in ("list", "nodes", "days", "weeks", "months", "years", "hours"):
            for locale in ("C", "C.UTF-8"):
                with self.subTest(view=view, locale=locale):
                    args = [view] + (["--nodelist", self.nodelist] if view in ("list", "nodes")
                                     else []) + [self.log]
                    run = Run(args, locale=locale)
                    self.assertEqual(run.code, 0, run.err)
                    text = run.raw.decode(terminal(locale))
                    widths = [len(l) for l in text.replace("\r\n", "\n").splitlines()]
                    self.assertLessEqual(max(widths), 80, text)
                    wide = Run(args[:1] + ["--wide"] + args[1:], locale=locale)
                    self.assertGreater(max(len(l) for l in wide.out.splitlines()), 80)
                    if view in ("list", "nodes") and not WINDOWS:
                        # The long name is cut, with a mark.
                        mark = "~" if locale == "C" else "\u2026"
                        self.assertIn("M?hlenb?cker" if locale == "C" else
                                      "M\u00fchlenb\u00e4cker", text)
                        self.assertTrue([l for l in text.splitlines() if l.endswith(mark)])
        report = Run(["report", "--nodelist", self.nodelist, self.log])
        self.assertTrue([l for l in report.out.splitlines()
                         if "M?hlenb?cker" in l and l.endswith("~") and len(l) <= 79],
                        report.out)
        self.assertIn("Kelvo Station", report.out)

    def test_months_compare_and_mark_the_month_under_way(self):
        # The runs' clock is at 2025-01-01 12:00: January 2025 is under way.
        log = self.write("two.bin", image((2, 5020, 1, 0, 1733011200, 5, 4000, 0, 0, 0, 5),
                                          (2, 5020, 1, 0, 1733097600, 5, 4000, 0, 0, 0, 5),
                                          (2, 5020, 1, 0, 1735732800, 5, 1000, 0, 0, 0, 5)))
        lines = self.run_ok("months", log).splitlines()
        self.assertEqual(lines[0].split(), ["Month", "Sessions", "Change", "Received", "Sent",
                                            "Change", "Traffic"])
        self.assertEqual(lines[1].split()[:3], ["2024-12", "2", "-"])
        self.assertEqual(lines[2].split()[:6], ["2025-01*", "1", "-50%", "1000", "B", "0"])
        self.assertEqual(lines[2].split()[7], "-88%")
        self.assertEqual(lines[-1], "* 2025-01 is under way: its figures are partial")
        rows = [json.loads(l) for l in self.run_ok("months", "--json", log).splitlines()]
        self.assertEqual([(r["Month"], r["SessionsChange"], r["TrafficChange"], r["Partial"])
                          for r in rows], [("2024-12", None, None, False),
                                           ("2025-01", -50, -88, True)])
        rows = list(csv.DictReader(io.StringIO(self.run_ok("years", "--csv", log))))
        self.assertEqual([(r["Year"], r["SessionsChange"], r["Partial"]) for r in rows],
                         [("2024", "", "false"), ("2025", "'-50", "true")])


class NodelistWarnings(KelvostatTest):
    """The malformed lines are named, -q silences them, and the nodelist may
    come from a pipe."""

    def setUp(self):
        super().setUp()
        self.log = self.write("out.bin", image((2, 5020, 1, 0, 1068365235, 5, 10, 10, 1, 1, 13)))
        lines = [b"Zone,2,Z,Z,Z,-Unpublished-,300", b"Host,5020,N,N,N,-Unpublished-,300",
                 b",1,Named,L,S,-Unpublished-,300"]
        lines += [b"Hubb,%d,Bad,L,S,-Unpublished-,300" % n for n in range(7)]
        self.nodelist = self.write("NODELIST.359", b"\r\n".join(lines) + b"\r\n")

    def test_the_first_malformed_lines_are_named_then_counted(self):
        run = Run(["nodes", "--nodelist", self.nodelist, self.log])
        self.assertEqual(run.code, 0)
        want = "".join(f"kelvostat: warning: {self.nodelist}:{n}: unknown keyword Hubb\n"
                       for n in range(4, 9))
        want += f"kelvostat: warning: {self.nodelist}: 2 more malformed lines passed over\n"
        self.assertEqual(run.err, want)
        self.assertIn("Named", run.out)
        for quiet in ("-q", "--quiet"):
            run = Run(["nodes", quiet, "--nodelist", self.nodelist, self.log])
            self.assertEqual((run.code, run.err), (0, ""))
            self.assertIn("Named", run.out)

    def test_quiet_silences_the_warning_of_trailing_bytes(self):
        with open(self.log, "ab") as f:
            f.write(b"xyz")
        self.assertIn("trailing bytes", Run(["days", self.log]).err)
        for command in ("list", "days", "report"):
            with self.subTest(command=command):
                run = Run([command, "-q", self.log])
                self.assertEqual((run.code, run.err), (0, ""))

    def test_a_nodelist_from_a_pipe(self):
        if WINDOWS:
            self.skipTest("process substitution is a POSIX shell's")
        # The program and its runner, if any, last: "$@" after the two names.
        p = subprocess.run(["bash", "-c",
                            'n=$1 l=$2; shift 2; exec "$@" nodes -q --nodelist <(cat "$n") "$l"',
                            "bash", self.nodelist, self.log, *RUNNER, KELVOSTAT],
                           capture_output=True,
                           env=dict(os.environ, LC_ALL="C"), timeout=60)
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertIn(b"Named", p.stdout)


def size_text(amount):
    """The sizes of -H: whole bytes below 1024, else a tenth of the unit."""
    if amount + 0.5 < 1024:
        return f"{int(amount + 0.5)} B"
    scaled, unit = amount / 1024, 0
    while unit < 3 and scaled * 10 + 0.5 >= 10240:
        scaled, unit = scaled / 1024, unit + 1
    tenths = int(scaled * 10 + 0.5)
    return f"{tenths // 10}.{tenths % 10} {['KiB', 'MiB', 'GiB', 'TiB'][unit]}"


def columns(line):
    """The cells of a table line: its columns stand two blanks apart at least."""
    return re.split(r" {2,}", line.strip())


def sections(report):
    """The report's tables by title: the lines after a blank line, up to the next."""
    found = {}
    for block in report.split("\n\n")[1:]:
        lines = block.splitlines()
        found[re.sub(r"^Top \d+ ", "Top ", lines[0])] = lines[1:]
    return found


class TextReport(KelvostatTest):
    """report: the text for an echo area."""

    def convert(self, pattern, name, source):
        p = program_runs.run(RUNNER, [KELVO2BIN, pattern, self.path(name)], cwd=source,
                           capture_output=True, env=dict(os.environ, TZ="UTC0"), timeout=60)
        self.assertEqual(p.returncode, 0, p.stdout)
        return self.path(name)

    def test_golden_output_of_the_example_logs(self):
        ip = self.convert("ip_*.log", "ip.bin", EXAMPLE_LOGS)
        modem = self.convert("modem_*.log", "modem.bin", EXAMPLE_LOGS)
        nodelist = self.write("nodelist.txt", NODELIST)
        cases = [("report_ip_modem.txt",
                  ["--nodelist", nodelist, f"IP={ip}", f"MODEM={modem}"]),
                 ("report_cp437_top3.txt", ["--cp437", "--top", "3", ip, modem])]
        for golden, args in cases:
            with self.subTest(golden=golden):
                run = Run(["report"] + args)
                self.assertEqual(run.code, 0, run.err)
                with open(os.path.join(GOLDEN, golden), "rb") as f:
                    want = f.read()
                got = run.raw.replace(b"\r\n", b"\n") if WINDOWS else run.raw
                self.assertEqual(got, want, got.decode(errors="replace"))

    def test_a_generated_month_fits_and_agrees_with_the_views(self):
        rng = random.Random(17)
        start = 1070236800  # 2003-12-01
        logs = []
        for name in ("ip.bin", "modem.bin"):
            records = []
            for _ in range(3000):
                records.append((2, rng.choice((5020, 5030, 463)), rng.randrange(1, 60),
                                rng.choice((0, 0, 0, 1)), start + rng.randrange(31 * 86400),
                                rng.randrange(-5, 4000), rng.randrange(1 << 27),
                                rng.randrange(1 << 24), rng.randrange(8), rng.randrange(8),
                                rng.randrange(16)))
            records.sort(key=lambda r: (r[4], r[:4]))
            logs.append(self.write(name, image(*records)))
        ip, modem = logs
        report = self.run_ok("report", "--top", "7", f"IP={ip}", f"MODEM={modem}")
        for line in report.splitlines():
            self.assertLessEqual(len(line), 79, line)
            self.assertTrue(line.isascii(), line)
        found = sections(report)

        # The totals: the nodes' line of totals of each file and of both.
        totals = [columns(l) for l in found["Totals"][1:]]
        for index, files in ((1, [ip]), (2, [modem]), (3, [ip, modem])):
            want = columns(self.run_ok("nodes", "--wide", "-H", *files).splitlines()[-1])
            self.assertEqual([row[index] for row in totals],
                             [want[i] for i in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)])

        # The top nodes: the first rows of nodes.
        top = [columns(l) for l in found["Top nodes by traffic"][1:]]
        want = [columns(l) for l in
                self.run_ok("nodes", "--wide", "-H", "--top", "7", ip, modem).splitlines()[1:-1]]
        self.assertEqual(len(top), 7)
        self.assertEqual([r[1:7] for r in top], [[w[0], w[1], w[5], w[7], w[9], w[11]]
                                                 for w in want])

        # The days: sessions of both, traffic of both and of each.
        days = [columns(l) for l in found["Traffic by day"][2:-1]]
        per_file = [{d["Date"]: d for d in map(json.loads,
                                               self.run_ok("days", "--json", *f).splitlines())}
                    for f in ([ip, modem], [ip], [modem])]
        self.assertEqual(len(days), 31)
        for row in days:
            traffic = [size_text(p[row[0]]["BytesReceived"] + p[row[0]]["BytesSent"])
                       for p in per_file]
            self.assertEqual(row[2:6], [str(per_file[0][row[0]]["Sessions"])] + traffic)

        # The hours: the sessions and busy time of hours.
        hours = [columns(l) for l in found["Load by hour of day"][2:]]
        views = [[columns(l) for l in self.run_ok("hours", *f).splitlines()[1:]]
                 for f in ([ip, modem], [ip], [modem])]
        self.assertEqual([r[:5] for r in hours],
                         [[a[0], a[1], a[4], b[4], c[4]] for a, b, c in zip(*views)])

    def test_the_page_is_written_whole_or_not_at_all(self):
        log = self.write("one.bin", image((2, 5020, 1, 0, 1068336000, 1, 1, 1, 1, 1, 1)))
        before = b"<!DOCTYPE html>\n<p>the page before"
        page = self.write("page.html", before)
        bad = self.write("bad.bin", b"\xff" * 28)
        run = Run(["report", "--html", page, log, bad])
        self.assertEqual((run.code, run.out), (1, ""))
        self.assertIn("not a binary log", run.err)
        with open(page, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(self.run_ok("report", "--html", page, log), "")
        with open(page, "rb") as f:
            text = f.read()
        self.assertTrue(text.startswith(b"<!DOCTYPE html>") and text.endswith(b"</html>\n"))
        self.assertEqual(sorted(os.listdir(self.dir)), ["bad.bin", "one.bin", "page.html"])

    def test_labels(self):
        log = self.write("one.bin", image((2, 5020, 1, 0, 1068336000, 1, 1, 1, 1, 1, 1)))
        self.assertTrue(self.run_ok("report", log).startswith(
            "Link statistics of one.bin\n==========================\n"
            "Period: 2003-11-09 .. 2003-11-09 (1 day)\nMade:   2025-01-01 12:00\n"))
        self.assertTrue(self.run_ok("report", f"IP={log}", f"IP={log}").startswith(
            "Link statistics of IP\n"))
        with open(log, "rb") as f:
            self.assertTrue(self.run_ok("report", "-", stdin=f.read()).startswith(
                "Link statistics of standard input\n"))
        run = Run(["report", f"A={log}", f"B={log}", f"C={log}"])
        self.assertEqual((run.code, run.out), (2, ""))
        self.assertIn("at most 2 labels side by side", run.err)

    def test_title_period_and_a_period_without_sessions(self):
        log = self.write("one.bin", image((2, 5020, 1, 0, 1068336000, 1, 1, 1, 1, 1, 1)))
        # On Windows an argument comes in the ANSI code page: the title is
        # ASCII there.
        dot = "-" if WINDOWS else "\u00b7"
        title = f"Kelvo Station, 2:5020/1234 {dot} \x1b[2J"
        text = self.run_ok("report", "--title", title, "--month", "2003-11", log)
        self.assertTrue(text.startswith(
            f"Kelvo Station, 2:5020/1234 {'-' if WINDOWS else '?'} ?[2J\n"
            "=================================\n"
            "Period: 2003-11-01 .. 2003-11-30 (30 days)\nMade:   2025-01-01 12:00\n"), text)
        page = self.path("page.html")
        self.assertEqual(self.run_ok("report", "--title", title, "--html", page, log), "")
        with open(page, encoding="utf-8") as f:
            html = f.read()
        self.assertIn(f"<h1>Kelvo Station, 2:5020/1234 {dot} &#xFFFD;[2J</h1>", html)
        self.assertIn("Period: 2003-11-09 .. 2003-11-09 (1 day) &middot; made 2025-01-01 12:00",
                      html)
        os.remove(page)
        cases = [(["--month", "2025-01"], "2025-01"),
                 (["--from", "2004", "--to", "2004-02"], "2004-01-01 .. 2004-02-29"),
                 (["--from", "2004-03"], "2004-03-01 and after"),
                 (["--to", "2002"], "2002-12-31 and before"),
                 (["--node", "1:*/*"], "the binary logs")]
        for args, period in cases:
            for html in ([], ["--html", page]):
                with self.subTest(args=args, html=html):
                    run = Run(["report"] + args + html + [log])
                    self.assertEqual((run.code, run.out, run.err),
                                     (1, "", f"kelvostat: No sessions in {period}\n"))
                    self.assertFalse(os.path.exists(page))


class HandMade(KelvostatTest):
    """Binary logs made byte by byte for the edges of every field."""

    # The extremes the converter can write: a session ends within the times
    # a start can have, so the longest duration is the whole range of them,
    # and so is the most negative.
    EDGES = [
        (65535, 65535, 65535, 65535, 0, INT32_MAX, -1, INT32_MIN, 255, 255, 15),
        (2, 5020, 1, 0, 0, 0, 0, 0, 0, 0, 0),
        (2, 5020, 1, 0, 86400 * 2 + 5, -5, 10, 20, 1, 2, COMPLETED),
        (1, 2, 3, 4, INT32_MAX, -INT32_MAX, INT32_MAX, -2, 0, 1, OUTGOING | PROTECTED),
    ]

    def test_edges_of_every_field_and_a_cut_tail(self):
        log = self.write("edges.bin", image(*self.EDGES) + b"\x01\x02\x03\x04\x05")
        run = Run(["list", "--wide", log])
        self.assertEqual(run.code, 0)
        self.assertEqual(run.err, TRAILING_WARNING.format(log, 5))
        self.assertEqual(run.out.splitlines()[1:], [
            "65535:65535/65535.65535  1970-01-01 00:00:00   596523:14:07  4294967295    255"
            "  2147483648    255  IOCP",
            "2:5020/1.0               1970-01-01 00:00:00        0:00:00           0      0"
            "           0      0  ----",
            "2:5020/1.0               1970-01-03 00:00:05       -0:00:05          10      1"
            "          20      2  --C-",
            "1:2/3.4                  2038-01-19 03:14:07  -596523:14:07  2147483647      0"
            "  4294967294      1  -O-P",
        ])
        objects = [json.loads(l) for l in Run(["list", "--json", log]).out.splitlines()]
        self.assertEqual([o["BytesReceived"] for o in objects], [4294967295, 0, 10, 2147483647])
        self.assertEqual([o["Duration"] for o in objects], [INT32_MAX, 0, -5, -INT32_MAX])

        nodes = Run(["nodes", "--wide", "--by-address", log])
        self.assertEqual(nodes.err, TRAILING_WARNING.format(log, 5))
        rows = [r.split() for r in nodes.out.splitlines()]
        # Negative durations add no online time; wrapped counters add up past 2^32.
        self.assertEqual(rows[1][0], "1:2/3.4")
        self.assertEqual(rows[2][:2] + rows[2][-2:], ["2:5020/1.0", "2", "0:00:00", "-"])
        self.assertEqual(rows[-1][7:11], [str(4294967295 + 10 + 2147483647), "256",
                                          str(2147483648 + 20 + 4294967294), "258"])
        self.assertEqual(" ".join(rows[-1][11:14]), "24855 days 03:14:07")

        days = Run(["days", "--wide", log]).out.splitlines()
        self.assertEqual(days[1].split()[:4], ["1970-01-01", "Thu", "2", "4294967295"])
        self.assertEqual(days[2].split()[:3], ["1970-01-02", "Fri", "0"])
        self.assertEqual(days[4], "1970-01-04 .. 2038-01-18  no sessions for 24852 days")
        self.assertEqual(days[5].split()[:3], ["2038-01-19", "Tue", "1"])

    def test_what_the_converter_cannot_write_is_no_binary_log(self):
        good = (2, 5020, 1, 0, 1068336000, 5, 1, 1, 1, 1, COMPLETED)
        cases = [
            ((2, 5020, 1, 0, 1068336001, 5, 1, 1, 1, 1, 16), "has Flags 16, a bit above the four flags"),
            ((2, 5020, 1, 0, -1, 5, 1, 1, 1, 1, 0), "has StartTime -1, before 1970"),
            ((2, 5020, 1, 0, 5, -6, 1, 1, 1, 1, 0),
             "has StartTime 5 and Duration -6, an end outside 0 .. 2147483647"),
        ]
        for bad, reason in cases:
            with self.subTest(reason=reason):
                log = self.write("bad.bin", image(good, good, bad, good) + b"\x01")
                message = f"kelvostat: {log}: not a binary log: record 3 (byte 56) {reason}\n"
                for command in ("nodes", "days", "list"):
                    run = Run([command, log])
                    self.assertEqual((run.code, run.err), (1, message))
                    if command != "list":
                        self.assertEqual(run.out, "")
        # Random bytes: the first record or two give them away.
        rng = random.Random(3)
        run = Run(["nodes", self.write("odd.bin", bytes(rng.randrange(256) for _ in range(100_016)))])
        self.assertEqual(run.code, 1)
        self.assertIn(": not a binary log: record ", run.err)
        self.assertEqual(run.out, "")
        # A mailer's text log, plain or compressed, is named for what it is;
        # bytes with gzip's magic that do not inflate are a damaged stream.
        log_text = ("  09 Nov 2003 10:00:00 Answering call\r\n" * 40).encode()
        cases = [
            ("ip.log", log_text, "a mailer's text log, not a binary log"
                                 " (convert it with kelvo2bin first)"),
            ("ip.log.2.gz", gzip.compress(log_text), "a mailer's text log, not a binary log"
                                                     " (convert it with kelvo2bin first)"),
            ("odd.bin", b"\x1f\x8b\x08\x00" + bytes(rng.randrange(256) for _ in range(280)),
             "Damaged compressed log"),
            ("cut.bin.gz", gzip.compress(image(good, good))[:-6], "Compressed log ends unexpectedly"),
        ]
        for name, data, text in cases:
            with self.subTest(name=name):
                log = self.write(name, data)
                for command in ("nodes", "merge"):
                    args = [command, log] + (["-o", self.path("m.bin")] if command == "merge" else [])
                    run = Run(args)
                    self.assertEqual((run.code, run.out, run.err), (1, "", f"kelvostat: {log}: {text}\n"))
                self.assertFalse(os.path.exists(self.path("m.bin")))

    def test_empty_and_cut_files_are_empty_lists(self):
        empty = self.write("empty.bin", b"")
        short = self.write("short.bin", b"\x00" * 27)
        for log, warning in ((empty, ""), (short, TRAILING_WARNING.format(short, 27))):
            with self.subTest(log=os.path.basename(log)):
                run = Run(["list", "--wide", log])
                self.assertEqual((run.code, run.err), (0, warning))
                self.assertEqual(run.out.splitlines(), [
                    "Address                  Start                     Duration    Received"
                    "  Files        Sent  Files  Flags"])
                self.assertEqual(Run(["list", "--json", log]).out, "")
                self.assertEqual(Run(["list", "--csv", log]).out.count("\n"), 1)
                self.assertEqual(Run(["nodes", log]).out.splitlines()[-1].split()[:2],
                                 ["Total", "0"])
                self.assertEqual(Run(["days", log]).out.splitlines()[-1].split()[:2],
                                 ["Total", "0"])

    def test_a_long_log_read_from_a_file_and_a_pipe(self):
        # More records than one read takes, so that records are cut between
        # reads of the pipe.
        rng = random.Random(7)
        records = []
        start = 1068336000
        for _ in range(120_001):
            start += rng.randrange(0, 200)
            records.append((2, rng.choice((5020, 5030)), rng.randrange(1, 40), rng.choice((0, 0, 1)),
                            start, rng.randrange(-5, 3000), rng.randrange(-2**31, 2**31),
                            rng.randrange(0, 10**6), rng.randrange(256), rng.randrange(256),
                            rng.randrange(16)))
        data = image(*records) + b"\xff" * 11
        log = self.write("long.bin", data)
        for command in (["nodes"], ["days"], ["list", "--json"]):
            with self.subTest(command=command):
                from_file = Run(command + [log])
                from_pipe = Run(command + ["-"], stdin=data)
                self.assertEqual(from_file.code, 0)
                self.assertSameLines(from_pipe.out, from_file.out)
                self.assertEqual(from_pipe.err, TRAILING_WARNING.format("standard input", 11))
        self.assertSameLines(Run(["list", "--json", log]).out,
                             "".join(json.dumps(exported(r), separators=(",", ":")) + "\n"
                                     for r in decode(data)))
        # No CSV field starts as a formula would, negative durations included.
        rows = list(csv.reader(io.StringIO(Run(["list", "--csv", log]).out)))
        self.assertFalse([f for row in rows for f in row if f[:1] in ("=", "+", "-", "@")])
        self.assertEqual(sum(1 for row in rows if row[7].startswith("'-")),
                         sum(1 for r in records if r[5] < 0))
        total = Run(["nodes", "--wide", log]).out.splitlines()[-1].split()
        self.assertEqual(total[1], str(len(records)))
        self.assertEqual(total[7], str(sum(r[6] % 2**32 for r in records)))
        self.assertEqual(total[9], str(sum(r[7] for r in records)))


class Merge(KelvostatTest):
    def test_equal_keys_stand_as_the_converters_sort_leaves_them(self):
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                        "reference"))
        import kelvo_model
        rng = random.Random(11)
        files, everything = [], []
        for n in range(3):
            # Few starts and addresses, so that many records share both; the
            # bytes tell them apart.
            records = sorted(((2, 5020, rng.randrange(3), 0, 1068336000 + rng.randrange(20), 1,
                               len(everything) + i, 0, 0, 0, COMPLETED) for i in range(400)),
                             key=lambda r: (r[4], r[0], r[1], r[2], r[3]))
            everything += records
            files.append(self.write(f"part{n}.bin", image(*records)))
        model = [kelvo_model.unpack_record(image(r)) for r in everything]
        kelvo_model.sort_by(model, kelvo_model.compare_hist_rec)
        merged = self.path("all.bin")
        self.assertEqual(self.run_ok("merge", "-o", merged, *files), "")
        with open(merged, "rb") as f:
            self.assertEqual(f.read(), b"".join(kelvo_model.pack_record(r) for r in model))
        self.assertSameLines(self.run_ok("list", "--json", *files),
                             self.run_ok("list", "--json", merged))
        # One of the inputs may be the output.
        self.assertEqual(self.run_ok("merge", "-o", files[0], files[0], files[1], files[2]), "")
        with open(files[0], "rb") as f, open(merged, "rb") as g:
            self.assertEqual(f.read(), g.read())

    def test_the_output_is_written_whole_or_not_at_all(self):
        good = self.write("good.bin", image((2, 5020, 1, 0, 1068336000, 5, 1, 1, 1, 1, 0)))
        bad = self.write("bad.bin", image((2, 5020, 1, 0, 1068336000, 5, 1, 1, 1, 1, 99)))
        old = image((2, 5020, 7, 0, 1068336000, 5, 1, 1, 1, 1, 0))
        out = self.write("out.bin", old)
        before = sorted(os.listdir(self.dir))
        run = Run(["merge", "-o", out, good, bad])
        self.assertEqual(run.code, 1)
        self.assertIn(f"kelvostat: {bad}: not a binary log: record 1 ", run.err)
        run = Run(["merge", "-o", out, good, self.path("missing.bin")])
        self.assertEqual(run.code, 1)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), old)
        # Nothing but the lock file, which is made before the files are read.
        self.assertEqual(sorted(os.listdir(self.dir)), sorted(before + ["out.bin.lock"]))
        nowhere = self.path("no/such/dir/out.bin")
        run = Run(["merge", "-o", nowhere, good])
        self.assertEqual(run.code, 1)
        # The lock file beside it is the first thing that cannot be made.
        self.assertTrue(run.err.startswith(f"kelvostat: cannot lock {nowhere}.lock: "), run.err)
        self.assertEqual(Run(["merge", good]).code, 2)


def night_records(day, nodes):
    """A night's records, a session of each node a minute apart."""
    start = 1068336000 + day * 86400
    return [(2, 5020, n, 0, start + 60 * i, 30, 1000 + n, 200, 1, 1, INCOMING | COMPLETED)
            for i, n in enumerate(nodes)]


def as_set(data):
    return sorted(data[i:i + RECORD.size] for i in range(0, len(data), RECORD.size))


class History(KelvostatTest):
    """add: nights added to a history one after the other, never twice."""

    def popen(self, args, **kwargs):
        return subprocess.Popen(RUNNER + [KELVOSTAT] + args, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=dict(os.environ, LC_ALL="C"),
                                **kwargs)

    def read(self, name):
        with open(name, "rb") as f:
            return f.read()

    def test_nights_added_one_by_one_are_the_converters_run_over_all(self):
        os.mkdir(self.path("logs"))
        days = ("09 Nov 2003", "10 Nov 2003", "11 Nov 2003")
        for n, day in enumerate(days):
            write_log(self.path(f"logs/ip_{n}.log"), session_out(day) + session_in(day))
        nights = []
        for n in range(len(days)):
            p = program_runs.run(RUNNER, [KELVO2BIN, f"ip_{n}.log", f"night{n}.bin"],
                                 cwd=self.path("logs"), capture_output=True,
                                 env=dict(os.environ, TZ="UTC0"), timeout=60)
            self.assertEqual(p.returncode, 0, p.stdout)
            nights.append(self.path(f"logs/night{n}.bin"))
        p = program_runs.run(RUNNER, [KELVO2BIN, "ip_*.log", "all.bin"], cwd=self.path("logs"),
                             capture_output=True, env=dict(os.environ, TZ="UTC0"), timeout=60)
        self.assertEqual(p.returncode, 0, p.stdout)

        history = self.path("history.bin")
        self.assertEqual(self.run_ok("add", history, nights[0]),
                         f"{history}: 2 added, 0 already held, 2 in all\n")
        self.assertEqual(self.run_ok("add", history, nights[1]),
                         f"{history}: 2 added, 0 already held, 4 in all\n")
        # The same night again, and one of them from standard input: nothing
        # is added, and the history is not written at all.
        before = os.stat(history)
        self.assertEqual(self.run_ok("add", history, nights[1], "-", stdin=self.read(nights[0])),
                         f"{history}: 0 added, 4 already held, 4 in all\n")
        after = os.stat(history)
        self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))
        self.assertEqual(self.run_ok("add", history, nights[2], nights[1]),
                         f"{history}: 2 added, 2 already held, 6 in all\n")
        self.assertEqual(self.read(history), self.read(self.path("logs/all.bin")))
        self.assertEqual(sorted(os.listdir(self.dir)), ["history.bin", "history.bin.lock", "logs"])

        # A year out of the history, and a history counted twice repaired.
        twice = self.path("twice.bin")
        self.assertEqual(self.run_ok("merge", "-o", twice, history, nights[1]), "")
        self.assertEqual(len(self.read(twice)), 8 * RECORD.size)
        self.assertEqual(self.run_ok("merge", "--unique", "-o", twice, twice), "")
        self.assertEqual(self.read(twice), self.read(history))
        self.assertEqual(self.run_ok("merge", "--from", "2003-11-10", "--to", "2003-11-10",
                                     "-o", self.path("day.bin"), history), "")
        self.assertEqual(self.read(self.path("day.bin")), self.read(nights[1]))

    def test_a_session_told_anew_is_added_with_a_warning(self):
        held = night_records(0, [1, 2, 3])
        history = self.write("history.bin", image(*held))
        # A log converted while the mailer was writing it, and again later.
        longer = [held[2][:5] + (95, 5000) + held[2][7:]]
        night = self.write("night.bin", image(*(held[:2] + longer)))
        run = Run(["add", history, night])
        self.assertEqual((run.code, run.out), (0, f"{history}: 1 added, 2 already held, 4 in all\n"))
        self.assertTrue(run.err.startswith(
            f"kelvostat: warning: {history}: 1 added record has the address and start time of a"
            " held record but other fields"), run.err)
        self.assertIn(f"'kelvostat list --from 2003-11-09 --to 2003-11-09 {history}'", run.err)
        self.assertEqual(len(run.err.splitlines()), 2)
        self.assertEqual(as_set(self.read(history)), as_set(image(*(held + longer))))

    def test_refused_outputs_are_left_as_they_were(self):
        ip = self.write("ip.bin", image(*night_records(0, [1, 2])))
        modem = self.write("modem.bin", image(*night_records(1, [7])))
        notes = self.write("notes.txt", b"what the sysop wrote down on the night of the storm\n")
        os.mkdir(self.path("stat"))
        cases = [
            # The page's name forgotten: the first binary log would be it.
            (["report", "--html", ip, modem], f"The output file is not an HTML page: {ip}"),
            (["report", "--html", modem, modem], f"The output file is one of the binary logs: {modem}"),
            (["add", notes, ip], f"The output file is not a binary log: {notes}"),
            (["merge", "-o", notes, ip], f"The output file is not a binary log: {notes}"),
            (["add", ip, notes], f"kelvostat: {notes}: not a binary log: record 1 (byte 0) has"),
            (["add", self.path("stat"), ip], f"The output file is not a plain file: {self.path('stat')}"),
        ]
        if not WINDOWS:
            os.mkfifo(self.path("fifo"))
            cases.append((["merge", "-o", self.path("fifo"), ip],
                          f"The output file is not a plain file: {self.path('fifo')}"))
        files = {name: self.read(self.path(name)) for name in ("ip.bin", "modem.bin", "notes.txt")}
        names = sorted(os.listdir(self.dir))
        for args, message in cases:
            with self.subTest(args=args[:2]):
                run = Run(args)
                self.assertEqual((run.code, run.out), (1, ""))
                if message.startswith("kelvostat: "):
                    self.assertTrue(run.err.startswith(message), run.err)
                else:
                    self.assertEqual(run.err, f"kelvostat: {message}\n")
                self.assertEqual({n: self.read(self.path(n)) for n in files}, files)
                self.assertEqual(sorted(os.listdir(self.dir)), names)

    def test_a_writer_waits_for_the_lock_another_holds(self):
        if WINDOWS:
            self.skipTest("the lock is LockFileEx's, which this test cannot take")
        import fcntl
        history = self.write("history.bin", image(*night_records(0, [1, 2])))
        night = self.write("night.bin", image(*night_records(1, [3, 4])))
        other = image(*night_records(0, [1, 2]) + night_records(2, [5]))
        with open(history + ".lock", "a+b") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            add = self.popen(["add", history, night])
            try:
                add.wait(timeout=2)
                self.fail("add did not wait for the lock")
            except subprocess.TimeoutExpired:
                pass
            self.assertEqual(self.read(history), image(*night_records(0, [1, 2])))
            # What another writer holding the lock does: a new history by a
            # rename, which the waiting add must read once it has the lock.
            self.write("other.tmp", other)
            os.replace(self.path("other.tmp"), history)
            fcntl.flock(lock, fcntl.LOCK_UN)
            out, err = add.communicate(timeout=60)
        self.assertEqual((add.returncode, err), (0, b""))
        self.assertEqual(out.decode(), f"{history}: 2 added, 0 already held, 5 in all\n")
        self.assertEqual(as_set(self.read(history)), as_set(other + self.read(night)))
        self.assertEqual(os.path.getsize(history + ".lock"), 0)

    def test_writers_at_once_lose_no_records(self):
        first = night_records(0, [1, 2])
        history = self.write("history.bin", image(*first))
        # merge -o takes the lock before it reads its files, and holds it
        # while it waits for its standard input: every add started meanwhile
        # must wait, and then read what the merge wrote.
        merge = self.popen(["merge", "-o", history, history, "-"], stdin=subprocess.PIPE)
        nights = [self.write(f"night{n}.bin", image(*night_records(n, [10 + n, 20 + n])))
                  for n in range(1, 5)]
        adds = [self.popen(["add", history, night]) for night in nights]
        # Time enough for the adds to reach the lock; had they not, they
        # would have added before the merge read the history, which loses
        # nothing either.
        time.sleep(2)
        piped = image(*night_records(9, [99]))
        out, err = merge.communicate(piped, timeout=120)
        self.assertEqual((merge.returncode, out, err), (0, b"", b""))
        totals = set()
        for add in adds:
            out, err = add.communicate(timeout=120)
            self.assertEqual((add.returncode, err), (0, b""))
            said = out.decode().replace("\r\n", "\n")
            self.assertRegex(said, r"\A" + re.escape(history) + r": 2 added, 0 already held, \d+ in all\n\Z")
            totals.add(int(said.split()[-3]))
        # One after the other, each add saw the records of those before it.
        self.assertEqual(len(totals), len(adds))
        want = image(*first) + piped + b"".join(self.read(n) for n in nights)
        self.assertEqual(as_set(self.read(history)), as_set(want))


class Streams(KelvostatTest):
    """FIFOs and pipes by name are read as standard input is."""

    def test_a_fifo_and_process_substitution(self):
        if WINDOWS or not hasattr(os, "mkfifo"):
            self.skipTest("no FIFOs")
        data = image(*[(2, 5020, n, 0, 1068336000 + n, 5, 100, 10, 1, 0, COMPLETED)
                       for n in range(1, 30_000)])
        log = self.write("plain.bin", data)
        want = Run(["nodes", log]).out
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        writer = subprocess.Popen(["sh", "-c", f"cat {shlex.quote(log)} > {shlex.quote(fifo)}"])
        run = Run(["nodes", fifo])
        writer.wait(timeout=60)
        self.assertEqual((run.code, run.err), (0, ""))
        self.assertSameLines(run.out, want)
        if shutil.which("bash"):
            p = subprocess.run(["bash", "-c", 'l=$1; shift; "$@" nodes <(cat "$l")', "bash", log,
                                *RUNNER, KELVOSTAT], capture_output=True, timeout=60)
            self.assertEqual((p.returncode, p.stderr), (0, b""))
            self.assertSameLines(p.stdout.decode(), want)


class Windows(KelvostatTest):
    """What differs on Windows: the line ends of the text, the wildcards."""

    def test_line_ends(self):
        log = self.write("one.bin", image((2, 5020, 1, 0, 1068336000, 1, 1, 1, 1, 1, 1)))
        text_end = b"\r\n" if WINDOWS else b"\n"
        for command in (["list"], ["list", "--json"], ["nodes"], ["days", "--json"], ["hours"],
                        ["--help"]):
            with self.subTest(command=command):
                raw = Run(command + ([log] if command != ["--help"] else [])).raw
                self.assertEqual(raw.count(b"\n"), raw.count(text_end))
                self.assertTrue(raw.endswith(text_end))
        # CSV ends its records with CR LF everywhere.
        for command in (["list", "--csv"], ["nodes", "--csv"]):
            with self.subTest(command=command):
                raw = Run(command + [log]).raw
                self.assertEqual(raw.count(b"\n"), 2)
                self.assertEqual(raw.count(b"\r\n"), 2)

    def test_wildcards_are_expanded_as_the_converters_search_does(self):
        if not WINDOWS:
            self.skipTest("the shell expands wildcards")
        os.mkdir(self.path("stat"))
        for n in (1, 2, 3):
            self.write(f"stat/IP{n}.BIN", image((2, 5020, n, 0, 1068336000 + n, 1, 1, 1, 1, 1, 1)))
        self.write("stat/OTHER.TXT", b"no binary log")
        pattern = self.path("stat") + "\\IP*.BIN"
        total = self.run_ok("nodes", pattern).splitlines()[-1].split()
        self.assertEqual(total[:2], ["Total", "3"])
        self.assertEqual(len(self.run_ok("list", "--json", self.path("stat") + "\\IP?.BIN")
                             .splitlines()), 3)
        run = Run(["nodes", self.path("stat") + "\\NONE*.BIN"])
        self.assertEqual(run.code, 1)
        self.assertIn("NONE*.BIN: no file matches", run.err)


class CommandLine(KelvostatTest):
    def test_exit_codes_and_where_the_messages_go(self):
        log = self.write("one.bin", image((2, 5020, 1, 0, 1068336000, 1, 1, 1, 1, 1, 1)))
        missing = self.path("missing.bin")
        cases = [
            (["--help"], 0, "Usage: kelvostat [OPTIONS] COMMAND", ""),
            (["/?"], 0, "Usage: kelvostat [OPTIONS] COMMAND", ""),
            (["-?"], 0, "Usage: kelvostat [OPTIONS] COMMAND", ""),
            (["list", "--help"], 0, "Usage: kelvostat list [OPTIONS] FILE...", ""),
            (["--version"], 0, "kelvostat 1.", ""),
            ([], 2, "", "kelvostat: no command given"),
            (["show", log], 2, "", "kelvostat: unknown command 'show'"),
            (["nodes"], 2, "", "kelvostat: FILE is required"),
            (["days", "--node", "2:5020/1@", log], 2, "", "is no address pattern"),
            (["list", "--from", "2003-11-31", log], 2, "", "is no valid date"),
            (["list", "--frm", "2003-11-30", log], 2, "", "--frm"),
            (["nodes", log, missing], 1, "", f"kelvostat: {missing}: "),
            (["days", self.dir], 1, "", f"kelvostat: {self.dir}: "),
        ]
        for args, code, out, err in cases:
            with self.subTest(args=args):
                run = Run(args)
                self.assertEqual(run.code, code, run.err)
                self.assertTrue(out in run.out and (out or not run.out), run.out)
                self.assertTrue(err in run.err and (err or not run.err), run.err)
                self.assertTrue(run.err == "" or run.err.startswith("kelvostat: "), run.err)
        self.assertIn("/UseUTC", Run(["days", "--help"]).out)
        if not WINDOWS:
            self.assertEqual(Run(["list", missing]).err,
                             f"kelvostat: {missing}: No such file or directory\n")

    def test_an_output_that_cannot_be_written_is_an_error(self):
        if WINDOWS or not os.path.exists("/dev/full"):
            self.skipTest("no full device to write to")
        log = self.write("one.bin", image((2, 5020, 1, 0, 1068336000, 1, 1, 1, 1, 1, 1)))
        # Records enough that list writes while the file is still read: the
        # failure is the output's, not the file's.
        many = self.write("many.bin", image(*[(2, 5020, 1, 0, 1068336000 + n, 1, 1, 1, 1, 1, 1)
                                              for n in range(100_000)]))
        with open("/dev/full", "wb") as full:
            p = subprocess.run(RUNNER + [KELVOSTAT, "list", many], stdout=full, stderr=subprocess.PIPE,
                               timeout=60)
        self.assertEqual((p.returncode, p.stderr),
                         (1, b"kelvostat: cannot write the output: Disk full\n"))
        for command in ("list", "nodes", "days"):
            with self.subTest(command=command), open("/dev/full", "wb") as full:
                p = subprocess.run(RUNNER + [KELVOSTAT, command, log], stdout=full, stderr=subprocess.PIPE,
                                   timeout=60)
                self.assertEqual(p.returncode, 1)
                self.assertEqual(p.stderr, b"kelvostat: cannot write the output: Disk full\n")


def main():
    global KELVOSTAT, KELVO2BIN, RUNNER, WINDOWS
    parser = argparse.ArgumentParser()
    parser.add_argument("--kelvostat", required=True)
    parser.add_argument("--kelvo2bin", required=True)
    parser.add_argument("--runner", default="", help="command that runs the executables")
    args, rest = parser.parse_known_args()
    KELVOSTAT = os.path.abspath(args.kelvostat)
    KELVO2BIN = os.path.abspath(args.kelvo2bin)
    RUNNER = shlex.split(args.runner)
    WINDOWS = KELVOSTAT.lower().endswith(".exe")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
