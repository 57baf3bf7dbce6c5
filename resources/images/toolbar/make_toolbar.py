#!/usr/bin/env python3
"""Writes the toolbar button pictures.

Every command has one glyph below; each glyph is placed on three button
frames (normal, pressed, released) so all 42 files share one look.
Run it from anywhere:  python3 make_toolbar.py
The generated SVGs are checked in, because the build does not run Python.
"""

import os

SIZE = 32

# The grey-face palette the rest of the program uses.
BLACK = "#000000"
WHITE = "#ffffff"
FACE = "#c0c0c0"
SHADOW = "#808080"
NAVY = "#000080"
TEAL = "#008080"
CYAN = "#00ffff"
MAROON = "#800000"
RED = "#ff0000"
YELLOW = "#ffff00"
OLIVE = "#808000"
GREEN = "#008000"


# --- small drawing helpers (coordinates in button pixels) -------------------

def rect(x, y, w, h, fill):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{fill}"/>'


def box(x, y, w, h, fill, stroke=BLACK, sw=1):
    """Outlined rectangle whose outline lands on whole pixels."""
    return (f'<rect x="{x + 0.5}" y="{y + 0.5}" width="{w - 1}" height="{h - 1}" '
            f'fill="{fill}" stroke="{stroke}" stroke-width="{sw}"/>')


def poly(points, fill, stroke=BLACK, sw=1, join="miter"):
    pts = " ".join(f"{x},{y}" for x, y in points)
    return (f'<polygon points="{pts}" fill="{fill}" stroke="{stroke}" '
            f'stroke-width="{sw}" stroke-linejoin="{join}"/>')


def path(d, stroke=BLACK, sw=1, fill="none", cap="butt", join="miter"):
    return (f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}" '
            f'stroke-linecap="{cap}" stroke-linejoin="{join}"/>')


def mirror(points):
    """Left-right flip inside the button."""
    return [(SIZE - x, y) for x, y in points]


# --- pieces shared by several glyphs ----------------------------------------

def book(x=4, y=4):
    """A closed book seen from the front, the page block showing behind it."""
    return [
        box(x + 2, y + 2, 15, 20, WHITE),                # page block
        path(f"M{x + 15.5},{y + 4} V{y + 20} M{x + 4},{y + 20.5} H{x + 15}", SHADOW),
        box(x, y, 15, 20, TEAL),                         # cover
        rect(x + 1, y + 1, 3, 18, NAVY),                 # spine band
        box(x + 6, y + 4, 7, 4, YELLOW),                 # title label
        poly([(x + 8.5, y + 19.5), (x + 11.5, y + 19.5), (x + 11.5, y + 25.5),
              (x + 10, y + 24), (x + 8.5, y + 25.5)], MAROON),  # ribbon tail
    ]


def floppy(x, y):
    """A 3.5 inch diskette, 16 x 16."""
    return [
        poly([(x + 0.5, y + 0.5), (x + 14.5, y + 0.5), (x + 16.5, y + 2.5),
              (x + 16.5, y + 16.5), (x + 0.5, y + 16.5)], NAVY),
        box(x + 4, y + 1, 8, 6, FACE),                   # metal shutter
        rect(x + 9, y + 2, 2, 4, NAVY),                  # shutter window
        box(x + 3, y + 9, 11, 8, WHITE),                 # label
        path(f"M{x + 5},{y + 11.5} H{x + 12} M{x + 5},{y + 13.5} H{x + 12}", SHADOW),
    ]


def arrow_right(x, y, length=11, fill=YELLOW):
    """A fat arrow pointing right; (x, y) is the tail's middle-left."""
    head = 6
    shaft = length - head
    return poly([(x + 0.5, y - 2), (x + shaft + 0.5, y - 2), (x + shaft + 0.5, y - 5),
                 (x + length + 0.5, y + 0.5), (x + shaft + 0.5, y + 6),
                 (x + shaft + 0.5, y + 3), (x + 0.5, y + 3)], fill)


def arrow_left(x, y, length=11, fill=YELLOW):
    """Mirror of arrow_right; (x, y) is the tail's middle-right."""
    head = 6
    shaft = length - head
    return poly([(x - 0.5, y - 2), (x - shaft - 0.5, y - 2), (x - shaft - 0.5, y - 5),
                 (x - length - 0.5, y + 0.5), (x - shaft - 0.5, y + 6),
                 (x - shaft - 0.5, y + 3), (x - 0.5, y + 3)], fill)


def plus_badge(cx, cy):
    """A bold plus sign for "add"."""
    a, b = 1.5, 5.5
    return poly([(cx - a, cy - b), (cx + a, cy - b), (cx + a, cy - a), (cx + b, cy - a),
                 (cx + b, cy + a), (cx + a, cy + a), (cx + a, cy + b), (cx - a, cy + b),
                 (cx - a, cy + a), (cx - b, cy + a), (cx - b, cy - a), (cx - a, cy - a)],
                GREEN)


def cross_badge(cx, cy):
    """A bold red cross for "delete"."""
    d = 5
    return [
        path(f"M{cx - d},{cy - d} L{cx + d},{cy + d} M{cx + d},{cy - d} L{cx - d},{cy + d}",
             BLACK, 5, cap="square"),
        path(f"M{cx - d},{cy - d} L{cx + d},{cy + d} M{cx + d},{cy - d} L{cx - d},{cy + d}",
             RED, 2.6, cap="square"),
    ]


# --- the glyphs --------------------------------------------------------------

TRI_PREV = [(20.5, 7.5), (20.5, 24.5), (10.5, 16)]
TRI_FIRST = [(23.5, 7.5), (23.5, 24.5), (13.5, 16)]
BAR_FIRST = (8, 8, 4, 17)


def glyph_first():
    x, y, w, h = BAR_FIRST
    return [box(x, y, w, h, NAVY), poly(TRI_FIRST, NAVY)]


def glyph_previous():
    return [poly(TRI_PREV, NAVY)]


def glyph_next():
    return [poly(mirror(TRI_PREV), NAVY)]


def glyph_last():
    x, y, w, h = BAR_FIRST
    return [box(SIZE - x - w, y, w, h, NAVY), poly(mirror(TRI_FIRST), NAVY)]


def glyph_add():
    return book(4, 3) + [plus_badge(22.5, 22.5)]


def glyph_delete():
    return book(4, 3) + cross_badge(22, 22)


def glyph_search():
    cx, cy, r = 12.5, 12.5, 6
    return [
        path("M17,17 L25,25", BLACK, 5, cap="round"),      # handle outline
        path("M17.5,17.5 L24.5,24.5", MAROON, 2.4, cap="round"),
        f'<circle cx="{cx}" cy="{cy}" r="{r + 1}" fill="{NAVY}" stroke="{BLACK}" stroke-width="1"/>',
        f'<circle cx="{cx}" cy="{cy}" r="{r - 1}" fill="{CYAN}" stroke="{BLACK}" stroke-width="1"/>',
        path(f"M{cx - 3},{cy + 0.5} A3.5,3.5 0 0 1 {cx + 0.5},{cy - 3}", WHITE, 1.6, cap="round"),
    ]


def glyph_goto():
    # A numbered page with an arrow going into it.
    page = [(12.5, 5.5), (22.5, 5.5), (26.5, 9.5), (26.5, 26.5), (12.5, 26.5)]
    return [
        poly(page, WHITE),
        path("M22.5,5.5 V9.5 H26.5", BLACK, 1, fill=FACE),
        # the "#" mark
        rect(16, 11, 2, 13, NAVY), rect(20, 11, 2, 13, NAVY),
        rect(14, 14, 10, 2, NAVY), rect(14, 19, 10, 2, NAVY),
        arrow_right(3, 17, 12, MAROON),
    ]


def glyph_print():
    return [
        box(9, 4, 14, 10, WHITE),                                  # paper in
        path("M11,7.5 H20 M11,9.5 H18", SHADOW),
        poly([(4.5, 13.5), (27.5, 13.5), (27.5, 23.5), (4.5, 23.5)], SHADOW),  # body
        path("M5.5,14.5 H26.5", WHITE),                            # top sheen
        rect(22, 16, 3, 2, YELLOW),                                # lamp
        path("M22,16.5 H25 M22,17.5 H25", BLACK, 0),
        box(7, 18, 18, 3, BLACK),                                  # paper slot
        box(9, 20, 14, 8, WHITE),                                  # paper out
        path("M11,23.5 H20 M11,25.5 H17", NAVY),
    ]


def glyph_sort():
    letters = [
        path("M5,14.5 L8.5,4.5 L12,14.5 M6.4,11 H10.6", NAVY, 1.8),      # A
        path("M5.5,17.5 H11.5 L5.5,26.5 H11.5", NAVY, 1.8),              # Z
    ]
    lines = [box(15, 6, 4, 2, BLACK), box(15, 11, 4, 2, BLACK),
             box(15, 16, 4, 2, BLACK), box(15, 21, 4, 2, BLACK)]
    arrow = poly([(23.5, 4.5), (26.5, 4.5), (26.5, 20.5), (29.5, 20.5), (25, 27.5),
                  (20.5, 20.5), (23.5, 20.5)], MAROON)
    return letters + lines + [arrow]


def glyph_type():
    def tag(dx, dy, fill):
        return [
            poly([(5.5 + dx, 10 + dy), (10.5 + dx, 5.5 + dy), (22.5 + dx, 5.5 + dy),
                  (22.5 + dx, 14.5 + dy), (10.5 + dx, 14.5 + dy)], fill),
            f'<circle cx="{10.5 + dx}" cy="{10 + dy}" r="1.6" fill="{FACE}" stroke="{BLACK}"/>',
        ]
    return (tag(4, 12, TEAL) + [path("M18,20.5 H25 M18,23.5 H23", BLACK)]
            + tag(0, 2, YELLOW) + [path("M14,9.5 H21 M14,12.5 H19", BLACK)])


# Which way the arrow on the diskette points.  Backup: records leave
# the program onto the diskette (arrow out of the program's side);
# restore: they come back in.
def glyph_backup():
    return floppy(3, 5) + [arrow_right(16, 22, 12, YELLOW)]


def glyph_restore():
    return floppy(12, 5) + [arrow_right(3, 22, 12, YELLOW)]


def glyph_exit():
    return [
        box(6, 4, 14, 24, BLACK),                           # doorway
        rect(7, 5, 12, 22, "#404040"),
        poly([(6.5, 4.5), (13.5, 7.5), (13.5, 30.5), (6.5, 27.5)], MAROON),  # open door
        rect(11, 18, 2, 2, YELLOW),                          # knob
        arrow_right(15, 16, 14, YELLOW),
    ]


GLYPHS = {
    "backup": glyph_backup,
    "restore": glyph_restore,
    "first": glyph_first,
    "previous": glyph_previous,
    "last": glyph_last,
    "next": glyph_next,
    "print": glyph_print,
    "search": glyph_search,
    "delete": glyph_delete,
    "add": glyph_add,
    "sort": glyph_sort,
    "type": glyph_type,
    "goto": glyph_goto,
    "exit": glyph_exit,
}


# --- button frames -----------------------------------------------------------

def outer_border():
    # Black frame with the corner pixels left out, as on the old buttons.
    return [rect(1, 0, 30, 1, BLACK), rect(1, 31, 30, 1, BLACK),
            rect(0, 1, 1, 30, BLACK), rect(31, 1, 1, 30, BLACK)]


def frame_raised():
    return outer_border() + [
        rect(1, 1, 30, 30, FACE),
        # two-pixel white light at top and left
        rect(1, 1, 29, 1, WHITE), rect(1, 2, 28, 1, WHITE),
        rect(1, 1, 1, 29, WHITE), rect(2, 1, 1, 28, WHITE),
        # two-pixel shadow at bottom and right
        rect(1, 30, 30, 1, SHADOW), rect(2, 29, 29, 1, SHADOW),
        rect(30, 1, 1, 30, SHADOW), rect(29, 2, 1, 29, SHADOW),
    ]


def frame_sunken():
    return outer_border() + [
        rect(1, 1, 30, 30, "#b0b0b0"),
        # shadow falls on top and left while the button is held in
        rect(1, 1, 30, 2, SHADOW), rect(1, 1, 2, 30, SHADOW),
        rect(3, 3, 27, 1, "#a0a0a0"), rect(3, 3, 1, 27, "#a0a0a0"),
    ]


FRAMES = {
    "-up": (frame_raised, 0),    # released: the picture the button also starts with
    "-down": (frame_sunken, 1),  # pressed: glyph moves one pixel right and down
}


def svg(name, frame, shift):
    body = "\n  ".join(frame())
    glyph = "\n    ".join(GLYPHS[name]())
    if shift:
        glyph_group = f'<g transform="translate({shift},{shift})">\n    {glyph}\n  </g>'
    else:
        glyph_group = f"<g>\n    {glyph}\n  </g>"
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<!-- Generated by make_toolbar.py; edit the script, not this file. -->\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
            f'width="{SIZE}px" height="{SIZE}px" viewBox="0 0 {SIZE} {SIZE}">\n'
            f'  {body}\n  {glyph_group}\n</svg>\n')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name in GLYPHS:
        for suffix, (frame, shift) in FRAMES.items():
            with open(os.path.join(here, f"{name}{suffix}.svg"), "w", encoding="utf-8") as out:
                out.write(svg(name, frame, shift))


if __name__ == "__main__":
    main()
