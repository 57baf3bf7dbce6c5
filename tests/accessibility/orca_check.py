#!/usr/bin/python3
"""What Orca says of ShelfMark, read from Orca's debug log (on_atspi.sh PROGRAM orca).

   orca_check.py ORCA_LOG

Checks: a dialog is spoken by its purpose, a message box as an alert with its text, the index
list gives its current entry with the record it stands for as it gets the focus and at each step
of the arrows, and the clock sends no name change as it ticks.
"""
import re
import subprocess
import sys
import time

import pyatspi

import bus_reading
from bus_reading import application, fail, wait_for

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)' ?(\{|$)")


class Log:
    """Orca's debug log, read on from where the last check left it."""

    def __init__(self, path):
        self.path = path
        self.mark = 0

    def lines(self):
        with open(self.path, encoding="utf-8", errors="replace") as log:
            return log.read().splitlines()

    def said(self):
        return [m.group(1) for m in map(SPOKEN.search, self.lines()[self.mark:]) if m]

    def hear(self, *phrases, seconds=20):
        """Waits until Orca has said the phrases, in order, since the mark; moves the mark on."""
        def heard():
            said = self.said()
            at = 0
            for phrase in phrases:
                # A message is said as it is; an object's text ends in a full stop.
                while at < len(said) and said[at].rstrip(".") != phrase.rstrip("."):
                    at += 1
                if at == len(said):
                    return False
                at += 1
            return True
        end = time.monotonic() + seconds
        while not heard():
            if time.monotonic() > end:
                fail("timed out waiting for Orca to say " + " / ".join(phrases)
                     + f" (it said {self.said()})")
            time.sleep(0.1)
        self.mark = len(self.lines())

    def handled(self, event, seconds=20):
        """Waits until Orca has taken the event (as its log names it) off its queue since the
        mark; moves the mark on. Keys pressed while Orca still works through a burst of window
        changes meet a window it takes for active although another one is by now."""
        def taken():
            return any("OBJECT EVENT: " + event in line for line in self.lines()[self.mark:])
        end = time.monotonic() + seconds
        while not taken():
            if time.monotonic() > end:
                fail(f"timed out waiting for Orca to take {event}")
            time.sleep(0.1)
        self.mark = len(self.lines())

    def count(self, event):
        return sum(1 for line in self.lines()[self.mark:] if "OBJECT EVENT: " + event in line)


def find(node, role, name=None):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        if (role is None or child.getRole() == role) and (name is None or child.name == name):
            return child
        if child.getRole() != pyatspi.ROLE_LIST:
            found = find(child, role, name)
            if found:
                return found
    return None


def showing_box(app):
    for window in app:
        if window is not None and window.getRole() != pyatspi.ROLE_FRAME \
                and window.getState().contains(pyatspi.STATE_SHOWING):
            return window
    return None


def press(box, name):
    button = wait_for(lambda: find(box, pyatspi.ROLE_PUSH_BUTTON, name), name)
    actions = button.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == "Press":
            actions.doAction(i)
            return
    fail(f"{name} has no press action")


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "100", *names], check=True)


def key_heard(log, key, *phrases):
    keys(key)
    log.hear(*phrases)


def main():
    log = Log(sys.argv[1])
    bus_reading.on_fail.append(lambda: print("Orca said last:\n  " + "\n  ".join(
        [m.group(1) for m in map(SPOKEN.search, log.lines()) if m][-15:])))
    app = wait_for(application, "ShelfMark on the accessibility bus")
    log.hear("ShelfMark for Windows 1.1 frame.")
    frame = next(w for w in app if w.getRole() == pyatspi.ROLE_FRAME)
    window = subprocess.run(["xdotool", "search", "--name", "ShelfMark for Windows"],
                            check=True, capture_output=True, text=True).stdout.split()[0]

    # The clock: named "Clock", its time its description, and no name change as it ticks.
    clock = wait_for(lambda: find(frame, None, "Clock"), "the clock")
    first = clock.description
    wait_for(lambda: clock.description not in ("", first), "the clock to tick")
    second = clock.description
    wait_for(lambda: clock.description != second, "the clock to tick again")
    ticks = log.count("object:property-change:accessible-name")
    if ticks:
        fail(f"{ticks} name changes while only the clock ticked")

    # The index list, reached backwards from the field boxes past the toolbar: its current
    # entry as it gets the focus, then each step with the record it stands for.
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    key_heard(log, "shift+Tab", "Backup push button.")
    key_heard(log, "shift+Tab", "Index.", "Dune.", "Record  1 of  3.")
    key_heard(log, "Down", "Dune Messiah.", "Record  2 of  3.")
    key_heard(log, "End", "Emma.", "Record  3 of  3.")

    # The toolbar, next in the Tab order: a step pressed there gives the list the focus, which
    # reads the new entry with its record.
    key_heard(log, "Tab", "Backup push button.")
    key_heard(log, "Down", "Restore push button.")
    key_heard(log, "Right", "Previous push button.")
    key_heard(log, "space", "Index.", "Dune Messiah.", "Record  2 of  3.")

    # A step from the menu while a field box has the focus: the box says the new record.
    key_heard(log, "Tab", "Previous push button.")
    key_heard(log, "Tab", "Title text.", "Dune Messiah.")
    keys("alt+r")
    key_heard(log, "n", "Record  3 of  3.")

    # A dialog by its purpose; a message box as an alert with its text.
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    keys("ctrl+a")
    log.hear("Add a record dialog.")
    press(wait_for(lambda: showing_box(app), "the add dialog"), "Cancel")
    wait_for(lambda: showing_box(app) is None, "the add dialog to close")
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=True)
    log.handled("window:activate (0, 0, ShelfMark for Windows 1.1)")
    keys("ctrl+d")
    log.hear("alert Delete this record?", "Delete this record: <Emma> ?")
    press(wait_for(lambda: showing_box(app), "the question"), "No")
    wait_for(lambda: showing_box(app) is None, "the question to close")


main()
