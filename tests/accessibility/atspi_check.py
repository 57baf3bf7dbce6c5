#!/usr/bin/python3
"""Reads ShelfMark over the AT-SPI bus as a screen reader does, and works it from there.

   atspi_check.py PROGRAM_PID

Checks: the toolbar is a tool bar of fourteen push buttons, each with its name, its hint as
description and a press action; every dialog and message box, opened through those actions and
the Help menu, names every control a user works (a combo box by the caption that labels it, as
Qt gives a combo box its text as its name); and from the keyboard, through X, the toolbar takes
the focus on a button, the arrows move it, Space presses a button and Enter presses Exit.
"""
import subprocess

import pyatspi

from bus_reading import application, fail, wait_for

WORKED = {
    pyatspi.ROLE_TEXT: "text",
    pyatspi.ROLE_COMBO_BOX: "combo box",
    pyatspi.ROLE_LIST: "list",
    pyatspi.ROLE_PUSH_BUTTON: "push button",
    pyatspi.ROLE_CHECK_BOX: "check box",
    pyatspi.ROLE_RADIO_BUTTON: "radio button",
}


def children(node):
    found = []
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            found.append(child)
    return found


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def shown_below(node):
    """Every showing object below node; a list's items are not looked into."""
    found = []
    for child in children(node):
        if not showing(child):
            continue
        found.append(child)
        if child.getRole() != pyatspi.ROLE_LIST:
            found.extend(shown_below(child))
    return found


def caption(text):
    return text.strip().rstrip(":").strip()


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
            continue
        for i in range(relation.getNTargets()):
            text = caption(relation.getTarget(i).name)
            if text:
                return text
    return ""


def heard(node):
    """What a screen reader calls the control."""
    if node.getRole() == pyatspi.ROLE_COMBO_BOX:
        return labelled_by(node)
    return node.name.strip() or labelled_by(node)


def top_levels(app):
    return [window for window in children(app) if showing(window)]


def the_frame(app):
    for window in top_levels(app):
        if window.getRole() == pyatspi.ROLE_FRAME:
            return window
    return None


def one_box(app):
    """The one dialog or message box showing, once there is exactly one."""
    boxes = [w for w in top_levels(app) if w.getRole() != pyatspi.ROLE_FRAME]
    return boxes[0] if len(boxes) == 1 else None


def no_box(app):
    return not any(w.getRole() != pyatspi.ROLE_FRAME for w in top_levels(app))


def action(node, name):
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == name:
            return lambda: actions.doAction(i)
    return None


def press(node):
    doing = action(node, "Press") or action(node, "Toggle")
    if not doing:
        fail(f"{node.getRoleName()} {node.name!r} has no press action")
    doing()


def named(box, role, name):
    for node in shown_below(box):
        if node.getRole() == role and heard(node) == name:
            return node
    return None


def check_names(box, where, expected):
    """Every worked control of box named; expected holds (role, name) that must be there."""
    nameless = []
    seen = set()
    for node in shown_below(box):
        role = node.getRole()
        if role not in WORKED:
            continue
        name = heard(node)
        if not name:
            nameless.append(f"{WORKED[role]} at {node.queryComponent().getExtents(0)}")
        seen.add((role, name))
    if nameless:
        fail(f"{where}: controls without a name: " + ", ".join(nameless))
    missing = [f"{WORKED[role]} {name!r}" for role, name in expected if (role, name) not in seen]
    if missing:
        fail(f"{where}: not found: " + ", ".join(missing) + f" (found {sorted(seen)})")


def leave(app, box, button):
    press(wait_for(lambda: named(box, pyatspi.ROLE_PUSH_BUTTON, button), button))
    wait_for(lambda: no_box(app), "the box to close after " + button)


TEXT, COMBO, LIST = pyatspi.ROLE_TEXT, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_LIST
BUTTON, CHECK, RADIO = pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON

# The dialogs the toolbar opens: what must be found in each, and the button that leaves it.
DIALOGS = [
    ("Add", [(TEXT, "Title"), (TEXT, "Author"), (COMBO, "Year"), (TEXT, "Year"),
             (TEXT, "Publisher"), (TEXT, "Description"), (TEXT, "ISBN"),
             (TEXT, "No. of pages"), (COMBO, "Type"), (TEXT, "Price"), (BUTTON, "Add")],
     "Cancel"),
    ("Goto", [(COMBO, "Goto Record"), (TEXT, "Goto Record"), (BUTTON, "OK")], None),
    ("Display Sort", [(LIST, "Sorted Index"), (BUTTON, "Show")], "Cancel"),
    ("Display Type", [(COMBO, "Display Type"), (BUTTON, "OK")], "OK"),
    ("Print", [(COMBO, "Copies"), (TEXT, "Copies"), (TEXT, "Record"),
               (RADIO, "Specific Record"), (CHECK, "Title")], "Cancel"),
]


def main():
    app = wait_for(application, "ShelfMark on the accessibility bus")
    frame = wait_for(lambda: the_frame(app), "the main window")

    toolbar = wait_for(
        lambda: next((n for n in shown_below(frame) if n.getRole() == pyatspi.ROLE_TOOL_BAR), None),
        "the toolbar")
    buttons = children(toolbar)
    if len(buttons) != 14:
        fail(f"the toolbar has {len(buttons)} children, not 14")
    for button in buttons:
        if button.getRole() != pyatspi.ROLE_PUSH_BUTTON or not button.name or not button.description:
            fail(f"toolbar child {button.getRoleName()} {button.name!r} {button.description!r}")
        if not action(button, "Press"):
            fail(f"toolbar button {button.name!r} has no press action")
    by_name = {button.name: button for button in buttons}
    if by_name["Add"].description != "Add a new record.":
        fail("Add's description: " + by_name["Add"].description)
    check_names(frame, "the main window", [(TEXT, "Title"), (LIST, "Index")])

    for name, expected, leave_with in DIALOGS:
        press(by_name[name])
        box = wait_for(lambda: one_box(app), "the dialog of " + name)
        check_names(box, name, expected)
        if leave_with:
            leave(app, box, leave_with)
        else:
            # A number past the last record: the message that there is no such record.
            named(box, TEXT, "Goto Record").queryEditableText().setTextContents("7")
            press(named(box, BUTTON, "OK"))
            message = wait_for(lambda: one_box(app) if one_box(app) != box else None,
                               "the message after Goto")
            check_names(message, "the message after Goto", [(BUTTON, "OK")])
            leave(app, message, "OK")

    # Search: a title keyword found asks whether to look on.
    press(by_name["Search"])
    box = wait_for(lambda: one_box(app), "the search dialog")
    press(wait_for(lambda: named(box, CHECK, "Title keyword"), "Title keyword"))
    text = wait_for(lambda: named(box, TEXT, "Search for"), "the search text")
    check_names(box, "Search", [(TEXT, "Search for"), (CHECK, "Title"), (BUTTON, "Search")])
    text.queryEditableText().setTextContents("Dune")
    press(named(box, BUTTON, "Search"))
    question = wait_for(lambda: named(one_box(app), BUTTON, "Yes") and one_box(app),
                        "the question whether to search on")
    check_names(question, "the question", [(BUTTON, "Yes"), (BUTTON, "No")])
    leave(app, question, "No")

    # First on the first record: a message box.
    press(by_name["First"])
    message = wait_for(lambda: one_box(app), "the message of First")
    check_names(message, "the message of First", [(BUTTON, "OK")])
    leave(app, message, "OK")

    # Keys go in through X, to the main window.
    window = subprocess.run(["xdotool", "search", "--name", "ShelfMark for Windows"],
                            check=True, capture_output=True, text=True).stdout.split()[0]

    def focused():
        return [b.name for b in buttons if b.getState().contains(pyatspi.STATE_FOCUSED)]

    def keys(*names):
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True)

    # Help, About from the keyboard (a menu item's own press action would answer only once the
    # box it opens is closed): the box has nothing to work but itself, and closes on a click.
    keys("alt+h", "a")
    box = wait_for(lambda: one_box(app), "the about box")
    check_names(box, "About", [])
    x, y, width, height = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                    "click", "1"], check=True)
    wait_for(lambda: no_box(app), "the about box to close on a click")

    # The keyboard, through X: the focus on a toolbar button, the arrows, Space and Enter.
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    by_name["Add"].queryComponent().grabFocus()
    wait_for(lambda: focused() == ["Add"], "the focus on Add")
    keys("Right")
    wait_for(lambda: focused() == ["Display Type"], "the focus moved right to Display Type")
    keys("Left", "Up")
    wait_for(lambda: focused() == ["Delete"], "the focus moved up to Delete")
    keys("Down", "space")
    box = wait_for(lambda: one_box(app), "the add dialog from Space")
    check_names(box, "Add from the keyboard", [(TEXT, "Title")])
    leave(app, box, "Cancel")
    # The add command leaves the focus on the index list; Tab goes on to the toolbar, whose
    # current button is still Add.
    keys("Tab")
    wait_for(lambda: focused() == ["Add"], "the focus back on Add")
    keys("End", "Return")


main()
