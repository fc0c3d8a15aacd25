#!/usr/bin/env python3
"""Writes the input documents of the golden folders, encoded here byte by byte and independently of
the engine's writer, so that the tests compare the engine against the format rather than against
itself. Run it from anywhere; it rewrites tests/data/<case>/input.fpd (and add.fpd), and for the
cases encoded here in full also expected.fpd and expected.json."""
import json
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def ss(s):
    b = s.encode('ascii')
    return bytes([len(b)]) + b


def integer(v):
    if -128 <= v <= 127:
        return b'\x02' + struct.pack('<b', v)
    if -32768 <= v <= 32767:
        return b'\x03' + struct.pack('<h', v)
    if -2**31 <= v < 2**31:
        return b'\x04' + struct.pack('<i', v)
    return b'\x13' + struct.pack('<q', v)


def string(text):
    u = text.encode('utf-8')
    units = len(text.encode('utf-16-le')) // 2
    if len(u) < 2 * units:
        if any(c >= 0x80 for c in u):
            return b'\x14' + struct.pack('<i', len(u)) + u
        if len(u) > 255:
            return b'\x0c' + struct.pack('<i', len(u)) + u
        return b'\x06' + bytes([len(u)]) + u
    w = text.encode('utf-16-le')
    return b'\x12' + struct.pack('<i', len(w) // 2) + w


def ident(name):
    return b'\x07' + ss(name)


def boolean(v):
    return b'\x09' if v else b'\x08'


def set_(*names):
    return b'\x0b' + b''.join(ss(n) for n in names) + b'\x00'


def binary(payload):
    return b'\x0a' + struct.pack('<i', len(payload)) + payload


def points(*pts, count=None):
    c = len(pts) if count is None else count
    return binary(struct.pack('<i', c) + b''.join(struct.pack('<ii', x, y) for x, y in pts))


def bmp(width, height, rgb=(255, 255, 255)):
    row = (bytes([rgb[2], rgb[1], rgb[0]]) * width)
    row += b'\0' * ((4 - len(row) % 4) % 4)
    pixels = row * height
    header = b'BM' + struct.pack('<IHHI', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    return header + info + pixels


def jpeg(width, height):
    """A greyscale baseline JPEG whose scan holds no data (decoders fill the picture grey): what a
    picture of any size costs in a document is this header."""
    dqt = b'\xff\xdb' + struct.pack('>H', 67) + b'\x00' + bytes([1] * 64)
    sof = b'\xff\xc0' + struct.pack('>HBHHB', 11, 8, height, width, 1) + b'\x01\x11\x00'
    one_code = bytes([1] + [0] * 15) + b'\x00'  # a single code of one bit for symbol 0
    dht = b'\xff\xc4' + struct.pack('>H', 20) + b'\x00' + one_code
    dht += b'\xff\xc4' + struct.pack('>H', 20) + b'\x10' + one_code
    sos = b'\xff\xda' + struct.pack('>HB', 8, 1) + b'\x01\x00' + b'\x00\x3f\x00'
    return b'\xff\xd8' + dqt + sof + dht + sos + b'\xff\xd9'


def picture(cls, data):
    return binary(ss(cls) + struct.pack('<i', len(data)) + data)


def record(*props, header=b'TPF0' + ss('TGraphStreamableObject') + ss('')):
    body = b''
    for name, value in props:
        body += ss(name) + value
    return header + body + b'\x00\x00'


def entry(cls, rec):
    name = cls.encode('ascii')
    return struct.pack('<i', len(name) + 1) + name + b'\x00' + rec


def document(*entries, count=None):
    n = len(entries) if count is None else count
    return b'0.GS' + struct.pack('<i', n) + b''.join(entries)


def node(cls, id_, left, top, width, height, *before_bounds):
    props = [('ID', integer(id_))] if id_ is not None else []
    props += list(before_bounds)
    return entry(cls, record(*props, ('G.Left', integer(left)), ('G.Top', integer(top)),
                             ('G.Width', integer(width)), ('G.Height', integer(height))))


def link_dump(id_, pts):
    """The dump line of a link at the defaults of every property but its identifier and points."""
    return json.dumps({
        'class': 'TGraphLink', 'id': id_, 'kind': 'link', 'text': '', 'hint': '', 'visible': True, 'tag': 0,
        'options': ['goLinkable', 'goSelectable', 'goShowCaption'],
        'pen': {'color': 0, 'width': 1, 'style': 'psSolid', 'mode': 'pmCopy'},
        'brush': {'color': 0xFFFFFF, 'style': 'bsSolid'}, 'parentFont': True,
        'font': {'name': 'Tahoma', 'height': -11, 'charset': 1, 'color': 0xFF000008, 'style': [],
                 'pitch': 'fpDefault', 'orientation': 0, 'quality': 'fqDefault'},
        'hasCustomData': False, 'points': [list(p) for p in pts], 'source': None, 'target': None,
        'beginStyle': 'lsNone', 'beginSize': 6, 'endStyle': 'lsArrow', 'endSize': 6, 'linkOptions': [],
        'textPosition': -1, 'textSpacing': 0}, separators=(',', ':'))


def dump(*lines):
    return ('{"objects":[\n' + ',\n'.join(lines) + '\n]}\n').encode('ascii')


def write(case, data, name='input.fpd'):
    folder = os.path.join(HERE, case)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def main():
    # The worked example of the format: 116 bytes.
    worked = document(node('TRectangularNode', 1, 10, 20, 40, 100, ('G.Text', string('卧'))))
    assert len(worked) == 116
    write('worked_example', worked)

    # Every value kind and every class, written as the writer writes them (round trip is exact).
    every = document(
        entry('TRectangularNode', record(
            ('ID', integer(1)), ('G.Text', string('ab卧')), ('G.Hint', string('x' * 300)),
            ('G.Brush.Color', ident('clYellow')), ('G.Brush.Style', ident('bsCross')),
            ('G.Pen.Color', integer(0x123456)), ('G.Pen.Mode', ident('pmXor')),
            ('G.Pen.Style', ident('psDash')), ('G.Pen.Width', integer(300)),
            ('G.Font.Charset', ident('GB2312_CHARSET')), ('G.Font.Color', ident('clRed')),
            ('G.Font.Height', integer(-40000)), ('G.Font.Name', string('宋体')),
            ('G.Font.Orientation', integer(900)), ('G.Font.Pitch', ident('fpFixed')),
            ('G.Font.Style', set_('fsBold', 'fsStrikeOut')), ('G.Font.Quality', ident('fqClearType')),
            ('G.ParentFont', boolean(False)), ('G.Options', set_('goLinkable')),
            ('G.Visible', boolean(False)), ('G.Tag', integer(-7)),
            ('G.Left', integer(-5)), ('G.Top', integer(0)), ('G.Width', integer(70000)),
            ('G.Height', integer(50)), ('G.Alignment', ident('taLeftJustify')),
            ('G.Layout', ident('tlBottom')), ('G.Margin', integer(0)),
            ('G.Background.Data', picture('TBitmap', bmp(3, 2, (10, 20, 30)))),
            ('G.NodeOptions', set_()), ('G.BackgroundMargins', integer(1) + integer(2) + integer(300) + integer(-4)))),
        entry('TEllipticNode', record(('ID', integer(2)), ('G.Left', integer(100)), ('G.Top', integer(100)),
                                      ('G.Width', integer(40)), ('G.Height', integer(40)),
                                      ('G.Background.Data', picture('TBitmap', b'')))),
        *[entry(c, record(('ID', integer(i)), ('G.Left', integer(0)), ('G.Top', integer(200)),
                          ('G.Width', integer(30)), ('G.Height', integer(30))))
          for i, c in enumerate(['TRoundRectangularNode', 'TTriangularNode', 'TRhomboidalNode',
                                 'TPentagonalNode', 'THexagonalNode', 'TFPImageNode', 'TFPTextBoxNode'], 3)],
        entry('TGraphLink', record(
            ('ID', integer(10)), ('G.Text', string('link')), ('G.BeginStyle', ident('lsCircle')),
            ('G.BeginSize', integer(200)), ('G.EndStyle', ident('lsDiamond')), ('G.EndSize', integer(0)),
            ('G.LinkOptions', set_('gloFixedStartPoint', 'gloFixedBreakPoints')),
            ('G.TextPosition', integer(1)), ('G.TextSpacing', integer(-3)),
            ('G.Source', integer(1)), ('G.Target', integer(2)),
            ('G.BreakPoints', points((30, 45), (60, 300), (120, 120))))),
        entry('TWallLine', record(
            ('ID', integer(11)), ('G.Pen.Color', ident('clBlack')), ('G.Pen.Width', integer(1)),
            ('G.Options', set_('goSelectable')), ('G.EndStyle', ident('lsNone')),
            ('G.BreakPoints', points((0, 0), (500, 0))))),
        entry('TGraphLink', record(('ID', integer(12)))),
    )
    write('every_property', every)

    # Rooms and areas (fpdtool areas): two rooms 4 m x 4 m inside 8-unit walls sharing a wall with a
    # door gap, a window on the living room's south wall, a room name outside every wall, and the
    # walls drawn as separate lines (the outer ring) and as one polyline (the partition's halves).
    def wall(id_, width, *pts):
        return entry('TWallLine', record(
            ('ID', integer(id_)), ('G.Pen.Color', ident('clBlack')), ('G.Pen.Width', integer(width)),
            ('G.Options', set_('goSelectable')), ('G.EndStyle', ident('lsNone')), ('G.BreakPoints', points(*pts))))

    def room_name(id_, text, x, y):
        return node('TFPTextBoxNode', id_, x - 50, y - 20, 100, 40, ('G.Text', string(text)))

    write('areas_two_rooms', document(
        wall(1, 8, (0, 0), (416, 0), (416, 208)),
        wall(2, 8, (416, 208), (0, 208), (0, 0)),
        wall(3, 8, (208, 0), (208, 80)),
        wall(4, 8, (208, 208), (208, 130)),
        room_name(5, '主卧', 100, 100),
        room_name(6, '客厅', 300, 100),
        room_name(7, '阳台', 600, 100),
        node('TFPImageNode', 8, 300, 202, 45, 12, ('G.Hint', string('平窗(小)'))),
    ))

    # Older writers: legacy link properties, top-level Left/Top/Tag, no points but both ends hooked.
    write('legacy_link', document(
        node('TRectangularNode', 1, 0, 0, 40, 40),
        node('TRectangularNode', 2, 200, 0, 40, 40),
        entry('TGraphLink', record(('ID', integer(3)), ('Left', integer(5)), ('Top', integer(6)),
                                   ('Tag', integer(7)), ('G.FromNode', integer(1)), ('G.ToNode', integer(2)),
                                   ('G.Kind', ident('LKUNDIRECTED')), ('G.ArrowSize', integer(255)))),
        entry('TGraphLink', record(('ID', integer(4)), ('G.Kind', ident('lkBidirected')),
                                   ('G.BreakPoints', points((0, 100), (50, 100))))),
    ))

    # Two nodes with the same identifier, a record without one, and a link hooked by identifier.
    write('id_clash', document(
        node('TRectangularNode', 5, 0, 0, 40, 40),
        node('TRectangularNode', 5, 100, 0, 40, 40),
        node('TRectangularNode', None, 200, 0, 40, 40),
        entry('TGraphLink', record(('ID', integer(0)), ('G.Source', integer(5)),
                                   ('G.BreakPoints', points((10, 10), (300, 300))))),
    ))

    # A link end naming an identifier no object has.
    write('unknown_end', document(
        node('TRectangularNode', 1, 0, 0, 40, 40),
        entry('TGraphLink', record(('ID', integer(2)), ('G.Source', integer(99)), ('G.Target', integer(1)),
                                   ('G.BreakPoints', points((0, 100), (20, 20))))),
    ))

    # Merging: a base with identifiers 1, 2, 3 and the same document added again.
    base = document(
        node('TRectangularNode', 1, 10, 10, 40, 40),
        node('TRectangularNode', 2, 110, 10, 40, 40),
        entry('TGraphLink', record(('ID', integer(3)), ('G.Source', integer(1)), ('G.Target', integer(2)),
                                   ('G.BreakPoints', points((30, 30), (130, 30))))),
    )
    write('merge_clash', base)
    write('merge_clash', base, 'add.fpd')

    # Application data the engine does not interpret: kept byte for byte.
    write('custom_data', document(entry('TRectangularNode', record(
        ('ID', integer(1)), ('G.HasCustomData', boolean(True)), ('G.Left', integer(1)), ('G.Top', integer(2)),
        ('G.Width', integer(30)), ('G.Height', integer(30)),
        ('G.CustomData', binary(struct.pack('<i', 5) + b'\x00\xffabc'))))))

    # A point count above its payload: the points the payload does not reach are (0, 0), and the
    # link saves back with all of them.
    short = ((10, 20), (300, 40))
    write('short_points', document(entry('TGraphLink', record(('ID', integer(1)),
                                                             ('G.BreakPoints', points(*short, count=3))))))
    write('short_points', document(entry('TGraphLink', record(('ID', integer(1)),
                                                             ('G.BreakPoints', points(*short, (0, 0)))))),
          'expected.fpd')
    write('short_points', dump(link_dump(1, [*short, (0, 0)])), 'expected.json')

    # Documented failures, one fixture each.
    good = node('TRectangularNode', 1, 0, 0, 40, 40)
    rect = lambda *p: document(entry('TRectangularNode', record(('ID', integer(1)), *p)))
    write('err_signature', b'0.GX' + worked[4:])
    write('err_record_signature', document(entry('TRectangularNode', b'TPF1' + record()[4:])))
    write('err_property_path', rect(('G.Foo.Bar', integer(1))))
    write('err_unknown_property', rect(('G.Foo', integer(1))))
    write('err_value_kind', rect(('G.Visible', string('yes'))))
    write('err_enum_member', rect(('G.Alignment', ident('taMiddle'))))
    write('err_color_name', rect(('G.Brush.Color', ident('clPlaid'))))
    write('err_source_int64', document(entry('TGraphLink', record(('ID', integer(1)), ('G.Source', integer(2**31))))))
    write('err_truncated_value', rect()[:-2] + ss('G.Left') + b'\x04\x01')
    write('err_truncated_entry', document(good, count=2) + struct.pack('<i', 17) + b'TRect')
    write('err_class_not_found', document(good, entry('TCloudNode', record(('ID', integer(2))))))
    write('err_bitmap', rect(('G.Background.Data', picture('TBitmap', b'BMnot a bitmap at all'))))
    # Hostile lengths: each claims far more than the file holds.
    write('err_hostile_list_count', document(good, count=0x7FFFFFFF))
    write('err_hostile_wstring', rect(('G.Text', b'\x12' + struct.pack('<i', 0x40000000) + b'ab')))
    lying = record(('ID', integer(1)), ('G.BreakPoints', points((1, 2), count=0x10000000)))
    write('err_hostile_points', document(entry('TGraphLink', lying)))
    write('err_hostile_custom_data', rect(('G.HasCustomData', boolean(True)),
                                          ('G.CustomData', binary(struct.pack('<i', 0x7FFFFFF0) + b'xy'))))
    write('err_hostile_binary', rect(('G.Background.Data', b'\x0a' + struct.pack('<i', 0x7FFFFFFF) + b'\x07TBitmap')))
    write('err_class_name_field', b'0.GS' + struct.pack('<ii', 1, 1000) + b'T' * 1000)
    negative = record(('ID', integer(1)), ('G.BreakPoints', binary(struct.pack('<i', -1))))
    write('err_negative_points', document(entry('TGraphLink', negative)))

    # Values beyond the read limits, each from a small document that made the 32-bit geometry
    # overflow (while loading, or while exporting) or asked the export for hundreds of megabytes.
    edge = 2**28 - 1
    far_link = lambda *p: document(entry('TGraphLink', record(
        ('ID', integer(1)), *p, ('G.BreakPoints', points((-edge, -edge), (edge, edge))))))
    far_node = lambda *p: document(node('TRectangularNode', 1, edge, edge, edge, edge, *p))
    write('err_pen_width_range', far_link(('G.Pen.Width', integer(2**31 - 1)), ('G.BeginStyle', ident('lsCircle'))))
    write('err_margin_range', far_node(('G.Text', string('卧室')), ('G.Margin', integer(2**31 - 1))))
    write('err_text_spacing_range', far_link(('G.Text', string('走廊')), ('G.TextSpacing', integer(2**31 - 1))))
    write('err_font_height_range', document(entry('TGraphLink', record(
        ('ID', integer(1)), ('G.Text', string('门')), ('G.Font.Height', integer(-10**6)), ('G.ParentFont', boolean(False)),
        ('G.BreakPoints', points((0, 0), (3000, 0)))))))
    write('err_background_margins_range', document(node(
        'TRectangularNode', 1, 0, 0, 5000, 5000, ('G.Background.Data', picture('TBitmap', bmp(2, 2))),
        ('G.BackgroundMargins', integer(0) + integer(0) + integer(-2**31 + 1) + integer(0)))))
    # A tiny picture, then one whose header alone claims the rest of the budget and four bytes more.
    write('err_picture_budget', document(
        node('TFPImageNode', 1, 0, 0, 40, 40, ('G.Background.Data', picture('TJPEGImage', jpeg(1, 1)))),
        node('TFPImageNode', 2, 50, 0, 40, 40, ('G.Background.Data', picture('TJPEGImage', jpeg(8192, 8192))))))

    # Loads, but its picture would be wider than an export may be: export refuses it and writes nothing.
    write('export_too_wide', document(node('TRectangularNode', 1, 0, 0, 20000, 40)))
    write('export_too_wide', b'The picture would be 20001 x 41 pixels; at most 16384 x 16384 and 256 MB of pixels '
                             b'can be exported\n', 'expected_export_error.txt')

if __name__ == '__main__':
    main()
