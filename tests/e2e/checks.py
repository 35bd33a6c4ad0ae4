"""What the end-to-end scripts share besides the X session: a failed check of the program's
behaviour, and a line of progress."""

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
