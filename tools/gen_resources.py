#!/usr/bin/env python3
"""Draws Bixo's pictures, sounds, icons and button strips.

Writes the binary assets into res/art/, the resource statements that name
them into res/art.rc, and the bar layout of the level pictures into
res/art/geometry.json and tests/e2e/art_geometry.h, so that screenshot tests
can sample one pixel per bar.

Only the standard library is used, and nothing depends on time, locale or
randomness: every run writes the same bytes.

Drawing works on signed distance functions: each shape answers the signed
distance (in pixels, negative inside) of a pixel centre to its outline, and
the pixel's coverage is that distance clamped to a one-pixel ramp.  That is
the exact box-filter coverage for straight edges and very close to it for
the curves drawn here, so outlines come out anti-aliased while the inside of
every shape keeps its exact colour (the tests count white bars by colour).
"""

import json
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART_DIR = os.path.join(ROOT, "res", "art")
ART_RC = os.path.join(ROOT, "res", "art.rc")
RESOURCE_H = os.path.join(ROOT, "res", "resource.h")
GEOMETRY_JSON = os.path.join(ART_DIR, "geometry.json")
GEOMETRY_H = os.path.join(ROOT, "tests", "e2e", "art_geometry.h")

WHITE = (255, 255, 255)
GREY = (128, 128, 128)
BLACK = (0, 0, 0)

# The wireless panel makes this colour transparent; no strip pixel may have it.
PANEL_KEY_COLOUR = (11, 0, 11)


# --------------------------------------------------------------------------
# Shapes
# --------------------------------------------------------------------------

class Shape:
    """A signed distance function with a bounding box (x0, y0, x1, y1)."""

    def __init__(self, sd, box):
        self.sd = sd
        self.box = box


def circle(cx, cy, r):
    def sd(x, y):
        return math.hypot(x - cx, y - cy) - r
    return Shape(sd, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    # First-order distance (value over gradient length): exact on the
    # outline, which is all the coverage ramp needs.
    def sd(x, y):
        u = (x - cx) / rx
        v = (y - cy) / ry
        q = math.hypot(u, v)
        if q < 1e-9:
            return -min(rx, ry)
        gx = u / (rx * q)
        gy = v / (ry * q)
        return (q - 1.0) / math.hypot(gx, gy)
    return Shape(sd, (cx - rx, cy - ry, cx + rx, cy + ry))


def rrect(x0, y0, x1, y1, r):
    """Rectangle [x0, x1] x [y0, y1] with corner radius r."""
    cx = (x0 + x1) / 2.0
    cy = (y0 + y1) / 2.0
    hx = (x1 - x0) / 2.0 - r
    hy = (y1 - y0) / 2.0 - r

    def sd(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        inside = min(max(qx, qy), 0.0)
        return outside + inside - r
    return Shape(sd, (x0, y0, x1, y1))


def _segment_distance(x, y, ax, ay, bx, by):
    dx = bx - ax
    dy = by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else ((x - ax) * dx + (y - ay) * dy) / length2
    t = min(max(t, 0.0), 1.0)
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def segment(ax, ay, bx, by, width):
    """A stroke of the given width with round caps."""
    h = width / 2.0

    def sd(x, y):
        return _segment_distance(x, y, ax, ay, bx, by) - h
    return Shape(sd, (min(ax, bx) - h, min(ay, by) - h,
                      max(ax, bx) + h, max(ay, by) + h))


def polyline(points, width):
    return union(*[segment(a[0], a[1], b[0], b[1], width)
                   for a, b in zip(points, points[1:])])


def polygon(points):
    n = len(points)

    def sd(x, y):
        best = float("inf")
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            best = min(best, _segment_distance(x, y, ax, ay, bx, by))
            if (ay > y) != (by > y):
                if x < ax + (y - ay) * (bx - ax) / (by - ay):
                    inside = not inside
        return -best if inside else best
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(sd, (min(xs), min(ys), max(xs), max(ys)))


def arc(cx, cy, r, a0, a1, width):
    """A stroke along a circle from angle a0 to a1 (degrees, clockwise on
    screen since y points down, 0 = right), with round caps."""
    h = width / 2.0
    start = math.radians(a0)
    span = math.radians(a1 - a0)
    ends = [(cx + r * math.cos(a), cy + r * math.sin(a))
            for a in (start, start + span)]

    def sd(x, y):
        ang = (math.atan2(y - cy, x - cx) - start) % (2.0 * math.pi)
        if ang <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - h
        return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - h
    return Shape(sd, (cx - r - h, cy - r - h, cx + r + h, cy + r + h))


def union(*shapes):
    def sd(x, y):
        return min(s.sd(x, y) for s in shapes)
    return Shape(sd, (min(s.box[0] for s in shapes),
                      min(s.box[1] for s in shapes),
                      max(s.box[2] for s in shapes),
                      max(s.box[3] for s in shapes)))


def subtract(shape, hole):
    def sd(x, y):
        return max(shape.sd(x, y), -hole.sd(x, y))
    return Shape(sd, shape.box)


def grow(shape, d):
    """Grows the shape by d pixels, which also rounds its corners."""
    def sd(x, y):
        return shape.sd(x, y) - d
    b = shape.box
    return Shape(sd, (b[0] - d, b[1] - d, b[2] + d, b[3] + d))


def outline(shape, width):
    """A stroke of the given width centred on the shape's outline."""
    h = width / 2.0

    def sd(x, y):
        return abs(shape.sd(x, y)) - h
    b = shape.box
    return Shape(sd, (b[0] - h, b[1] - h, b[2] + h, b[3] + h))


def place(shape, scale, dx, dy):
    """The shape drawn `scale` times larger with its origin moved to (dx, dy)."""
    def sd(x, y):
        return shape.sd((x - dx) / scale, (y - dy) / scale) * scale
    b = shape.box
    return Shape(sd, (b[0] * scale + dx, b[1] * scale + dy,
                      b[2] * scale + dx, b[3] * scale + dy))


# --------------------------------------------------------------------------
# Canvas
# --------------------------------------------------------------------------

class Canvas:
    """Straight (not premultiplied) RGBA pixels, channels 0..255 as floats."""

    def __init__(self, width, height, colour=BLACK, alpha=0.0):
        self.width = width
        self.height = height
        n = width * height
        self.rgb = [list(map(float, colour)) for _ in range(n)]
        self.alpha = [float(alpha)] * n

    def paint(self, shape, colour):
        """Paints the shape over the canvas, anti-aliased."""
        x0 = max(int(math.floor(shape.box[0])) - 1, 0)
        y0 = max(int(math.floor(shape.box[1])) - 1, 0)
        x1 = min(int(math.ceil(shape.box[2])) + 1, self.width)
        y1 = min(int(math.ceil(shape.box[3])) + 1, self.height)
        for y in range(y0, y1):
            py = y + 0.5
            for x in range(x0, x1):
                cover = 0.5 - shape.sd(x + 0.5, py)
                if cover <= 0.0:
                    continue
                i = y * self.width + x
                if cover >= 1.0:
                    self.rgb[i] = [float(c) for c in colour]
                    self.alpha[i] = 255.0
                    continue
                da = self.alpha[i] / 255.0
                out = cover + da * (1.0 - cover)
                dst = self.rgb[i]
                self.rgb[i] = [(c * cover + d * da * (1.0 - cover)) / out
                               for c, d in zip(colour, dst)]
                self.alpha[i] = out * 255.0

    def copy(self):
        other = Canvas.__new__(Canvas)
        other.width = self.width
        other.height = self.height
        other.rgb = list(self.rgb)      # paint() replaces pixels, never edits
        other.alpha = list(self.alpha)
        return other

    def pixel(self, x, y):
        i = y * self.width + x
        r, g, b = (_byte(c) for c in self.rgb[i])
        a = _byte(self.alpha[i])
        if a == 0:
            r = g = b = 0
        return r, g, b, a

    def rows(self):
        for y in range(self.height):
            yield [self.pixel(x, y) for x in range(self.width)]


def _byte(v):
    return min(max(int(math.floor(v + 0.5)), 0), 255)


# --------------------------------------------------------------------------
# File formats
# --------------------------------------------------------------------------

def _png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(
        ">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(canvas):
    """8-bit RGBA PNG (colour type 6), no interlace."""
    raw = bytearray()
    for row in canvas.rows():
        raw.append(0)  # filter: none
        for px in row:
            raw.extend(px)
    header = struct.pack(">IIBBBBB", canvas.width, canvas.height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", header)
            + _png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + _png_chunk(b"IEND", b""))


def _bgr_rows_bottom_up(canvas):
    data = bytearray()
    stride = (canvas.width * 3 + 3) & ~3
    for y in range(canvas.height - 1, -1, -1):
        row = bytearray()
        for x in range(canvas.width):
            r, g, b, _ = canvas.pixel(x, y)
            row.extend((b, g, r))
        row.extend(b"\0" * (stride - len(row)))
        data.extend(row)
    return bytes(data)


PIXELS_PER_METRE_96DPI = 3780


def encode_bmp(canvas, core_header=False):
    """24-bit bottom-up BMP, with the 12-byte BITMAPCOREHEADER or the
    40-byte BITMAPINFOHEADER."""
    pixels = _bgr_rows_bottom_up(canvas)
    if core_header:
        info = struct.pack("<IHHHH", 12, canvas.width, canvas.height, 1, 24)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height,
                           1, 24, 0, len(pixels), PIXELS_PER_METRE_96DPI,
                           PIXELS_PER_METRE_96DPI, 0, 0)
    offset = 14 + len(info)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0,
                              offset)
    return file_header + info + pixels


def _and_mask(canvas):
    """1-bit mask rows, bottom-up, 32-bit aligned: 1 where transparent."""
    stride = ((canvas.width + 31) // 32) * 4
    data = bytearray()
    for y in range(canvas.height - 1, -1, -1):
        row = bytearray(stride)
        for x in range(canvas.width):
            if canvas.pixel(x, y)[3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        data.extend(row)
    return bytes(data)


def encode_ico(images):
    """An icon file from (canvas, bits per pixel) pairs; 32-bit images keep
    their alpha, 24-bit ones are cut out by the mask alone."""
    entries = []
    blobs = []
    for canvas, bpp in images:
        if bpp == 32:
            xor = bytearray()
            for y in range(canvas.height - 1, -1, -1):
                for x in range(canvas.width):
                    r, g, b, a = canvas.pixel(x, y)
                    xor.extend((b, g, r, a))
            xor = bytes(xor)
        else:
            xor = _bgr_rows_bottom_up(canvas)
        mask = _and_mask(canvas)
        header = struct.pack("<IiiHHIIiiII", 40, canvas.width,
                             canvas.height * 2, 1, bpp, 0,
                             len(xor) + len(mask), 0, 0, 0, 0)
        blobs.append(header + xor + mask)
        entries.append((canvas.width, canvas.height, bpp))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for (w, h, bpp), blob in zip(entries, blobs):
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, bpp,
                           len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    return bytes(out)


def _riff_chunk(kind, data):
    pad = b"\0" if len(data) % 2 else b""
    return kind + struct.pack("<I", len(data)) + data + pad


def encode_wav(frames, channels, rate, bits, info):
    """PCM WAVE; frames hold one signed integer sample per channel."""
    width = bits // 8
    data = bytearray()
    for frame in frames:
        for sample in frame:
            data += (sample & ((1 << bits) - 1)).to_bytes(width, "little")
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * width,
                      channels * width, bits)
    info_body = b"INFO" + b"".join(
        _riff_chunk(key, text) for key, text in info)
    body = (b"WAVE" + _riff_chunk(b"fmt ", fmt) + _riff_chunk(b"data", data)
            + _riff_chunk(b"LIST", info_body))
    return b"RIFF" + struct.pack("<I", len(body)) + body


# --------------------------------------------------------------------------
# The on-screen displays (355 x 105)
# --------------------------------------------------------------------------

PLATE_WIDTH = 355
PLATE_NARROW_WIDTH = 278
PLATE_HEIGHT = 105
PLATE_RADIUS = 7

# Twelve bars, bottom-aligned and rising from left to right.  Their edges sit
# on whole pixels so that every bar has solid columns of its exact colour;
# the odd width gives each bar one middle column.
BAR_COUNT = 12
BAR_LEFT = 130
BAR_PITCH = 17
BAR_WIDTH = 11
BAR_BOTTOM = 79          # first row below the bars
BAR_MIN_HEIGHT = 10
BAR_HEIGHT_STEP = 4
BAR_CORNER = 2.0
BAR_SAMPLE_Y = BAR_BOTTOM - BAR_MIN_HEIGHT // 2   # inside every bar


def bar_box(i):
    x0 = BAR_LEFT + i * BAR_PITCH
    height = BAR_MIN_HEIGHT + i * BAR_HEIGHT_STEP
    return x0, BAR_BOTTOM - height, x0 + BAR_WIDTH, BAR_BOTTOM


def bar_centre_x(i):
    return BAR_LEFT + i * BAR_PITCH + BAR_WIDTH // 2


def plate(width):
    """An opaque black plate with round, anti-aliased corners."""
    canvas = Canvas(width, PLATE_HEIGHT)
    canvas.paint(rrect(0, 0, width, PLATE_HEIGHT, PLATE_RADIUS), BLACK)
    return canvas


# The symbol on the left of a level display: drawn around (0, 0), then
# scaled and centred on this point.
GLYPH_X = 62.0
GLYPH_Y = 52.0
GLYPH_SCALE = 1.15


def on_plate(shape):
    return place(shape, GLYPH_SCALE, GLYPH_X, GLYPH_Y)


def speaker_shape():
    body = rrect(-34, -10, -20, 10, 2.0)
    cone = grow(polygon([(-21, -9.5), (-5.5, -22.5), (-5.5, 22.5),
                         (-21, 9.5)]), 1.5)
    return on_plate(union(body, cone))


SPEAKER_WAVE_RADII = (12.0, 21.5, 31.0)


def speaker_waves(count):
    return on_plate(union(*[arc(-7.0, 0.0, r, -48, 48, 4.5)
                            for r in SPEAKER_WAVE_RADII[:count]]))


def mute_sign():
    cx = 18.0
    r = 13.0
    ring = outline(circle(cx, 0.0, r), 4.0)
    d = r * math.sqrt(0.5)
    slash = segment(cx - d, -d, cx + d, d, 4.0)
    return on_plate(union(ring, slash))


def sun_shape(ray_length):
    inner = 16.5
    rays = []
    for k in range(8):
        a = math.radians(k * 45.0 - 90.0)
        c, s = math.cos(a), math.sin(a)
        rays.append(segment(inner * c, inner * s, (inner + ray_length) * c,
                            (inner + ray_length) * s, 4.5))
    return on_plate(union(circle(0.0, 0.0, 10.5), *rays))


SHORT_RAYS = 4.5
LONG_RAYS = 13.0


def symbol_plate(symbols):
    """The plate with the symbol(s) on the left, shared by a set's levels."""
    canvas = plate(PLATE_WIDTH)
    for shape, colour in symbols:
        canvas.paint(shape, colour)
    return canvas


def level_picture(base, lit_bars):
    """A display picture: the symbol plate and 12 bars, the first lit_bars
    white and the rest grey."""
    canvas = base.copy()
    for i in range(BAR_COUNT):
        x0, y0, x1, y1 = bar_box(i)
        canvas.paint(rrect(x0, y0, x1, y1, BAR_CORNER),
                     WHITE if i < lit_bars else GREY)
    return canvas


# Each picture set has one picture per level, 0 to 12; resource.h names
# them <set>_<level>.
LEVEL_COUNT = 13

SEPARATOR_TOP = 28
SEPARATOR_BOTTOM = 78    # inclusive
SEPARATOR_X_3G = 253
SEPARATOR_X_NO3G = 176


def backdrop(width, separator_x):
    canvas = plate(width)
    canvas.paint(rrect(separator_x, SEPARATOR_TOP, separator_x + 1,
                       SEPARATOR_BOTTOM + 1, 0.0), GREY)
    return canvas


# --------------------------------------------------------------------------
# Button strips: 256 x 64, four 64 x 64 frames
# --------------------------------------------------------------------------
# Icons are designed in a 64 x 64 box centred on (32, 32).

FRAME = 64


def icon_bluetooth():
    oval = ellipse(32, 32, 15.5, 21.5)
    rune = polyline([(24.5, 25), (39.5, 39), (32, 46.5), (32, 17.5),
                     (39.5, 25), (24.5, 39)], 3.2)
    return subtract(oval, rune)


def icon_wifi():
    top = (32.0, 25.0)
    legs = union(segment(32, 28.5, 25, 52, 3.2),
                 segment(32, 28.5, 39, 52, 3.2),
                 segment(27.4, 44, 36.6, 44, 2.6),
                 segment(22, 52, 42, 52, 3.2))
    emitter = circle(top[0], top[1], 3.6)
    waves = []
    for r in (9.0, 15.5):
        waves.append(arc(top[0], top[1], r, -42, 42, 3.2))
        waves.append(arc(top[0], top[1], r, 138, 222, 3.2))
    return union(legs, emitter, *waves)


def icon_3g():
    w = 4.0
    x3 = 20.0
    three = union(arc(x3, 25.5, 6.25, -165, 90, w),
                  arc(x3, 38.5, 6.75, -90, 165, w))
    xg = 43.0
    g = union(arc(xg, 32, 12.0, 0, 315, w),
              segment(xg + 3.0, 32, xg + 12.0, 32, w))
    return union(three, g)


def icon_aeroplane():
    fuselage = segment(32, 11, 32, 50.5, 6.5)
    wings = polygon([(32, 22.5), (55, 37), (55, 41.5), (32, 34.5),
                     (9, 41.5), (9, 37)])
    tail = polygon([(32, 44), (42.5, 51), (42.5, 54.5), (32, 52.5),
                    (21.5, 54.5), (21.5, 51)])
    return union(fuselage, grow(wings, 0.8), grow(tail, 0.8))


# Selected look: a thin white outline with curved corners along the frame.
FRAME_OUTLINE = outline(rrect(1.5, 1.5, FRAME - 1.5, FRAME - 1.5, 9.0), 1.6)


def button_strip(icon, colour):
    canvas = Canvas(4 * FRAME, FRAME, BLACK, 255.0)
    for f in range(4):
        canvas.paint(place(icon, 1.0, f * FRAME, 0), colour)
        if f in (1, 2):
            canvas.paint(place(FRAME_OUTLINE, 1.0, f * FRAME, 0), WHITE)
    return canvas


# The flight-mode "on" strip is stored with the 12-byte core header, the
# others with the 40-byte information header: the image button loads both.
STRIPS = [
    # name, file, icon, lit, stored with the core header
    ("IDB_FLYMODE_OFF", "flymode_off.bmp", icon_aeroplane, False, False),
    ("IDB_FLYMODE_ON", "flymode_on.bmp", icon_aeroplane, True, True),
    ("IDB_3G_ON", "3g_on.bmp", icon_3g, True, False),
    ("IDB_3G_OFF", "3g_off.bmp", icon_3g, False, False),
    ("IDB_BT_OFF", "bt_off.bmp", icon_bluetooth, False, False),
    ("IDB_BT_ON", "bt_on.bmp", icon_bluetooth, True, False),
    ("IDB_WIFI_OFF", "wifi_off.bmp", icon_wifi, False, False),
    ("IDB_WIFI_ON", "wifi_on.bmp", icon_wifi, True, False),
]


# --------------------------------------------------------------------------
# Flight-mode notice picture and icon, application icon
# --------------------------------------------------------------------------

def notice_picture():
    """100 x 100, drawn on the notice's white: a black tile with the
    aeroplane, as on the wireless panel."""
    canvas = Canvas(100, 100, WHITE, 255.0)
    canvas.paint(rrect(8, 8, 92, 92, 14.0), BLACK)
    canvas.paint(place(icon_aeroplane(), 1.15, 50 - 32 * 1.15, 50 - 32 * 1.15),
                 WHITE)
    return canvas


def aeroplane_icon_16():
    canvas = Canvas(16, 16)
    canvas.paint(rrect(0, 0, 16, 16, 3.0), BLACK)
    canvas.paint(place(icon_aeroplane(), 0.27, 8 - 32 * 0.27, 8 - 32 * 0.27),
                 WHITE)
    return canvas


def fn_letters(stroke):
    """The letters "Fn" in a 32 x 32 box."""
    f = union(segment(8.0, 9.5, 8.0, 23.5, stroke),
              segment(8.0, 9.5, 14.5, 9.5, stroke),
              segment(8.0, 16.0, 13.0, 16.0, stroke))
    n = union(segment(18.5, 14.0, 18.5, 23.5, stroke),
              arc(21.75, 17.0, 3.25, 180, 360, stroke),
              segment(25.0, 17.0, 25.0, 23.5, stroke))
    return union(f, n)


def app_icon(size):
    canvas = Canvas(size, size)
    s = size / 32.0
    canvas.paint(rrect(0.5 * s, 0.5 * s, size - 0.5 * s, size - 0.5 * s,
                       5.0 * s), BLACK)
    # The small icon gets relatively thicker strokes so that they stay crisp.
    stroke = 2.6 if size >= 32 else 3.4
    canvas.paint(place(fn_letters(stroke), s, 0, 0), WHITE)
    return canvas


# --------------------------------------------------------------------------
# Clicks
# --------------------------------------------------------------------------

CLICK_RATE = 44100
CLICK_CHANNELS = 2
CLICK_BITS = 24
CLICK_FRAMES = 2712          # 61.5 ms
CLICK_FILE_SIZE = 16414
QUIETER_12DB = 10.0 ** (-12.0 / 20.0)
FULL_SCALE = (1 << (CLICK_BITS - 1)) - 1


def click_samples():
    """A short tick: two damped partials starting together at full scale,
    faded to exact silence by 60 ms."""
    end = int(0.060 * CLICK_RATE)
    out = []
    for n in range(CLICK_FRAMES):
        t = n / CLICK_RATE
        tone = (0.7 * math.cos(2.0 * math.pi * 2400.0 * t) * math.exp(-t / 0.004)
                + 0.3 * math.cos(2.0 * math.pi * 900.0 * t) * math.exp(-t / 0.012))
        fade = 0.5 * (1.0 + math.cos(math.pi * n / end)) if n < end else 0.0
        out.append(int(round(FULL_SCALE * tone * fade)))
    return out


CLICK_INFO = [(b"INAM", b"Bixo volume click\0"),
              (b"ISFT", b"Bixo resource generator\0")]


def click_wav(samples):
    frames = [(s,) * CLICK_CHANNELS for s in samples]
    data = encode_wav(frames, CLICK_CHANNELS, CLICK_RATE, CLICK_BITS,
                      _padded_info(len(frames)))
    assert len(data) == CLICK_FILE_SIZE, len(data)
    return data


def _padded_info(frame_count):
    """The INFO list, its comment padded so that each click file is exactly
    CLICK_FILE_SIZE bytes with 61.5 ms of sound."""
    fixed = 12 + 24 + 8 + frame_count * CLICK_CHANNELS * CLICK_BITS // 8
    fixed += 8 + 4 + sum(8 + len(t) + len(t) % 2 for _, t in CLICK_INFO)
    room = CLICK_FILE_SIZE - fixed - 8
    assert room >= 2 and room % 2 == 0, room
    comment = b"44.1 kHz, 24-bit stereo"
    comment = comment[:room - 1].ljust(room, b"\0")
    return CLICK_INFO + [(b"ICMT", comment)]


# --------------------------------------------------------------------------
# Output
# --------------------------------------------------------------------------

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    kwargs = {} if mode == "wb" else {"encoding": "utf-8", "newline": "\n"}
    with open(path, mode, **kwargs) as f:
        f.write(data)


def check_strip(canvas, name):
    for y in range(canvas.height):
        for x in range(canvas.width):
            assert canvas.pixel(x, y)[:3] != PANEL_KEY_COLOUR, (name, x, y)


def check_bars(canvas, lit, name):
    for i in range(BAR_COUNT):
        want = WHITE if i < lit else GREY
        got = canvas.pixel(bar_centre_x(i), BAR_SAMPLE_Y)
        assert got == want + (255,), (name, i, got)


def main():
    rc = ["// Pictures, sounds, icons and button strips of Bixo.exe.",
          "// Written by tools/gen_resources.py; do not edit.",
          "",
          "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US",
          ""]

    defined = resource_names()

    def emit(rid, kind, filename, data):
        assert rid in defined, "%s is not in resource.h" % rid
        write(os.path.join(ART_DIR, filename), data)
        rc.append('%-30s %-6s "art/%s"' % (rid, kind, filename))

    emit("IDR_MAINFRAME", "ICON", "bixo.ico",
         encode_ico([(app_icon(16), 32), (app_icon(32), 32)]))
    rc.append("")

    speaker = speaker_shape()
    sets = [
        ("IDR_PNG_VOLUME_DOWN", "volume_down",
         [(speaker, WHITE), (speaker_waves(1), WHITE)], lambda lv: lv),
        ("IDR_PNG_VOLUME_UP", "volume_up",
         [(speaker, WHITE), (speaker_waves(3), WHITE)], lambda lv: lv),
        ("IDR_PNG_BRIGHTNESS_DOWN", "brightness_down",
         [(sun_shape(SHORT_RAYS), WHITE)], lambda lv: min(lv + 1, BAR_COUNT)),
        ("IDR_PNG_BRIGHTNESS_UP", "brightness_up",
         [(sun_shape(LONG_RAYS), WHITE)], lambda lv: min(lv + 1, BAR_COUNT)),
    ]
    pictures = {}
    for prefix, stem, symbols, lit_of in sets:
        base = symbol_plate(symbols)
        for level in range(LEVEL_COUNT):
            lit = lit_of(level)
            canvas = level_picture(base, lit)
            name = "%s_%d" % (prefix, level)
            check_bars(canvas, lit, name)
            pictures[name] = ("%s_%02d.png" % (stem, level), canvas)
    pictures["IDR_PNG_VOLUME_MUTE"] = (
        "volume_mute.png",
        level_picture(symbol_plate([(speaker, GREY), (mute_sign(), WHITE)]),
                      0))
    check_bars(pictures["IDR_PNG_VOLUME_MUTE"][1], 0, "mute")
    pictures["IDR_PNG_WIRELESS_BACK_3G"] = (
        "wireless_back_3g.png", backdrop(PLATE_WIDTH, SEPARATOR_X_3G))
    pictures["IDR_PNG_WIRELESS_BACK"] = (
        "wireless_back.png", backdrop(PLATE_NARROW_WIDTH, SEPARATOR_X_NO3G))
    for name, (filename, canvas) in pictures.items():
        emit(name, "PNG", filename, encode_png(canvas))
    rc.append("")

    samples = click_samples()
    quiet = [int(round(s * QUIETER_12DB)) for s in samples]
    emit("IDR_WAVE_CLICK", "WAVE", "click.wav", click_wav(samples))
    emit("IDR_WAVE_CLICK_12DB", "WAVE", "click_12db.wav", click_wav(quiet))
    rc.append("")

    for name, filename, icon, lit, core in STRIPS:
        canvas = button_strip(icon(), WHITE if lit else GREY)
        check_strip(canvas, name)
        emit(name, "BITMAP", filename, encode_bmp(canvas, core_header=core))
    rc.append("")

    emit("IDB_FLIGHTMODE", "BITMAP", "flightmode.bmp",
         encode_bmp(notice_picture()))
    emit("IDI_FLIGHTMODE", "ICON", "flightmode.ico",
         encode_ico([(aeroplane_icon_16(), 24)]))

    write(ART_RC, "\n".join(rc) + "\n")
    write_geometry()


def resource_names():
    with open(RESOURCE_H, encoding="utf-8") as f:
        return {line.split()[1] for line in f if line.startswith("#define ")}


def write_geometry():
    xs = [bar_centre_x(i) for i in range(BAR_COUNT)]
    geometry = {
        "picture": {"width": PLATE_WIDTH, "height": PLATE_HEIGHT,
                    "narrow_width": PLATE_NARROW_WIDTH,
                    "corner_radius": PLATE_RADIUS},
        "bars": {"count": BAR_COUNT, "x": xs, "y": BAR_SAMPLE_Y,
                 "lit": list(WHITE), "unlit": list(GREY)},
        "separator": {"x_3g": SEPARATOR_X_3G, "x_no3g": SEPARATOR_X_NO3G,
                      "top": SEPARATOR_TOP, "bottom": SEPARATOR_BOTTOM,
                      "colour": list(GREY)},
    }
    write(GEOMETRY_JSON, json.dumps(geometry, indent=2) + "\n")

    header = [
        "// Where to sample the level displays' pictures, in picture pixels",
        "// from the top-left corner. Written by tools/gen_resources.py.",
        "#pragma once",
        "",
        "namespace art_geometry {",
        "",
        "constexpr int kPictureWidth = %d;" % PLATE_WIDTH,
        "constexpr int kPictureHeight = %d;" % PLATE_HEIGHT,
        "constexpr int kNarrowBackdropWidth = %d;" % PLATE_NARROW_WIDTH,
        "constexpr int kCornerRadius = %d;" % PLATE_RADIUS,
        "",
        "// One column per bar (the bar's middle) and one row inside every bar.",
        "constexpr int kBarCount = %d;" % BAR_COUNT,
        "constexpr int kBarX[kBarCount] = {%s};" % ", ".join(map(str, xs)),
        "constexpr int kBarY = %d;" % BAR_SAMPLE_Y,
        "constexpr unsigned char kLitBar = 255;    // white: R = G = B = 255",
        "constexpr unsigned char kUnlitBar = 128;  // grey: R = G = B = 128",
        "",
        "// The backdrop's vertical separator, rows top to bottom inclusive.",
        "constexpr int kSeparatorX3G = %d;" % SEPARATOR_X_3G,
        "constexpr int kSeparatorXNo3G = %d;" % SEPARATOR_X_NO3G,
        "constexpr int kSeparatorTop = %d;" % SEPARATOR_TOP,
        "constexpr int kSeparatorBottom = %d;" % SEPARATOR_BOTTOM,
        "",
        "}  // namespace art_geometry",
    ]
    write(GEOMETRY_H, "\n".join(header) + "\n")


if __name__ == "__main__":
    main()
