#!/usr/bin/env python3
"""Writes small documents with extreme values into a folder: coordinates at the edge of the range,
wide pens, big fonts, margins and spacings, long links, many points, big pictures. Each is a few
hundred bytes at most (the many-point link aside). Feed them to a sanitizer build:

    python3 tests/data/make_hostile.py /tmp/hostile
    for f in /tmp/hostile/*.fpd; do
        fpdtool check "$f"; fpdtool resave "$f" /tmp/out.fpd; fpdtool export "$f" /tmp/out.bmp
        fpdtool merge "$f" "$f" /tmp/out.fpd --offset 2147483647,-2147483648
    done

The cases that found something live on as golden folders written by make_fixtures.py; this script
keeps the rest of the family within reach for the next change to the geometry."""
import os
import struct
import sys

from make_fixtures import binary, bmp, document, entry, ident, integer, picture, points, record, string

EDGE = 2**28 - 1
HUGE = 2**31 - 1
# The largest values a document may hold (the read limits of the property tables), and beyond.
PENS = (1000, -1000, 1001, 20000, HUGE, -HUGE)
DISTANCES = (2**28, -2**28, 2**28 + 1, HUGE, -HUGE)
FONTS = (65536, -65536, 65537, 10**6, HUGE, -HUGE - 1)
PERCENTS = (1000, -1000, 1001, HUGE)


def node(cls, left, top, width, height, *props):
    return entry(cls, record(('ID', integer(1)), *props, ('G.Left', integer(left)), ('G.Top', integer(top)),
                             ('G.Width', integer(width)), ('G.Height', integer(height))))


def link(pts, *props, id_=1):
    return entry('TGraphLink', record(('ID', integer(id_)), *props, ('G.BreakPoints', points(*pts))))


def rle8_bmp(width, height):
    """An RLE8 bitmap of one colour: runs of 255 pixels, then end of line, for every row."""
    runs = b''
    for _ in range(height):
        left = width
        while left > 0:
            n = min(left, 255)
            runs += bytes([n, 0])
            left -= n
        runs += b'\x00\x00'
    runs += b'\x00\x01'
    palette = b'\xff\xff\xff\x00' * 256
    offset = 14 + 40 + len(palette)
    header = b'BM' + struct.pack('<IHHI', offset + len(runs), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 8, 1, len(runs), 0, 0, 256, 0)
    return header + info + palette + runs


def cases():
    far = [(-EDGE, -EDGE), (EDGE, EDGE)]
    diagonal = [(-EDGE, EDGE), (EDGE, -EDGE)]
    yield 'node_edge', document(node('TRectangularNode', EDGE, EDGE, EDGE, EDGE))
    yield 'node_edge_negative', document(node('TRectangularNode', -EDGE, -EDGE, EDGE, EDGE))
    for w in PENS:
        yield f'node_pen_{w}', document(node('TRectangularNode', 0, 0, 40, 40, ('G.Pen.Width', integer(w))))
        yield f'node_edge_pen_{w}', document(node('TRectangularNode', EDGE, EDGE, EDGE, EDGE,
                                                  ('G.Pen.Width', integer(w))))
        yield f'link_pen_{w}', document(link([(0, 0), (100, 0)], ('G.Pen.Width', integer(w))))
        yield f'link_far_pen_{w}', document(link(far, ('G.Pen.Width', integer(w)),
                                                 ('G.BeginStyle', ident('lsCircle'))))
        yield f'dot_pen_{w}', document(link([(5, 5)], ('G.Pen.Width', integer(w))))
        yield f'pointless_pen_{w}', document(entry('TGraphLink', record(('ID', integer(1)), ('G.Pen.Width', integer(w)))))
        yield f'frame_pen_{w}', document(node('TRectangularNode', EDGE, EDGE, EDGE, EDGE, ('G.Text', string('厅')),
                                              ('G.Pen.Style', ident('psInsideFrame')), ('G.Pen.Width', integer(w))))
        yield f'arrows_pen_{w}', document(link([(0, 0), (300, 10)], ('G.Pen.Width', integer(w)), ('G.Text', string('门')),
                                               ('G.BeginStyle', ident('lsArrow')), ('G.BeginSize', integer(255))))
    for m in DISTANCES:
        yield f'node_margin_{m}', document(node('TRectangularNode', EDGE, EDGE, EDGE, EDGE,
                                                ('G.Text', string('卧室')), ('G.Margin', integer(m))))
        yield f'link_spacing_{m}', document(link(far, ('G.Text', string('走廊')),
                                                 ('G.TextSpacing', integer(m))))
        yield f'background_margins_{m}', document(node(
            'TRectangularNode', EDGE, EDGE, EDGE, EDGE,
            ('G.Background.Data', picture('TBitmap', bmp(2, 2))),
            ('G.BackgroundMargins', integer(m) + integer(-m) + integer(m) + integer(-m))))
        yield f'small_node_margin_{m}', document(node('TRectangularNode', 0, 0, 40, 40,
                                                      ('G.Text', string('卧室')), ('G.Margin', integer(m))))
    for m in PERCENTS:
        for left, width in ((EDGE, EDGE), (0, 40)):
            yield f'background_percent_{m}_{width}', document(node(
                'TRectangularNode', left, left, width, width,
                ('G.Background.Data', picture('TBitmap', bmp(2, 2))),
                ('G.BackgroundMargins', integer(m) + integer(-m) + integer(-m) + integer(m))))
    for h in FONTS:
        yield f'node_font_{h}', document(node('TRectangularNode', 0, 0, EDGE, EDGE, ('G.Text', string('卧')),
                                              ('G.Font.Height', integer(h)), ('G.ParentFont', b'\x08')))
        yield f'link_font_{h}', document(link(diagonal, ('G.Text', string('门' * 8)),
                                              ('G.Font.Height', integer(h)), ('G.ParentFont', b'\x08')))
    for cls in ('TTriangularNode', 'TRhomboidalNode', 'THexagonalNode', 'TEllipticNode', 'TRoundRectangularNode'):
        yield f'shape_{cls}', document(node(cls, -EDGE, -EDGE, EDGE, EDGE))
    yield 'font_orientation', document(node('TRectangularNode', 0, 0, 400, 400, ('G.Text', string('窗')),
                                            ('G.Font.Orientation', integer(HUGE)), ('G.ParentFont', b'\x08')))
    yield 'link_text_position', document(link(far, ('G.Text', string('x')), ('G.TextPosition', integer(HUGE))))
    yield 'link_long_caption', document(link(diagonal, ('G.Text', string('长' * 2000))))
    yield 'link_diagonal_arrows', document(link(diagonal, ('G.BeginStyle', ident('lsArrow')),
                                                ('G.BeginSize', integer(255)), ('G.EndStyle', ident('lsDiamond')),
                                                ('G.EndSize', integer(255)), ('G.Pen.Width', integer(1000))))
    yield 'link_many_far_points', document(link([(-EDGE, -EDGE), (EDGE, -EDGE), (EDGE, EDGE), (-EDGE, EDGE)] * 4))
    yield 'link_short_count', document(entry('TGraphLink', record(
        ('ID', integer(1)), ('G.BreakPoints', points((EDGE, EDGE), count=1_000_000)))))
    yield 'link_million_points', document(link([(i % 1000, i // 1000) for i in range(1_000_000)]))
    yield 'wall_edge', document(entry('TWallLine', record(('ID', integer(1)), ('G.Pen.Width', integer(1000)),
                                                          ('G.BreakPoints', points(*far)))))
    yield 'hooked_far', document(
        node('TEllipticNode', -EDGE, -EDGE, EDGE, EDGE),
        entry('TRectangularNode', record(('ID', integer(2)), ('G.Left', integer(EDGE)), ('G.Top', integer(EDGE)),
                                         ('G.Width', integer(EDGE)), ('G.Height', integer(EDGE)))),
        entry('TGraphLink', record(('ID', integer(3)), ('G.Source', integer(1)), ('G.Target', integer(2)))))
    yield 'picture_big_rle', document(node('TRectangularNode', 0, 0, 40, 40,
                                           ('G.Background.Data', picture('TBitmap', rle8_bmp(8000, 8000)))))
    yield 'pictures_ten_rle', document(*[
        entry('TRectangularNode', record(('ID', integer(i)), ('G.Left', integer(0)), ('G.Top', integer(0)),
                                         ('G.Width', integer(40)), ('G.Height', integer(40)),
                                         ('G.Background.Data', picture('TBitmap', rle8_bmp(4000, 4000)))))
        for i in range(1, 11)])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'hostile'
    os.makedirs(out, exist_ok=True)
    for name, data in cases():
        with open(os.path.join(out, name + '.fpd'), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
