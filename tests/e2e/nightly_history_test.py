#!/usr/bin/env python3
"""The nightly job lived for 40 days: a mailer writes an IP and a modem log
day by day, logrotate turns them each morning (daily, rotate 7, compress,
delaycompress), and the job of examples/nightly/kelvo-nightly converts the
rotated logs of each line and adds them to that line's history. Some nights
it runs twice, one night it is skipped, one night the log directory is
missing and one night a rotated log is damaged: those two fail and leave the
history as it was. At the end each history holds exactly the records of one
conversion of all 40 days' logs, and kelvostat's days show each day's
sessions once.

On POSIX systems the job is the shipped script itself. With --runner (wine
for the Windows builds) the test takes the script's two steps itself, in the
log directory, as a Windows job would."""
import argparse
import datetime
import gzip
import os
import random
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
SCRIPT = os.path.join(HERE, "..", "..", "examples", "nightly", "kelvo-nightly")
KELVO2BIN = None
KELVOSTAT = None
RUNNER = []
RECORD = struct.Struct("<4H2i2i2BH")

DAYS = 40
KEEP = 7
FIRST_DAY = datetime.datetime(2025, 3, 20)  # over the change to summer time
# What happens on the morning after day N's log was rotated.
TWICE = {4, 19, 33}
SKIPPED = {11}
LOG_DIRECTORY_MISSING = 16
DAMAGED_LOG = 24
LINES = ("ip", "modem")
MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()


def stamp(when):
    return f"{when.day:02} {MONTHS[when.month - 1]} {when.year} {when:%H:%M:%S}"


def session(rng, line, start):
    """The lines of one session from `start`, some of them across midnight."""
    node = rng.randrange(1, 60)
    lines = []
    t = start

    def say(event, mark=" ", step=1):
        nonlocal t
        lines.append(f"{mark} {stamp(t)} {event}")
        t += datetime.timedelta(seconds=step)

    if rng.random() < 0.5:
        say(f"Dialling 2:5020/{node}" + (" (ip: n.example.net)" if line == "ip" else
                                           " (+7-095-555-0100)"), "+")
        say("CONNECT TCP/IP" if line == "ip" else "Connect 33600/ARQ/V34", "+", 20)
    else:
        say("Answering call", "+")
        say("From 10.0.0.1 (binkp)" if line == "ip" else "CONNECT 28800/ARQ/V34", "+")
    say("Handshake time - 1 sec")
    say(f"   Address : 2:5020/{node}.{rng.randrange(3)}@fidonet", step=0)
    if rng.random() < 0.7:
        say("Password-protected session")
    size = rng.randrange(100, 90000)
    name = f"F{rng.randrange(10**6):06}.PKT"
    say(f"Receiving '{name}' ({size:,}b)", step=rng.randrange(1, 90))
    if rng.random() < 0.15:
        say("Carrier lost", step=0)
        say("Session aborted", "=")
        return lines
    say(f"Received {name}, {size} cps")
    name = f"O{rng.randrange(10**6):06}.PKT"
    say(f"Sending 'C:\\OUT\\{name}' ({rng.randrange(100, 5000):,}b)")
    say(f"Sent {name}, 900 cps")
    say("Binkp transfer protocol complete" if line == "ip" else "Zmodem: End of batch")
    say("Session completed successfully", "=")
    return lines


def day_of_log(rng, line, day):
    """What the mailer writes from one rotation (06:25) to the next."""
    morning = FIRST_DAY + datetime.timedelta(days=day, hours=6, minutes=30)
    starts = sorted(rng.randrange(0, 23 * 3600) for _ in range(rng.randrange(3, 7)))
    # One session across midnight, every day.
    starts.append(17 * 3600 + 29 * 60 + rng.randrange(0, 25))
    starts.sort()
    text = [f"  {stamp(morning)} Mailer started"]
    for s in starts:
        text += session(rng, line, morning + datetime.timedelta(seconds=s))
    return "".join(l + "\r\n" for l in text).encode("latin-1")


def logrotate(logdir, name):
    """daily, rotate 7, compress, delaycompress, create."""
    path = os.path.join(logdir, name)
    oldest = f"{path}.{KEEP}.gz"
    if os.path.exists(oldest):
        os.remove(oldest)
    for n in range(KEEP - 1, 1, -1):
        if os.path.exists(f"{path}.{n}.gz"):
            os.rename(f"{path}.{n}.gz", f"{path}.{n + 1}.gz")
    if os.path.exists(f"{path}.1"):
        with open(f"{path}.1", "rb") as f, open(f"{path}.2.gz", "wb") as out:
            out.write(gzip.compress(f.read()))
        os.remove(f"{path}.1")
    os.rename(path, f"{path}.1")
    open(path, "wb").close()


def records(path):
    with open(path, "rb") as f:
        data = f.read()
    return [data[i:i + RECORD.size] for i in range(0, len(data), RECORD.size)]


def key(image):
    zone, net, node, point, start = RECORD.unpack(image)[:5]
    return (start & 0xFFFFFFFF, zone, net, node, point)


class NightlyHistory(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kelvo-nightly-")
        self.logdir = os.path.join(self.dir, "log")
        self.var = os.path.join(self.dir, "var")
        self.days = os.path.join(self.dir, "days")
        for d in (self.logdir, self.var, self.days):
            os.mkdir(d)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def history(self, line):
        return os.path.join(self.var, f"{line}.bin")

    def job(self, line):
        """The night's job for one line: its exit code and what it said."""
        history = self.history(line)
        if not RUNNER:
            env = dict(os.environ, KELVO2BIN=KELVO2BIN, KELVOSTAT=KELVOSTAT, LC_ALL="C")
            p = subprocess.run(["sh", SCRIPT, self.logdir, f"{line}.log", history], env=env,
                               capture_output=True, timeout=120)
            return p.returncode, (p.stdout + p.stderr).decode("latin-1")
        # The script's steps, as a Windows job takes them: in the log
        # directory, where the pattern needs no separator.
        if not os.path.isdir(self.logdir):
            return 1, "no log directory"
        p = program_runs.run(RUNNER, [KELVO2BIN, f"{line}.log.*", history + ".night"],
                             cwd=self.logdir, capture_output=True, timeout=120)
        if p.returncode != 0:
            return p.returncode, p.stdout.decode("latin-1")
        p = program_runs.run(RUNNER, [KELVOSTAT, "add", history, history + ".night"],
                             capture_output=True, timeout=120)
        return p.returncode, (p.stdout + p.stderr).decode("latin-1")

    def held(self):
        out = {}
        for line in LINES:
            try:
                with open(self.history(line), "rb") as f:
                    out[line] = f.read()
            except FileNotFoundError:
                out[line] = None
        return out

    def test_forty_nights_of_rotated_logs(self):
        rng = random.Random(40)
        for line in LINES:
            open(os.path.join(self.logdir, f"{line}.log"), "wb").close()
        for day in range(DAYS):
            for line in LINES:
                text = day_of_log(rng, line, day)
                with open(os.path.join(self.logdir, f"{line}.log"), "ab") as f:
                    f.write(text)
                # Each day's log as it was rotated, for the one conversion
                # of all of them at the end.
                with open(os.path.join(self.days, f"{line}-{day:02}.log"), "wb") as f:
                    f.write(text)
                logrotate(self.logdir, f"{line}.log")

            if day in SKIPPED:
                continue
            before = self.held()
            if day == LOG_DIRECTORY_MISSING:
                # The log directory's file system is not mounted tonight.
                os.rename(self.logdir, self.logdir + ".away")
                for line in LINES:
                    code, said = self.job(line)
                    self.assertEqual(code, 1, said)
                    if not RUNNER:
                        self.assertIn("Cannot search the directory: " + self.logdir, said)
                self.assertEqual(self.held(), before, "a failed night changed a history")
                os.rename(self.logdir + ".away", self.logdir)
                continue
            if day == DAMAGED_LOG:
                damaged = os.path.join(self.logdir, "ip.log.3.gz")
                with open(damaged, "r+b") as f:
                    f.seek(30)
                    f.write(b"\xff" * 16)
                code, said = self.job("ip")
                self.assertEqual(code, 1, said)
                self.assertIn("Damaged compressed log", said)
                self.assertEqual(self.held()["ip"], before["ip"], "a failed night changed it")
                # The sysop moves the damaged log out of the way: its day
                # was added on the nights it was ip.log.1 and ip.log.2.gz.
                os.rename(damaged, os.path.join(self.dir, "ip.log.3.gz.damaged"))
            for _ in range(2 if day in TWICE else 1):
                for line in LINES:
                    code, said = self.job(line)
                    self.assertEqual(code, 0, said)
                    if not RUNNER:
                        self.assertEqual(said, "", "a good night is quiet")

        for line in LINES:
            with self.subTest(line=line):
                self.check_history(line)

    def check_history(self, line):
        """The history against one conversion of every day's log."""
        history = self.history(line)
        whole = os.path.join(self.dir, f"{line}-whole.bin")
        p = program_runs.run(RUNNER, [KELVO2BIN, f"{line}-*.log", whole], cwd=self.days,
                             capture_output=True, timeout=120)
        self.assertEqual(p.returncode, 0, p.stdout)
        want = records(whole)
        got = records(history)
        self.assertGreater(len(want), DAYS * 4)
        self.assertEqual(sorted(got), sorted(want))
        self.assertEqual([key(r) for r in got], sorted(key(r) for r in got),
                         "the history is in the binary log's order")
        days = []
        for log in (history, whole):
            p = program_runs.run(RUNNER, [KELVOSTAT, "days", log], capture_output=True,
                                 timeout=120)
            self.assertEqual(p.returncode, 0, p.stderr)
            days.append(p.stdout)
        self.assertEqual(days[0], days[1])
        # The first day and the last are there: no night was lost.
        for day in (FIRST_DAY, FIRST_DAY + datetime.timedelta(days=DAYS - 1)):
            self.assertIn(f"{day:%Y-%m-%d}".encode(), days[0])
        # Each night's add said what it did, in the history's own log.
        if not RUNNER:
            with open(history + ".log") as f:
                said = f.read().splitlines()
            night = len(records(history + ".night"))
            added, held = (int(n) for n in re.fullmatch(
                re.escape(history) + r": (\d+) added, (\d+) already held, " + str(len(got)) +
                " in all", said[-1]).groups())
            self.assertEqual(added + held, night)


def main():
    global KELVO2BIN, KELVOSTAT, RUNNER
    parser = argparse.ArgumentParser()
    parser.add_argument("--kelvo2bin", required=True)
    parser.add_argument("--kelvostat", required=True)
    parser.add_argument("--runner", default="", help="command that runs the executables")
    args, rest = parser.parse_known_args()
    KELVO2BIN = os.path.abspath(args.kelvo2bin)
    KELVOSTAT = os.path.abspath(args.kelvostat)
    RUNNER = shlex.split(args.runner)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
