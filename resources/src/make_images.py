#!/usr/bin/env python3
"""Writes the editor's SVG icons into ../images and renders the two glow PNGs.

Run from anywhere: python3 make_images.py
Needs rsvg-convert (Debian package librsvg2-bin) for the glow PNGs.
"""
import math
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "images"))

GRAD_A, GRAD_B = "#2E87DC", "#2ED3C8"


def n(x):
    s = "%.3f" % x
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join("%s,%s" % (n(x), n(y)) for x, y in points)


# ---------------------------------------------------------------- path helpers

def rounded_poly(points, radius):
    """Closed polygon path with rounded corners (one radius or one per vertex)."""
    count = len(points)
    radii = radius if isinstance(radius, (list, tuple)) else [radius] * count
    out = []
    for i in range(count):
        px, py = points[i - 1]
        cx, cy = points[i]
        qx, qy = points[(i + 1) % count]
        d1 = math.hypot(px - cx, py - cy)
        d2 = math.hypot(qx - cx, qy - cy)
        r = min(radii[i], d1 / 2, d2 / 2)
        ax, ay = cx + (px - cx) * r / d1, cy + (py - cy) * r / d1
        bx, by = cx + (qx - cx) * r / d2, cy + (qy - cy) * r / d2
        out.append((ax, ay, cx, cy, bx, by))
    d = "M%s %s" % (n(out[0][0]), n(out[0][1]))
    for i, (ax, ay, cx, cy, bx, by) in enumerate(out):
        if i > 0:
            d += "L%s %s" % (n(ax), n(ay))
        d += "Q%s %s %s %s" % (n(cx), n(cy), n(bx), n(by))
    return d + "Z"


def rrect(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return ("M%s %sH%sA%s %s 0 0 1 %s %sV%sA%s %s 0 0 1 %s %sH%sA%s %s 0 0 1 %s %sV%sA%s %s 0 0 1 %s %sZ"
            % (n(x + r), n(y), n(x + w - r), n(r), n(r), n(x + w), n(y + r), n(y + h - r),
               n(r), n(r), n(x + w - r), n(y + h), n(x + r), n(r), n(r), n(x), n(y + h - r),
               n(y + r), n(r), n(r), n(x + r), n(y)))


def circle_path(cx, cy, r):
    return ("M%s %sA%s %s 0 1 0 %s %sA%s %s 0 1 0 %s %sZ"
            % (n(cx - r), n(cy), n(r), n(r), n(cx + r), n(cy), n(r), n(r), n(cx - r), n(cy)))


def catmull_closed(points):
    """Smooth closed path through the points (Catmull-Rom as cubic Beziers)."""
    count = len(points)
    d = "M%s %s" % (n(points[0][0]), n(points[0][1]))
    for i in range(count):
        p0, p1 = points[i - 1], points[i]
        p2, p3 = points[(i + 1) % count], points[(i + 2) % count]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d += "C%s %s %s %s %s %s" % (n(c1[0]), n(c1[1]), n(c2[0]), n(c2[1]), n(p2[0]), n(p2[1]))
    return d + "Z"


# ---------------------------------------------------------------- paint helpers

class Paint:
    """A fill: a flat colour or a left-to-right gradient in view box units."""

    def __init__(self, colour=None, stops=None, box=None):
        self.colour = colour
        self.stops = stops
        self.box = box

    def ref(self):
        return "url(#g)" if self.stops else self.colour

    def defs(self):
        if not self.stops:
            return ""
        x0, y0, x1, y1 = self.box
        s = "".join('<stop offset="%s" stop-color="%s"/>' % (n(o), c) for o, c in self.stops)
        return ('<defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" '
                'x2="%s" y2="%s">%s</linearGradient></defs>' % (n(x0), n(y0), n(x1), n(y1), s))


def flat(c):
    return Paint(colour="#" + c)


def gradient(w, h, stops=((0, GRAD_A), (1, GRAD_B)), diagonal=True):
    return Paint(stops=stops, box=(0, 0, w, h if diagonal else 0))


def fillp(d, p, evenodd=False, extra=""):
    rule = ' fill-rule="evenodd"' if evenodd else ""
    return '<path d="%s" fill="%s"%s%s/>' % (d, p.ref(), rule, extra)


def strokep(d, p, sw, closed_join="round"):
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
            'stroke-linejoin="%s"/>' % (d, p.ref(), n(sw), closed_join))


def line(x1, y1, x2, y2, p, sw):
    return ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" '
            'stroke-linecap="round"/>' % (n(x1), n(y1), n(x2), n(y2), p.ref(), n(sw)))


def polyline(points, p, sw):
    return ('<polyline points="%s" fill="none" stroke="%s" stroke-width="%s" '
            'stroke-linecap="round" stroke-linejoin="round"/>' % (pts(points), p.ref(), n(sw)))


def document(w, h, body, p=None, frame=None):
    # JUCE fits a drawing by the box its shapes cover, not by its view box: an invisible frame
    # over the whole view box keeps each icon's margins, so the states and sizes of one family
    # line up wherever a panel draws them. A drawing made for a wider place than its view box
    # gives a frame of its own (x, y, w, h) inside the view box.
    defs = p.defs() if p else ""
    if frame:
        frame = '<rect x="%s" y="%s" width="%s" height="%s" fill="none"/>' % tuple(n(v) for v in frame)
    else:
        frame = '<rect width="%s" height="%s" fill="none"/>' % (n(w), n(h))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s">\n'
            '%s%s%s\n</svg>\n' % (n(w), n(h), n(w), n(h), defs, frame, body))


# ---------------------------------------------------------------- drawings
# Each function takes a Paint and returns the SVG body in its own view box.

def dice(p):
    w, h = 112.3, 111.1
    cx, cy = w / 2, h / 2
    d = rrect(3, 3, w - 6, h - 6, 24)
    for dx, dy in ((-1, -1), (1, -1), (0, 0), (-1, 1), (1, 1)):
        d += circle_path(cx + dx * 27.5, cy + dy * 27.5, 9.8)
    return fillp(d, p, evenodd=True)


def infinity_curve(cx, cy, half_w, half_h, count=96):
    k = half_h / (half_w * math.sqrt(2) / 4)
    out = []
    for i in range(count):
        t = 2 * math.pi * i / count
        s = 1 + math.sin(t) ** 2
        out.append((cx + half_w * math.cos(t) / s, cy + k * half_w * math.sin(t) * math.cos(t) / s))
    return catmull_closed(out)


def infinity_on(p):
    return strokep(infinity_curve(43.95, 19.9, 39.2, 14.6), p, 6.2)


def infinity_off(p):
    s = 100 / 87.9
    return ('<g transform="translate(0 %s) scale(%s)">%s</g>'
            % (n(50 - 19.9 * s), n(s), infinity_on(p)))


def lock_dice(p):
    shackle = strokep("M11 14V10.5A7 7 0 0 1 25 10.5V14", p, 3.6)
    d = rrect(4, 13, 28, 21.5, 4.5)
    for i in range(3):
        d += circle_path(10.8 + 7.2 * i, 19.6 + 5 * i, 2.5)
    return shackle + fillp(d, p, evenodd=True)


def logo_letters():
    """Polygons of the word ZARVEL in an 812 x 196 box (overlapping parts, one fill)."""
    H, top, T = 150.0, 23.0, 34.0
    y0, y1 = top, top + H
    polys = []
    x = 8.0

    def add(poly):
        polys.append([(px + x, py) for px, py in poly])

    # Z
    W = 114.0
    add([(0, y0), (W, y0), (W, y0 + T), (0, y0 + T)])
    add([(0, y1 - T), (W, y1 - T), (W, y1), (0, y1)])
    add([(W - 48, y0 + T - 1), (W, y0 + T - 1), (48, y1 - T + 1), (0, y1 - T + 1)])
    x += W + 20
    # A
    W = 134.0
    tl = T * 1.2
    xa, xb = W / 2 - T * 0.62, W / 2 + T * 0.62
    add([(0, y1), (xa, y0), (xa + tl, y0), (tl, y1)])
    add([(W, y1), (xb, y0), (xb - tl, y0), (W - tl, y1)])
    add([(30, y0 + H * 0.6), (W - 30, y0 + H * 0.6), (W - 30, y0 + H * 0.6 + T * 0.8),
         (30, y0 + H * 0.6 + T * 0.8)])
    x += W + 20
    # R
    W = 116.0
    hb = H * 0.6
    rb = hb / 2
    add([(0, y0), (T, y0), (T, y1), (0, y1)])
    r_bowl = ("M%s %sH%sA%s %s 0 0 1 %s %sH%sZ"
              % (n(x), n(y0), n(x + W - rb), n(rb), n(rb), n(x + W - rb), n(y0 + hb), n(x)))
    ri = rb - T
    r_hole = ("M%s %sH%sA%s %s 0 0 1 %s %sH%sZ"
              % (n(x + T), n(y0 + T), n(x + W - rb), n(ri), n(ri), n(x + W - rb), n(y0 + hb - T), n(x + T)))
    add([(W * 0.38, y0 + hb - T + 2), (W * 0.38 + tl, y0 + hb - T + 2), (W, y1), (W - tl, y1)])
    x += W + 20
    # V
    W = 134.0
    xa, xb = W / 2 - T * 0.62, W / 2 + T * 0.62
    add([(0, y0), (tl, y0), (xa + tl, y1), (xa, y1)])
    add([(W, y0), (W - tl, y0), (xb - tl, y1), (xb, y1)])
    x += W + 20
    # E
    W = 100.0
    add([(0, y0), (T, y0), (T, y1), (0, y1)])
    add([(0, y0), (W, y0), (W, y0 + T), (0, y0 + T)])
    add([(0, y0 + H / 2 - T * 0.45), (W * 0.86, y0 + H / 2 - T * 0.45),
         (W * 0.86, y0 + H / 2 + T * 0.45), (0, y0 + H / 2 + T * 0.45)])
    add([(0, y1 - T), (W, y1 - T), (W, y1), (0, y1)])
    x += W + 20
    # L
    W = 94.0
    add([(0, y0), (T, y0), (T, y1), (0, y1)])
    add([(0, y1 - T), (W, y1 - T), (W, y1), (0, y1)])
    x += W
    return polys, r_bowl + r_hole, x


def logo(_p):
    polys, r_bowl, right = logo_letters()
    p = Paint(stops=((0, "#12499F"), (0.5, "#2A86C4"), (1, "#6DC6AD")), box=(8, 40, right, 160))
    body = "".join('<polygon points="%s" fill="url(#g)"/>' % pts(q) for q in polys)
    body += fillp(r_bowl, p, evenodd=True)
    return body, p


def seal(cx, cy, r, depth, lobes, count=240):
    """A round badge with a scalloped rim."""
    out = []
    for i in range(count):
        t = 2 * math.pi * i / count
        rad = r - depth * (1 - math.cos(lobes * t)) / 2
        out.append((cx + rad * math.sin(t), cy - rad * math.cos(t)))
    return "M" + "L".join("%s %s" % (n(x), n(y)) for x, y in out) + "Z"


def header_badge(p):
    # A seal beside the tempo display with a metronome cut out of it: its pyramid, base and
    # the swinging rod with its weight.
    cx, cy = 21.15, 20.05
    d = seal(cx, cy, 19.9, 2.4, 12)
    d += rounded_poly([(cx - 3.2, 8.2), (cx + 3.2, 8.2), (cx + 9.4, 30.2), (cx - 9.4, 30.2)], 1.6)
    rod = line(cx, 27, cx + 7.4, 10.6, p, 2.6)
    weight = fillp(rrect(cx + 1.35, 17.2, 4.6, 3.4, 1.2), p, extra=' transform="rotate(24 %s 18.9)"' % n(cx + 3.65))
    return fillp(d, p, evenodd=True) + rod + weight


def erase(p):
    # eraser body along the x axis, then turned 45 degrees (tip at lower left)
    cx, cy = 34.5, 27.5
    tip = rrect(-25, -12, 17, 24, 4)
    back = rrect(-5, -12, 30, 24, 4)
    g = ('<g transform="translate(%s %s) rotate(-45)">%s%s</g>'
         % (n(cx), n(cy), fillp(tip, p), fillp(back, p)))
    return g + line(9, 57, 52, 57, p, 5)


def combo_arrow(p):
    return fillp(rounded_poly([(1, 1), (15.6, 1), (8.3, 9.6)], 1.4), p)


def slider_box_arrow(p):
    return fillp(rounded_poly([(1, 9.6), (8.3, 1), (15.6, 9.6)], 1.4), p)


INC_TRIANGLE = [(8, 5), (8, 63.9), (48.5, 34.45)]


def increment(p):
    return '<g transform="scale(0.01)">%s</g>' % fillp(rounded_poly(INC_TRIANGLE, 7), p)


def decrement(p):
    s = 100 / 68.9
    return ('<g transform="translate(%s 0) scale(%s %s)">%s</g>'
            % (n(50 + 54.3 * s / 2), n(-s), n(s), fillp(rounded_poly(INC_TRIANGLE, 7), p)))


def presets(p):
    d = ""
    for y in (27, 50, 73):
        d += circle_path(19, y, 7.5)
        d += rrect(35, y - 6.5, 52, 13, 6.5)
    return fillp(d, p)


def cog(p):
    cx = cy = 50.0
    outer, root, teeth = 46.0, 35.5, 8
    points = []
    radii = []
    for i in range(teeth):
        a = 2 * math.pi * i / teeth - math.pi / 2
        for da, r, rr in ((-14.5, root, 2.5), (-8.5, outer, 2.5), (8.5, outer, 2.5), (14.5, root, 2.5)):
            t = a + math.radians(da)
            points.append((cx + r * math.cos(t), cy + r * math.sin(t)))
            radii.append(rr)
    d = rounded_poly(points, radii) + circle_path(cx, cy, 15.5)
    return fillp(d, p, evenodd=True)


def close_cross(p):
    return line(6.5, 6.5, 20.5, 20.5, p, 2.8) + line(20.5, 6.5, 6.5, 20.5, p, 2.8)


def collapse(p):
    a, b = 14, 40
    body = ""
    for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
        def m(x, y):
            return (50 + sx * (x - 50), 50 + sy * (y - 50))
        body += polyline([m(a, b), m(b, b), m(b, a)], p, 9)
        body += line(*m(b, b), *m(a + 2, a + 2), p, 9)
    return body


def root_note(p):
    pill = ('<rect x="2.5" y="2.5" width="41" height="27" rx="13.5" ry="13.5" fill="none" '
            'stroke="%s" stroke-width="3"/>' % p.ref())
    # letter R, 11 wide and 15 high, centred
    x0, y0, h, t = 17.6, 8.5, 15.0, 3.2
    hb = 8.8
    rb = hb / 2
    w = 11.2
    stem = '<rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>' % (n(x0), n(y0), n(t), n(h), p.ref())
    bowl = ("M%s %sH%sA%s %s 0 0 1 %s %sH%sZ" % (n(x0), n(y0), n(x0 + w - rb), n(rb), n(rb),
                                                 n(x0 + w - rb), n(y0 + hb), n(x0)))
    ri = rb - t
    bowl += ("M%s %sH%sA%s %s 0 0 1 %s %sH%sZ" % (n(x0 + t), n(y0 + t), n(x0 + w - rb), n(ri), n(ri),
                                                  n(x0 + w - rb), n(y0 + hb - t), n(x0 + t)))
    leg = '<polygon points="%s" fill="%s"/>' % (
        pts([(x0 + 3.6, y0 + hb - t + 0.5), (x0 + 7.4, y0 + hb - t + 0.5), (x0 + w, y0 + h), (x0 + w - 3.8, y0 + h)]),
        p.ref())
    return pill + stem + fillp(bowl, p, evenodd=True) + leg


def range_plus(p):
    return fillp(rrect(1, 4.2, 8.6, 2.2, 1.1) + rrect(4.2, 1, 2.2, 8.6, 1.1), p)


def range_minus(p):
    return fillp(rrect(1, 4.2, 8.6, 2.2, 1.1), p)


def ellipse_right_point(cx, cy, a, b, deg):
    phi = math.radians(deg)
    t = math.atan2(-b * math.sin(phi), a * math.cos(phi))
    x = a * math.cos(t) * math.cos(phi) - b * math.sin(t) * math.sin(phi)
    y = a * math.cos(t) * math.sin(phi) + b * math.sin(t) * math.cos(phi)
    return cx + x, cy + y


def note_head(cx, cy, a, b, deg, p):
    return ('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" transform="rotate(%s %s %s)" fill="%s"/>'
            % (n(cx), n(cy), n(a), n(b), n(deg), n(cx), n(cy), p.ref()))


def notes_icon(p):
    a, b, deg, sw = 11.2, 8.2, -22, 5.0
    body = ""
    tops = []
    for cx in (19.0, 59.0):
        cy = 42.5
        body += note_head(cx, cy, a, b, deg, p)
        rx, ry = ellipse_right_point(cx, cy, a, b, deg)
        sx = rx - sw
        body += '<rect x="%s" y="4" width="%s" height="%s" fill="%s"/>' % (n(sx), n(sw), n(ry - 4 + 1), p.ref())
        tops.append((sx, sx + sw))
    body += '<polygon points="%s" fill="%s"/>' % (
        pts([(tops[0][0], 4), (tops[1][1], 4), (tops[1][1], 14.5), (tops[0][0], 14.5)]), p.ref())
    return body


def keys(x, y, w, h, whites, blacks, p, frame_sw, line_w, black_w, radius):
    body = ('<rect x="%s" y="%s" width="%s" height="%s" rx="%s" ry="%s" fill="none" stroke="%s" '
            'stroke-width="%s" stroke-linejoin="round"/>'
            % (n(x), n(y), n(w), n(h), n(radius), n(radius), p.ref(), n(frame_sw)))
    ix0, ix1 = x + frame_sw / 2, x + w - frame_sw / 2
    iy0, iy1 = y + frame_sw / 2, y + h - frame_sw / 2
    kw = (ix1 - ix0) / whites
    bh = (iy1 - iy0) * 0.58
    d = ""
    for i in range(1, whites):
        sx = ix0 + kw * i
        if i in blacks:
            d += rrect(sx - black_w / 2, iy0 - 0.5, black_w, bh + 0.5, 1.5)
            d += "M%s %sH%sV%sH%sZ" % (n(sx - line_w / 2), n(iy0 + bh - 1), n(sx + line_w / 2), n(iy1 + 0.5),
                                      n(sx - line_w / 2))
        else:
            d += "M%s %sH%sV%sH%sZ" % (n(sx - line_w / 2), n(iy0 - 0.5), n(sx + line_w / 2), n(iy1 + 0.5),
                                      n(sx - line_w / 2))
    return body + fillp(d, p)


def fit_to_scale(p):
    return keys(6, 6, 75.5, 75.5, 4, (1, 2), p, 7, 4.2, 11, 9)


def midi_keyboard(p):
    # Drawn into a box as wide as the header's toggle leaves it (see FRAMES), not into a square.
    return keys(3.5, 23.5, 93, 53, 5, (1, 2, 4), p, 7, 4, 10, 7)


def padlock(cx, p):
    shackle = strokep("M%s 18V12.5A9.5 9.5 0 0 1 %s 12.5V18" % (n(cx - 9.5), n(cx + 9.5)), p, 4.6)
    body = rrect(cx - 14.5, 16.5, 29, 22, 4.5)
    ky = 25.2
    r, hw = 3.4, 1.5
    yy = ky + math.sqrt(r * r - hw * hw)
    body += ("M%s %sA%s %s 0 1 1 %s %sL%s %sH%sZ"
             % (n(cx - hw), n(yy), n(r), n(r), n(cx + hw), n(yy), n(cx + hw + 0.3), n(ky + 7.8), n(cx - hw - 0.3)))
    return shackle + fillp(body, p, evenodd=True)


def lock(p):
    return padlock(41.7, p)


def reset(p):
    cx, cy, r, sw = 84.5, 44.5, 30, 7.5
    a0, a1 = 200.0, 255.0 - 360.0

    def pt(a, rad=r):
        t = math.radians(a)
        return cx + rad * math.cos(t), cy + rad * math.sin(t)

    sx, sy = pt(a0)
    ex, ey = pt(a1 + 8)
    arc = "M%s %sA%s %s 0 1 0 %s %s" % (n(sx), n(sy), n(r), n(r), n(ex), n(ey))
    # arrow head at the end of the arc, pointing along the counter-clockwise direction
    t = math.radians(a1)
    bx, by = cx + r * math.cos(t), cy + r * math.sin(t)
    dx, dy = -(-math.sin(t)), -(math.cos(t))
    px, py = -dy, dx
    tip = (bx + dx * 14, by + dy * 14)
    head = [(bx + px * 12.5 - dx * 2, by + py * 12.5 - dy * 2), tip, (bx - px * 12.5 - dx * 2, by - py * 12.5 - dy * 2)]
    return strokep(arc, p, sw) + fillp(rounded_poly(head, 1.8), p)


CHEV = [(6.9, 1.6), (2.0, 7.8), (6.9, 14.0)]


def chevron_left(p):
    return polyline(CHEV, p, 2.3)


def chevron_right(p):
    return polyline([(8.9 - x, y) for x, y in CHEV], p, 2.3)


def chevron_down(p):
    return polyline([(y + 0.05, 8.8 - x - 0.05) for x, y in CHEV], p, 2.3)


def arrow_up(p):
    return line(50, 82, 50, 20, p, 9) + polyline([(25, 45), (50, 19), (75, 45)], p, 9)


def trash(p):
    d = rrect(88, 100, 336, 48, 18)
    d += rrect(196, 60, 120, 52, 18)
    body = rounded_poly([(116, 176), (396, 176), (372, 456), (140, 456)], [6, 6, 34, 34])
    holes = rrect(185, 226, 30, 178, 15) + rrect(241, 226, 30, 178, 15) + rrect(297, 226, 30, 178, 15)
    return fillp(d, p) + fillp(body + holes, p, evenodd=True)


def preset_row_marker(p):
    return fillp(rounded_poly([(9.6, 1), (9.6, 15.6), (1, 8.3)], 1.2), p)


def fast_presets(p):
    d = ""
    s, gap = 7.4, 2.8
    o = (40 - 4 * s - 3 * gap) / 2
    for i in range(4):
        for j in range(4):
            d += rrect(o + i * (s + gap), o + j * (s + gap), s, s, 1.6)
    return fillp(d, p)


def mode_pitch(p):
    cx, cy, a, b, deg, sw = 10.6, 23.6, 7.4, 5.4, -22, 3.2
    body = note_head(cx, cy, a, b, deg, p)
    rx, ry = ellipse_right_point(cx, cy, a, b, deg)
    sx = rx - sw
    body += '<rect x="%s" y="2" width="%s" height="%s" fill="%s"/>' % (n(sx), n(sw), n(ry - 2 + 0.5), p.ref())
    flag = ("M%s 2C%s 6.5 %s 8.5 %s 13.5C%s 16 %s 18.5 %s 20.5C%s 16.5 %s 12.5 %s 10.5Z"
            % (n(sx + sw - 0.3), n(sx + sw + 1.2), n(sx + sw + 8.4), n(sx + sw + 8.8),
               n(sx + sw + 9.1), n(sx + sw + 8.6), n(sx + sw + 6.4),
               n(sx + sw + 6.6), n(sx + sw + 4.6), n(sx + sw - 0.3)))
    return body + fillp(flag, p)


def mode_duration(p):
    d = rrect(9, 27, 10, 46, 5) + rrect(81, 27, 10, 46, 5) + rrect(26, 40, 48, 20, 5)
    return fillp(d, p)


def mode_velocity(p):
    d = ""
    for i, h in enumerate((15, 27, 39, 51)):
        d += rrect(4.5 + i * 13.5, 55.5 - h, 10, h, 2.5)
    return fillp(d, p)


def mode_density(p):
    d = ""
    for x in (22, 50, 78):
        for y in (22, 50, 78):
            d += circle_path(x, y, 10.5)
    return fillp(d, p)


def midi_export(p):
    doc = strokep("M20 8H58L81 31V92H20Z", p, 8)
    fold = polyline([(56, 9), (56, 33), (80, 33)], p, 8)
    note = note_head(42, 72, 11.5, 8.6, -22, p)
    rx, ry = ellipse_right_point(42, 72, 11.5, 8.6, -22)
    sx = rx - 6
    note += '<rect x="%s" y="38" width="6" height="%s" fill="%s"/>' % (n(sx), n(ry - 38 + 0.5), p.ref())
    note += fillp("M%s 38C%s 44 %s 46 %s 55C%s 50.5 %s 48.5 %s 48.5Z"
                  % (n(sx + 5.5), n(sx + 7), n(sx + 16), n(sx + 15), n(sx + 13), n(sx + 9.5), n(sx + 5.5)), p)
    return doc + fold + note


ARROW = [(14, 53), (148, 53), (148, 13), (258, 75), (148, 137), (148, 97), (14, 97)]


def arrow_shape(p):
    return fillp(rounded_poly(ARROW, [8, 3, 8, 10, 8, 3, 8]), p)


def motion_forward(p):
    return arrow_shape(p)


def motion_backwards(p):
    s = 69 / 270
    return ('<g transform="translate(%s %s) scale(%s %s)">%s</g>'
            % (n(50 + 135 * s), n(50 - 75 * s), n(-s), n(s), arrow_shape(p)))


def motion_ping_pong(p):
    s = 0.245
    top = ('<g transform="translate(%s %s) scale(%s)">%s</g>'
           % (n(92 - 270 * s), n(33 - 75 * s), n(s), arrow_shape(p)))
    bottom = ('<g transform="translate(%s %s) scale(%s %s)">%s</g>'
              % (n(8 + 270 * s), n(67 - 75 * s), n(-s), n(s), arrow_shape(p)))
    return top + bottom


def slider_box_icon(p):
    stairs = [(10, 90), (10, 64), (36.5, 64), (36.5, 37.5), (63, 37.5), (63, 11), (90, 11), (90, 90)]
    return fillp(rounded_poly(stairs, 3.5), p)


def tab(x0, x1, bottom, r):
    """A tab hanging from the top edge: square above, rounded below."""
    return ("M%s 0H%sV%sA%s %s 0 0 1 %s %sH%sA%s %s 0 0 1 %s %sZ"
            % (n(x0), n(x1), n(bottom - r), n(r), n(r), n(x1 - r), n(bottom), n(x0 + r), n(r), n(r),
               n(x0), n(bottom - r)))


# Where panelShape's body lies: both panels draw the picture around a button, fitted into a
# square much wider than it and moved left and up. The button then covers x 85.7 to 157.1 of the
# view box (the selected riff's square is 2.8 buttons wide, moved 0.3 left; the export handle's
# is 3, narrowed by 0.1 on each side), and the panel's top edge runs at y 17: the view box's
# top lies above the panel. The neighbouring riff buttons end at 79.6 and begin at 163.
TAB_LEFT, TAB_RIGHT, TAB_BOTTOM = 79.5, 163.5, 68


def panel_shape(_p):
    x0, x1, b = TAB_LEFT, TAB_RIGHT, TAB_BOTTOM
    return ('<path d="%s" fill="#000000" fill-opacity="0.16"/>' % tab(x0 - 0.5, x1 + 0.5, 70, 13)
            + '<path d="%s" fill="#000000" fill-opacity="0.26"/>' % tab(x0, x1, b + 1.5, 12.5)
            + '<path d="%s" fill="#29303A"/>' % tab(x0, x1, b, 12)
            + '<path d="%s" fill="#1D242C"/>' % tab(x0 + 1.2, x1 - 1.2, b - 1.2, 10.8))


def export_icon(p):
    sw = 3.6
    tray = polyline([(6.5, 24), (6.5, 36.3), (36.3, 36.3), (36.3, 24)], p, sw)
    shaft = line(21.4, 27.5, 21.4, 6.5, p, sw)
    head = polyline([(13.6, 13.8), (21.4, 6), (29.2, 13.8)], p, sw)
    return tray + shaft + head


def remove_mapping(p):
    # Edge to edge: the learn box's cross is only 2 % of the window high.
    return line(11, 11, 89, 89, p, 20) + line(89, 11, 11, 89, p, 20)


# ---------------------------------------------------------------- the set

G = "gradient"
TABLE = [
    ("diceNormal", dice, G, 112.3, 111.1),
    ("diceDown", dice, "6D6E76", 112.3, 111.1),
    ("infinityOn", infinity_on, G, 87.9, 39.8),
    ("infinityOff", infinity_off, "545D67", 100, 100),
    ("lockDiceOn", lock_dice, "00FFB7", 36, 36),
    ("lockDiceOff", lock_dice, "545D67", 36, 36),
    ("logo", logo, None, 812, 196),
    ("headerBadge", header_badge, "DCE1E5", 42.3, 40.1),
    ("eraseNormal", erase, "545D67", 64, 64),
    ("eraseDown", erase, "EEEEEE", 64, 64),
    ("comboArrowActive", combo_arrow, "646A75", 16.6, 10.6),
    ("comboArrow", combo_arrow, "EEEEEE", 16.6, 10.6),
    ("sliderBoxArrow", slider_box_arrow, "646A75", 16.6, 10.6),
    ("decrementNormal", decrement, "545D67", 100, 100),
    ("decrementDown", decrement, "727B85", 100, 100),
    ("incrementNormal", increment, "545D67", 0.543, 0.689),
    ("incrementDown", increment, "727B85", 0.543, 0.689),
    ("presetsNormal", presets, "727B85", 100, 100),
    ("presetsDown", presets, "EEEEEE", 100, 100),
    ("settingsNormal", cog, "727B85", 100, 100),
    ("settingsDown", cog, "EEEEEE", 100, 100),
    ("closeNormal", close_cross, "545D67", 27, 27),
    ("closeDown", close_cross, "727B85", 27, 27),
    ("collapseDown", collapse, "EEEEEE", 100, 100),
    ("collapseNormal", collapse, "727B85", 100, 100),
    ("rootNoteOn", root_note, "2ED3C8", 46, 32),
    ("rootNoteOff", root_note, "646A75", 46, 32),
    ("rangeIncrementNormal", range_plus, "ECECEC", 10.6, 10.6),
    ("rangeDecrementNormal", range_minus, "ECECEC", 10.6, 10.6),
    ("rangeIncrementDown", range_plus, "646A75", 10.6, 10.6),
    ("rangeDecrementDown", range_minus, "646A75", 10.6, 10.6),
    ("notesIcon", notes_icon, "EEEEEE", 80.2, 52.5),
    ("fitToScaleNormal", fit_to_scale, "EEEEEE", 87.5, 87.5),
    ("fitToScaleDown", fit_to_scale, "50D2A0", 87.5, 87.5),
    ("fitToScaleOver", fit_to_scale, "808B97", 87.5, 87.5),
    ("lockNotesOn", lock, "50D2A0", 83.4, 40.3),
    ("lockOff", lock, "4C4F58", 83.4, 40.3),
    ("lockStepsOn", lock, "0068FF", 83.4, 40.3),
    ("resetNormal", reset, "545D67", 169, 86),
    ("resetDown", reset, "727B85", 169, 86),
    ("chevronLeft", chevron_left, "EEEEEE", 8.9, 15.6),
    ("chevronRight", chevron_right, "EEEEEE", 8.9, 15.6),
    ("chevronDown", chevron_down, "EEEEEE", 15.7, 8.8),
    ("arrowUp", arrow_up, "EEEEEE", 100, 100),
    ("trashNormal", trash, "545D67", 512, 512),
    ("trashDown", trash, "727B85", 512, 512),
    ("presetRowMarker", preset_row_marker, "303238", 10.6, 16.6),
    ("fastPresetsToggleOn", fast_presets, "808B97", 40, 40),
    ("fastPresetsToggleOff", fast_presets, "EEEEEE", 40, 40),
    ("modePitchOn", mode_pitch, "EEEEEE", 30.653, 30.508),
    ("modePitchOff", mode_pitch, "545D67", 30.653, 30.508),
    ("modeDurationOn", mode_duration, "EEEEEE", 100, 100),
    ("modeDurationOff", mode_duration, "4C4F58", 100, 100),
    ("modeVelocityOn", mode_velocity, "EEEEEE", 60, 60),
    ("modeVelocityOff", mode_velocity, "545D67", 60, 60),
    ("midiExportDown", midi_export, "545D67", 100, 100),
    ("midiExportNormal", midi_export, "EEEEEE", 100, 100),
    ("motionForwardNormal", motion_forward, "545D67", 270, 150),
    ("motionForwardOn", motion_forward, "EEEEEE", 270, 150),
    ("motionBackwardsNormal", motion_backwards, "545D67", 100, 100),
    ("motionBackwardsOn", motion_backwards, "EEEEEE", 100, 100),
    ("motionPingPongNormal", motion_ping_pong, "545D67", 100, 100),
    ("motionPingPongOn", motion_ping_pong, "EEEEEE", 100, 100),
    ("modeDensityOff", mode_density, "545D67", 100, 100),
    ("modeDensityOn", mode_density, "EEEEEE", 100, 100),
    ("sliderBoxIcon", slider_box_icon, "545D67", 100, 100),
    ("panelShape", panel_shape, None, 200, 70),
    ("midiKeyboardModeNormal", midi_keyboard, "545D67", 100, 100),
    ("midiKeyboardModeOn", midi_keyboard, "EBEBEB", 100, 100),
    ("exportNormal", export_icon, "505862", 42.8, 42.8),
    ("exportDown", export_icon, "EEEEEE", 42.8, 42.8),
    ("removeMapping", remove_mapping, "EEEEEE", 100, 100),
]

# Drawings that fill a box of their own inside the view box (x, y, w, h).
FRAMES = {
    midi_keyboard: (0, 20, 100, 60),
}

GLOWS = [
    # name, width, height, colour, centre alpha
    ("modeGlow", 315, 300, "#FFFFFF", 0.55, "#D8DCE0"),
    ("greenGlow", 369, 369, "#00FFBE", 0.6, "#00FFBE"),
]


def glow_svg(w, h, colour, alpha, edge_colour):
    # roughly Gaussian fall-off from the centre to a fully transparent rim
    def mix(t):
        c0 = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
        c1 = [int(edge_colour[i:i + 2], 16) for i in (1, 3, 5)]
        return "#%02X%02X%02X" % tuple(round(a + (b - a) * t) for a, b in zip(c0, c1))

    stops = ""
    for i in range(21):
        t = i / 20
        a = alpha * math.exp(-3.6 * t * t) * (1 - t ** 4)
        c = mix(t)
        stops += '<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (n(t), c, n(a))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '<defs><radialGradient id="glow" cx="0.5" cy="0.5" r="0.5" fx="0.5" fy="0.5">%s</radialGradient></defs>'
            '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="url(#glow)"/>\n</svg>\n'
            % (w, h, w, h, stops, n(w / 2), n(h / 2), n(w / 2), n(h / 2)))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, fn, fill, w, h in TABLE:
        if fill == G:
            p = gradient(w, h)
        elif fill is None:
            p = None
        else:
            p = flat(fill)
        result = fn(p)
        if isinstance(result, tuple):
            body, p = result
        else:
            body = result
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(document(w, h, body, p, FRAMES.get(fn)))
    for name, w, h, colour, alpha, edge in GLOWS:
        src = os.path.join(HERE, name + ".svg")
        with open(src, "w") as f:
            f.write(glow_svg(w, h, colour, alpha, edge))
        subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), src, "-o",
                        os.path.join(OUT, name + ".png")], check=True)


if __name__ == "__main__":
    main()
