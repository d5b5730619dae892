#!/usr/bin/python3
"""Draws the one-glyph icon fonts of the tool tree (needs python3-fonttools).

Each font holds one glyph at its code point, drawn from rectangles and polygons on a
1000-unit em (y up, baseline 0, ascent 800)."""
import math
import os
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


def bar(ax, ay, bx, by, width):
    """A stroke of the width from a to b, as a polygon."""
    length = math.hypot(bx - ax, by - ay)
    nx, ny = -(by - ay) / length * width / 2, (bx - ax) / length * width / 2
    return [(ax - nx, ay - ny), (ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny)]


def frame(x0, y0, x1, y1, w):
    return [rect(x0, y0, x1, y0 + w), rect(x0, y1 - w, x1, y1), rect(x0, y0, x0 + w, y1), rect(x1 - w, y0, x1, y1)]


GLYPHS = {
    "icon_line_horizontal": (0xE800, [rect(80, 370, 920, 430), rect(60, 330, 200, 470), rect(800, 330, 940, 470)]),
    "icon_line_vertical": (0xE800, [rect(470, -40, 530, 840), rect(430, -60, 570, 80), rect(430, 720, 570, 860)]),
    "icon_parallels": (0xE800, [bar(100, 80, 700, 680, 60), bar(300, 120, 900, 720, 60),
                                rect(60, 40, 180, 160), rect(820, 640, 940, 760)]),
    "icon_order_long": (0xE801, frame(120, 380, 880, 800, 50) + [rect(120, 330, 880, 380), rect(120, 60, 880, 290)]),
    "icon_order_short": (0xE801, [rect(120, 480, 880, 740), rect(120, 420, 880, 470)] + frame(120, 0, 880, 420, 50)),
}


def build(family, code_point, polygons, folder):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "icon"])
    fb.setupCharacterMap({code_point: "icon"})
    pen = TTGlyphPen(None)
    for polygon in polygons:
        pen.moveTo(polygon[0])
        for point in polygon[1:]:
            pen.lineTo(point)
        pen.closePath()
    empty = TTGlyphPen(None)
    fb.setupGlyf({".notdef": empty.glyph(), "icon": pen.glyph()})
    fb.setupHorizontalMetrics({".notdef": (1000, 0), "icon": (1000, 0)})
    fb.setupHorizontalHeader(ascent=880, descent=-120)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    fb.setupPost()
    fb.save(os.path.join(folder, family + ".ttf"))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (code, shapes) in GLYPHS.items():
        build(name, code, shapes, here)
