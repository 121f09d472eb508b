#!/usr/bin/env python3
"""End-to-end tests: the built converter run on small logs in a scratch
directory, its binary log compared with records written as field tables, its
console bytes and exit codes compared with what a user must see."""
import argparse
import gzip
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import program_runs  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "reference"))
import loggen  # noqa: E402

EXE = None
# A command that runs the executable, such as wine for a Windows build.
RUNNER = []
WINDOWS = False
VERSION = None
RECORD = struct.Struct("<4H2i2i2BH")
FIELDS = ("zone", "net", "node", "point", "start", "duration", "bytes_in", "bytes_out",
          "files_in", "files_out", "flags")
INCOMING, OUTGOING, COMPLETED, PROTECTED = 1, 2, 4, 8

CRLF = b"\r\n"
RULE_BEFORE = b"\xc4" * 66 + CRLF
RULE_AFTER = b"\xcd" * 66 + CRLF


def line(time, event, day="09 Nov 2003"):
    return f"  {day} {time} {event}"


def write_log(path, lines, end="\r\n"):
    with open(path, "wb") as f:
        f.write("".join(l + end for l in lines).encode("latin-1"))


def pack(rec):
    return RECORD.pack(*(rec[f] for f in FIELDS))


def records(path):
    with open(path, "rb") as f:
        data = f.read()
    assert len(data) % RECORD.size == 0, len(data)
    return [dict(zip(FIELDS, RECORD.unpack_from(data, i)))
            for i in range(0, len(data), RECORD.size)]


def banner():
    def centred(text):
        left = (70 - len(text)) // 2
        return b"\xf9" * left + text.encode() + b"\xf9" * (70 - len(text) - left)

    def framed(text):
        return b"\xb3 " + centred(text) + b" \xb3\xb0\xb0"

    lines = [b"\xd5" + b"\xcd" * 72 + b"\xb8  ",
             framed(" Kelvo IP and modem log to binary log "),
             framed(" version 1.01/W32 (compiled 09 Nov 2003 15:22) "),
             framed(" [for separate IP and modem statistics] "),
             b"\xc3" + b"\xc4" * 72 + b"\xb4\xb0\xb0"]
    return lines


def usage_tail():
    return (b"\r\nUsage:\r\n  " + os.path.basename(EXE).encode() +
            b" <Log_To_Analyze> <Output_Binary_Log> [/UseUTC]\r\n\r\n"
            b"  <Log_To_Analyze> - logs to be analyzed (wildcards accepted) i.e. IP_*.LOG\r\n"
            b"  <Output_Binary_Log> - resulting binary log  i.e. IP_BINARY_LOG\r\n"
            b"  /UseUTC - if You want to write out time in UTC (default: FALSE)\r\n"
            b"  /ShowCount - show string counter progress while working (default: FALSE)\r\n")

T10 = 1068372000  # 09 Nov 2003 10:00:00

SESSION_IN = [
    line("09:59:58", "Answering call"),
    line("09:59:59", "From 10.0.0.1 (binkp)"),
    line("10:00:00", "Handshake time - 1 sec"),
    line("10:00:00", "   Address : 2:5020/1234.5@fidonet"),
    line("10:00:00", "Password-protected session"),
    line("10:00:01", "Receiving 'ABCD.SU0' (5,000b)"),
    line("10:00:02", "Received ABCD.SU0, 5000 cps"),
    line("10:00:03", "Sending 'C:\\OUT\\X.PKT' (700b)"),
    line("10:00:04", "Sent X.PKT"),
    line("10:00:05", "Binkp transfer protocol complete"),
    line("10:00:06", "Session completed successfully"),
]
REC_IN = dict(zone=2, net=5020, node=1234, point=5, start=T10, duration=5, bytes_in=5000,
              bytes_out=700, files_in=1, files_out=1, flags=INCOMING | COMPLETED | PROTECTED)

SESSION_OUT = [
    line("08:00:00", "Dialling 2:5030/15 (+7-095-555-0100)"),
    line("08:00:30", "CONNECT 33600/ARQ"),
    line("08:00:35", "Handshake time - 5 sec"),
    line("08:00:35", "   Address : 2:5030/15"),
    line("08:01:00", "Zmodem: End of batch"),
    line("08:01:30", "Session aborted"),
]
REC_OUT = dict(zone=2, net=5030, node=15, point=0, start=T10 - 7200 + 35, duration=55,
               bytes_in=0, bytes_out=0, files_in=0, files_out=0, flags=OUTGOING)


def unprivileged():
    """A command prefix that runs a program as an ordinary user: permission
    checks pass for root, and a user meets them."""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    if setpriv is None:
        return None
    return [setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"]


class Run:
    def __init__(self, cwd, args, env=None, prefix=()):
        e = dict(os.environ, LC_ALL="C", TZ="UTC0")
        e.update(env or {})
        p = program_runs.run(list(prefix) + RUNNER, [EXE] + args, cwd=cwd, capture_output=True,
                           env=e, timeout=60)
        self.code, self.out, self.err = p.returncode, p.stdout, p.stderr

    def body(self):
        """What the run printed after its banner."""
        head = b"".join(l + CRLF for l in banner())
        assert self.out.startswith(head), self.out[:400]
        return self.out.split(b"\xbe\xb0\xb0\r\n  " + b"\xb0" * 74 + CRLF, 1)[1]


class EndToEnd(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kelvo-e2e-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def run_in(self, *args, env=None, prefix=()):
        return Run(self.dir, list(args), env, prefix)

    def run_as_user(self, *args):
        if WINDOWS:
            self.skipTest("file rights are the system's own on Windows")
        prefix = unprivileged()
        if prefix is None:
            self.skipTest("no setpriv to drop root's rights with")
        os.chmod(self.dir, 0o777)
        return self.run_in(*args, prefix=prefix)

    def assertCompletedBody(self, run, progress):
        body = run.body()
        self.assertTrue(body.startswith(RULE_BEFORE + progress + RULE_AFTER + b"Wasted time: "),
                        body)
        self.assertTrue(body.endswith(CRLF))
        self.assertEqual(run.code, 0, body)

    def test_converts_two_logs_into_one_sorted_binary_log(self):
        os.mkdir(self.path("logs"))
        write_log(self.path("logs", "ip_b.log"), SESSION_IN)
        write_log(self.path("logs", "ip_a.log"), SESSION_OUT + ["noise"] + SESSION_IN)
        write_log(self.path("logs", "other.txt"), SESSION_IN)
        os.mkdir(self.path("logs", "ip_dir.log"))
        # The directory part of a Windows pattern ends at a backslash.
        run = self.run_in("logs\\ip_*.log" if WINDOWS else "logs/ip_*.log", "out.bin")
        self.assertCompletedBody(run, b"ip_a.log\rip_a.log - Ok. (2)   \r\n"
                                      b"ip_b.log\rip_b.log - Ok. (1)   \r\n")
        self.assertEqual(records(self.path("out.bin")), [REC_OUT, REC_IN, REC_IN])

    def test_banner_and_usage(self):
        for args in ([], ["one"], ["a", "b", "/UseUTC", "/ShowCount", "e"], ["/?", "x", "y"],
                     ["-?", "x"]):
            with self.subTest(args=args):
                run = self.run_in(*args)
                self.assertEqual(run.code, 99)
                expected = b"".join(l + CRLF for l in banner())
                self.assertTrue(run.out.startswith(expected))
                self.assertTrue(run.out.endswith(b"\xb0" * 74 + CRLF + usage_tail()), run.out)
                self.assertEqual(len(run.out.split(CRLF)[0]), 76)
        # "/?" as the second argument is no help request; with its wildcard it
        # is no output name either.
        run = self.run_in("none*.log", "/?")
        self.assertEqual(run.code, 99, run.out)
        self.assertTrue(run.out.endswith(
            usage_tail() + b"Not an output name: /? (the log pattern comes first)\r\n"), run.out)

    def test_help_and_version(self):
        for arg in ("--help", "-h"):
            with self.subTest(arg=arg):
                run = self.run_in(arg)
                self.assertEqual(run.code, 0)
                self.assertTrue(run.out.startswith(b"".join(l + CRLF for l in banner())))
                self.assertTrue(run.out.endswith(b"\xb0" * 74 + CRLF + usage_tail()), run.out)
        run = self.run_in("--version")
        self.assertEqual(run.code, 0)
        self.assertRegex(run.out, rb"\Akelvo2bin " + re.escape(VERSION.encode()) +
                         rb"\r\nCompressed logs: (ISA-L|zlib) \d+\.\d+[.\d]*\r\n\Z")

    def test_stray_argument_is_refused_before_anything_is_touched(self):
        write_log(self.path("a.log"), SESSION_IN)
        write_log(self.path("b.log"), SESSION_IN)
        # What an unquoted a*.log would become: the second log as the output.
        run = self.run_in("a.log", "b.log", "c.log")
        if WINDOWS:
            # No shell expands a pattern there, so a third argument that is
            # no switch is ignored; the log named as the output is still no
            # binary log, and is refused.
            self.assertEqual(run.code, 1, run.out)
            self.assertEqual(run.body(), RULE_BEFORE + b"The output file is not a binary log: b.log"
                             + CRLF)
            with open(self.path("b.log"), "rb") as f:
                self.assertEqual(f.read(), "".join(l + "\r\n" for l in SESSION_IN).encode())
            return
        self.assertEqual(run.code, 99)
        self.assertTrue(run.out.endswith(
            usage_tail() + b"Not a switch: c.log (the switches are /UseUTC and /ShowCount;"
                         b" quote the log pattern so that the shell does not expand it)\r\n"),
            run.out)
        self.assertTrue(os.path.exists(self.path("b.log")))
        self.assertEqual(self.run_in("a.log", "out.bin", "/showcount", "/USEUTCx").code, 0)

    def test_a_missing_log_directory_stops_the_run_and_keeps_the_output(self):
        # A mistyped or unmounted directory is no day without logs. The code
        # and text are the system's: ENOENT here, ERROR_PATH_NOT_FOUND there.
        os.mkdir(self.path("logs"))
        write_log(self.path("logs", "a.log"), SESSION_IN)
        error = (rb"System Error\.  Code: 3\.\r\n[^\r\n]+\r\n" if WINDOWS else
                 re.escape(b"System Error.  Code: 2.\r\nNo such file or directory\r\n"))
        sep = "\\" if WINDOWS else "/"
        for directory, name in (("missing-dir", "*.log"), ("missing-dir", "a.log"),
                                (sep.join(["logs", "missing-dir"]), "*.log")):
            for old in (pack(REC_OUT), None):
                with self.subTest(directory=directory, name=name, old=old is not None):
                    if old is not None:
                        with open(self.path("out.bin"), "wb") as f:
                            f.write(old)
                    run = self.run_in(directory + sep + name, "out.bin")
                    self.assertEqual(run.code, 1, run.out)
                    self.assertRegex(run.body(), rb"\A" + re.escape(
                        RULE_BEFORE + b"Cannot search the directory: " + directory.encode() +
                        CRLF) + error + rb"\Z")
                    if old is None:
                        self.assertFalse(os.path.exists(self.path("out.bin")))
                    else:
                        with open(self.path("out.bin"), "rb") as f:
                            self.assertEqual(f.read(), old)
                        os.unlink(self.path("out.bin"))

    def test_no_matching_log_stops_the_run_and_keeps_the_output(self):
        # A day without a log is as much a failure as a log that cannot be
        # read: no empty binary log takes the old one's place, and none is
        # made where there was none.
        os.mkdir(self.path("logs"))
        write_log(self.path("logs", "a.txt"), SESSION_IN)
        os.mkdir(self.path("logs", "dir.log"))
        sep = "\\" if WINDOWS else "/"
        for pattern in ("none*.log", "missing.log", sep.join(["logs", "*.log"]),
                        sep.join(["logs", "a.log"])):
            for old in (pack(REC_IN), None):
                with self.subTest(pattern=pattern, old=old is not None):
                    if old is not None:
                        with open(self.path("out.bin"), "wb") as f:
                            f.write(old)
                    run = self.run_in(pattern, "out.bin")
                    self.assertEqual(run.code, 1, run.out)
                    self.assertEqual(run.body(),
                                     RULE_BEFORE + b"No log matches: " + pattern.encode() + CRLF)
                    if old is None:
                        self.assertFalse(os.path.exists(self.path("out.bin")))
                    else:
                        with open(self.path("out.bin"), "rb") as f:
                            self.assertEqual(f.read(), old)
                        os.unlink(self.path("out.bin"))

    def test_log_without_sessions_counts_zero(self):
        write_log(self.path("quiet.log"), [line("10:00:00", "Mailer started")])
        run = self.run_in("quiet.log", "out.bin")
        self.assertCompletedBody(run, b"quiet.log\rquiet.log - Ok. (0)   \r\n")

    def test_show_count_restarts_for_every_log(self):
        write_log(self.path("a.log"), SESSION_IN + SESSION_IN)
        write_log(self.path("b.log"), SESSION_OUT)
        run = self.run_in("*.log", "out.bin", "/ShowCount")
        self.assertCompletedBody(
            run, b"a.log\ra.log -      1\ra.log -      2\ra.log - Ok. (2)   \r\n"
                 b"b.log\rb.log -      1\rb.log - Ok. (1)   \r\n")

    def test_a_bad_thread_setting_is_said_and_the_default_taken(self):
        write_log(self.path("a.log"), SESSION_IN)
        run = self.run_in("a.log", "out.bin", env={"KELVO_THREADS": "many",
                                                   "KELVO_PART_BYTES": "0"})
        body = run.body()
        self.assertEqual(run.code, 0, body)
        self.assertRegex(body, re.escape(RULE_BEFORE) + rb"\r\nKELVO_THREADS=many is no number of threads "
                               rb"from 1 to 1024, taking \d+; KELVO_PART_BYTES=0 is no size of a "
                               rb"part, taking 4194304\r\na\.log\ra\.log - Ok\. \(1\)   \r\n")
        self.assertEqual(records(self.path("out.bin")), [REC_IN])

    def test_use_utc_shifts_by_the_time_zone(self):
        if WINDOWS and not RUNNER:
            self.skipTest("Windows takes the time zone from its settings, not from TZ")
        write_log(self.path("a.log"), SESSION_IN)
        run = self.run_in("a.log", "out.bin", "/UseUTC", env={"TZ": "MSK-3"})
        self.assertEqual(run.code, 0)
        self.assertEqual(records(self.path("out.bin")), [dict(REC_IN, start=T10 - 3 * 3600)])
        run = self.run_in("a.log", "out.bin", env={"TZ": "MSK-3"})
        self.assertEqual(records(self.path("out.bin")), [REC_IN])

    def test_output_named_as_one_of_the_logs_is_refused(self):
        # Writing the output would put a binary log in place of that log: the
        # run refuses before it reads anything.
        write_log(self.path("a.log"), SESSION_IN)
        write_log(self.path("b.log"), SESSION_IN)
        for output in ("a.log", "b.log"):
            with self.subTest(output=output):
                run = self.run_in("*.log", output)
                self.assertEqual(run.code, 1)
                self.assertEqual(run.body(), RULE_BEFORE +
                                 b"The output file is one of the logs: " + output.encode() + CRLF)
                with open(self.path(output), "rb") as f:
                    self.assertEqual(f.read(), "".join(l + "\r\n" for l in SESSION_IN).encode())

    def test_output_in_a_missing_directory(self):
        write_log(self.path("a.log"), SESSION_IN)
        run = self.run_in("a.log", "no-such-dir/out.bin")
        self.assertEqual(run.code, 1)
        self.assertEqual(run.body(), RULE_BEFORE + b"a.log\ra.log - Ok. (1)   \r\n"
                                     b"Invalid filename\r\n")

    def longest_name(self):
        """The longest name a file in the test's directory may have: the file
        system's limit, and on Windows what the longest path its calls take
        leaves after the directory's full path."""
        if not WINDOWS:
            return os.pathconf(self.dir, "PC_NAME_MAX")
        full = self.dir if os.name == "nt" else "Z:" + self.dir.replace("/", "\\")
        return min(255, 259 - len(full) - 1)

    def test_an_output_of_the_longest_name_is_written(self):
        # The new file beside it keeps as much of its name as leaves room for
        # its ".PID-N.tmp".
        write_log(self.path("a.log"), SESSION_IN)
        longest = self.longest_name()
        for length in (longest, longest - 5):
            with self.subTest(length=length):
                name = "o" * (length - 4) + ".bin"
                with open(self.path(name), "wb") as f:
                    f.write(pack(REC_OUT))
                run = self.run_in("a.log", name)
                self.assertCompletedBody(run, b"a.log\ra.log - Ok. (1)   \r\n")
                self.assertEqual(records(self.path(name)), [REC_IN])
                self.assertEqual(sorted(os.listdir(self.dir)), ["a.log", name])
                os.unlink(self.path(name))

    def test_permission_failures_as_a_user_meets_them(self):
        write_log(self.path("a.log"), SESSION_IN)
        os.chmod(self.path("a.log"), 0)
        run = self.run_as_user("a.log", "out.bin")
        self.assertEqual(run.code, 1)
        self.assertEqual(run.body(), RULE_BEFORE + b"a.log"
                         b"System Error.  Code: 13.\r\nPermission denied\r\n")

        os.chmod(self.path("a.log"), 0o644)
        # A read-only file in a directory the user may write to is replaced
        # by the new one, as the file system allows.
        with open(self.path("ro.bin"), "wb") as f:
            f.write(pack(REC_OUT))
        os.chmod(self.path("ro.bin"), 0o444)
        self.assertEqual(self.run_as_user("a.log", "ro.bin").code, 0)
        self.assertEqual(records(self.path("ro.bin")), [REC_IN])

        os.mkdir(self.path("ro-dir"))
        with open(self.path("ro-dir", "ro.bin"), "wb") as f:
            f.write(pack(REC_OUT))
        os.chmod(self.path("ro-dir", "ro.bin"), 0o444)
        os.chmod(self.path("ro-dir"), 0o555)
        for output in ("ro-dir/ro.bin", "ro-dir/out.bin"):
            with self.subTest(output=output):
                run = self.run_as_user("a.log", output)
                self.assertEqual(run.code, 1)
                self.assertTrue(run.body().endswith(b" - Ok. (1)   \r\nFile access denied\r\n"),
                                run.body())

    def test_frame_as_utf8_where_the_locale_says_so(self):
        if WINDOWS:
            self.skipTest("the Windows console is given code page 437 bytes")
        write_log(os.path.join(self.dir.encode(), b"\xe4.log"), SESSION_IN)
        run = self.run_in("*.log", "out.bin", env={"LC_ALL": "C.UTF-8"})
        self.assertEqual(run.code, 0)
        self.assertTrue(run.out.startswith("╒".encode() + "═".encode() * 72 + "╕  ".encode()))
        self.assertIn("─".encode() * 66 + CRLF, run.out)
        # The file name passes through as the bytes it is.
        self.assertIn("\r\xe4.log - Ok. (1)   \r\n".encode("latin-1"), run.out)

    def test_odd_line_ends_and_an_unfinished_session(self):
        lines = SESSION_IN[:-1]
        with open(self.path("a.log"), "wb") as f:
            f.write("\n".join(lines[:4]).encode() + b"\r" + "\n\r".join(lines[4:]).encode())
        run = self.run_in("a.log", "out.bin")
        self.assertEqual(run.code, 0)
        # The last line of the file ends the session; it is not aborted, so
        # the transfer-complete line still gives the duration.
        self.assertEqual(records(self.path("out.bin")), [dict(REC_IN, flags=INCOMING | PROTECTED)])


def gz(data):
    """The bytes as one gzip member, as gzip writes them (no time in the header)."""
    return gzip.compress(data, mtime=0)


def two_members(data):
    """The bytes as two gzip members back to back, split in a line."""
    half = len(data) // 2
    return gz(data[:half]) + gz(data[half:])


class CompressedLogs(unittest.TestCase):
    """A gzip-compressed log is read as the log it holds, whatever its name."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kelvo-e2e-gz-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def convert(self, logs, pattern="*.log*", old=None):
        """Runs the converter on the logs, (name, bytes) pairs, in a directory
        of their own, over the binary log `old` when given: the console up to
        the elapsed time, the binary log's bytes (None when there is none) and
        the exit code."""
        where = tempfile.mkdtemp(dir=self.dir)
        for name, data in logs:
            with open(os.path.join(where, os.fsdecode(name)), "wb") as f:
                f.write(data)
        out = os.path.join(self.dir, "out-" + os.path.basename(where) + ".bin")
        if old is not None:
            with open(out, "wb") as f:
                f.write(old)
        run = Run(where, [pattern, os.path.join("..", "out-" + os.path.basename(where) + ".bin")])
        binary = None
        if os.path.exists(out):
            with open(out, "rb") as f:
                binary = f.read()
        return run.out.split(b"Wasted time: ")[0], binary, run.code

    def test_compressed_logs_give_what_the_logs_give(self):
        examples = os.path.join(HERE, "..", "..", "examples", "logs")
        sets = [[]]
        for name in sorted(os.listdir(examples)):
            with open(os.path.join(examples, name), "rb") as f:
                sets[0].append((name.encode(), f.read()))
        sets += [loggen.generate_logs(seed) for seed in range(1, 9)]
        for logs in sets:
            names = [name for name, _ in logs]
            plain = self.convert(logs, "*.log")
            self.assertEqual(plain[2], 0, names)
            for pack in (gz, two_members):
                with self.subTest(names=names, members=pack.__name__):
                    self.assertEqual(
                        self.convert([(name, pack(data)) for name, data in logs], "*.log"), plain)
        # Compressed and plain logs under one pattern, a plain log named as a
        # compressed one among them.
        logs = [(b"a.log", SESSION_OUT), (b"b.log", SESSION_IN), (b"c.log.gz", SESSION_IN)]
        logs = [(name, "".join(l + "\r\n" for l in lines).encode()) for name, lines in logs]
        mixed = [(b"a.log", gz(logs[0][1])), logs[1], logs[2]]
        self.assertEqual(self.convert(mixed), self.convert(logs))
        self.assertEqual(self.convert(mixed)[2], 0)

    def test_empty_compressed_logs(self):
        for what, data in (("a 0-byte file", b""), ("a gzip of a 0-byte log", gz(b"")),
                           ("two gzips of 0-byte logs", gz(b"") + gz(b""))):
            with self.subTest(what):
                console, binary, code = self.convert([(b"e.log.gz", data)])
                self.assertEqual(code, 0)
                self.assertTrue(console.endswith(b"e.log.gz\re.log.gz - Ok. (0)   \r\n" +
                                                 RULE_AFTER), console)
                self.assertEqual(binary, b"")

    def test_damaged_or_cut_compressed_log_stops_the_run(self):
        log = "".join(l + "\r\n" for l in SESSION_OUT + SESSION_IN).encode()
        whole = gz(log)
        crc_changed = whole[:-8] + bytes([whole[-8] ^ 1]) + whole[-7:]
        method_changed = whole[:2] + b"\x07" + whole[3:]
        cases = [
            ("cut in the middle", whole[:len(whole) // 2], b"Compressed log ends unexpectedly"),
            ("cut before the check sum", whole[:-8], b"Compressed log ends unexpectedly"),
            ("the magic alone", whole[:2], b"Compressed log ends unexpectedly"),
            ("second member cut", whole + whole[:20], b"Compressed log ends unexpectedly"),
            ("a wrong check sum", crc_changed, b"Damaged compressed log"),
            ("an unknown method", method_changed, b"Damaged compressed log"),
            ("bytes after the last member", whole + b"\r\n", b"Damaged compressed log"),
        ]
        for what, data, message in cases:
            for old in (None, pack(REC_IN)):
                with self.subTest(what, old=old is not None):
                    # The log before it is read as usual; the damaged one
                    # stops the run, and the sessions before the damage are
                    # not kept: the binary log is what it was, or none.
                    console, binary, code = self.convert([(b"a.log", log), (b"b.log", data)],
                                                         old=old)
                    self.assertEqual(code, 1)
                    self.assertTrue(console.endswith(
                        RULE_BEFORE + b"a.log\ra.log - Ok. (2)   \r\nb.log\r\nError: " + message +
                        b" (1)\r\n"), console)
                    self.assertEqual(binary, old)


def project_version():
    """The version the top-level CMakeLists.txt gives the project."""
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")
    with open(top) as f:
        return re.search(r"project\(\s*kelvo2bin\s+VERSION\s+([0-9.]+)", f.read()).group(1)


def main():
    global EXE, WINDOWS, VERSION
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--runner", default="", help="command that runs the executable, e.g. wine")
    args, rest = parser.parse_known_args()
    EXE = os.path.abspath(args.exe)
    VERSION = project_version()
    RUNNER[:] = shlex.split(args.runner)
    WINDOWS = EXE.lower().endswith(".exe")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
