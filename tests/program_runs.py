"""Runs a program under test, directly or through a runner such as wine.

wine now and then fails to start a program at all ("Application could not
be started ... ShellExecuteEx failed"), before any of the program runs; such
a start is made again, a few times. Anything the program itself does is
returned as it happened."""
import subprocess

RUNNER_FAILED_TO_START = b"ShellExecuteEx failed"
STARTS = 3


def run(runner, argv, **kwargs):
    """subprocess.run(runner + argv, **kwargs), made again where the runner
    said it could not start the program (output captured only)."""
    for start in range(STARTS):
        p = subprocess.run(list(runner) + list(argv), **kwargs)
        said = (p.stdout or b"") + (p.stderr or b"")
        if not runner or not isinstance(said, bytes) or RUNNER_FAILED_TO_START not in said:
            return p
    return p
