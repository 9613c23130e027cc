#!/usr/bin/env python3
"""Draws Lindavar's icon and writes it as lindavar.ico (one 32 x 32 image, 32 bits with alpha).

The drawing: a sheet of paper with lines of text (the hosts file) and a red stop sign over its
lower right corner (a blocked address). Shapes are sampled 8 x 8 times per pixel for smooth
edges. Run it from anywhere; it writes next to itself unless given an output path.

With --desktop FOLDER it writes the Linux desktop's icons instead: the same drawing as
lindavar-SIZE.png for each size of DESKTOP_SIZES and as lindavar.svg. The output is the same
at every run, byte for byte.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 32
SUBSAMPLES = 8
DESKTOP_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def inside_rounded_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_folded_sheet(x, y):
    # A page with its upper right corner folded over.
    left, top, right, bottom, fold = 4.0, 2.0, 24.0, 29.0, 6.0
    if not inside_rounded_rect(x, y, left, top, right, bottom, 1.5):
        return False
    return (x - (right - fold)) + (top - y) <= 0 or x < right - fold


def sheet_colour(x, y):
    """Colour (r, g, b, a) of the page layer at a point, or None outside it."""
    if not inside_folded_sheet(x, y):
        return None
    edge = not inside_folded_sheet(x - 1.0, y) or not inside_folded_sheet(x + 1.0, y) \
        or not inside_folded_sheet(x, y - 1.0) or not inside_folded_sheet(x, y + 1.0)
    if edge:
        return (70, 90, 120, 255)
    # The folded corner: a small triangle in a darker grey.
    if x >= 18.0 and y <= 8.0 and (x - 18.0) <= (y - 2.0):
        return (190, 200, 215, 255)
    # Lines of text: short bars in blue-grey, the first one darker like an address.
    for row, (start, end) in enumerate([(7, 15), (7, 20), (7, 18), (7, 21), (7, 13)]):
        line_top = 10.0 + row * 3.5
        if line_top <= y <= line_top + 1.5 and start <= x <= end:
            return (40, 80, 160, 255) if row == 0 else (120, 140, 170, 255)
    return (250, 250, 252, 255)


def stop_colour(x, y):
    """Colour of the stop sign at a point, or None outside it."""
    cx, cy, outer, ring = 22.5, 22.5, 8.5, 2.2
    d = math.hypot(x - cx, y - cy)
    if d > outer:
        return None
    if d > outer - 0.9:
        return (140, 0, 0, 255)  # a dark rim keeps the sign apart from the page
    if d > outer - ring:
        return (220, 30, 30, 255)
    # The bar from upper left to lower right, inside the ring.
    if abs((x - cx) - (y - cy)) / math.sqrt(2) <= 1.3:
        return (220, 30, 30, 255)
    return (255, 255, 255, 230)


def over(top, bottom):
    """Porter-Duff 'over' for straight-alpha colours."""
    ta, ba = top[3] / 255.0, bottom[3] / 255.0
    a = ta + ba * (1 - ta)
    if a == 0:
        return (0.0, 0.0, 0.0, 0.0)
    rgb = [(top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], a * 255.0)


def render(size=SIZE):
    """Rows of (b, g, r, a) tuples, top row first, the drawing scaled to size x size."""
    rows = []
    n = SUBSAMPLES
    unit = SIZE / size  # drawing units per pixel
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied sums
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) * unit
                    y = (py + (sy + 0.5) / n) * unit
                    colour = (0.0, 0.0, 0.0, 0.0)
                    sheet = sheet_colour(x, y)
                    if sheet:
                        colour = over(sheet, colour)
                    stop = stop_colour(x, y)
                    if stop:
                        colour = over(stop, colour)
                    alpha = colour[3] / 255.0
                    for i in range(3):
                        acc[i] += colour[i] * alpha
                    acc[3] += colour[3]
            a = acc[3] / (n * n)
            if a < 0.5:
                row.append((0, 0, 0, 0))
                continue
            scale = 255.0 / a / (n * n)
            r, g, b = (min(255, round(acc[i] * scale)) for i in range(3))
            row.append((b, g, r, min(255, round(a))))
        rows.append(row)
    return rows


def ico_bytes(rows):
    # BITMAPINFOHEADER: the height counts the colour image and the AND mask together.
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        for b, g, r, a in row:
            pixels += bytes((b, g, r, a))
    mask = bytearray()
    for row in reversed(rows):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack('>I', bits)  # 32 pixels a row: exactly 4 bytes, no padding
    image = header + pixels + mask
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def png_bytes(rows):
    """A PNG of 8-bit RGBA, no filter, fixed compression: the same bytes for the same rows."""
    size = len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for b, g, r, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    header = struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
            chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def svg_text():
    """The same shapes as the sampled drawing, in the 32 x 32 units it is drawn in."""
    rows = []
    for row, (start, end) in enumerate([(7, 15), (7, 20), (7, 18), (7, 21), (7, 13)]):
        colour = '#2850a0' if row == 0 else '#788caa'
        rows.append(f'  <rect x="{start}" y="{10 + row * 3.5:g}" width="{end - start}" '
                    f'height="1.5" fill="{colour}"/>')
    # The bar from upper left to lower right of the sign, 2.6 wide, inside the ring.
    return '\n'.join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">',
        '  <path d="M5.5 2.5 H17.5 L23.5 8.5 V27.5 A1 1 0 0 1 22.5 28.5 H5.5 '
        'A1 1 0 0 1 4.5 27.5 V3.5 A1 1 0 0 1 5.5 2.5 Z" fill="#fafafc" stroke="#465a78"/>',
        '  <path d="M18 2.5 V8 H23.5 Z" fill="#bec8d7"/>',
        *rows,
        '  <circle cx="22.5" cy="22.5" r="6.3" fill="#ffffff" fill-opacity="0.9"/>',
        '  <circle cx="22.5" cy="22.5" r="6.95" fill="none" stroke="#dc1e1e" '
        'stroke-width="1.3"/>',
        '  <circle cx="22.5" cy="22.5" r="8.05" fill="none" stroke="#8c0000" '
        'stroke-width="0.9"/>',
        '  <path d="M18.05 18.05 L26.95 26.95" stroke="#dc1e1e" stroke-width="2.6"/>',
        '</svg>',
        '',
    ])


def write_desktop_icons(folder):
    os.makedirs(folder, exist_ok=True)
    for size in DESKTOP_SIZES:
        path = os.path.join(folder, f'lindavar-{size}.png')
        with open(path, 'wb') as f:
            f.write(png_bytes(render(size)))
        print(f'{path}: {size} x {size}')
    path = os.path.join(folder, 'lindavar.svg')
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write(svg_text())
    print(f'{path}: scalable')


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--desktop':
        write_desktop_icons(sys.argv[2])
        return
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), 'lindavar.ico')
    data = ico_bytes(render())
    assert len(data) == 4286, len(data)
    with open(out, 'wb') as f:
        f.write(data)
    print(f'{out}: {len(data)} bytes')


if __name__ == '__main__':
    main()
