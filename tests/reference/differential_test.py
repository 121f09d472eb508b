#!/usr/bin/env python3
"""Differential test of the kelvo2bin executable against the reference model.

For each seed: generate 1 to 3 logs (loggen.py) in a fresh directory, beside
files and a directory that the pattern must pass over, run the executable on
a quoted wildcard pattern, sometimes with /UseUTC under a fixed TZ and
sometimes with /ShowCount, and compare the binary log byte for byte and the
progress lines with what the reference model (kelvo_model.py) gives.

    differential_test.py --exe PATH [--seeds N] [--first-seed S] [--workdir DIR]
                         [--no-large]

After the seeds it runs one large log (more than 32736 sessions, one of them
longer than 32736 lines), which --no-large skips.  On the first mismatch it prints the seed, the command, the first differing
record decoded field by field on both sides (or the differing console
text), keeps the seed's directory and exits 1.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the source tree clean

import kelvo_model  # noqa: E402
import loggen  # noqa: E402

OPEN_RULE = b"\xc4" * 66 + b"\r\n"
CLOSE_RULE = b"\xcd" * 66 + b"\r\n"

# TZ value -> UtcBias in minutes (minutes to add to local time to get UTC).
ZONES = {"MSK-3": -180, "EST5": 300, "UTC0": 0, "IST-5:30": -330}

FIELDS = ("zone", "net", "node", "point", "start", "duration",
          "received", "sent", "files_received", "files_sent", "flags")


def choose_run(seed):
    """Switch arguments, TZ and the settings the model must use."""
    rng = random.Random(seed * 7919 + 1)
    use_utc = rng.random() < 0.4
    show_count = rng.random() < 0.4
    args = []
    if use_utc and show_count and rng.random() < 0.2:
        args.append(rng.choice(["/UseUTC/ShowCount", "/showcount,/useutc"]))
    else:
        if use_utc:
            args.append(rng.choice(["/UseUTC", "/UseUTC", "/useutc", "/USEUTC", "/UseUTCx"]))
        if show_count:
            args.append(rng.choice(["/ShowCount", "/ShowCount", "/showcount", "/SHOWCOUNTER"]))
        rng.shuffle(args)
    if use_utc:
        tz = rng.choice(["MSK-3", "MSK-3", "EST5", "EST5", "IST-5:30", "UTC0"])
    else:
        tz = rng.choice(["MSK-3", "EST5", "UTC0"])
    return args, tz, use_utc, ZONES[tz], show_count


def wildcard_match(pattern, name):
    """'*' matches any run of characters, '?' exactly one."""
    if not pattern:
        return not name
    if pattern[0] == "*":
        return any(wildcard_match(pattern[1:], name[k:]) for k in range(len(name) + 1))
    if not name:
        return False
    return (pattern[0] == "?" or pattern[0] == name[0]) and wildcard_match(pattern[1:], name[1:])


def lay_out(seed, logdir):
    """Write the seed's logs and decoys; return (pattern, matching logs)."""
    rng = random.Random(seed * 104729 + 3)
    logs = loggen.generate_logs(seed)
    # Beside the logs: files that most patterns pass over, and a directory
    # whose name matches, which the search must skip.
    files = logs + [(b"notes.txt", logs[0][1]), (b"ip_0.log.bak", logs[-1][1])]
    for name, data in files:
        with open(os.path.join(logdir, os.fsdecode(name)), "wb") as f:
            f.write(data)
    if rng.random() < 0.5:
        os.mkdir(os.path.join(logdir, "old.log"))
    pattern = rng.choice(["*.log", "*.log", "*.log", "ip*", "*_*.lo?", "?*.log"])
    chosen = [(n, d) for n, d in files if wildcard_match(pattern, os.fsdecode(n))]
    return pattern, chosen


def progress_of(stdout):
    a = stdout.find(OPEN_RULE)
    if a < 0:
        return None
    a += len(OPEN_RULE)
    b = stdout.find(CLOSE_RULE, a)
    if b < 0:
        return None
    return stdout[a:b]


def describe_records(expected, actual):
    lines = []
    n = max(len(expected), len(actual)) // 28 + 1
    for k in range(n):
        e = expected[28 * k:28 * k + 28]
        a = actual[28 * k:28 * k + 28]
        if e != a:
            lines.append("first differing record: index %d (byte offset %d)" % (k, 28 * k))
            de = kelvo_model.unpack_record(e) if len(e) == 28 else None
            da = kelvo_model.unpack_record(a) if len(a) == 28 else None
            lines.append("  %-15s %15s %15s" % ("field", "model", "executable"))
            for f in FIELDS:
                ve = de[f] if de else "-"
                va = da[f] if da else "-"
                mark = "" if ve == va else "   <--"
                lines.append("  %-15s %15s %15s%s" % (f, ve, va, mark))
            if de is None or da is None:
                lines.append("  raw: model %r, executable %r" % (e, a))
            break
    lines.append("records: model %d, executable %d (%d / %d bytes)"
                 % (len(expected) // 28, len(actual) // 28, len(expected), len(actual)))
    return "\n".join(lines)


def first_difference(x, y):
    k = 0
    while k < len(x) and k < len(y) and x[k] == y[k]:
        k += 1
    return k


def check(exe, base, logdir, pattern, logs, args, tz, use_utc, bias, show_count, bare):
    """Run the executable once; a list of problems, empty when it agrees."""
    out_path = os.path.join(base, "out.bin")
    if bare:  # pattern without directory part, relative to the current directory
        cmd, cwd = [exe, pattern, out_path] + args, logdir
    else:
        cmd, cwd = [exe, os.path.join(logdir, pattern), out_path] + args, base
    env = dict(os.environ, LC_ALL="C", TZ=tz)
    env.pop("LANG", None)
    env.pop("LANGUAGE", None)
    proc = subprocess.run(cmd, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    expected_bin, expected_progress = kelvo_model.convert(logs, use_utc, bias, show_count, cmd[1])

    problems = ["  TZ=%s LC_ALL=C, in %s: %s" % (tz, cwd, " ".join("'%s'" % c for c in cmd)),
                "  model: use_utc=%s bias=%d show_count=%s" % (use_utc, bias, show_count)]
    if expected_bin is None:
        # No log matched: the run stops after saying so, and writes nothing.
        said = proc.stdout.split(OPEN_RULE, 1)[-1]
        if proc.returncode != 1:
            problems.append("exit code %d, expected 1" % proc.returncode)
        if said != expected_progress:
            problems.append("console after the opening rule %r, expected %r"
                            % (said[-800:], expected_progress))
        if os.path.exists(out_path):
            problems.append("a binary log was written")
        return problems if len(problems) > 2 else []
    if proc.returncode != 0:
        problems.append("exit code %d, expected 0; stderr %r" % (proc.returncode, proc.stderr[-500:]))
    actual_progress = progress_of(proc.stdout)
    if actual_progress is None:
        problems.append("console output lacks the opening or closing rule: %r" % proc.stdout[-800:])
    elif actual_progress != expected_progress:
        k = first_difference(expected_progress, actual_progress)
        problems.append("progress text differs at byte %d:\n  model      %r\n  executable %r"
                        % (k, expected_progress[max(0, k - 80):k + 80],
                           actual_progress[max(0, k - 80):k + 80]))
    elif not proc.stdout.split(CLOSE_RULE, 1)[1].startswith(b"Wasted time: "):
        problems.append("no 'Wasted time: ' line after the closing rule")
    try:
        with open(out_path, "rb") as f:
            actual_bin = f.read()
    except OSError as e:
        actual_bin = None
        problems.append("no binary log: %s" % e)
    if actual_bin is not None and actual_bin != expected_bin:
        problems.append(describe_records(expected_bin, actual_bin))
    return problems if len(problems) > 2 else []


def run_seed(exe, seed, workdir):
    """None when the executable agrees with the model, else a report."""
    base = tempfile.mkdtemp(prefix="kelvo-diff-%d-" % seed, dir=workdir)
    logdir = os.path.join(base, "logs")
    os.mkdir(logdir)
    pattern, logs = lay_out(seed, logdir)
    args, tz, use_utc, bias, show_count = choose_run(seed)
    bare = random.Random(seed * 31 + 7).random() < 0.2
    problems = check(exe, base, logdir, pattern, logs, args, tz, use_utc, bias, show_count, bare)
    if not problems:
        shutil.rmtree(base, ignore_errors=True)
        return None
    return "seed %d, logs kept in %s\n%s" % (seed, base, "\n".join(problems))


def run_large(exe, seed, workdir):
    """One log with more than 32736 sessions, one of them longer than 32736 lines."""
    base = tempfile.mkdtemp(prefix="kelvo-diff-large-%d-" % seed, dir=workdir)
    logdir = os.path.join(base, "logs")
    os.mkdir(logdir)
    logs = [(b"large.log", loggen.generate_big_log(seed))]
    with open(os.path.join(logdir, "large.log"), "wb") as f:
        f.write(logs[0][1])
    problems = check(exe, base, logdir, "*.log", logs, ["/ShowCount", "/UseUTC"], "MSK-3",
                     True, ZONES["MSK-3"], True, False)
    if not problems:
        shutil.rmtree(base, ignore_errors=True)
        return None
    return "large log of seed %d, kept in %s\n%s" % (seed, base, "\n".join(problems))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--exe", required=True, help="the kelvo2bin executable")
    ap.add_argument("--seeds", type=int, default=300, help="number of seeds to run")
    ap.add_argument("--first-seed", type=int, default=0, help="first seed")
    ap.add_argument("--workdir", default=None, help="where the seed directories go")
    ap.add_argument("--no-large", action="store_true",
                    help="skip the one log past 32736 sessions and session lines")
    opts = ap.parse_args()
    exe = os.path.abspath(opts.exe)
    if opts.workdir:
        os.makedirs(opts.workdir, exist_ok=True)
    for seed in range(opts.first_seed, opts.first_seed + opts.seeds):
        report = run_seed(exe, seed, opts.workdir)
        if report is not None:
            print("MISMATCH " + report)
            return 1
    if not opts.no_large:
        report = run_large(exe, opts.first_seed, opts.workdir)
        if report is not None:
            print("MISMATCH " + report)
            return 1
    print("differential: %d seeds%s agree with the reference model"
          % (opts.seeds, "" if opts.no_large else " and the large log"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
