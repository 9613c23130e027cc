#!/usr/bin/env python3
"""Draws Lindavar's icon and writes it as lindavar.ico (one 32 x 32 image, 32 bits with alpha).

The drawing: a sheet of paper with lines of text (the hosts file) and a red stop sign over its
lower right corner (a blocked address). Shapes are sampled 8 x 8 times per pixel for smooth
edges. Run it from anywhere; it writes next to itself unless given an output path.
"""

import math
import os
import struct
import sys

SIZE = 32
SUBSAMPLES = 8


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


def render():
    """Rows of (b, g, r, a) tuples, top row first."""
    rows = []
    n = SUBSAMPLES
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied sums
            for sy in range(n):
                for sx in range(n):
                    x = px + (sx + 0.5) / n
                    y = py + (sy + 0.5) / n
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


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), 'lindavar.ico')
    data = ico_bytes(render())
    assert len(data) == 4286, len(data)
    with open(out, 'wb') as f:
        f.write(data)
    print(f'{out}: {len(data)} bytes')


if __name__ == '__main__':
    main()
