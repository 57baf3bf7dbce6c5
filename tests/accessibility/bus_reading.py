"""What the checks that read ShelfMark over the AT-SPI bus share: failing, waiting on a
condition, and finding the program there."""
import sys
import time

import pyatspi

# Called with the message before a failure ends the check, for what a check has to add.
on_fail = []


def fail(message):
    print("FAIL: " + message)
    for tell in on_fail:
        tell()
    sys.exit(1)


def wait_for(condition, what, seconds=20):
    """The condition's first true answer, waiting up to seconds for it."""
    end = time.monotonic() + seconds
    while True:
        try:
            answer = condition()
        except Exception:  # an object that went away while it was read
            answer = None
        if answer:
            return answer
        if time.monotonic() > end:
            fail("timed out waiting for " + what)
        time.sleep(0.1)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "ShelfMark":
            return app
    return None
