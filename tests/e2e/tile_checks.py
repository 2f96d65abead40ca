# SPDX-FileCopyrightText: 2026 Horavel maintainers
# SPDX-License-Identifier: MIT
"""Whether digits are drawn whole on their dark tiles, read from a screenshot.

A digit whose font is too large for its box, or that is placed too low or too
high, loses a part of its strokes at the box edge: white runs into the edge
rows of the box, or white shows where the tile is not. Both are looked for
here; the boxes and the factor are in screen pixels.
"""

import math

from horavel_e2e import Failure, is_dark, is_white


def _outline(x0, y0, x1, y1):
    """The pixels of a rectangle's one-pixel outline (inclusive corners)."""
    for x in range(x0, x1 + 1):
        yield x, y0
        yield x, y1
    for y in range(y0 + 1, y1):
        yield x0, y
        yield x1, y


def check_digits_on_tiles(shot, boxes, factor, picture):
    problems = []
    edge = max(2, round(2 * factor))
    ring = math.ceil(2 * factor) + 1
    min_white = 30 * factor * factor
    for number, (x, y, w, h) in enumerate(boxes, 1):
        glyph = [(px, py) for px, py, c in shot.pixels(x, y, w, h) if is_white(c)]
        if len(glyph) < min_white:
            problems.append(f"digit {number} at {(x, y, w, h)}: only {len(glyph)} white pixels")
            continue
        gx0 = min(p[0] for p in glyph)
        gx1 = max(p[0] for p in glyph)
        gy0 = min(p[1] for p in glyph)
        gy1 = max(p[1] for p in glyph)
        # A stroke cut by the box shows white in the box's edge rows or columns.
        cut = []
        if gy0 < y + edge:
            cut.append(f"top (glyph from row {gy0}, box from {y})")
        if gy1 >= y + h - edge:
            cut.append(f"bottom (glyph to row {gy1}, box to {y + h - 1})")
        if gx0 < x + edge:
            cut.append(f"left (glyph from column {gx0}, box from {x})")
        if gx1 >= x + w - edge:
            cut.append(f"right (glyph to column {gx1}, box to {x + w - 1})")
        if cut:
            problems.append(f"digit {number} at {(x, y, w, h)} reaches the box edge: "
                            + ", ".join(cut))
        # Just around the glyph lies the tile: dark on every side.
        light = [(px, py) for px, py in _outline(gx0 - ring, gy0 - ring, gx1 + ring, gy1 + ring)
                 if not is_dark(shot.pixel(px, py))]
        if light:
            problems.append(f"digit {number} at {(x, y, w, h)} is not surrounded by its tile: "
                            f"{len(light)} light pixels around it, e.g. "
                            f"{[(p, shot.pixel(*p)) for p in light[:4]]}")

    # Across the band of digits no white shows outside the digit boxes.
    top = min(b[1] for b in boxes) - ring
    bottom = max(b[1] + b[3] for b in boxes) + ring
    px0, _, pw, _ = picture
    stray = [(px, py) for px, py, c in shot.pixels(px0, top, pw, bottom - top)
             if is_white(c) and not any(bx <= px < bx + bw and by <= py < by + bh
                                        for bx, by, bw, bh in boxes)]
    if stray:
        problems.append(f"{len(stray)} white pixels outside the digit boxes, e.g. {stray[:6]}")
    if problems:
        raise Failure("digits not drawn whole on their tiles:\n  " + "\n  ".join(problems))
