"""What the end-to-end scripts share besides the X session: a failed check of the program's
behaviour, a line of progress, and a run in a temporary folder."""

import shutil
import sys
import tempfile
import time


class CheckFailed(AssertionError):
    """The program did not do what it should (a harness failure is an XSessionError)."""


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


def stepper(tag):
    """A function that prints one line of progress, tagged and stamped with the time."""

    def step(text):
        print(f"[{tag} {time.strftime('%H:%M:%S')}] {text}", flush=True)

    return step


def run_in_work_folder(prefix, keep, run, step):
    """Runs run(work) in a new temporary folder named from prefix, which goes afterwards unless
    keep. Returns the exit status: 0 when it passed, 1 when a check failed (said on stderr)."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        run(work)
        step("passed")
        return 0
    except CheckFailed as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if keep:
            print(f"kept {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)
