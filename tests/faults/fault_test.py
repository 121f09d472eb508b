#!/usr/bin/env python3
"""The fault table: the built converter run on real files and directories
that a mailer, a crash, a full disk or a copy tool leave behind. Each case
checks the exact text and exit code a user sees and what is on disk
afterwards: a run that says it completed has written every record it read,
and a run that stopped says so.

Permission cases run as an ordinary user (root passes every permission
check); device cases make private device nodes in the test's own directory
and need root for mknod."""
import argparse
import fcntl
import gzip
import os
import re
import resource
import select
import signal
import shlex
import shutil
import socket
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import program_runs  # noqa: E402

EXE = None
# The command that runs the executable (wine for a Windows build), and
# whether it is one: only the cases marked for both systems run then.
RUNNER = []
WINDOWS = False
# Only the cases marked for both systems: under wine, and under an emulator
# of another processor (qemu-user), whose system calls are its own and
# whose signals, terminals and tracing are not the kernel's.
BOTH_SYSTEMS_ONLY = False
RECORD = struct.Struct("<4H2i2i2BH")
INCOMING, COMPLETED, PROTECTED = 1, 4, 8

CRLF = b"\r\n"
BANNER_END = b"\xbe\xb0\xb0\r\n  " + b"\xb0" * 74 + CRLF
RULE_BEFORE = b"\xc4" * 66 + CRLF
RULE_AFTER = b"\xcd" * 66 + CRLF
WASTED = re.compile(rb"Wasted time: \d+\.\d{3}\r\n\Z")

NO_SUCH_FILE = b"System Error.  Code: 2.\r\nNo such file or directory\r\n"

T10 = 1068372000  # 09 Nov 2003 10:00:00
T_NOV10 = 1068422400  # 10 Nov 2003 00:00:00


def line(time, event, day="09 Nov 2003"):
    return f"  {day} {time} {event}".encode("latin-1")


SESSION = [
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
REC = (2, 5020, 1234, 5, T10, 5, 5000, 700, 1, 1, INCOMING | COMPLETED | PROTECTED)
# A binary log of an earlier run, to be found in place of the output.
OLD = RECORD.pack(2, 5030, 15, 0, T10 - 3600, 10, 1, 2, 1, 1, 2 | COMPLETED)


def text(lines, end=CRLF):
    return b"".join(l + end for l in lines)


def session_at(n, noise=0):
    """A short session of its own start time and node, n from 0, with
    `noise` lines that change nothing in its record."""
    stamp = f"{n // 3600 % 24:02d}:{n // 60 % 60:02d}:{n % 60:02d}"
    day = f"{10 + n // 86400:02d} Nov 2003"
    return text([line(stamp, "From 10.0.0.2 (binkp)", day),
                 line(stamp, f"   Address : 2:5020/{n % 65536}", day)] +
                [line(stamp, f"Info {k}", day) for k in range(noise)] +
                [line(stamp, "Session completed successfully", day)])


# A log changed while the run reads it: the run shows its count on a pipe of
# PIPE bytes, SHOWN bytes a session, and the test reads READ bytes at a time
# until it has seen PAUSE_AFTER counts, then makes the change. By then the
# converter is at most PIPE / SHOWN sessions further, which is less than half
# of PAUSED_SESSIONS, and most likely still at work: the noise lines make the
# sessions, not the console, its main work, so that the change comes while a
# session is read or weighed.
PIPE, READ, SHOWN, PAUSE_AFTER = 16384, 4096, len(b"\ra.log -      1"), 100
PAUSED_SESSIONS, PAUSED_NOISE = 4000, 100
assert PAUSE_AFTER + (READ + PIPE) // SHOWN < PAUSED_SESSIONS // 2


# A pipe is filled a page at a time; a write that does not fit into the
# page's rest takes the next one. The console pipe holds at least this much
# once the run can write no more into it.
FULL_PIPE = PIPE - (PIPE // 4096) * SHOWN


def buffered(fd):
    """The bytes a pipe holds, not yet read."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]


def record_at(n):
    """The record of session_at(n), as the binary log holds it."""
    return RECORD.pack(2, 5020, n % 65536, 0, T_NOV10 + n, 0, 0, 0, 0, 0, INCOMING | COMPLETED)


def records_of(sessions):
    """The binary log of session_at(n) for every n of `sessions`."""
    return b"".join(record_at(n) for n in sessions)


def records(data):
    assert len(data) % RECORD.size == 0, len(data)
    return [RECORD.unpack_from(data, i) for i in range(0, len(data), RECORD.size)]


def ok_line(name, count):
    return name + b"\r" + name + b" - Ok. (" + str(count).encode() + b")   \r\n"


def unprivileged():
    """The prefix that runs a program as an ordinary user, or [] when the
    tests already run as one."""
    if os.geteuid() != 0:
        return []
    if shutil.which("setpriv"):
        return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
    if shutil.which("runuser"):
        return ["runuser", "-u", "nobody", "--"]
    raise RuntimeError("neither setpriv nor runuser: no way to run as an ordinary user")


class Run:
    def __init__(self, code, out):
        self.code, self.out = code, out

    def body(self):
        """What the run printed after its banner."""
        assert BANNER_END in self.out, self.out[:400]
        return self.out.split(BANNER_END, 1)[1]


class PausedRun:
    """A converter whose console is a small pipe that the test stops reading
    once the run has shown PAUSE_AFTER counts, so that it waits in the middle
    of its log until finish() reads the rest."""

    def __init__(self, test, argv, prefix=(), threads=None):
        self.test = test
        env = dict(os.environ, LC_ALL="C", TZ="UTC0")
        if threads is not None:
            env["KELVO_THREADS"] = threads
        # The pipe is made small before the converter starts: once it has
        # written into it, the pipe can no longer shrink.
        self.source, sink = os.pipe()
        try:
            # Linux's F_SETPIPE_SZ and F_GETPIPE_SZ.
            fcntl.fcntl(sink, getattr(fcntl, "F_SETPIPE_SZ", 1031), PIPE)
            test.assertEqual(fcntl.fcntl(self.source, getattr(fcntl, "F_GETPIPE_SZ", 1032)), PIPE)
            self.p = subprocess.Popen(list(prefix) + argv, cwd=test.dir, env=env, stdout=sink,
                                      stderr=subprocess.PIPE)
        finally:
            os.close(sink)
        self.seen = b""
        try:
            shown = re.compile(rb"\ra\.log - +(\d+)")
            while len(shown.findall(self.seen)) < PAUSE_AFTER:
                chunk = self.read()
                test.assertTrue(chunk, self.seen[-500:])
                self.seen += chunk
            # The last count may still lack digits; the one before is whole.
            self.count = int(shown.findall(self.seen)[-2])
        except BaseException:
            self.close()
            raise

    def read(self):
        ready, _, _ = select.select([self.source], [], [], 60)
        self.test.assertTrue(ready, "the converter showed no progress")
        return os.read(self.source, READ)

    def finish(self):
        """Reads the rest of the console and the end of the run."""
        try:
            out = b""
            while chunk := self.read():
                out += chunk
            err = self.p.stderr.read()
            self.p.wait(timeout=300)
        finally:
            self.close()
        self.test.assertEqual(err, b"")
        return Run(self.p.returncode, self.seen + out)

    def finish_without_reader(self):
        """Closes the console's reading end and waits for the run's end."""
        os.close(self.source)
        self.source = None
        try:
            err = self.p.stderr.read()
            self.p.wait(timeout=300)
        finally:
            self.close()
        self.test.assertEqual(err, b"")
        return Run(self.p.returncode, self.seen)

    def close(self):
        if self.source is not None:
            os.close(self.source)
            self.source = None
        if self.p.poll() is None:
            self.p.kill()
            self.p.wait()
        self.p.stderr.close()


def both_systems(test):
    """Marks a case that holds on Windows as it does here."""
    test.both_systems = True
    return test


def sanitized():
    """Whether the converter under test is built with the sanitizers."""
    with open(EXE, "rb") as f:
        return b"__asan_init" in f.read()


class Faults(unittest.TestCase):
    def setUp(self):
        if BOTH_SYSTEMS_ONLY and not getattr(getattr(self, self._testMethodName), "both_systems", False):
            self.skipTest("a case of POSIX systems only")
        self.dir = tempfile.mkdtemp(prefix="kelvo-faults-")
        os.chmod(self.dir, 0o777)

    def tearDown(self):
        for root, dirs, _ in os.walk(self.dir):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    @staticmethod
    def arg(*names):
        """A relative path as the converter is given it on this system."""
        return ("\\" if WINDOWS else "/").join(names)

    def write(self, name, data, mode=None):
        with open(self.path(name), "wb") as f:
            f.write(data)
        if mode is not None:
            os.chmod(self.path(name), mode)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def mknod(self, name, minor):
        """A private character device of the memory driver: 3 null, 5 zero,
        7 full."""
        if os.geteuid() != 0:
            self.skipTest("making a device node needs root")
        os.mknod(self.path(name), 0o666 | stat.S_IFCHR, os.makedev(1, minor))

    def run_in(self, *args, as_user=False, stdout=subprocess.PIPE, preexec_fn=None, threads=None,
               env=None):
        prefix = unprivileged() if as_user else []
        env = dict(os.environ, LC_ALL="C", TZ="UTC0", **(env or {}))
        if threads is not None:
            env["KELVO_THREADS"] = threads
        p = program_runs.run(prefix + RUNNER, [EXE, *args], cwd=self.dir, stdout=stdout,
                           stderr=subprocess.PIPE, env=env, timeout=300, preexec_fn=preexec_fn)
        self.assertEqual(p.stderr, b"")
        return Run(p.returncode, p.stdout)

    def assertCompleted(self, run, progress):
        body = run.body()
        self.assertEqual(run.code, 0, body)
        self.assertTrue(body.startswith(RULE_BEFORE + progress + RULE_AFTER), body[:2000])
        self.assertRegex(body[len(RULE_BEFORE + progress + RULE_AFTER):], WASTED)

    def assertStopped(self, run, body):
        self.assertEqual((run.code, run.body()), (1, body))

    # ---- logs that are not what they seem ------------------------------------

    def test_a_log_that_does_not_exist_is_no_log(self):
        self.write("out.bin", OLD)
        run = self.run_in("missing.log", "out.bin")
        self.assertStopped(run, RULE_BEFORE + b"No log matches: missing.log\r\n")
        self.assertEqual(self.read("out.bin"), OLD)
        self.assertEqual(os.listdir(self.dir), ["out.bin"])

    def test_a_log_that_cannot_be_read(self):
        self.write("a.log", text(SESSION), mode=0)
        self.write("out.bin", OLD)
        run = self.run_in("a.log", "out.bin", as_user=True)
        self.assertStopped(run, RULE_BEFORE + b"a.log"
                           b"System Error.  Code: 13.\r\nPermission denied\r\n")
        self.assertEqual(self.read("out.bin"), OLD)
        self.assertEqual(sorted(os.listdir(self.dir)), ["a.log", "out.bin"])
        self.assertEqual(os.stat(self.path("a.log")).st_size, len(text(SESSION)))

    def test_entries_that_are_no_plain_file_are_passed_over_without_blocking(self):
        self.write("a.log", text(SESSION))
        os.mkfifo(self.path("fifo.log"))
        os.symlink("loop.log", self.path("loop.log"))
        os.symlink("b2.log", self.path("b1.log"))
        os.symlink("b1.log", self.path("b2.log"))
        os.symlink("nowhere", self.path("dangling.log"))
        os.mkdir(self.path("dir.log"))
        os.symlink("dir.log", self.path("to-dir.log"))
        if os.geteuid() == 0:
            self.mknod("zero.log", 5)
            os.symlink("zero.log", self.path("to-zero.log"))
        run = self.run_in("*.log", "out.bin")
        self.assertCompleted(run, ok_line(b"a.log", 1))
        self.assertEqual(records(self.read("out.bin")), [REC])
        # A FIFO or device named alone matches no file either, and the run
        # stops with the binary log as it was.
        whole = self.read("out.bin")
        for name in ("fifo.log", "zero.log", "loop.log"):
            with self.subTest(name=name):
                if os.path.lexists(self.path(name)):
                    run = self.run_in(name, "out.bin")
                    self.assertStopped(run, RULE_BEFORE + b"No log matches: " + name.encode() +
                                       b"\r\n")
                    self.assertEqual(self.read("out.bin"), whole)
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.path("fifo.log")).st_mode))

    # ---- odd bytes -------------------------------------------------------------

    def test_odd_bytes_in_a_log(self):
        s = SESSION
        merged = (2, 5020, 1234, 5, T10, 5, 10000, 1400, 2, 2, INCOMING | COMPLETED | PROTECTED)
        high = [l.replace(b"ABCD", b"\xe4\xf6\xfc\xff") for l in s]
        cases = [
            ("empty log", b"", []),
            ("NUL bytes in lines of their own and inside a line",
             text(s[:4] + [b"\0" * 40, line("10:00:00", "\0System\0:\0Kelvo")] + s[4:]), [REC]),
            ("NUL padding between two sessions",
             text(s) + b"\0" * 65536 + CRLF + text(s), [REC, REC]),
            # A crash leaves a session without its closing line and the
            # file's last block zeroed: the session goes on to the next
            # closing line, so both make one record.
            ("session cut by a crash, NUL padding, the next session",
             text(s[:-1]) + b"\0" * 4096 + CRLF + text(s), [merged]),
            ("NUL inside a file name", text(l.replace(b"ABCD", b"AB\0CD") for l in s), [REC]),
            # A number reads up to its first NUL: "5,0<NUL>00b" is 50.
            ("NUL inside a size", text(l.replace(b"5,000b", b"5,0\x0000b") for l in s),
             [REC[:6] + (50,) + REC[7:]]),
            ("lone CR line ends", text(s, b"\r"), [REC]),
            ("lone CR inside the address line",
             text(l.replace(b"1234.5@", b"12\r34.5@") for l in s),
             [REC[:2] + (12, 0) + REC[4:]]),
            ("Ctrl-Z after the last line end", text(s) + b"\x1a", [REC]),
            ("Ctrl-Z right after the closing line", text(s)[:-2] + b"\x1a", [REC]),
            ("bytes above 127 in file names and text",
             text(high[:4] + [line("10:00:00", "\x8f\xa0\xe0\xae\xab\xec \xff\xfe")] + high[4:]),
             [REC]),
        ]
        for name, data, want in cases:
            with self.subTest(case=name):
                self.write("x.log", data)
                run = self.run_in("x.log", "out.bin")
                self.assertCompleted(run, ok_line(b"x.log", len(want)))
                self.assertEqual(records(self.read("out.bin")), want)

    def test_a_log_of_one_100_mb_line(self):
        long_line = line("10:00:00", "   System  : ") + bytes(range(32, 127)) * (100_000_000 // 95)
        self.write("big.log", text(SESSION[:4] + [long_line] + SESSION[4:]))
        run = self.run_in("big.log", "out.bin")
        self.assertCompleted(run, ok_line(b"big.log", 1))
        self.assertEqual(records(self.read("out.bin")), [REC])
        # The same line alone, with no line end: no session.
        self.write("big.log", long_line)
        run = self.run_in("big.log", "out.bin")
        self.assertCompleted(run, ok_line(b"big.log", 0))
        self.assertEqual(self.read("out.bin"), b"")

    # ---- where the binary log goes --------------------------------------------

    def test_output_in_a_missing_directory(self):
        self.write("a.log", text(SESSION))
        run = self.run_in("a.log", "missing/out.bin")
        self.assertStopped(run, RULE_BEFORE + ok_line(b"a.log", 1) + b"Invalid filename\r\n")
        self.assertFalse(os.path.exists(self.path("missing")))

    def test_read_only_output_and_read_only_directory(self):
        self.write("a.log", text(SESSION))
        # A read-only file in a directory the user may write to is replaced
        # by the new one, as the file system allows.
        self.write("ro.bin", OLD, mode=0o444)
        run = self.run_in("a.log", "ro.bin", as_user=True)
        self.assertCompleted(run, ok_line(b"a.log", 1))
        self.assertEqual(records(self.read("ro.bin")), [REC])

        os.mkdir(self.path("ro-dir"))
        self.write("ro-dir/ro.bin", OLD, mode=0o444)
        os.chmod(self.path("ro-dir"), 0o555)
        for output in ("ro-dir/ro.bin", "ro-dir/new.bin"):
            with self.subTest(output=output):
                run = self.run_in("a.log", output, as_user=True)
                self.assertStopped(run, RULE_BEFORE + ok_line(b"a.log", 1) +
                                   b"File access denied\r\n")
        self.assertEqual(self.read("ro-dir/ro.bin"), OLD)
        self.assertFalse(os.path.exists(self.path("ro-dir", "new.bin")))

    # No new file can be made beside the old binary log in a read-only
    # directory, but the old one can still be opened for writing: it is
    # emptied and written in place, never appended to.
    def test_writable_output_in_a_read_only_directory_is_written_in_place(self):
        self.write("a.log", text(SESSION))
        os.mkdir(self.path("ro-dir"))
        self.write("ro-dir/out.bin", OLD * 3, mode=0o666)
        os.chmod(self.path("ro-dir"), 0o555)
        run = self.run_in("a.log", "ro-dir/out.bin", as_user=True)
        self.assertCompleted(run, ok_line(b"a.log", 1))
        self.assertEqual(self.read("ro-dir/out.bin"), RECORD.pack(*REC))
        self.assertEqual(os.listdir(self.path("ro-dir")), ["out.bin"])

    # Written in place, the binary log's old bytes are kept in memory: a write
    # that fails on the file-size limit puts them back before the run stops.
    # Old bytes that do not fit under the limit either cannot be put back, and
    # the run says so.
    def test_a_failure_in_place_puts_the_old_bytes_back(self):
        sessions = 1000
        self.write("a.log", b"".join(session_at(n) for n in range(sessions)))
        os.mkdir(self.path("ro-dir"))
        os.chmod(self.path("ro-dir"), 0o555)
        limit_bytes = 10000

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit_bytes, limit_bytes))

        more_than_the_limit = OLD * (limit_bytes // len(OLD) + 1)
        cases = [
            (OLD * 3, b"Disk full\r\n", OLD * 3),
            (more_than_the_limit,
             b"Disk full (the file's old bytes could not be put back: Disk full)\r\n",
             more_than_the_limit[:limit_bytes]),
        ]
        for old, message, after in cases:
            with self.subTest(old=len(old)):
                os.chmod(self.path("ro-dir"), 0o755)
                self.write("ro-dir/out.bin", old, mode=0o666)
                os.chmod(self.path("ro-dir"), 0o555)
                run = self.run_in("a.log", "ro-dir/out.bin", as_user=True, preexec_fn=limit)
                self.assertStopped(run, RULE_BEFORE + ok_line(b"a.log", sessions) + message)
                self.assertEqual(self.read("ro-dir/out.bin"), after)
                self.assertEqual(os.listdir(self.path("ro-dir")), ["out.bin"])

    def test_output_on_a_full_disk(self):
        self.write("a.log", text(SESSION))
        self.mknod("full", 7)
        run = self.run_in("a.log", "full")
        self.assertStopped(run, RULE_BEFORE + ok_line(b"a.log", 1) + b"Disk full\r\n")
        self.assertTrue(stat.S_ISCHR(os.lstat(self.path("full")).st_mode))

    def test_output_that_is_a_device_is_written_and_kept(self):
        self.write("a.log", text(SESSION))
        self.mknod("null", 3)
        run = self.run_in("a.log", "null")
        self.assertCompleted(run, ok_line(b"a.log", 1))
        self.assertTrue(stat.S_ISCHR(os.lstat(self.path("null")).st_mode))

    def test_output_that_is_no_file_is_refused_before_anything_is_read(self):
        # A FIFO would swallow the records or, with no reader, hold the run
        # for ever; a directory or a socket cannot be written. A link is
        # judged by what it leads to.
        self.write("a.log", text(SESSION))
        os.mkdir(self.path("dir.bin"))
        os.mkfifo(self.path("fifo.bin"))
        sock = socket.socket(socket.AF_UNIX)
        sock.bind(self.path("sock.bin"))
        os.symlink("fifo.bin", self.path("to-fifo.bin"))
        for output in ("dir.bin", "fifo.bin", "sock.bin", "to-fifo.bin"):
            with self.subTest(output=output):
                run = self.run_in("a.log", output)
                self.assertStopped(run, RULE_BEFORE + b"File access denied\r\n")
        sock.close()
        self.assertTrue(os.path.isdir(self.path("dir.bin")))
        self.assertTrue(stat.S_ISFIFO(os.stat(self.path("to-fifo.bin")).st_mode))
        self.assertTrue(stat.S_ISSOCK(os.lstat(self.path("sock.bin")).st_mode))

    def test_output_named_as_one_of_the_logs_is_refused_and_loses_no_log(self):
        # Writing the output would put a binary log in place of that log;
        # the run refuses before it reads anything.
        for output in ("a.log", "b.log", "./b.log"):
            with self.subTest(output=output):
                self.write("a.log", text(SESSION))
                self.write("b.log", text(SESSION))
                run = self.run_in("*.log", output)
                name = os.path.basename(output).encode()
                self.assertStopped(run, RULE_BEFORE +
                                   b"The output file is one of the logs: " + name + b"\r\n")
                self.assertEqual(self.read("a.log"), text(SESSION))
                self.assertEqual(self.read("b.log"), text(SESSION))

    def test_empty_names_are_refused(self):
        self.write("a.log", text(SESSION))
        for args in (("a.log", ""), ("", "out.bin"), ("a.log", "", "/ShowCount")):
            with self.subTest(args=args):
                run = self.run_in(*args)
                self.assertEqual(run.code, 99)
                self.assertIn(b"\r\nUsage:\r\n", run.body())
        self.assertEqual(sorted(os.listdir(self.dir)), ["a.log"])

    def test_a_console_that_takes_no_banner_stops_the_run_before_anything_is_touched(self):
        # A full device, a closed standard output, a pipe without reader.
        self.write("a.log", text(SESSION))
        self.write("out.bin", OLD)
        self.mknod("full", 7)
        source, sink = os.pipe()
        os.close(source)
        with open(self.path("full"), "wb") as full:
            consoles = [("full device", full.fileno()), ("closed", None), ("no reader", sink)]
            for name, console in consoles:
                with self.subTest(console=name):
                    closed = (lambda: os.close(1)) if console is None else None
                    run = self.run_in("a.log", "out.bin", stdout=console, preexec_fn=closed)
                    self.assertEqual(run.code, 1)
                    self.assertEqual(self.read("out.bin"), OLD)
        os.close(sink)

    # ---- a user's mistakes ------------------------------------------------------

    @both_systems
    def test_arguments_the_wrong_way_round_lose_no_file(self):
        log = text(SESSION)
        log1, log2 = self.arg("logs", "ip_20261101.log"), self.arg("logs", "ip_20261102.log")
        os.mkdir(self.path("logs"))
        self.write("logs/ip_20261101.log", log)
        self.write("logs/ip_20261102.log", log)
        self.write("ip.bin", OLD)
        cases = [
            # The binary log given as the pattern, the log as the output.
            (("ip.bin", log1), log1),
            # An unquoted logs/ip_2026110[12].log that the shell expanded.
            ((log1, log2), log2),
        ]
        for args, output in cases:
            with self.subTest(args=args):
                run = self.run_in(*args)
                self.assertStopped(run, RULE_BEFORE + b"The output file is not a binary log: " +
                                   output.encode() + b"\r\n")
        # The pattern given as the output.
        pattern = self.arg("logs", "ip_*.log")
        run = self.run_in("ip.bin", pattern)
        self.assertEqual(run.code, 99)
        self.assertTrue(run.body().endswith(
            b"\r\nNot an output name: " + pattern.encode() + b" (the log pattern comes first)\r\n"),
            run.out)
        self.assertEqual(sorted(os.listdir(self.path("logs"))),
                         ["ip_20261101.log", "ip_20261102.log"])
        self.assertEqual(self.read("logs/ip_20261101.log"), log)
        self.assertEqual(self.read("logs/ip_20261102.log"), log)
        self.assertEqual(self.read("ip.bin"), OLD)
        # What passes for a binary log: whole records whose flags the
        # converter writes; only the first 1,024 records are looked at.
        bad_flags = RECORD.pack(*REC[:-1], 16)
        for old, refused in [(b"", False), (OLD * 3, False), (OLD + b"x", True),
                             (OLD + bad_flags, True), (OLD * 1024 + bad_flags, False)]:
            with self.subTest(old=len(old)):
                self.write("out.bin", old)
                run = self.run_in(log1, "out.bin")
                if refused:
                    self.assertStopped(run, RULE_BEFORE +
                                       b"The output file is not a binary log: out.bin\r\n")
                    self.assertEqual(self.read("out.bin"), old)
                else:
                    self.assertCompleted(run, ok_line(b"ip_20261101.log", 1))
                    self.assertEqual(records(self.read("out.bin")), [REC])

    @both_systems
    def test_a_mistyped_switch_and_the_help(self):
        self.write("a.log", text(SESSION))
        run = self.run_in("a.log", "out.bin", "/ShowCont")
        if WINDOWS:
            # No shell expands a pattern there: a third argument that is no
            # switch is ignored.
            self.assertCompleted(run, ok_line(b"a.log", 1))
            os.unlink(self.path("out.bin"))
        else:
            self.assertEqual(run.code, 99)
            self.assertTrue(run.body().endswith(
                b"\r\nNot a switch: /ShowCont (the switches are /UseUTC and /ShowCount; quote the"
                b" log pattern so that the shell does not expand it)\r\n"), run.out)
        for arg in ("--help", "-h"):
            with self.subTest(arg=arg):
                run = self.run_in(arg)
                self.assertEqual(run.code, 0)
                self.assertTrue(run.body().startswith(b"\r\nUsage:\r\n"), run.out)
        run = self.run_in("--version")
        self.assertEqual(run.code, 0)
        self.assertRegex(run.out, rb"\Akelvo2bin \d+\.\d+\.\d+\r\nCompressed logs: [^\r\n]+\r\n\Z")
        self.assertEqual(sorted(os.listdir(self.dir)), ["a.log"])

    def test_a_directory_that_cannot_be_searched_stops_the_run(self):
        os.mkdir(self.path("logs"))
        self.write("logs/a.log", text(SESSION))
        self.write("out.bin", OLD)
        denied = b"System Error.  Code: 13.\r\nPermission denied\r\n"
        # Searchable but not readable, readable but not searchable, neither.
        for mode in (0o711, 0o744, 0o700):
            with self.subTest(mode=oct(mode)):
                os.chmod(self.path("logs"), mode)
                run = self.run_in("logs/*.log", "out.bin", as_user=True)
                self.assertStopped(run, RULE_BEFORE + b"Cannot search the directory: logs\r\n" +
                                   denied)
                self.assertEqual(self.read("out.bin"), OLD)
        os.chmod(self.path("logs"), 0o755)

    @both_systems
    def test_a_path_too_long_to_search_stops_the_run(self):
        self.write("out.bin", OLD)
        deep = self.arg(*["d" * 200] * 25)
        run = self.run_in(self.arg(deep, "*.log"), "out.bin")
        # The system's code and text: ENAMETOOLONG here, Windows' 206
        # (ERROR_FILENAME_EXCED_RANGE) there.
        code, text = (b"206", b"") if WINDOWS else (b"36", b"File name too long\r\n")
        body = run.body()
        head = RULE_BEFORE + b"Cannot search the directory: " + deep.encode() + \
            b"\r\nSystem Error.  Code: " + code + b".\r\n" + text
        self.assertEqual(run.code, 1)
        self.assertTrue(body.startswith(head) and body.endswith(b"\r\n"), body)
        self.assertEqual(body.count(b"\r\n"), head.count(b"\r\n") + (1 if WINDOWS else 0))
        self.assertEqual(self.read("out.bin"), OLD)

    # ---- the binary log, written whole or not at all ------------------------------

    @both_systems
    def test_two_runs_on_one_output_each_leave_one_whole_binary_log(self):
        self.write_paused_log()
        self.write("out.bin", OLD)
        # Both runs are in the middle of a.log, before either has its binary
        # log complete; each gives it its name whole.
        first = self.start_paused()
        try:
            second = self.start_paused()
        except BaseException:
            first.close()
            raise
        for paused in (first, second):
            self.assertEqual(paused.finish().code, 0)
            self.assertEqual(self.read("out.bin"),
                             b"".join(record_at(i) for i in range(PAUSED_SESSIONS)))
        self.assertEqual(sorted(os.listdir(self.dir)), ["a.log", "out.bin"])

    def test_a_run_killed_before_its_binary_log_is_complete_keeps_the_old_one(self):
        strace = shutil.which("strace")
        if strace is None:
            self.skipTest("strace is needed to stop the run at a given system call")
        self.write("a.log", b"".join(session_at(n) for n in range(20000)))
        whole = b"".join(record_at(n) for n in range(20000))
        # The run is killed as it syncs the new file, every record written, or
        # as it renames it: each moment at which the old writer had left a
        # binary log that read as complete. The old binary log is still there,
        # byte for byte; only the new file may be left beside it.
        for calls in ("fsync,fdatasync", "rename,renameat,renameat2"):
            with self.subTest(calls=calls):
                self.write("out.bin", OLD)
                p = subprocess.run([strace, "-f", "-qq", "-o", "/dev/null", "-e",
                                    f"inject={calls}:signal=KILL", EXE, "a.log", "out.bin"],
                                   cwd=self.dir, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, timeout=300)
                self.assertIn(p.returncode, (-9, 137), p.stderr)
                self.assertEqual(self.read("out.bin"), OLD)
                for name in os.listdir(self.dir):
                    self.assertRegex(name, r"\A(a\.log|out\.bin|out\.bin\.\d+-\d+\.tmp)\Z")
        # What a killed run left beside it is no hindrance to the next one.
        run = self.run_in("a.log", "out.bin")
        self.assertCompleted(run, ok_line(b"a.log", 20000))
        self.assertEqual(self.read("out.bin"), whole)

    def test_a_file_size_limit_is_a_full_disk(self):
        self.write("a.log", b"".join(session_at(n) for n in range(1000)))

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (10000, 10000))

        for old in (None, OLD):
            with self.subTest(old=old is not None):
                if old is not None:
                    self.write("out.bin", old)
                run = self.run_in("a.log", "out.bin", preexec_fn=limit)
                self.assertStopped(run, RULE_BEFORE + ok_line(b"a.log", 1000) + b"Disk full\r\n")
                if old is None:
                    self.assertEqual(os.listdir(self.dir), ["a.log"])
                else:
                    self.assertEqual(self.read("out.bin"), old)
                    self.assertEqual(sorted(os.listdir(self.dir)), ["a.log", "out.bin"])

    def test_a_full_file_system(self):
        if os.geteuid() != 0:
            self.skipTest("mounting a file system needs root")
        os.mkdir(self.path("small"))
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "none",
                                  self.path("small")], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest("no tmpfs can be mounted here: " + mounted.stderr.decode())
        try:
            self.write("a.log", b"".join(session_at(n) for n in range(5000)))
            self.write("small/out.bin", OLD)
            run = self.run_in("a.log", "small/out.bin")
            self.assertStopped(run, RULE_BEFORE + ok_line(b"a.log", 5000) + b"Disk full\r\n")
            self.assertEqual(os.listdir(self.path("small")), ["out.bin"])
            self.assertEqual(self.read("small/out.bin"), OLD)
        finally:
            subprocess.run(["umount", self.path("small")], check=True)

    def test_memory_exhausted_in_a_later_log_keeps_the_old_binary_log(self):
        # b.log's session holds a line of 150 MB, which the reader keeps whole
        # and an address space of 100 MB cannot: the run stops there, with
        # threads after a.log's records went to the new file beside the old,
        # and after the threads' run is made again on one thread, which runs
        # out of memory there too.
        space = 100 << 20

        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (space, space))

        # A sanitized build reserves more address space than that to start,
        # and says so on standard error.
        probe = program_runs.run(RUNNER, [EXE, "--version"], capture_output=True, timeout=60,
                                 preexec_fn=limit)
        if probe.returncode != 0 or probe.stderr:
            self.skipTest("the converter does not start in an address space of 100 MB")
        sessions = 20000
        self.write("a.log", b"".join(session_at(n) for n in range(sessions)))
        huge = line("10:00:00", "   System  : ") + b"x" * 150_000_000
        self.write("b.log", text(SESSION[:4] + [huge] + SESSION[4:]))
        one_thread = ok_line(b"a.log", sessions) + b"b.log\r\nError: Out of memory (1)\r\n"
        again = b"\r\nOut of memory with threads: the logs are read again on one thread\r\n"
        for threads, said in (("4", ok_line(b"a.log", sessions) + b"b.log" + again + one_thread),
                              (self.ONE_THREAD, one_thread)):
            with self.subTest(threads=threads):
                self.write("out.bin", OLD)
                run = self.run_in("*.log", "out.bin", preexec_fn=limit, threads=threads)
                self.assertStopped(run, RULE_BEFORE + said)
                self.assertEqual(self.read("out.bin"), OLD)
                self.assertEqual(sorted(os.listdir(self.dir)), ["a.log", "b.log", "out.bin"])

    def test_an_address_space_that_one_thread_converts_in_is_enough_for_threads(self):
        # The smallest address space that one thread converts the logs in,
        # found to 64 KB, and a little more: threads, which hold more than
        # one reader of the logs, finish there too, with the same records.
        # Compressed logs, which the threads decompress ahead, and plain ones.
        sessions, logs = 3000, 4
        for n in range(logs):
            data = b"".join(session_at(n * sessions + k, noise=3) for k in range(sessions))
            self.write(f"{n}.log", gzip.compress(data, mtime=0) if n % 2 else data)

        def converts(space, threads):
            def limit():
                resource.setrlimit(resource.RLIMIT_AS, (space, space))
            p = program_runs.run(RUNNER, [EXE, "*.log", "out.bin"], cwd=self.dir,
                                 env=dict(os.environ, LC_ALL="C", TZ="UTC0",
                                          KELVO_THREADS=threads),
                                 capture_output=True, timeout=300, preexec_fn=limit)
            return p.returncode == 0 and not p.stderr

        low, high = 1 << 20, 512 << 20
        if not converts(high, self.ONE_THREAD):
            self.skipTest("the converter does not run in an address space of 512 MB")
        while high - low > 64 << 10:
            middle = (low + high) // 2
            if converts(middle, self.ONE_THREAD):
                high = middle
            else:
                low = middle
        expected = records_of(range(logs * sessions))
        self.assertEqual(self.read("out.bin"), expected)
        for threads in ("2", "4", "16"):
            for attempt in range(3):
                with self.subTest(threads=threads, attempt=attempt):
                    if os.path.exists(self.path("out.bin")):
                        os.remove(self.path("out.bin"))
                    self.assertTrue(converts(high + (256 << 10), threads))
                    self.assertEqual(self.read("out.bin"), expected)

    # ---- a console that fails after the banner ------------------------------------

    def test_a_console_whose_reader_goes_leaves_the_binary_log_whole(self):
        self.write_paused_log()
        run = self.start_paused().finish_without_reader()
        self.assertEqual(run.code, 1)
        self.assertEqual(self.read("out.bin"),
                         b"".join(record_at(i) for i in range(PAUSED_SESSIONS)))

    def test_a_console_write_interrupted_by_a_signal_is_taken_up_again(self):
        # A write that a signal interrupts before it has written anything
        # fails with EINTR and has to be made again. strace makes every other
        # write of the run fail so, the console's and the binary log's alike,
        # without a signal or a handler in the converter.
        strace = shutil.which("strace")
        if strace is None:
            self.skipTest("strace is needed to make a write fail with EINTR")
        sessions = 2000
        self.write("a.log", b"".join(session_at(n) for n in range(sessions)))
        env = dict(os.environ, LC_ALL="C", TZ="UTC0")
        # The leak checker of a sanitized build cannot run under a tracer.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        p = subprocess.run([strace, "-f", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e",
                            "inject=write:error=EINTR:when=1+2", EXE, "a.log", "out.bin",
                            "/ShowCount"], cwd=self.dir, env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=300)
        self.assertEqual(p.stderr, b"")
        counts = b"".join(b"\ra.log - %6d" % n for n in range(1, sessions + 1))
        self.assertCompleted(Run(p.returncode, p.stdout),
                             b"a.log" + counts + b"\ra.log - Ok. (%d)   \r\n" % sessions)
        self.assertEqual(self.read("out.bin"), b"".join(record_at(n) for n in range(sessions)))

    def test_a_console_that_is_full_for_the_moment_is_waited_for(self):
        # A non-blocking standard output answers EAGAIN while its pipe is full.
        self.write_paused_log()
        env = dict(os.environ, LC_ALL="C", TZ="UTC0")
        source, sink = os.pipe()
        fcntl.fcntl(sink, getattr(fcntl, "F_SETPIPE_SZ", 1031), PIPE)
        fcntl.fcntl(sink, fcntl.F_SETFL, fcntl.fcntl(sink, fcntl.F_GETFL) | os.O_NONBLOCK)
        p = subprocess.Popen([EXE, "*.log", "out.bin", "/ShowCount"], cwd=self.dir, env=env,
                             stdout=sink)
        os.close(sink)
        with os.fdopen(source, "rb") as console:
            # Not a byte is read until the pipe is full.
            while buffered(source) < FULL_PIPE:
                self.assertIsNone(p.poll())
                select.select([], [], [], 0.05)
            out = console.read()
        self.assertEqual(p.wait(timeout=300), 0)
        self.assertIn(b"\ra.log - Ok. (%d)   \r\n" % PAUSED_SESSIONS, out)
        self.assertEqual(self.read("out.bin"),
                         b"".join(record_at(i) for i in range(PAUSED_SESSIONS)))

    # ---- logs that change while the run reads them ----------------------------

    def start_paused(self, output="out.bin", threads=None):
        """Starts the converter with /ShowCount and reads its console until it
        is in the middle of a.log, as told above: by then its new binary log
        is not yet complete, and the output is what it was. Returns the paused
        run."""
        return PausedRun(self, RUNNER + [EXE, "*.log", output, "/ShowCount"], threads=threads)

    # A run on threads parses its logs ahead of its console, so that a change
    # made while the console is paused may come after the threads have read
    # the place changed. The cases that must see the change where the console
    # stands run on one thread, which reads the logs front to back.
    ONE_THREAD = "1"

    def run_paused_in_a_log(self, change, threads=None):
        """Runs the converter paused in the middle of a.log and changes files
        there. Returns the run and the count it had shown before the change."""
        paused = self.start_paused(threads=threads)
        change()
        return paused.finish(), paused.count

    def write_paused_log(self):
        self.write("a.log", self.paused_sessions(0, PAUSED_SESSIONS))

    @staticmethod
    def paused_sessions(first, count):
        return b"".join(session_at(n, PAUSED_NOISE) for n in range(first, first + count))

    def shown_counts(self, run, name):
        """The final count of each log in the run's progress."""
        return [int(m) for m in re.findall(rb"\r" + re.escape(name) + rb" - Ok\. \((\d+)\)",
                                           run.out)]

    def check_truncated_while_read(self, keep, threads=None):
        """Cuts a.log after `keep` sessions while the run reads it. Whatever
        the reader keeps of the bytes it has not reached, the run gives the
        records of a prefix of the sessions, at least those still in the
        file and those shown before the cut, and never one of bytes that are
        no longer there."""
        self.write_paused_log()
        cut = len(self.paused_sessions(0, keep))
        run, shown = self.run_paused_in_a_log(lambda: os.truncate(self.path("a.log"), cut),
                                              threads)
        self.assertEqual(run.code, 0, run.out[-300:])
        got = self.read("out.bin")
        self.assertEqual(len(got) % 28, 0)
        n = len(got) // 28
        self.assertGreaterEqual(n, max(keep, shown))
        self.assertLessEqual(n, PAUSED_SESSIONS)
        self.assertEqual(records(got), records(b"".join(record_at(i) for i in range(n))))
        self.assertEqual(self.shown_counts(run, b"a.log"), [n])

    def test_log_truncated_while_it_is_read(self):
        for threads in (None, self.ONE_THREAD):
            with self.subTest(threads=threads):
                self.check_truncated_while_read(PAUSED_SESSIONS // 2, threads)

    # A log cut to nothing while the run reads it ends where the reader
    # finds it cut; the session being weighed reaches past that place and
    # must not become a record. The cut has to come while a session is weighed; it
    # does in nearly every run, and the case is run a few times so that it
    # does in one.
    def test_log_emptied_while_it_is_read(self):
        for threads in (None, self.ONE_THREAD):
            with self.subTest(threads=threads):
                for _ in range(6):
                    self.check_truncated_while_read(0, threads)

    def test_log_appended_to_while_it_is_read(self):
        sessions = PAUSED_SESSIONS
        self.write_paused_log()

        def append():
            with open(self.path("a.log"), "ab") as f:
                f.write(self.paused_sessions(sessions, 1000))

        run, _ = self.run_paused_in_a_log(append)
        self.assertEqual(run.code, 0, run.out[-300:])
        # The sessions written after the log was opened wait for the next run.
        self.assertEqual(self.read("out.bin"), b"".join(record_at(i) for i in range(sessions)))

    def test_compressed_log_cut_while_it_is_read(self):
        # The compressed log is read a piece at a time: cut beyond the piece
        # being decompressed, its text ends in the middle of a member, which
        # is an error, not the end of the log.
        data = gzip.compress(self.paused_sessions(0, PAUSED_SESSIONS), mtime=0)
        self.write("a.log", data)
        self.write("out.bin", OLD)
        run, _ = self.run_paused_in_a_log(lambda: os.truncate(self.path("a.log"), len(data) // 2),
                                          self.ONE_THREAD)
        self.assertEqual(run.code, 1, run.out[-300:])
        self.assertTrue(run.out.endswith(b"\r\nError: Compressed log ends unexpectedly (1)\r\n"),
                        run.out[-300:])
        self.assertEqual(self.read("out.bin"), OLD)
        self.assertEqual(sorted(os.listdir(self.dir)), ["a.log", "out.bin"])

    def test_later_log_changed_after_the_search_found_it(self):
        # The search lists the logs when the run starts; b.log's turn comes
        # after it has been changed.
        def emptied():
            os.truncate(self.path("b.log"), 0)

        def deleted():
            os.unlink(self.path("b.log"))

        def fifo():
            os.unlink(self.path("b.log"))
            os.mkfifo(self.path("b.log"))

        cases = [
            (emptied, 0, None),
            (deleted, 1, b"b.log" + NO_SUCH_FILE),
            (fifo, 1, b"b.log" + b"System Error.  Code: 22.\r\nNot a regular file\r\n"),
        ]
        for change, code, tail in cases:
            with self.subTest(change=change.__name__):
                for name in os.listdir(self.dir):
                    os.unlink(self.path(name))
                self.write_paused_log()
                self.write("b.log", text(SESSION))
                self.write("out.bin", OLD)
                run, _ = self.run_paused_in_a_log(change, self.ONE_THREAD)
                self.assertEqual(run.code, code, run.out[-300:])
                self.assertEqual(self.shown_counts(run, b"a.log"), [PAUSED_SESSIONS])
                if tail is None:
                    self.assertEqual(self.shown_counts(run, b"b.log"), [0])
                    self.assertRegex(run.out, rb"\r\n" + RULE_AFTER + rb"Wasted time: ")
                    self.assertEqual(self.read("out.bin"),
                                     b"".join(record_at(i) for i in range(PAUSED_SESSIONS)))
                else:
                    self.assertTrue(run.out.endswith(b"\r\n" + tail), run.out[-300:])
                    self.assertEqual(self.read("out.bin"), OLD)

    def test_a_log_that_fails_in_the_middle_keeps_the_old_binary_log(self):
        # With threads the new binary log is written beside the old one while
        # the logs are read, a.log's records among them; on one thread it
        # would be written after the last. Either way the run that stops at
        # b.log leaves the old one as it was and nothing of its own.
        sessions = 20000
        first = b"".join(session_at(n) for n in range(sessions))
        damaged = gzip.compress(text(SESSION), mtime=0)
        damaged = damaged[:-8] + bytes([damaged[-8] ^ 1]) + damaged[-7:]
        cases = [
            ("unreadable", text(SESSION), 0,
             b"b.log" + b"System Error.  Code: 13.\r\nPermission denied\r\n"),
            ("damaged compressed", damaged, 0o644,
             b"b.log\r\nError: Damaged compressed log (1)\r\n"),
        ]
        for what, data, mode, failure in cases:
            for threads in ("4", self.ONE_THREAD):
                with self.subTest(log=what, threads=threads):
                    self.write("a.log", first)
                    self.write("b.log", data, mode=mode)
                    self.write("c.log", text(SESSION))
                    self.write("out.bin", OLD)
                    run = self.run_in("*.log", "out.bin", as_user=True, threads=threads)
                    self.assertStopped(run, RULE_BEFORE + ok_line(b"a.log", sessions) + failure)
                    self.assertEqual(self.read("out.bin"), OLD)
                    self.assertEqual(sorted(os.listdir(self.dir)),
                                     ["a.log", "b.log", "c.log", "out.bin"])

    # ---- size ------------------------------------------------------------------

    def test_thousands_of_logs_in_one_run(self):
        logs = 3000
        os.mkdir(self.path("logs"))
        for n in range(logs):
            with open(self.path("logs", f"ip_{n:04d}.log"), "wb") as f:
                f.write(session_at(n))

        def few_files():
            # A reader left open per log would run out of these long before
            # the last log.
            resource.setrlimit(resource.RLIMIT_NOFILE, (32, 32))

        # Each thread has a log open at a time: eight leave room, on a machine
        # of any size.
        run = self.run_in("logs/ip_*.log", "out.bin", preexec_fn=few_files, threads="8")
        self.assertCompleted(run, b"".join(ok_line(f"ip_{n:04d}.log".encode(), 1)
                                           for n in range(logs)))
        self.assertEqual(self.read("out.bin"), b"".join(record_at(n) for n in range(logs)))

    def test_an_open_file_limit_that_one_thread_passes_passes_with_many(self):
        # Logs cut into parts of a few lines stay open while their parts are
        # parsed: with 64 threads most would be open at once. A thread that
        # finds no file handle waits for another's log to be closed.
        # A sanitizer's own checks need file handles too (UBSan's look at a
        # vtable writes through a pipe), and with none left they misfire.
        if sanitized():
            self.skipTest("a sanitized converter's own checks need file handles")
        logs = 60
        os.mkdir(self.path("logs"))
        for n in range(logs):
            with open(self.path("logs", f"ip_{n:02d}.log"), "wb") as f:
                f.write(b"".join(session_at(n * 10 + k) for k in range(10)))

        def limit_to(files):
            def limit():
                resource.setrlimit(resource.RLIMIT_NOFILE, (files, files))
            return limit

        def convert(files, threads):
            env = {"KELVO_PART_BYTES": "200"}
            return self.run_in("logs/ip_*.log", "out.bin", preexec_fn=limit_to(files),
                               threads=threads, env=env)

        def one_thread_passes(files):
            # A sanitizer that finds no file handle for its own use says so
            # on standard error: that limit is too small to tell anything.
            p = program_runs.run(RUNNER, [EXE, "logs/ip_*.log", "out.bin"], cwd=self.dir,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 env=dict(os.environ, LC_ALL="C", TZ="UTC0", KELVO_THREADS="1",
                                          KELVO_PART_BYTES="200"),
                                 timeout=300, preexec_fn=limit_to(files))
            return p.returncode == 0 and p.stderr == b""

        # The fewest files that one thread needs here.
        least = next((n for n in range(4, 33) if one_thread_passes(n)), None)
        self.assertIsNotNone(least)
        expected = b"".join(ok_line(f"ip_{n:02d}.log".encode(), 10) for n in range(logs))
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                run = convert(least, "64")
                self.assertCompleted(run, expected)
                self.assertEqual(self.read("out.bin"),
                                 b"".join(record_at(n) for n in range(logs * 10)))

    def test_a_million_sessions(self):
        # Ten sessions in falling order of time, repeated: the binary log
        # must hold each of them 100000 times, sorted.
        block = b"".join(session_at(n) for n in range(9, -1, -1))
        self.write("big.log", block * 100_000)
        run = self.run_in("big.log", "out.bin")
        self.assertCompleted(run, ok_line(b"big.log", 1_000_000))
        self.assertEqual(self.read("out.bin"),
                         b"".join(record_at(n) * 100_000 for n in range(10)))


def main():
    global EXE, WINDOWS, BOTH_SYSTEMS_ONLY
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--runner", default="", help="command that runs the executable, e.g. wine")
    parser.add_argument("--both-systems-only", action="store_true",
                        help="only the cases that hold on every system (always so for a .exe)")
    args, rest = parser.parse_known_args()
    EXE = os.path.abspath(args.exe)
    RUNNER[:] = shlex.split(args.runner)
    WINDOWS = EXE.lower().endswith(".exe")
    BOTH_SYSTEMS_ONLY = WINDOWS or args.both_systems_only
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
