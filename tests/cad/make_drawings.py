#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the DXF drawings the CAD tests read, with ezdxf (an independent writer), into a folder.

    make_drawings.py OUTDIR [big]

Each drawing is a flat of two rooms as drafters draw them: walls as the two faces of each wall on a
wall layer, broken where the door and the window are, the door's leaf and swing on a door layer, the
window's four lines on a window layer, room names as TEXT and MTEXT, a dimension, furniture as
blocks (nested, rotated, mirrored) and a round table as a bulged polyline. The variants differ in
version, code page, layer names and units. "big" adds a drawing of 20,000 entities (a floor of flats)
for the budget and benchmark, too large to keep in the repository.
"""
import math
import os
import sys

import ezdxf

OUTER = 240  # mm
INNER = 120


def poly(layout, points, close=False, dxfattribs=None):
    """A polyline of (x, y, bulge) points: LWPOLYLINE, or POLYLINE in R12."""
    if layout.doc.dxfversion <= "AC1009":
        return layout.add_polyline2d(points, format="xyb", close=close, dxfattribs=dxfattribs)
    return layout.add_lwpolyline(points, format="xyb", close=close, dxfattribs=dxfattribs)


def flat(msp, ox, oy, s, layers, texts=True, extras=True):
    """The flat of 8 x 6 m with its lower left wall centre at (ox, oy); s scales millimetres into
    the drawing's units."""
    wall, door, window, text, furniture, dims = layers

    def line(a, b, layer):
        msp.add_line(((ox + a[0]) * s, (oy + a[1]) * s), ((ox + b[0]) * s, (oy + b[1]) * s),
                     dxfattribs={"layer": layer})

    h, p = OUTER / 2, INNER / 2
    # Outer faces, the bottom one broken by the window from x 1500 to 3000.
    line((-h, -h), (1500, -h), wall)
    line((3000, -h), (8000 + h, -h), wall)
    line((8000 + h, -h), (8000 + h, 6000 + h), wall)
    line((8000 + h, 6000 + h), (-h, 6000 + h), wall)
    line((-h, 6000 + h), (-h, -h), wall)
    # The left room's inner faces: the partition's face broken by the door from y 2000 to 2900.
    line((h, h), (1500, h), wall)
    line((3000, h), (4000 - p, h), wall)
    line((4000 - p, h), (4000 - p, 2000), wall)
    line((4000 - p, 2900), (4000 - p, 6000 - h), wall)
    line((4000 - p, 6000 - h), (h, 6000 - h), wall)
    line((h, 6000 - h), (h, h), wall)
    # The right room's.
    line((4000 + p, h), (8000 - h, h), wall)
    line((8000 - h, h), (8000 - h, 6000 - h), wall)
    line((8000 - h, 6000 - h), (4000 + p, 6000 - h), wall)
    line((4000 + p, 6000 - h), (4000 + p, 2900), wall)
    line((4000 + p, 2000), (4000 + p, h), wall)
    # Jambs.
    line((4000 - p, 2000), (4000 + p, 2000), wall)
    line((4000 - p, 2900), (4000 + p, 2900), wall)
    line((1500, -h), (1500, h), wall)
    line((3000, -h), (3000, h), wall)
    # The door: hinge on the partition's left face at y 2000, opening into the left room.
    msp.add_line(((ox + 4000 - p) * s, (oy + 2000) * s), ((ox + 4000 - p - 900) * s, (oy + 2000) * s),
                 dxfattribs={"layer": door})
    msp.add_arc(((ox + 4000 - p) * s, (oy + 2000) * s), 900 * s, 90, 180, dxfattribs={"layer": door})
    # The window: four lines across the wall's opening.
    for y in (-h, -h / 3, h / 3, h):
        line((1500, y), (3000, y), window)
    if texts:
        msp.add_text("卧室", dxfattribs={"layer": text, "height": 300 * s}).set_placement(
            ((ox + 2000) * s, (oy + 3000) * s), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
        if msp.doc.dxfversion > "AC1009":
            msp.add_mtext("{\\fSimSun|b0|i0;客厅}\\P25.3m²", dxfattribs={
                "layer": text, "char_height": 300 * s, "insert": ((ox + 6000) * s, (oy + 3000) * s),
                "attachment_point": 5})
        else:
            msp.add_text("客厅", dxfattribs={"layer": text, "height": 300 * s}).set_placement(
                ((ox + 6000) * s, (oy + 3000) * s), align=ezdxf.enums.TextEntityAlignment.MIDDLE_CENTER)
    if extras:
        # A bed (a block holding a pillow block) turned and mirrored, a round table as two bulges.
        msp.add_blockref("BED", ((ox + 500) * s, (oy + 4000) * s),
                         dxfattribs={"layer": furniture, "rotation": 90, "xscale": -s, "yscale": s})
        poly(msp, [((ox + 6000) * s, (oy + 1200) * s, 1), ((ox + 6800) * s, (oy + 1200) * s, 1)], True,
             {"layer": furniture})
        dim = msp.add_linear_dim(base=((ox + 0) * s, (oy - 800) * s), p1=((ox - h) * s, (oy - h) * s),
                                 p2=((ox + 8000 + h) * s, (oy - h) * s), dxfattribs={"layer": dims})
        dim.render()


def blocks(doc):
    pillow = doc.blocks.new("PILLOW")
    poly(pillow, [(0, 0, 0), (600, 0, 0), (600, 300, 0), (0, 300, 0)], True)
    bed = doc.blocks.new("BED")
    poly(bed, [(0, 0, 0), (1500, 0, 0), (1500, 2000, 0), (0, 2000, 0)], True)
    bed.add_blockref("PILLOW", (100, 1600))
    bed.add_blockref("PILLOW", (800, 1600))


def layers_of(doc, names):
    for i, name in enumerate(names):
        doc.layers.add(name, color=i + 1)
    return names


def write(path, version, codepage, names, units, scale, texts=True):
    doc = ezdxf.new(version)
    if codepage == "ANSI_936":
        doc.encoding = "gbk"
    if units is not None:
        doc.header["$INSUNITS"] = units
    elif "$INSUNITS" in doc.header:
        del doc.header["$INSUNITS"]
    blocks(doc)
    layers = layers_of(doc, names)
    flat(doc.modelspace(), 0, 0, scale, layers, texts)
    doc.saveas(path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    chinese = ["墙体", "门", "窗", "文字", "家具", "尺寸"]
    latin = ["A-WALL", "A-DOOR", "A-GLAZ", "A-ANNO-TEXT", "A-FURN", "A-ANNO-DIMS"]
    # GBK, the usual Chinese drawing: R2000 in code page 936, millimetres.
    write(os.path.join(out, "flat_gbk.dxf"), "R2000", "ANSI_936", chinese, 4, 1)
    # 2010: UTF-8, whatever the code page says; centimetres.
    write(os.path.join(out, "flat_utf8_cm.dxf"), "R2010", None, chinese, 5, 0.1)
    # R12 in metres with Latin layer names.
    write(os.path.join(out, "flat_r12_m.dxf"), "R12", "ANSI_1252", latin, 6, 0.001)
    # No $INSUNITS at all, drawn in metres: the size check asks.
    write(os.path.join(out, "flat_unitless_m.dxf"), "R2000", None, latin, None, 0.001)
    if len(sys.argv) > 2 and sys.argv[2] == "big":
        doc = ezdxf.new("R2000")
        doc.encoding = "gbk"
        doc.header["$INSUNITS"] = 4
        blocks(doc)
        layers = layers_of(doc, chinese)
        msp = doc.modelspace()
        n = 0
        while len(msp) < 20000:
            flat(msp, (n % 20) * 9000, (n // 20) * 7000, 1, layers, True, n == 0)
            # Furniture lines in each flat, as drawings carry them.
            for k in range(120):
                x = (n % 20) * 9000 + 300 + (k % 12) * 300
                y = (n // 20) * 7000 + 600 + (k // 12) * 400
                msp.add_line((x, y), (x + 150, y + 100), dxfattribs={"layer": layers[4]})
            n += 1
        doc.saveas(os.path.join(out, "floor_20000.dxf"))


if __name__ == "__main__":
    main()
