#!/usr/bin/env python3
# Draws the program's art: writes the SVG files beside this script, one per
# resource number, and the resource list res/art.qrc. Run it after changing a
# picture here (python3 res/art/draw_art.py) and commit what it writes.
# Tool-bar and tree pictures are drawn on a 16-unit grid with outlines on half
# units, so that they are sharp at 16 and 32 pixels; cursors and icons on 32.
import math, os, sys

OUT = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------- palette
INK = '#26303a'          # outlines
BLUE = ('#9cc3f2', '#4a82cf', '#1f4f92')      # solids: light, mid, dark
AMBER = ('#ffe08a', '#f0b429', '#8a5d06')
GREEN = ('#b6e3a8', '#4caf50', '#1e6b25')
PURPLE = ('#d8c2f0', '#9467c9', '#4f2a80')
RED = ('#ffb3a7', '#e0503a', '#8c1f10')
GREY = ('#f4f6f8', '#b9c2cc', '#56606b')
YELLOW = ('#fff6b0', '#ffd43b', '#a07800')
TEAL = ('#c9ecef', '#4fb3bf', '#1d6b74')


class Svg:
    def __init__(self, w, h=None):
        self.w, self.h = w, h or w
        self.defs, self.body, self.n = [], [], 0

    def lin(self, c1, c2, x1=0, y1=0, x2=0, y2=1):
        self.n += 1
        gid = 'g%d' % self.n
        self.defs.append('<linearGradient id="%s" x1="%g" y1="%g" x2="%g" y2="%g">'
                         '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                         '</linearGradient>' % (gid, x1, y1, x2, y2, c1, c2))
        return 'url(#%s)' % gid

    def rad(self, c1, c2, cx=0.35, cy=0.3, r=0.75):
        self.n += 1
        gid = 'g%d' % self.n
        self.defs.append('<radialGradient id="%s" cx="%g" cy="%g" r="%g">'
                         '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
                         '</radialGradient>' % (gid, cx, cy, r, c1, c2))
        return 'url(#%s)' % gid

    def add(self, s):
        self.body.append(s)

    def text(self):
        d = ''.join(self.defs)
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
                % (self.w, self.h, self.w, self.h)
                + ('<defs>%s</defs>\n' % d if d else '')
                + '\n'.join(self.body) + '\n</svg>\n')


def attrs(fill='none', stroke=INK, sw=1, extra=''):
    a = 'fill="%s"' % fill
    if stroke:
        a += ' stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"' % (stroke, sw)
    return a + (' ' + extra if extra else '')


def path(s, d, fill='none', stroke=INK, sw=1, extra=''):
    s.add('<path d="%s" %s/>' % (d, attrs(fill, stroke, sw, extra)))


def poly(s, pts, fill='none', stroke=INK, sw=1, close=True, extra=''):
    d = 'M' + ' L'.join('%g,%g' % p for p in pts) + (' Z' if close else '')
    path(s, d, fill, stroke, sw, extra)


def rect(s, x, y, w, h, fill='none', stroke=INK, sw=1, rx=0, extra=''):
    s.add('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" %s/>' % (x, y, w, h, rx, attrs(fill, stroke, sw, extra)))


def circle(s, cx, cy, r, fill='none', stroke=INK, sw=1, extra=''):
    s.add('<circle cx="%g" cy="%g" r="%g" %s/>' % (cx, cy, r, attrs(fill, stroke, sw, extra)))


def ellipse(s, cx, cy, rx, ry, fill='none', stroke=INK, sw=1, extra=''):
    s.add('<ellipse cx="%g" cy="%g" rx="%g" ry="%g" %s/>' % (cx, cy, rx, ry, attrs(fill, stroke, sw, extra)))


def line(s, x1, y1, x2, y2, stroke=INK, sw=1, extra=''):
    s.add('<line x1="%g" y1="%g" x2="%g" y2="%g" %s/>' % (x1, y1, x2, y2, attrs('none', stroke, sw, extra)))


def arrowhead(s, x, y, ang, size=3, fill=INK):
    # A filled head with its tip at (x, y), pointing along ang (degrees, y down).
    a = math.radians(ang)
    b1, b2 = a + math.radians(150), a - math.radians(150)
    pts = [(x, y), (x + size * math.cos(b1), y + size * math.sin(b1)),
           (x + size * math.cos(b2), y + size * math.sin(b2))]
    poly(s, [(round(px, 2), round(py, 2)) for px, py in pts], fill, fill, 0.5)


def arc_arrow(s, cx, cy, rx, ry, a0, a1, colour=INK, sw=1.2, head=3, both=False):
    # An elliptical arc from angle a0 to a1 (degrees, counter-clockwise on
    # screen when a1 > a0) with a head at its end.
    pts = []
    n = 24
    for i in range(n + 1):
        t = math.radians(a0 + (a1 - a0) * i / n)
        pts.append((cx + rx * math.cos(t), cy - ry * math.sin(t)))
    d = 'M' + ' L'.join('%.2f,%.2f' % p for p in pts)
    path(s, d, 'none', colour, sw)
    (x1, y1), (x2, y2) = pts[-2], pts[-1]
    arrowhead(s, x2, y2, math.degrees(math.atan2(y2 - y1, x2 - x1)), head, colour)
    if both:
        (x1, y1), (x2, y2) = pts[1], pts[0]
        arrowhead(s, x2, y2, math.degrees(math.atan2(y2 - y1, x2 - x1)), head, colour)


def straight_arrow(s, x1, y1, x2, y2, colour=INK, sw=1.2, head=3):
    ang = math.degrees(math.atan2(y2 - y1, x2 - x1))
    back = head * 0.6
    a = math.radians(ang)
    line(s, x1, y1, x2 - back * math.cos(a), y2 - back * math.sin(a), colour, sw)
    arrowhead(s, x2, y2, ang, head, colour)


# ---------------------------------------------------------------- solids

def box(s, x=0, y=0, k=1.0, pal=BLUE):
    def P(px, py):
        return (x + px * k, y + py * k)
    top = [P(2.5, 5.5), P(6.5, 1.5), P(14.5, 1.5), P(10.5, 5.5)]
    front = [P(2.5, 5.5), P(10.5, 5.5), P(10.5, 14.5), P(2.5, 14.5)]
    side = [P(10.5, 5.5), P(14.5, 1.5), P(14.5, 10.5), P(10.5, 14.5)]
    poly(s, front, s.lin(pal[1], pal[2], 0, 0, 0, 1))
    poly(s, top, pal[0])
    poly(s, side, pal[2])


def cone(s, pal=BLUE):
    path(s, 'M8,1.5 L14.5,12.5 A6.5,2.2 0 0 1 1.5,12.5 Z', s.lin(pal[0], pal[2], 0, 0, 1, 0))
    path(s, 'M1.5,12.5 A6.5,2.2 0 0 0 14.5,12.5', 'none', INK, 0.6, 'opacity="0.5"')


def cylinder(s, pal=BLUE):
    path(s, 'M2.5,3.5 L2.5,12.5 A5.5,2 0 0 0 13.5,12.5 L13.5,3.5 Z', s.lin(pal[0], pal[2], 0, 0, 1, 0))
    ellipse(s, 8, 3.5, 5.5, 2, pal[0])


def sphere(s, cx=8, cy=8, r=6.5, pal=BLUE, sw=1):
    circle(s, cx, cy, r, s.rad(pal[0], pal[2], 0.35, 0.3, 0.8), INK, sw)


def glyph_a(s, fill):
    path(s, 'M1.5,14.5 L6.5,1.5 L9.5,1.5 L14.5,14.5 L11.5,14.5 L10.4,11.5 L5.6,11.5 L4.5,14.5 Z '
            'M6.6,8.8 L9.4,8.8 L8,4.6 Z', fill, INK, 1, 'fill-rule="evenodd"')


def elevation(s):
    # A height field: a grid draped over a hill; three rows, five columns.
    rows = [((3, 6.5), (8.5, -1.5), (15, 5.5)), ((2, 10.5), (8, 3), (14.5, 10)), ((1, 14.5), (7.5, 10.5), (14, 14))]

    def at(row, t):
        (x0, y0), (x1, y1), (x2, y2) = row
        u = 1 - t
        return (round(u * u * x0 + 2 * u * t * x1 + t * t * x2, 2), round(u * u * y0 + 2 * u * t * y1 + t * t * y2, 2))
    back, front = rows[0], rows[-1]
    d = 'M%g,%g Q%g,%g %g,%g L%g,%g Q%g,%g %g,%g Z' % (back[0] + back[1] + back[2] + front[2] + front[1] + front[0])
    path(s, d, s.lin('#c8ecb8', '#3f9a45'), '#1e4d22', 1)
    for row in rows[1:-1]:
        path(s, 'M%g,%g Q%g,%g %g,%g' % (row[0] + row[1] + row[2]), 'none', '#1e4d22', 0.8)
    for t in (0.25, 0.5, 0.75):
        poly(s, [at(r, t) for r in rows], 'none', '#1e4d22', 0.8, False)


def mix(c1, c2, t):
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return '#%02x%02x%02x' % tuple(round(a[k] + (b[k] - a[k]) * t) for k in range(3))


def star_pts(cx, cy, r1, r2, n=5, rot=-90):
    pts = []
    for k in range(2 * n):
        r = r1 if k % 2 == 0 else r2
        t = math.radians(rot + 180.0 * k / n)
        pts.append((round(cx + r * math.cos(t), 2), round(cy + r * math.sin(t), 2)))
    return pts


def extrusion(s, pal=BLUE):
    # An L-shaped cross-section swept back along a straight spine.
    poly(s, [(1.5, 5.5), (5.5, 5.5), (9.5, 1.5), (5.5, 1.5)], pal[0])
    poly(s, [(5.5, 10.5), (10.5, 10.5), (14.5, 6.5), (9.5, 6.5)], pal[0])
    poly(s, [(5.5, 5.5), (5.5, 10.5), (9.5, 6.5), (9.5, 1.5)], pal[2])
    poly(s, [(10.5, 10.5), (10.5, 14.5), (14.5, 10.5), (14.5, 6.5)], pal[2])
    poly(s, [(1.5, 5.5), (5.5, 5.5), (5.5, 10.5), (10.5, 10.5), (10.5, 14.5), (1.5, 14.5)],
         s.lin(pal[1], pal[2], 0, 0, 0, 1))


def faceset(s, pal=BLUE):
    c = (7.6, 8.6)
    ring = [(8, 1.5), (13.5, 4.5), (14.5, 10), (10.5, 14.5), (4.5, 14.5), (1.5, 9.5), (3, 4)]
    shades = [0, 0.15, 0.55, 0.8, 0.65, 0.4, 0.2]
    for k in range(len(ring)):
        poly(s, [ring[k], ring[(k + 1) % len(ring)], c], mix(pal[0], pal[2], shades[k]), INK, 0.7)
    poly(s, ring, 'none', INK, 1)


# ---------------------------------------------------------------- other pictures

def page(s, x=2.5, y=1.5, w=10, h=13, fold=3.5, fill='#ffffff'):
    poly(s, [(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)], fill)
    poly(s, [(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], '#dfe5ec', INK, 0.8)


def text_lines(s, x1, x2, ys, colour='#8a97a6', sw=1):
    for y in ys:
        line(s, x1, y, x2, y, colour, sw)


def folder_open(s):
    poly(s, [(1.5, 3.5), (5.5, 3.5), (7, 5), (12.5, 5), (12.5, 13.5), (1.5, 13.5)], AMBER[1], AMBER[2])
    page(s, 4.5, 2.5, 7, 8, 2)
    poly(s, [(1.5, 13.5), (4, 7.5), (15, 7.5), (12.5, 13.5)], AMBER[0], AMBER[2])


def floppy(s):
    rect(s, 1.5, 1.5, 13, 13, s.lin('#5d8fd6', '#27508f'), INK, 1, 1)
    rect(s, 4.5, 1.5, 7, 5, '#e8eef5', INK, 0.8)
    rect(s, 9, 2.5, 1.5, 3, '#27508f', None)
    rect(s, 3.5, 9.5, 9, 5, '#ffffff', INK, 0.8)
    text_lines(s, 5, 11, [11.5, 13], '#9aa7b5', 0.8)


def scissors(s, closed=False, scale=1.0, ox=0, oy=0):
    k = scale

    def P(x, y):
        return (ox + x * k, oy + y * k)
    if closed:
        poly(s, [P(7.2, 9), P(8, 1.5), P(8.8, 9)], '#d7dde3', INK, 0.8 * k)
    else:
        poly(s, [P(7, 9.5), P(3.5, 1.5), P(8, 8)], '#d7dde3', INK, 0.8 * k)
        poly(s, [P(9, 9.5), P(12.5, 1.5), P(8, 8)], '#d7dde3', INK, 0.8 * k)
    circle(s, *P(5, 12), 2.3 * k, 'none', RED[1], 1.5 * k)
    circle(s, *P(11, 12), 2.3 * k, 'none', RED[1], 1.5 * k)
    circle(s, *P(8, 8.5), 0.7 * k, INK, None)


def copy_pages(s):
    page(s, 1.5, 1.5, 8, 10, 2.5)
    text_lines(s, 3, 7, [5.5, 7.5])
    page(s, 6.5, 4.5, 8, 10, 2.5)
    text_lines(s, 8, 12.5, [9.5, 11.5])


def clipboard(s):
    rect(s, 2.5, 2.5, 11, 12, '#c48a4a', '#6b4218', 1, 1)
    page(s, 4.5, 5.5, 7, 8, 2)
    text_lines(s, 5.8, 9.5, [9, 11])
    rect(s, 5.5, 1.5, 5, 3, '#cfd6de', INK, 0.8, 1)


def help_mark(s, cx=8, cy=8, r=6.5):
    circle(s, cx, cy, r, s.rad('#8fc2ff', '#1f5fb8', 0.35, 0.3, 0.9))
    path(s, 'M%g,%g C%g,%g %g,%g %g,%g C%g,%g %g,%g %g,%g' % (
        cx - 2.2, cy - 1.6, cx - 2.2, cy - 4.4, cx + 2.6, cy - 4.4, cx + 2.4, cy - 1.6,
        cx + 2.3, cy + 0.2, cx, cy, cx, cy + 1.6), 'none', '#ffffff', 1.7)
    circle(s, cx, cy + 3.6, 1, '#ffffff', None)


def pick_arrow(s, x=0, y=0, k=1.0, fill='#ffffff'):
    pts = [(3.5, 1.5), (3.5, 13), (6.2, 10.4), (8.3, 14.8), (10.2, 13.9), (8.1, 9.6), (11.8, 9.6)]
    poly(s, [(round(x + px * k, 2), round(y + py * k, 2)) for px, py in pts], fill, INK, max(1, k * 0.9))


def hand(s, x=0, y=0, k=1.0, fill='#f7d3ae', stroke='#7a4a1e', sw=None):
    sw = sw or 0.8 * k
    def R(rx, ry, rw, rh):
        rect(s, x + rx * k, y + ry * k, rw * k, rh * k, fill, stroke, sw, rw * k / 2)
    R(3.2, 3.5, 2.3, 7)
    R(5.4, 1.6, 2.3, 8)
    R(7.6, 1.8, 2.3, 8)
    R(9.8, 3.4, 2.3, 7)
    path(s, 'M%g,%g L%g,%g Q%g,%g %g,%g L%g,%g L%g,%g Z' % (
        x + 3.2 * k, y + 7.5 * k, x + 1.2 * k, y + 6.4 * k, x + 0.2 * k, y + 7.6 * k, x + 1.6 * k, y + 9.6 * k,
        x + 4.5 * k, y + 14.5 * k, x + 11.5 * k, y + 14.5 * k), fill, stroke, sw)
    rect(s, x + 3.2 * k, y + 7.4 * k, 8.9 * k, 6.4 * k, fill, None, 0, 2 * k)
    path(s, 'M%g,%g L%g,%g Q%g,%g %g,%g L%g,%g' % (
        x + 12.1 * k, y + 7 * k, x + 12.1 * k, y + 11 * k, x + 12.1 * k, y + 14.5 * k, x + 9.5 * k, y + 14.5 * k,
        x + 4.5 * k, y + 14.5 * k), 'none', stroke, sw)


def walker(s, colour=INK, sw=1.6):
    circle(s, 9, 2.6, 1.7, colour, None)
    path(s, 'M8.6,5 L7.4,9.5 L9.8,12 L10.2,15', 'none', colour, sw)
    path(s, 'M7.4,9.5 L5.6,12 L3.5,13.5', 'none', colour, sw)
    path(s, 'M4.8,8.4 L6.8,6 L8.6,5.6 L10.4,7.4 L12.6,8.2', 'none', colour, sw * 0.85)


def brush(s, tip=RED[1], x=0, y=0, k=1.0):
    def P(px, py):
        return '%g,%g' % (x + px * k, y + py * k)
    path(s, 'M%s L%s L%s L%s Z' % (P(9.5, 7.5), P(14.2, 1.6), P(15, 2.4), P(10.5, 8.5)), '#c48a4a', '#6b4218', 0.8 * k)
    path(s, 'M%s L%s L%s L%s Z' % (P(8.6, 6.6), P(10.2, 5.4), P(11.6, 8.8), P(10.4, 9.4)), '#cfd6de', INK, 0.7 * k)
    path(s, 'M%s C%s %s %s C%s %s %s Z' % (P(8.8, 7.2), P(5.5, 7.5), P(6.5, 12), P(1.5, 14.5),
                                            P(6.5, 14.5), P(10, 13), P(10.3, 9.1)), tip, INK, 0.8 * k)


def key_symbol(s, x=0, y=0, k=1.0):
    def P(px, py):
        return (x + px * k, y + py * k)
    circle(s, *P(4.5, 5.5), 3.3 * k, s.lin(YELLOW[0], YELLOW[2], 0, 0, 1, 1), YELLOW[2], 1 * k)
    circle(s, *P(4.0, 5.0), 1.1 * k, '#ffffff', YELLOW[2], 0.7 * k)
    poly(s, [P(6.9, 7.4), P(14.5, 14.5), P(12.6, 15.2), P(12, 14.5), P(10.8, 15.2), P(10, 13.6), P(9, 14), P(5.8, 8.8)],
         YELLOW[1], YELLOW[2], 0.9 * k)


def diamond(s, cx, cy, r, fill=PURPLE[1], stroke=INK, sw=0.8):
    poly(s, [(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)], fill, stroke, sw)


def book(s, cover, emblem):
    rect(s, 2.5, 1.5, 11, 13, cover, INK, 1, 1)
    rect(s, 2.5, 1.5, 2.5, 13, mix(cover, '#000000', 0.3), INK, 1, 1)
    line(s, 12.5, 2.5, 12.5, 13.5, '#ffffff', 0.6, 'opacity="0.6"')
    emblem()


def mini_checker(s, x, y, w, n=3, c1='#ffffff', c2='#4a5560'):
    cell = w / n
    rect(s, x, y, w, w, c1, INK, 0.8)
    for i in range(n):
        for j in range(n):
            if (i + j) % 2:
                rect(s, x + i * cell, y + j * cell, cell, cell, c2, None)
    rect(s, x, y, w, w, 'none', INK, 0.8)


def window_panes(s, sx, sy, big=None):
    rect(s, 1.5, 1.5, 13, 13, '#ffffff', INK, 1)
    rect(s, 1.5, 1.5, 13, 2.5, '#4a82cf', INK, 1)
    cells = [(1.5, 4, sx, sy), (sx, 4, 14.5, sy), (1.5, sy, sx, 14.5), (sx, sy, 14.5, 14.5)]
    for k, (x1, y1, x2, y2) in enumerate(cells):
        fill = '#9cc3f2' if big is None else ('#4a82cf' if k == big else '#e3ebf4')
        rect(s, x1, y1, x2 - x1, y2 - y1, fill, INK, 0.8)


def tree_diagram(s, colour=AMBER):
    line(s, 4, 4, 4, 12, INK, 1)
    line(s, 4, 8, 8, 8, INK, 1)
    line(s, 4, 12, 8, 12, INK, 1)
    rect(s, 1.5, 1.5, 5, 4, colour[1], INK, 0.8)
    rect(s, 8.5, 6, 6, 4, BLUE[0], INK, 0.8)
    rect(s, 8.5, 10.5, 6, 4, GREEN[0], INK, 0.8)


def clock(s, cx=8, cy=8, r=6.5, face='#ffffff', rim=GREEN[2]):
    circle(s, cx, cy, r, face, rim, 1.2)
    for k in range(12):
        t = math.radians(k * 30)
        a, b = (r - 1.6, r - 0.9) if k % 3 else (r - 2.2, r - 0.9)
        line(s, cx + a * math.cos(t), cy + a * math.sin(t), cx + b * math.cos(t), cy + b * math.sin(t), INK, 0.6)
    line(s, cx, cy, cx, cy - r + 2.2, INK, 1.1)
    line(s, cx, cy, cx + 3, cy + 1.2, INK, 1.1)
    circle(s, cx, cy, 0.7, INK, None)


def eye(s, iris=GREEN[1], cx=8, cy=8):
    path(s, 'M%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z' % (cx - 7, cy, cx, cy - 7, cx + 7, cy, cx, cy + 7, cx - 7, cy),
         '#ffffff', INK, 1)
    circle(s, cx, cy, 2.8, iris, INK, 0.8)
    circle(s, cx, cy, 1.2, INK, None)
    circle(s, cx - 1, cy - 1, 0.6, '#ffffff', None)


def speaker(s, waves=True):
    poly(s, [(1.5, 6), (4.5, 6), (8.5, 2.5), (8.5, 13.5), (4.5, 10), (1.5, 10)], s.lin(GREY[0], GREY[2], 0, 0, 1, 0))
    if waves:
        path(s, 'M10.5,5.5 Q12,8 10.5,10.5', 'none', PURPLE[2], 1.2)
        path(s, 'M12.3,3.6 Q15,8 12.3,12.4', 'none', PURPLE[2], 1.2)


def note(s):
    path(s, 'M6.5,12 L6.5,2.5 L13.5,1.5 L13.5,10.5', 'none', INK, 1.4)
    path(s, 'M6.5,5 L13.5,4', 'none', INK, 1.8)
    ellipse(s, 4.6, 12.4, 2.4, 1.8, PURPLE[1], INK, 0.8, 'transform="rotate(-20 4.6 12.4)"')
    ellipse(s, 11.6, 11, 2.4, 1.8, PURPLE[1], INK, 0.8, 'transform="rotate(-20 11.6 11)"')


def scroll(s, k=1.0):
    def P(x, y):
        return '%g,%g' % (x * k, y * k)
    path(s, 'M%s L%s L%s L%s Z' % (P(3.5, 2.5), P(12.5, 2.5), P(12.5, 13.5), P(3.5, 13.5)), '#fbf1d3', '#8a6d3b', k)
    ellipse(s, 8 * k, 2.5 * k, 5.5 * k, 1.3 * k, '#f0dca5', '#8a6d3b', k)
    ellipse(s, 8 * k, 13.5 * k, 5.5 * k, 1.3 * k, '#f0dca5', '#8a6d3b', k)
    for y, x2 in ((5.5, 10.5), (7.5, 9), (9.5, 10.5), (11.2, 8)):
        line(s, 5 * k, y * k, x2 * k, y * k, '#4f2a80', 0.9 * k)


def bulb(s, cx=8, cy=6.5, glow=True):
    if glow:
        for k in range(8):
            t = math.radians(k * 45)
            line(s, cx + 5.6 * math.cos(t), cy + 5.6 * math.sin(t), cx + 7.2 * math.cos(t), cy + 7.2 * math.sin(t),
                 YELLOW[2], 0.9)
    circle(s, cx, cy, 4.2, s.rad('#ffffff', YELLOW[1], 0.4, 0.35, 0.8), YELLOW[2], 1)
    rect(s, cx - 2, cy + 3.8, 4, 3.2, '#b9c2cc', INK, 0.8)
    line(s, cx - 2, cy + 5.4, cx + 2, cy + 5.4, INK, 0.6)


def camera(s):
    rect(s, 1.5, 5.5, 10, 7, s.lin('#6d7885', '#2f3740'), INK, 1, 1)
    poly(s, [(11.5, 7.5), (14.5, 5.5), (14.5, 12.5), (11.5, 10.5)], '#56606b')
    circle(s, 4.5, 3.5, 2, '#56606b', INK, 0.8)
    circle(s, 8.5, 3.5, 2, '#56606b', INK, 0.8)
    circle(s, 6.5, 9, 2, '#9cc3f2', INK, 0.8)


def globe(s, cx=8, cy=8, r=6.5):
    circle(s, cx, cy, r, s.rad('#a8d8ff', '#2a6fc0', 0.35, 0.3, 0.9))
    path(s, 'M%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z' % (
        cx - 4.5, cy - 3, cx - 1, cy - 6, cx + 1.5, cy - 3, cx + 0.5, cy + 1, cx - 2, cy + 0.5,
        cx - 4.8, cy + 1, cx - 4.5, cy - 3), GREEN[1], GREEN[2], 0.6)
    path(s, 'M%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z' % (
        cx + 2, cy + 2, cx + 5.5, cy + 0.5, cx + 4.5, cy + 4, cx + 2.5, cy + 6.2, cx + 2, cy + 2),
         GREEN[1], GREEN[2], 0.6)
    circle(s, cx, cy, r, 'none', INK, 1)


def blueprint(s, x=1.5, y=1.5, w=13, h=13):
    rect(s, x, y, w, h, '#2f6db5', '#163a66', 1, 1)
    for k in range(1, 4):
        line(s, x + w * k / 4, y + 0.5, x + w * k / 4, y + h - 0.5, '#5a8fd0', 0.4)
        line(s, x + 0.5, y + h * k / 4, x + w - 0.5, y + h * k / 4, '#5a8fd0', 0.4)


def wire_cube(s, x, y, k, colour='#ffffff', sw=0.9, dash=None):
    ex = 'stroke-dasharray="%s"' % dash if dash else ''
    f = [(x + 0 * k, y + 4 * k), (x + 8 * k, y + 4 * k), (x + 8 * k, y + 12 * k), (x + 0 * k, y + 12 * k)]
    b = [(px + 4 * k, py - 4 * k) for px, py in f]
    poly(s, f, 'none', colour, sw, True, ex)
    poly(s, [f[0], b[0], b[1], f[1]], 'none', colour, sw, True, ex)
    poly(s, [f[1], b[1], b[2], f[2]], 'none', colour, sw, True, ex)


def route_picture(s):
    rect(s, 1.5, 1.5, 5, 5, GREEN[1], INK, 0.8, 1)
    rect(s, 9.5, 9.5, 5, 5, AMBER[1], INK, 0.8, 1)
    path(s, 'M6.5,4 C11,4 12,5 12,9', 'none', INK, 1.2)
    arrowhead(s, 12, 9.6, 90, 3)
    circle(s, 6.5, 4, 1, '#ffffff', INK, 0.8)


def use_picture(s):
    box(s, -1, 2, 0.62, BLUE)
    wire_cube(s, 7.5, 0.5, 0.72, BLUE[2], 0.9, '1.2,0.8')
    path(s, 'M5.5,3.5 C7,0.5 10,0.5 11,2.5', 'none', RED[1], 1.2)
    arrowhead(s, 11.3, 3.4, 70, 2.6, RED[1])


def magnifier(s, cx=6.5, cy=6.5, r=4.5, sign=None, k=1.0):
    line(s, cx + r * 0.7, cy + r * 0.7, cx + r * 0.7 + 5 * k, cy + r * 0.7 + 5 * k, '#6b4218', 2.6 * k)
    circle(s, cx, cy, r, s.rad('#ffffff', '#bfe0ff', 0.35, 0.3, 0.9), INK, 1.1 * k)
    if sign in ('+', '-'):
        line(s, cx - r * 0.5, cy, cx + r * 0.5, cy, INK, 1.3 * k)
    if sign == '+':
        line(s, cx, cy - r * 0.5, cx, cy + r * 0.5, INK, 1.3 * k)


def gear(s, cx, cy, r1, r2, teeth=8, fill=GREY[1]):
    pts = []
    for k in range(teeth * 4):
        t = math.radians(360.0 * k / (teeth * 4) - 90)
        r = r1 if (k % 4) in (0, 1) else r2
        pts.append((round(cx + r * math.cos(t), 2), round(cy + r * math.sin(t), 2)))
    poly(s, pts, fill, INK, 0.8)
    circle(s, cx, cy, r2 * 0.4, '#ffffff', INK, 0.7)


def bolt(s, x=0, y=0, k=1.0):
    pts = [(9.5, 1.5), (3.5, 9), (7.5, 9), (5.5, 14.5), (12.5, 6.5), (8.5, 6.5), (10.5, 1.5)]
    poly(s, [(x + px * k, y + py * k) for px, py in pts], YELLOW[1], YELLOW[2], 0.9 * k)


def graph_frame(s):
    line(s, 2, 1.5, 2, 14, INK, 1)
    line(s, 2, 14, 14.5, 14, INK, 1)


def media_triangle(s, x1, x2, cy, h, colour=INK):
    poly(s, [(x1, cy - h), (x2, cy), (x1, cy + h)], colour, colour, 0.6)


# ---------------------------------------------------------------- node pictures (16)

def draw_anchor(s):
    # A chain link: two rounded links, interlocked.
    rect(s, 1.5, 5.5, 8, 5, 'none', AMBER[2], 2.2, 2.5, 'transform="rotate(-35 5.5 8)"')
    rect(s, 6.5, 5.5, 8, 5, 'none', AMBER[1], 2.2, 2.5, 'transform="rotate(-35 10.5 8)"')
    rect(s, 1.5, 5.5, 8, 5, 'none', AMBER[2], 2.2, 2.5,
         'transform="rotate(-35 5.5 8)" stroke-dasharray="6,30" stroke-dashoffset="-4"')


def draw_billboard(s):
    rect(s, 7.2, 7, 1.6, 8, '#8a6d3b', INK, 0.6)
    rect(s, 2.5, 1.5, 11, 7, s.lin(AMBER[0], AMBER[1]), AMBER[2], 1, 0.8)
    text_lines(s, 4.5, 11.5, [4, 6], AMBER[2], 1)
    arc_arrow(s, 8, 12.5, 6, 1.6, 200, 340, INK, 1, 2.4)


def draw_collision(s):
    rect(s, 10.5, 1.5, 4, 13, '#c46a4a', '#6b2a18', 1)
    for y in (4.5, 7.5, 10.5):
        line(s, 10.5, y, 14.5, y, '#6b2a18', 0.6)
    line(s, 12.5, 1.5, 12.5, 4.5, '#6b2a18', 0.6)
    line(s, 12.5, 7.5, 12.5, 10.5, '#6b2a18', 0.6)
    sphere(s, 5.8, 8, 4, AMBER)
    line(s, 9, 3, 10, 2, RED[1], 1)
    line(s, 9.5, 8, 10.4, 8, RED[1], 1)
    line(s, 9, 13, 10, 14, RED[1], 1)


def draw_group(s):
    rect(s, 1.5, 1.5, 13, 13, AMBER[0], AMBER[2], 1, 2.5, 'stroke-dasharray="2.5,1.2"')
    box(s, 1.7, 4.2, 0.5, BLUE)
    sphere(s, 11, 5.6, 2.6, RED, 0.8)
    path(s, 'M7.8,7.6 L10.6,13.2 A2.8,1 0 0 1 5,13.2 Z', s.lin(GREEN[0], GREEN[2], 0, 0, 1, 0), INK, 0.8)


def draw_transform(s):
    straight_arrow(s, 5, 11, 14.8, 11, '#d0342c', 1.4, 3.6)
    straight_arrow(s, 5, 11, 5, 1.2, '#2e9e3e', 1.4, 3.6)
    straight_arrow(s, 5, 11, 1, 15, '#2a62c9', 1.4, 3.6)
    circle(s, 5, 11, 1.4, AMBER[1], INK, 0.7)


def draw_inline(s):
    page(s, 1.5, 1.5, 10, 13, 3)
    box(s, 3.5, 7.2, 0.5, BLUE)
    straight_arrow(s, 15, 4.5, 8.5, 4.5, RED[1], 1.4, 3.2)


def draw_lod(s):
    circle(s, 4.5, 5, 3.6, s.rad(AMBER[0], AMBER[2]))
    poly(s, [(11.5, 2.5), (14, 3.6), (14.5, 6.5), (12.8, 8.4), (10, 8.2), (8.8, 5.8), (9.6, 3.3)], AMBER[1])
    poly(s, [(6.5, 10), (9.2, 14.5), (3.8, 14.5)], AMBER[2])


def draw_switch(s):
    path(s, 'M4.5,15 L4.5,9 L11.5,2', 'none', AMBER[2], 2.2)
    path(s, 'M4.5,9 L4.5,1.5', 'none', '#c7ccd2', 2.2)
    circle(s, 4.5, 9, 1.8, AMBER[1], INK, 0.8)
    arrowhead(s, 12.8, 0.8, -45, 3.2, AMBER[2])


def draw_cylsensor(s):
    cylinder(s, GREY)
    arc_arrow(s, 8, 8.5, 7.2, 2.6, 200, 520, GREEN[2], 1.5, 3)


def draw_planesensor(s):
    poly(s, [(1, 12.5), (5, 5.5), (15, 5.5), (11, 12.5)], s.lin(GREY[0], GREY[1]))
    straight_arrow(s, 8, 9, 13.6, 9, GREEN[2], 1.3, 3)
    straight_arrow(s, 8, 9, 2.6, 9, GREEN[2], 1.3, 3)
    straight_arrow(s, 8, 9, 9.7, 3, GREEN[2], 1.3, 3)
    straight_arrow(s, 8, 9, 6.4, 15, GREEN[2], 1.3, 3)


def draw_proxsensor(s):
    wire_cube(s, 1.5, 2.5, 1.0, GREEN[2], 1, '1.6,1')
    circle(s, 7.2, 9.5, 2.2, GREEN[1], INK, 0.8)
    circle(s, 7.2, 9.5, 0.8, '#ffffff', None)


def draw_spheresensor(s):
    sphere(s, 8, 8, 5, GREY)
    arc_arrow(s, 8, 8, 7, 2.4, 190, 350, GREEN[2], 1.4, 3)
    arc_arrow(s, 8, 8, 2.4, 7, 100, 260, GREEN[2], 1.4, 3)


def draw_timesensor(s):
    clock(s)


def draw_touchsensor(s):
    # A pointing hand: the index finger up.
    c, o = '#f7d3ae', '#7a4a1e'
    rect(s, 5.2, 0.8, 2.6, 8.5, c, o, 0.9, 1.3)
    path(s, 'M5.2,7 L3.6,8.6 Q2.4,10 3.6,11.4 L6,14.8 L12.4,14.8 L13.4,11.2 L13.4,8.2 Q13.4,7 12.2,7 '
            'Q11,7 11,8.2 Q11,6.6 9.6,6.6 Q8.2,6.6 8.2,7.8 L7.8,7.2', c, o, 0.9)
    rect(s, 5.3, 7.2, 2.4, 3, c, None)
    line(s, 11, 8.2, 11, 10, o, 0.7)
    line(s, 8.2, 7.8, 8.2, 10, o, 0.7)
    for k in range(3):
        t = math.radians(-150 + 60 * k)
        line(s, 6.5 + 3 * math.cos(t), 1.8 + 3 * math.sin(t), 6.5 + 4.6 * math.cos(t), 1.8 + 4.6 * math.sin(t),
             GREEN[2], 1)


def draw_vissensor(s):
    eye(s)


def draw_audioclip(s):
    note(s)


def draw_sound(s):
    speaker(s)


def draw_script(s):
    scroll(s)


def draw_worldinfo(s):
    circle(s, 8, 8, 6.5, s.rad('#dff0ff', '#6aa7e6'), '#1f4f92', 1)
    rect(s, 7, 6.5, 2, 6, '#1f4f92', None, 0, 0.4)
    circle(s, 8, 4.3, 1.2, '#1f4f92', None)


def draw_dirlight(s):
    for k, (x, y) in enumerate(((1.5, 5), (4.5, 2), (1.5, 10))):
        straight_arrow(s, x, y, x + 9, y + 4.2 + (0 if k != 2 else 0), YELLOW[2], 1.3, 3)
    poly(s, [(11, 14.5), (15, 10), (15, 14.5)], GREY[1], INK, 0.6)


def draw_pointlight(s):
    bulb(s)


def draw_spotlight(s):
    poly(s, [(5.5, 6.5), (15, 12.5), (15, 15.5), (3, 15.5)], '#fff3a0', None, 0, 'opacity="0.9"')
    poly(s, [(1.5, 3.5), (5, 1), (8.5, 6), (5, 8.5)], s.lin('#6d7885', '#2f3740'), INK, 0.9)
    ellipse(s, 6.8, 7.3, 1.4, 2.4, YELLOW[1], INK, 0.8, 'transform="rotate(-55 6.8 7.3)"')


def draw_background(s):
    rect(s, 1.5, 1.5, 13, 13, s.lin('#2e6fc2', '#bfe1ff'), INK, 1)
    poly(s, [(2, 11), (5, 7), (7.5, 9.5), (10, 6), (14, 10.5), (14, 11)], '#8fa8c4', None)
    rect(s, 2, 10.5, 12.5, 4, s.lin('#7cc46a', '#3b8a2e'), None)
    rect(s, 1.5, 1.5, 13, 13, 'none', INK, 1)
    circle(s, 11.5, 4.5, 1.5, '#fff3a0', None)


def draw_fog(s):
    rect(s, 1.5, 1.5, 13, 13, '#eef1f4', INK, 1)
    poly(s, [(8, 3), (11, 11), (5, 11)], '#9fb8a0', None)
    for y, o in ((5, 0.85), (8, 0.9), (11, 0.95)):
        path(s, 'M2,%g Q4.5,%g 7,%g T12,%g T14.5,%g' % (y, y - 1.5, y, y, y - 0.8), 'none', '#9aa4ae', 1.6,
             'opacity="%g"' % o)


def draw_navinfo(s):
    circle(s, 8, 8, 6.5, '#ffffff', INK, 1)
    poly(s, [(8, 1.8), (9.6, 8), (6.4, 8)], RED[1], INK, 0.6)
    poly(s, [(8, 14.2), (9.6, 8), (6.4, 8)], '#b9c2cc', INK, 0.6)
    poly(s, [(1.8, 8), (8, 6.9), (8, 9.1)], '#e3e7eb', INK, 0.4)
    poly(s, [(14.2, 8), (8, 6.9), (8, 9.1)], '#e3e7eb', INK, 0.4)
    circle(s, 8, 8, 0.9, INK, None)


def draw_viewpoint(s):
    camera(s)


def draw_route(s):
    route_picture(s)


def draw_use(s):
    use_picture(s)


def draw_proto(s):
    blueprint(s)
    wire_cube(s, 3.5, 2, 0.75, '#ffffff', 0.9)


def draw_protoinst(s):
    blueprint(s, 5.5, 0.5, 10, 10)
    wire_cube(s, 7.2, 0.8, 0.55, '#ffffff', 0.7)
    box(s, -0.5, 4.2, 0.7, AMBER)


def draw_shape(s):
    box(s, -0.5, 3.5, 0.62, BLUE)
    sphere(s, 10.5, 6, 4.5, RED)


def draw_appearance(s):
    path(s, 'M8,1.5 C13,1.5 15.5,5 14.5,8.5 C13.5,11 11,9.5 10,11 C9,13 11,14.5 7.5,14.5 '
            'C3.5,14.5 1.5,11.5 1.5,8 C1.5,4 4,1.5 8,1.5 Z', '#f3dcb4', '#8a6d3b', 1)
    circle(s, 5, 5.5, 1.6, RED[1], INK, 0.6)
    circle(s, 9.2, 4.5, 1.6, '#2e9e3e', INK, 0.6)
    circle(s, 12.2, 7.2, 1.4, '#2a62c9', INK, 0.6)
    circle(s, 4.5, 10, 1.6, YELLOW[1], INK, 0.6)


def draw_fontstyle(s):
    path(s, 'M3.5,1.5 L13.5,1.5 L13.5,5 L7.5,5 L7.5,7 L12,7 L12,10.3 L7.5,10.3 L7.5,14.5 L3.5,14.5 Z',
         s.lin('#e0503a', '#8c1f10'), INK, 1)


def draw_material(s):
    mini_checker(s, 1.5, 1.5, 13, 4, '#ffffff', '#c9d1d9')
    circle(s, 8, 8, 5.2, s.rad('#ffffff', '#b0200c', 0.32, 0.28, 0.85), INK, 1)
    circle(s, 6.3, 6, 1.1, '#ffffff', None, 0, 'opacity="0.9"')


def draw_textransform(s):
    s.add('<g transform="rotate(-20 7 8)">')
    mini_checker(s, 3, 4, 8, 3)
    s.add('</g>')
    arc_arrow(s, 7.5, 8, 6.5, 6.5, 100, 30, RED[1], 1.3, 3)
    straight_arrow(s, 9, 13.5, 15, 13.5, '#2a62c9', 1.2, 2.8)


def draw_imagetexture(s):
    rect(s, 1.5, 2.5, 13, 11, s.lin('#7fb6f0', '#d6ebff'), INK, 1)
    circle(s, 11, 5.5, 1.6, YELLOW[1], None)
    poly(s, [(2, 13), (6, 7), (9, 10.5), (11, 8.5), (14, 13)], '#4caf50', '#1e6b25', 0.7)
    rect(s, 1.5, 2.5, 13, 11, 'none', INK, 1)


def draw_movietexture(s):
    rect(s, 2.5, 0.5, 11, 15, '#2f3740', INK, 0.8)
    for y in (1.5, 4, 6.5, 9, 11.5, 14):
        rect(s, 3.2, y, 1.3, 1, '#ffffff', None)
        rect(s, 11.5, y, 1.3, 1, '#ffffff', None)
    rect(s, 5.2, 1.5, 5.6, 5.6, s.lin('#7fb6f0', '#4caf50'), None)
    rect(s, 5.2, 8.5, 5.6, 5.6, s.lin('#7fb6f0', '#e0503a'), None)


def draw_pixeltexture(s):
    colours = ['#e0503a', '#ffd43b', '#4caf50', '#2a62c9']
    for i in range(4):
        for j in range(4):
            rect(s, 1.5 + 3.25 * i, 1.5 + 3.25 * j, 3.25, 3.25, colours[(i + 2 * j) % 4], None)
    rect(s, 1.5, 1.5, 13, 13, 'none', INK, 1)
    for k in range(1, 4):
        line(s, 1.5 + 3.25 * k, 1.5, 1.5 + 3.25 * k, 14.5, INK, 0.4)
        line(s, 1.5, 1.5 + 3.25 * k, 14.5, 1.5 + 3.25 * k, INK, 0.4)


# ---------------------------------------------------------------- tree-only pictures

def draw_root(s):
    globe(s)


def draw_node(s):
    rect(s, 2.5, 2.5, 11, 11, s.lin(GREY[0], GREY[1]), INK, 1, 2.5)
    circle(s, 8, 8, 2.5, GREY[2], None)


def draw_color(s):
    poly(s, [(8, 1.5), (14.5, 13.5), (1.5, 13.5)], s.lin('#ffffff', '#d7dde3'), INK, 1)
    circle(s, 8, 2.8, 2.2, '#e0503a', INK, 0.7)
    circle(s, 13, 12.6, 2.2, '#2a62c9', INK, 0.7)
    circle(s, 3, 12.6, 2.2, '#2e9e3e', INK, 0.7)


def interp_track(s):
    line(s, 1, 13.5, 15, 13.5, PURPLE[2], 1)
    for x in (3, 8, 13):
        diamond(s, x, 13.5, 2, PURPLE[1], INK, 0.6)


def draw_colorinterp(s):
    s.defs.append('<linearGradient id="rainbow" x1="0" y1="0" x2="1" y2="0">'
                  '<stop offset="0" stop-color="#e0503a"/><stop offset="0.5" stop-color="#ffd43b"/>'
                  '<stop offset="1" stop-color="#2a62c9"/></linearGradient>')
    rect(s, 1.5, 2.5, 13, 7, 'url(#rainbow)', INK, 1)
    interp_track(s)


def draw_coordinterp(s):
    poly(s, [(2, 9), (5, 2.5), (8, 9)], 'none', PURPLE[2], 0.8, True, 'stroke-dasharray="1.2,0.8"')
    poly(s, [(8, 9), (11.5, 1.5), (15, 9)], PURPLE[0], INK, 0.9)
    for p in ((8, 9), (11.5, 1.5), (15, 9)):
        circle(s, p[0], p[1], 1, PURPLE[2], None)
    straight_arrow(s, 5.5, 5, 9, 5, INK, 0.9, 2.2)
    interp_track(s)


def draw_coordinate(s):
    line(s, 3, 11, 14, 11, '#8a97a6', 0.8)
    line(s, 3, 11, 3, 1.5, '#8a97a6', 0.8)
    line(s, 3, 11, 0.5, 14.5, '#8a97a6', 0.8)
    for p in ((7, 4), (12, 6), (9, 8.5), (5.5, 7)):
        circle(s, p[0], p[1], 1.5, '#2a62c9', INK, 0.6)


def draw_pointset(s):
    for p, c in (((3, 3), '#e0503a'), ((9, 2.5), '#2a62c9'), ((13, 6), '#2e9e3e'), ((6, 7), '#ffd43b'),
                 ((11, 11), '#e0503a'), ((3.5, 12), '#2e9e3e'), ((8, 13.5), '#2a62c9'), ((14, 13), '#ffd43b')):
        circle(s, p[0], p[1], 1.6, c, INK, 0.6)


def draw_lineset(s):
    pts = [(1.5, 12), (4.5, 3), (8, 10), (11, 4.5), (14.5, 13)]
    poly(s, pts, 'none', '#2a62c9', 1.4, False)
    for p in pts:
        rect(s, p[0] - 1.2, p[1] - 1.2, 2.4, 2.4, '#ffffff', INK, 0.7)


def draw_normal(s):
    path(s, 'M1,13 Q8,7 15,13', 'none', INK, 1.2)
    for (x, y, ang) in ((3.5, 11.1, -116), (8, 10, -90), (12.5, 11.1, -64)):
        a = math.radians(ang)
        straight_arrow(s, x, y, x + 8 * math.cos(a), y + 8 * math.sin(a), '#2a62c9', 1.1, 2.6)


def draw_normalinterp(s):
    line(s, 2, 9.5, 14, 9.5, INK, 1)
    straight_arrow(s, 5, 9.5, 5, 1.8, '#8fa8c4', 1, 2.4)
    straight_arrow(s, 8.5, 9.5, 13.2, 3.2, '#2a62c9', 1.1, 2.6)
    arc_arrow(s, 5, 9.5, 5.5, 5.5, 80, 40, PURPLE[2], 0.9, 2.2)
    interp_track(s)


def draw_orientinterp(s):
    arc_arrow(s, 8, 6, 5.5, 4.5, 200, 480, PURPLE[2], 1.6, 3.2)
    circle(s, 8, 6, 1.4, PURPLE[1], INK, 0.6)
    interp_track(s)


def draw_positioninterp(s):
    path(s, 'M2,9 C5,1 9,11 13,3', 'none', PURPLE[2], 1, 'stroke-dasharray="1.4,1"')
    circle(s, 2.5, 8.4, 1.6, '#b9c2cc', INK, 0.6)
    circle(s, 13, 3, 2, PURPLE[1], INK, 0.8)
    interp_track(s)


def draw_scalarinterp(s):
    path(s, 'M1.5,10.5 C6,10.5 8,2 14.5,2', 'none', PURPLE[2], 1.5)
    line(s, 1.5, 1.5, 1.5, 10.5, INK, 0.8)
    interp_track(s)


def draw_texcoord(s):
    mini_checker(s, 3.5, 1.5, 11, 4, '#ffffff', '#c9d1d9')
    straight_arrow(s, 1.5, 14.5, 14.5, 14.5, '#d0342c', 1, 2.4)
    straight_arrow(s, 1.5, 14.5, 1.5, 1.2, '#2e9e3e', 1, 2.4)
    circle(s, 9.5, 7, 1.8, '#2a62c9', INK, 0.7)


def draw_hidden(s):
    path(s, 'M1,8 Q8,1 15,8 Q8,15 1,8 Z', '#f0f2f4', '#8a97a6', 1)
    circle(s, 8, 8, 2.6, '#c9d1d9', '#8a97a6', 0.8)
    line(s, 2.5, 14, 13.5, 2, '#d0342c', 1.6)


def draw_protobody(s):
    blueprint(s)
    path(s, 'M6,3.5 Q4,3.5 4,5.5 L4,7 Q4,8 3,8 Q4,8 4,9 L4,10.5 Q4,12.5 6,12.5', 'none', '#ffffff', 1.1)
    path(s, 'M10,3.5 Q12,3.5 12,5.5 L12,7 Q12,8 13,8 Q12,8 12,9 L12,10.5 Q12,12.5 10,12.5', 'none', '#ffffff', 1.1)
    rect(s, 6.3, 6.3, 3.4, 3.4, AMBER[1], '#ffffff', 0.6)


# Field items: a value plate (stacked for MF fields) carrying the type's sign.
def field(sign, multi):
    def draw(s):
        if multi:
            rect(s, 4.5, 0.5, 11, 9, TEAL[0], TEAL[2], 0.8, 1.5)
            rect(s, 3, 2, 11, 9, TEAL[0], TEAL[2], 0.8, 1.5)
            x, y = 0.5, 4.5
        else:
            x, y = 1.5, 2.5
        rect(s, x, y, 12 if multi else 13, 11, s.lin('#ffffff', TEAL[0]), TEAL[2], 1, 1.5)
        s.add('<g transform="translate(%g %g)">' % (x + (6 if multi else 6.5), y + 5.5))
        sign(s)
        s.add('</g>')
    return draw


def sign_bool(s):
    path(s, 'M-3.8,0 L-1.2,2.8 L3.8,-3.2', 'none', '#2e9e3e', 1.9)


def sign_color(s):
    rect(s, -4.5, -3.5, 3, 7, '#e0503a', None)
    rect(s, -1.5, -3.5, 3, 7, '#2e9e3e', None)
    rect(s, 1.5, -3.5, 3, 7, '#2a62c9', None)
    rect(s, -4.5, -3.5, 9, 7, 'none', INK, 0.6)


def sign_float(s):
    line(s, -4.5, 1.5, 4.5, 1.5, INK, 1)
    poly(s, [(-0.2, 1.5), (-2, -1), (-2, -3.5), (1.6, -3.5), (1.6, -1)], '#2a62c9', INK, 0.6)


def sign_int(s):
    for x in (-1.6, 1.6):
        line(s, x + 0.6, -4, x - 0.6, 4, INK, 1.1)
    for y in (-1.5, 1.5):
        line(s, -4, y, 4, y, INK, 1.1)


def sign_rotation(s):
    arc_arrow(s, 0, 0, 3.6, 3.6, 120, 400, '#d0342c', 1.3, 2.6)


def sign_string(s):
    for x in (-4, -2.4, 2.4, 4):
        line(s, x, -3.6, x - 0.4, -1.4, INK, 1.1)
    line(s, -3.6, 2, 3.6, 2, '#8a97a6', 1)


def sign_time(s):
    poly(s, [(-3, -4), (3, -4), (0, 0), (3, 4), (-3, 4), (0, 0)], '#fbf1d3', INK, 0.8)
    poly(s, [(-1.5, 3.2), (1.5, 3.2), (0, 1.2)], AMBER[1], None)


def sign_vec2(s):
    straight_arrow(s, -3.5, 3.5, 4.5, 3.5, '#d0342c', 1.1, 2.4)
    straight_arrow(s, -3.5, 3.5, -3.5, -4.5, '#2e9e3e', 1.1, 2.4)


def sign_vec3(s):
    straight_arrow(s, -1.5, 1.5, 4.8, 1.5, '#d0342c', 1, 2.2)
    straight_arrow(s, -1.5, 1.5, -1.5, -4.8, '#2e9e3e', 1, 2.2)
    straight_arrow(s, -1.5, 1.5, -4.8, 4.8, '#2a62c9', 1, 2.2)


def sign_image(s):
    rect(s, -4.5, -3.5, 9, 7, '#d6ebff', INK, 0.6)
    poly(s, [(-4, 3), (-1, -1), (1, 1.5), (2.5, 0), (4, 3)], '#4caf50', None)
    circle(s, 2.5, -1.8, 1, YELLOW[1], None)


def sign_node(s):
    box(s, -4.5, -4.5, 0.55, BLUE)


# ---------------------------------------------------------------- tool-bar-only pictures

def draw_new(s):
    page(s)
    poly(s, star_pts(12.5, 3.5, 3.2, 1.3, 4, -90), YELLOW[1], YELLOW[2], 0.6)


def draw_open(s):
    folder_open(s)


def draw_save(s):
    floppy(s)


def draw_cut(s):
    scissors(s)


def draw_copy(s):
    copy_pages(s)


def draw_paste(s):
    clipboard(s)


def draw_help(s):
    help_mark(s)


def draw_pick(s):
    pick_arrow(s)


def draw_model(s):
    box(s, 3.2, 3.8, 0.6, BLUE)
    arc_arrow(s, 8, 8.5, 7, 3, 190, 530, RED[1], 1.4, 3)


def draw_pan(s):
    hand(s)


def draw_navigation(s):
    walker(s)


def draw_colormode(s):
    sphere(s, 5, 10.5, 4, GREY)
    brush(s, RED[1], 1.5, -1.2, 0.9)


def draw_keyframemode(s):
    key_symbol(s)
    diamond(s, 12.5, 4, 2.8, PURPLE[1], INK, 0.8)


def draw_testmode(s):
    circle(s, 8, 8, 6.5, s.rad('#b6e3a8', '#1e6b25'), INK, 1)
    poly(s, [(6, 4.5), (11.5, 8), (6, 11.5)], '#ffffff', None)


def draw_matlib(s):
    book(s, '#8c3a2e', lambda: circle(s, 8.7, 8, 3.3, s.rad('#ffffff', '#e0503a'), INK, 0.7))


def draw_objlib(s):
    book(s, '#2e5a8c', lambda: box(s, 4.6, 3.8, 0.55, AMBER))


def draw_texlib(s):
    book(s, '#3a6b3a', lambda: mini_checker(s, 5.8, 4.8, 6, 3))


def draw_universal(s):
    box(s, 2.2, 2.2, 0.72, BLUE)
    rect(s, 1.5, 1.5, 13, 13, 'none', '#d0342c', 0.7, 0, 'stroke-dasharray="1.5,1"')
    for x, y in ((1.5, 1.5), (14.5, 1.5), (1.5, 14.5), (14.5, 14.5), (8, 1.5), (8, 14.5), (1.5, 8), (14.5, 8)):
        rect(s, x - 1.3, y - 1.3, 2.6, 2.6, '#ffffff', '#d0342c', 0.8)


def draw_centerball(s):
    sphere(s, 8, 8, 6.5, GREY)
    ellipse(s, 8, 8, 6.5, 2.3, 'none', '#d0342c', 1)
    ellipse(s, 8, 8, 2.3, 6.5, 'none', '#2e9e3e', 1)
    line(s, 5.5, 8, 10.5, 8, INK, 0.8)
    line(s, 8, 5.5, 8, 10.5, INK, 0.8)


def draw_lightmanip(s):
    bulb(s, 6.5, 6, False)
    straight_arrow(s, 11.5, 12, 15.2, 12, '#d0342c', 1.1, 2.6)
    straight_arrow(s, 11.5, 12, 11.5, 8.2, '#2e9e3e', 1.1, 2.6)
    straight_arrow(s, 11.5, 12, 8.8, 14.8, '#2a62c9', 1.1, 2.6)


def draw_nodetree(s):
    tree_diagram(s)


def panes(sx, sy, big):
    return lambda s: window_panes(s, sx, sy, big)


def draw_editwindow(s):
    rect(s, 0.5, 1.5, 15, 13, '#ffffff', INK, 1)
    rect(s, 0.5, 1.5, 15, 2.5, '#9467c9', INK, 1)
    path(s, 'M2,13 C5,13 6,6 9,7 C11.5,8 12,5.5 14,5', 'none', '#2a62c9', 1.2)
    for x, y in ((2, 13), (9, 7), (14, 5)):
        diamond(s, x, y, 1.6, PURPLE[1], INK, 0.6)


def draw_kfoptions(s):
    gear(s, 7, 9, 6.2, 4.6, 8, GREY[1])
    diamond(s, 12.5, 3.5, 3, PURPLE[1], INK, 0.8)


def draw_trigger(s):
    diamond(s, 5.5, 10, 4.5, PURPLE[1], INK, 0.9)
    bolt(s, 4, -0.3, 0.8)


def draw_zoomout(s):
    magnifier(s, sign='-')


def draw_zoomin(s):
    magnifier(s, sign='+')


def draw_firstframe(s):
    rect(s, 2, 3.5, 2, 9, INK, None)
    media_triangle(s, 9, 4, 8, 4.5)
    media_triangle(s, 14, 9, 8, 4.5)


def draw_prevframe(s):
    media_triangle(s, 10, 3, 8, 5)
    rect(s, 11.5, 3, 2.2, 10, INK, None)


def draw_playstop(s):
    media_triangle(s, 1.5, 8, 8, 5, '#2e9e3e')
    rect(s, 9.5, 4, 5.5, 8, '#d0342c', INK, 0.6)


def draw_nextframe(s):
    rect(s, 2.3, 3, 2.2, 10, INK, None)
    media_triangle(s, 6, 13, 8, 5)


def draw_lastframe(s):
    media_triangle(s, 2, 7, 8, 4.5)
    media_triangle(s, 7, 12, 8, 4.5)
    rect(s, 12, 3.5, 2, 9, INK, None)


def ramp(curve):
    def draw(s):
        graph_frame(s)
        path(s, curve, 'none', '#2a62c9', 1.6)
    return draw


def draw_continuous(s):
    arc_arrow(s, 8, 8, 6, 6, 100, 350, '#2a62c9', 1.5, 3.2)
    media_triangle(s, 6.2, 11, 8, 3, '#2e9e3e')


# ---------------------------------------------------------------- cursors (32)

def outlined(s, d, sw=2):
    path(s, d, 'none', '#ffffff', sw + 2.4)
    path(s, d, 'none', '#000000', sw)


def cursor_pan(s):
    hand(s, 1, 1, 1.8, '#ffffff', '#000000', 1.4)


def cursor_fly(s):
    poly(s, [(16, 2), (25, 13), (19.5, 13), (19.5, 29), (12.5, 29), (12.5, 13), (7, 13)], '#ffffff', '#000000', 1.4)
    for y in (19, 23, 27):
        line(s, 3, y, 9, y, '#000000', 1.4)


def cursor_zoom_panes(s):
    magnifier(s, 12, 12, 8, None, 1.8)
    straight_arrow(s, 12, 12, 12, 6, INK, 1.4, 3)
    straight_arrow(s, 12, 12, 12, 18, INK, 1.4, 3)


def cursor_spin(s, held=False):
    outlined(s, 'M25.5,11 A11,11 0 1 0 27,18', 2.2)
    arrowhead(s, 27.4, 10, -70, 6, '#000000')
    if held:
        circle(s, 16, 16, 4.5, '#000000', '#ffffff', 1.4)
    else:
        circle(s, 16, 16, 2, '#000000', '#ffffff', 1)


def cursor_bucket(s):
    s.add('<g transform="rotate(-30 14 16)">')
    path(s, 'M7,10 L23,10 L21,27 L9,27 Z', '#ffffff', '#000000', 1.6)
    ellipse(s, 15, 10, 8, 2.5, '#d0d0d0', '#000000', 1.4)
    path(s, 'M9,9 Q15,0 21,9', 'none', '#000000', 1.4)
    s.add('</g>')
    path(s, 'M4,15 Q1,22 4,26 Q7,22 4,15 Z', '#e0503a', '#000000', 1)


def dropper(s, angle):
    s.add('<g transform="rotate(%g 16 16)">' % angle)
    rect(s, 13.5, 2, 5, 8, '#000000', '#ffffff', 1, 2)
    path(s, 'M12,10 L20,10 L20,11.5 L18,11.5 L18,26 L16,30 L14,26 L14,11.5 L12,11.5 Z', '#ffffff', '#000000', 1.3)
    s.add('</g>')


def cursor_take(s):
    dropper(s, 45)
    rect(s, 20, 20, 10, 10, '#e0503a', '#000000', 1.2)


def cursor_eyedropper(s):
    dropper(s, 45)


def cursor_zoom(s):
    magnifier(s, 12, 12, 8, '+', 1.8)


def cursor_drag(badge):
    def d(s):
        pick_arrow(s, 0, 0, 1.6)
        rect(s, 16.5, 16.5, 14, 14, '#ffffff', '#000000', 1, 2)
        badge(s)
    return d


def cursor_cut(closed):
    def d(s):
        scissors(s, closed, 1.8, 1.6, 1)
    return d


def cursor_paint_vertex(s):
    brush(s, '#e0503a', 0, 0, 1.9)
    rect(s, 1, 25, 5, 5, '#ffffff', '#000000', 1.2)


# ---------------------------------------------------------------- bitmaps

def button_face(s, w, h, pressed):
    rect(s, 0.5, 0.5, w - 1, h - 1, '#dfe3e8', '#000000' if pressed else '#6b7480', 1)
    if pressed:
        path(s, 'M1.5,%g L1.5,1.5 L%g,1.5' % (h - 1.5, w - 1.5), 'none', '#808891', 1)
    else:
        path(s, 'M1.5,%g L1.5,1.5 L%g,1.5' % (h - 1.5, w - 1.5), 'none', '#ffffff', 1)
        path(s, 'M1.5,%g L%g,%g L%g,1.5' % (h - 1.5, w - 1.5, h - 1.5, w - 1.5), 'none', '#9aa3ad', 1)


def arrow_button(w, h, triangle, pressed):
    # A button face with a black triangle that moves down-right when pressed.
    def d(s):
        button_face(s, w, h, pressed)
        o = 1 if pressed else 0
        poly(s, [(x + o, y + o) for x, y in triangle], '#000000', None)
    return d


SPIN_UP = [(4.5, 7), (11.5, 7), (8, 3)]
SPIN_DOWN = [(4.5, 3), (11.5, 3), (8, 7)]
SCROLL_RIGHT = [(6, 4), (11, 8), (6, 12)]
SCROLL_LEFT = [(10, 4), (5, 8), (10, 12)]


def pane_button(symbol, pressed):
    def d(s):
        button_face(s, 24, 21, pressed)
        o = 1 if pressed else 0
        s.add('<g transform="translate(%g %g) scale(1)">' % (4 + o, 2.5 + o))
        symbol(s, pressed)
        s.add('</g>')
    return d


def pb_viewpoints(s, pressed):
    camera(s)


def pb_switch(s, pressed):
    straight_arrow(s, 3, 5, 14, 5, '#2a62c9', 1.4, 3.4)
    straight_arrow(s, 13, 11, 2, 11, '#d0342c', 1.4, 3.4)


def pb_headlight(s, pressed):
    circle(s, 5, 8, 3.5, '#f7d3ae', '#7a4a1e', 0.9)
    rect(s, 3.5, 3.2, 3, 2, '#56606b', INK, 0.7)
    ellipse(s, 9, 4.5, 1.4, 1.8, YELLOW[1] if pressed else '#c9ced4', INK, 0.7)
    if pressed:
        for y in (1.5, 4.5, 7.5):
            line(s, 11.5, 4.5 + (y - 4.5) * 0.3, 15.5, y, YELLOW[2], 1)


def pb_rendering(s, pressed):
    path(s, 'M8,1.5 A6.5,6.5 0 0 0 8,14.5 Z', s.rad(BLUE[0], BLUE[2]), None)
    circle(s, 8, 8, 6.5, 'none', INK, 1)
    ellipse(s, 8, 8, 6.5, 2.4, 'none', INK, 0.6)
    ellipse(s, 8, 8, 2.4, 6.5, 'none', INK, 0.6)


def pb_reset(s, pressed):
    poly(s, [(8, 1.5), (15, 7.5), (13, 7.5), (13, 14), (3, 14), (3, 7.5), (1, 7.5)], s.lin('#ffffff', '#c9d1d9'), INK, 1)
    rect(s, 6.5, 9.5, 3, 4.5, '#8a6d3b', INK, 0.7)


def bar_hidden(s):
    rect(s, 2.5, 2.5, 11, 11, '#ffffff', '#8a97a6', 1)


def bar_shown(s):
    rect(s, 2.5, 2.5, 11, 11, '#ffffff', INK, 1)
    path(s, 'M4.5,8 L7,10.8 L11.8,4.5', 'none', '#2e9e3e', 1.8)


def splash(few):
    def d(s):
        if few:
            rect(s, 0, 0, 460, 200, '#000080', None)
            rect(s, 0, 200, 460, 60, '#008080', None)
        else:
            rect(s, 0, 0, 460, 260, s.lin('#142a5a', '#2a8caa'), None)
        g = '#ffff00' if few else '#ffd84a'
        s.add('<g transform="translate(40 50) scale(8)">')
        if few:
            poly(s, [(2.5, 5.5), (10.5, 5.5), (10.5, 14.5), (2.5, 14.5)], '#0000ff', '#ffffff', 0.25)
            poly(s, [(2.5, 5.5), (6.5, 1.5), (14.5, 1.5), (10.5, 5.5)], '#00ffff', '#ffffff', 0.25)
            poly(s, [(10.5, 5.5), (14.5, 1.5), (14.5, 10.5), (10.5, 14.5)], '#000080', '#ffffff', 0.25)
        else:
            box(s, 0, 0, 1, BLUE)
        s.add('</g>')
        circle(s, 185, 150, 34, '#ff0000' if few else s.rad('#ffe0d8', '#b0200c'), g, 3)
        s.add('<text x="250" y="95" font-family="Liberation Sans, Arial, sans-serif" font-size="38" '
              'font-weight="bold" fill="#ffffff">Quorbel</text>')
        s.add('<text x="250" y="140" font-family="Liberation Sans, Arial, sans-serif" font-size="30" '
              'font-weight="bold" fill="#ffffff">Builder 2.0</text>')
        s.add('<text x="24" y="236" font-family="Liberation Sans, Arial, sans-serif" font-size="15" '
              'fill="#ffffff">VRML 2.0 world editor</text>')
    return d


# ---------------------------------------------------------------- icons (32)

def icon_program(s):
    rect(s, 1, 1, 30, 30, s.lin('#2f6db5', '#163a66'), '#0e2748', 1.2, 6)
    s.add('<g transform="translate(3 5) scale(1.05)">')
    box(s, 0, 0, 1, AMBER)
    s.add('</g>')
    circle(s, 21.5, 21.5, 7, s.rad('#ffe0d8', '#b0200c', 0.35, 0.3, 0.85), INK, 1.2)


def icon_document(s):
    page(s, 5.5, 1.5, 21, 29, 7)
    s.add('<g transform="translate(8.5 7) scale(0.95)">')
    box(s, 0, 0, 1, BLUE)
    s.add('</g>')
    rect(s, 8.5, 24, 15, 4, '#2f6db5', None, 0, 1)


def icon_marker(s):
    circle(s, 16, 16, 5, 'none', '#ffffff', 3)
    circle(s, 16, 16, 5, 'none', '#000000', 1.4)
    line(s, 16, 8, 16, 11, '#000000', 1.2)
    line(s, 16, 21, 16, 24, '#000000', 1.2)
    line(s, 8, 16, 11, 16, '#000000', 1.2)
    line(s, 21, 16, 24, 16, '#000000', 1.2)


def icon_thumb(s):
    poly(s, [(0.5, 0.5), (17.5, 0.5), (17.5, 5), (9, 12.5), (0.5, 5)], s.lin('#ffffff', '#b9c2cc'), '#000000', 1)


def icon_script(s):
    s.add('<g transform="scale(2)">')
    scroll(s)
    s.add('</g>')


# ---------------------------------------------------------------- geometry editors' tool bars

def outline_with_vertices(s, pts, closed=True, colour='#2a62c9', marks=None):
    poly(s, pts, 'none', colour, 1.3, closed)
    for k, (x, y) in enumerate(pts):
        fill = (marks or {}).get(k, '#ffffff')
        rect(s, x - 1.4, y - 1.4, 2.8, 2.8, fill, INK, 0.7)


def small_brush(s):
    brush(s, RED[1], 6, -1, 0.6)


def ed_paint_vertex(s):
    outline_with_vertices(s, [(2.5, 13.5), (7, 4), (11.5, 13.5)], True, '#8a97a6', {1: RED[1]})
    small_brush(s)


def ed_paint_face(s):
    poly(s, [(2.5, 13.5), (7, 4), (11.5, 13.5)], RED[1], INK, 1)
    small_brush(s)


def ed_eyedropper(s):
    s.add('<g transform="rotate(45 8 8)">')
    rect(s, 6.5, 0.5, 3, 4, INK, None, 0, 1)
    path(s, 'M5.5,4.5 L10.5,4.5 L10.5,5.5 L9.2,5.5 L9.2,12.5 L8,15 L6.8,12.5 L6.8,5.5 L5.5,5.5 Z', '#ffffff', INK, 0.9)
    s.add('</g>')
    circle(s, 3, 13, 1.6, RED[1], None)


def ed_zoom(s):
    magnifier(s, 6.5, 6.5, 4.8)


def ed_zoom_inout(s):
    magnifier(s, 6.5, 6.5, 4.8)
    line(s, 6.5, 3.5, 6.5, 9.5, INK, 1)
    arrowhead(s, 6.5, 2.9, -90, 2.4)
    arrowhead(s, 6.5, 10.1, 90, 2.4)


def ed_reset(s):
    pb_reset(s, False)


def ed_undo(s, forward=False):
    t = 'transform="scale(-1 1) translate(-16 0)"' if forward else ''
    s.add('<g %s>' % t)
    path(s, 'M4,7 L10,7 C13,7 14.5,9 14.5,11 C14.5,13 13,14.5 10,14.5 L7,14.5', 'none', '#2a62c9', 1.8)
    poly(s, [(0.8, 7), (5.5, 3), (5.5, 11)], '#2a62c9', '#2a62c9', 0.6)
    s.add('</g>')


def ed_revert(s):
    outline_with_vertices(s, [(6, 11), (8.5, 6.5), (11, 11)], True, '#8a97a6')
    arc_arrow(s, 8.5, 9, 6.5, 6, 60, 330, '#d0342c', 1.4, 3)


def ed_select(s):
    rect(s, 5.5, 5.5, 9, 9, 'none', '#2a62c9', 0.9, 0, 'stroke-dasharray="1.5,1"')
    pick_arrow(s, -2, -0.5, 0.85)


def ed_select_vertices(s):
    outline_with_vertices(s, [(7, 14), (11, 6.5), (15, 14)], True, '#8a97a6', {1: '#00d0d0'})
    pick_arrow(s, -2, -0.5, 0.85)


def ed_cut_face(s):
    poly(s, [(1.5, 14.5), (7, 6), (12.5, 14.5)], '#9cc3f2', INK, 0.9)
    scissors(s, False, 0.6, 6.5, 0)


def ed_triangle(s):
    outline_with_vertices(s, [(2.5, 13.5), (8, 2.5), (13.5, 13.5)])


def ed_circle(s):
    outline_with_vertices(s, [(round(8 + 6 * math.cos(math.radians(a)), 2), round(8 + 6 * math.sin(math.radians(a)), 2))
                              for a in range(0, 360, 45)])


def ed_square(s):
    outline_with_vertices(s, [(2.5, 2.5), (13.5, 2.5), (13.5, 13.5), (2.5, 13.5)])


def ed_semicircle(s):
    outline_with_vertices(s, [(round(8 + 6.5 * math.cos(math.radians(a)), 2), round(11 - 6.5 * math.sin(math.radians(a)), 2))
                              for a in range(0, 181, 45)], False)


def ed_segment(s):
    outline_with_vertices(s, [(2.5, 13.5), (13.5, 2.5)], False)


def ed_connect(s):
    pts = [(2.5, 12.5), (5, 3.5), (11, 3.5), (13.5, 12.5)]
    line(s, 2.5, 12.5, 13.5, 12.5, '#2e9e3e', 1.3, 'stroke-dasharray="1.6,1.2"')
    outline_with_vertices(s, pts, False, '#2a62c9', {0: '#00d0d0', 3: '#00d0d0'})


def ed_insert_vertex(s):
    outline_with_vertices(s, [(1.5, 13), (5, 4.5), (12.5, 4.5)], False)
    line(s, 12, 10, 12, 15.5, '#2e9e3e', 1.8)
    line(s, 9.2, 12.8, 14.8, 12.8, '#2e9e3e', 1.8)


def ed_remove_every_other(s):
    pts = [(1.5, 12), (4.5, 4), (8, 11), (11.5, 4), (14.5, 12)]
    outline_with_vertices(s, pts, False)
    for x, y in (pts[1], pts[3]):
        line(s, x - 2, y - 2, x + 2, y + 2, '#d0342c', 1.3)
        line(s, x - 2, y + 2, x + 2, y - 2, '#d0342c', 1.3)


def ed_remove_selected(s):
    outline_with_vertices(s, [(1.5, 13), (5, 4), (10.5, 8)], False, '#2a62c9', {2: '#00d0d0'})
    line(s, 9.5, 12.8, 15, 12.8, '#d0342c', 1.8)


EDITOR_PICTURES = {
    'paint_vertex': ed_paint_vertex, 'paint_face': ed_paint_face, 'eyedropper': ed_eyedropper,
    'zoom': ed_zoom, 'zoom_inout': ed_zoom_inout, 'reset': ed_reset, 'undo': ed_undo,
    'redo': lambda s: ed_undo(s, True), 'revert': ed_revert, 'select': ed_select,
    'select_vertices': ed_select_vertices, 'cut_face': ed_cut_face, 'triangle': ed_triangle,
    'circle': ed_circle, 'square': ed_square, 'semicircle': ed_semicircle, 'segment': ed_segment,
    'connect': ed_connect, 'insert_vertex': ed_insert_vertex, 'remove_every_other': ed_remove_every_other,
    'remove_selected': ed_remove_selected,
}
# Pictures the editors share with the main window's buttons.
EDITOR_SAME = {'model': 32905, 'cone': 34805, 'box': 34804, 'sphere': 34812, 'cylinder': 34806}

# Each editor's tool bar: its first command id and its buttons' pictures in order.
EDITOR_BARS = {
    3441: (33785, ['paint_vertex', 'paint_face', 'eyedropper', 'model', 'zoom', 'reset', 'undo', 'redo']),
    3442: (33779, ['select', 'model', 'zoom', 'reset', 'undo', 'redo']),
    391: (33761, ['select', 'model', 'zoom', 'cut_face', 'triangle', 'circle', 'square', 'cone', 'box',
                  'sphere', 'cylinder', 'reset', 'undo', 'redo']),
    3444: (57397, ['select_vertices', 'zoom_inout', 'triangle', 'circle', 'square', 'insert_vertex',
                   'remove_every_other', 'reset', 'remove_selected', 'revert']),
    3446: (57407, ['select_vertices', 'model', 'zoom_inout', 'triangle', 'circle', 'square', 'semicircle',
                   'segment', 'connect', 'insert_vertex', 'remove_every_other', 'reset', 'remove_selected',
                   'revert']),
    3445: (57393, ['select_vertices', 'model', 'zoom_inout', 'reset']),
}


# ---------------------------------------------------------------- tables

COMMANDS = {
    57600: draw_new, 57601: draw_open, 57603: draw_save, 57635: draw_cut, 57634: draw_copy,
    57637: draw_paste, 57670: draw_help,
    32904: draw_pick, 32905: draw_model, 32907: draw_pan, 32908: draw_navigation, 59149: draw_colormode,
    59163: draw_keyframemode, 33055: draw_testmode, 33029: draw_matlib, 33020: draw_objlib, 33030: draw_texlib,
    59146: draw_universal, 32916: draw_centerball, 33014: draw_lightmanip, 32848: draw_nodetree,
    32850: panes(8, 8.5, None), 32851: panes(11, 11, 0), 32852: panes(5, 11, 1), 32853: panes(11, 7, 2),
    32854: panes(5, 7, 3),
    34783: draw_audioclip, 34788: draw_sound, 34786: draw_script, 34790: draw_worldinfo,
    34784: draw_dirlight, 34785: draw_pointlight, 34789: draw_spotlight,
    34779: draw_background, 34780: draw_fog, 34781: draw_navinfo, 34782: draw_viewpoint,
    59148: draw_route, 33047: draw_use, 59174: draw_proto, 59175: draw_protoinst,
    34787: draw_shape, 59150: draw_appearance, 59151: draw_fontstyle, 59153: draw_material,
    59156: draw_textransform, 59152: draw_imagetexture, 59154: draw_movietexture, 59155: draw_pixeltexture,
    34804: lambda s: box(s), 34805: cone, 34806: cylinder, 34812: lambda s: sphere(s),
    34813: lambda s: glyph_a(s, s.lin(BLUE[1], BLUE[2])), 34807: elevation, 34808: extrusion, 34809: faceset,
    34771: draw_anchor, 34772: draw_billboard, 34773: draw_collision, 34774: draw_group, 34775: draw_transform,
    34776: draw_inline, 34777: draw_lod, 34778: draw_switch,
    34791: draw_cylsensor, 34792: draw_planesensor, 34793: draw_proxsensor, 34794: draw_spheresensor,
    34795: draw_timesensor, 34796: draw_touchsensor, 34797: draw_vissensor,
    33048: draw_editwindow, 33151: draw_kfoptions, 33064: draw_trigger,
    # The Time Bar's own tool bar.
    35002: draw_zoomout, 35003: draw_zoomin, 35004: draw_firstframe, 35005: draw_prevframe,
    35006: draw_playstop, 35007: draw_nextframe, 35008: draw_lastframe,
    35009: ramp('M2,14 C9,14 12,8 14.5,2'), 35010: ramp('M2,14 C4.5,8 7,2 14.5,2'),
    35011: ramp('M2,14 L14.5,2'), 35012: draw_continuous,
}

# Tree images that show the same thing as an Insert button use its picture.
TREE_SAME = {
    2: 59150, 3: 34783, 4: 34771, 5: 34779, 6: 34772, 7: 34804, 8: 34773, 11: 34805, 14: 34806,
    15: 34791, 16: 34784, 17: 34807, 18: 34808, 19: 34780, 20: 59151, 21: 34774, 22: 59152,
    23: 34809, 25: 34776, 26: 34777, 27: 59153, 28: 59154, 29: 34781, 33: 59155, 34: 34792,
    35: 34785, 38: 34793, 40: 34786, 41: 34787, 42: 34788, 43: 34812, 44: 34794, 45: 34789,
    46: 34778, 47: 34813, 49: 59156, 50: 34795, 51: 34796, 52: 34775, 53: 34782, 54: 34797,
    55: 34790, 56: 33047, 76: 59148, 78: 59174, 79: 59175,
}
TREE = {
    0: draw_root, 1: draw_node, 9: draw_color, 10: draw_colorinterp, 12: draw_coordinate,
    13: draw_coordinterp, 24: draw_lineset, 30: draw_normal, 31: draw_normalinterp,
    32: draw_orientinterp, 36: draw_pointset, 37: draw_positioninterp, 39: draw_scalarinterp,
    48: draw_texcoord, 77: draw_hidden, 80: draw_protobody,
    57: field(sign_bool, False), 58: field(sign_color, False), 59: field(sign_color, True),
    60: field(sign_float, False), 61: field(sign_float, True), 62: field(sign_image, False),
    63: field(sign_int, False), 64: field(sign_int, True), 65: field(sign_rotation, False),
    66: field(sign_rotation, True), 67: field(sign_string, False), 68: field(sign_string, True),
    69: field(sign_time, False), 70: field(sign_vec2, False), 71: field(sign_vec2, True),
    72: field(sign_vec3, False), 73: field(sign_vec3, True), 74: field(sign_node, False),
    75: field(sign_node, True),
}

CURSORS = {
    228: cursor_pan, 229: cursor_fly, 230: cursor_zoom_panes, 231: cursor_spin,
    234: lambda s: cursor_spin(s, True), 286: cursor_bucket, 287: cursor_take, 367: cursor_zoom,
    385: cursor_eyedropper,
    388: cursor_drag(lambda s: circle(s, 23.5, 23.5, 5, s.rad('#ffffff', '#e0503a'), INK, 1)),
    389: cursor_drag(lambda s: mini_checker(s, 18.5, 18.5, 10, 3)),
    390: cursor_drag(lambda s: box(s, 16.8, 16.8, 0.8, AMBER)),
    407: cursor_cut(False), 410: cursor_cut(True), 408: cursor_paint_vertex,
}

BITMAPS = {
    216: (16, 10, arrow_button(16, 10, SPIN_DOWN, False)), 218: (16, 10, arrow_button(16, 10, SPIN_DOWN, True)),
    219: (16, 10, arrow_button(16, 10, SPIN_UP, False)), 217: (16, 10, arrow_button(16, 10, SPIN_UP, True)),
    401: (16, 16, arrow_button(16, 16, SCROLL_RIGHT, False)), 402: (16, 16, arrow_button(16, 16, SCROLL_RIGHT, True)),
    404: (16, 16, arrow_button(16, 16, SCROLL_LEFT, False)), 405: (16, 16, arrow_button(16, 16, SCROLL_LEFT, True)),
    240: (24, 21, pane_button(pb_viewpoints, False)), 251: (24, 21, pane_button(pb_viewpoints, True)),
    241: (24, 21, pane_button(pb_switch, False)), 249: (24, 21, pane_button(pb_switch, True)),
    243: (24, 21, pane_button(pb_headlight, False)), 247: (24, 21, pane_button(pb_headlight, True)),
    244: (24, 21, pane_button(pb_rendering, False)), 250: (24, 21, pane_button(pb_rendering, True)),
    245: (24, 21, pane_button(pb_reset, False)), 248: (24, 21, pane_button(pb_reset, True)),
    411: (16, 16, bar_hidden), 412: (16, 16, bar_shown),
    105: (460, 260, splash(False)), 277: (460, 260, splash(True)),
}

ICONS = {128: icon_program, 129: icon_document, 130: icon_marker, 232: icon_thumb, 415: icon_script}


def write(folder, name, w, h, draw):
    s = Svg(w, h)
    draw(s)
    os.makedirs(os.path.join(OUT, folder), exist_ok=True)
    with open(os.path.join(OUT, folder, '%s.svg' % name), 'w') as f:
        f.write(s.text())


for cid, d in COMMANDS.items():
    write('command', cid, 16, 16, d)
COMMAND_SAME = {}
drawn = dict(EDITOR_SAME)
for bar, (first, keys) in EDITOR_BARS.items():
    for k, key in enumerate(keys):
        if key in drawn:
            COMMAND_SAME[first + k] = drawn[key]
        else:
            drawn[key] = first + k
            write('command', first + k, 16, 16, EDITOR_PICTURES[key])
            COMMANDS[first + k] = EDITOR_PICTURES[key]
for code, d in TREE.items():
    write('tree', code, 16, 16, d)
for cid, d in CURSORS.items():
    write('cursor', cid, 32, 32, d)
for bid, (w, h, d) in BITMAPS.items():
    write('bitmap', bid, w, h, d)
for iid, d in ICONS.items():
    write('icon', iid, 32, 32, d)

# The resource file: tree images that share a button's picture are aliases.
with open(os.path.join(OUT, '..', 'art.qrc'), 'w') as f:
    f.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n<qresource prefix="/">\n')
    entries = []
    for folder, keys in (('command', COMMANDS), ('tree', TREE), ('cursor', CURSORS), ('bitmap', BITMAPS),
                         ('icon', ICONS)):
        for k in sorted(keys):
            entries.append(('art/%s/%s.svg' % (folder, k), 'art/%s/%s.svg' % (folder, k)))
    for code, cid in TREE_SAME.items():
        entries.append(('art/tree/%d.svg' % code, 'art/command/%d.svg' % cid))
    for cid, same in COMMAND_SAME.items():
        entries.append(('art/command/%d.svg' % cid, 'art/command/%d.svg' % same))
    for alias, fname in sorted(entries, key=lambda e: (e[0].split('/')[1], int(e[0].split('/')[2][:-4]))):
        if alias == fname:
            f.write('  <file>%s</file>\n' % fname)
        else:
            f.write('  <file alias="%s">%s</file>\n' % (alias, fname))
    f.write('</qresource>\n</RCC>\n')
print('ok', len(COMMANDS), len(TREE) + len(TREE_SAME), len(CURSORS), len(BITMAPS), len(ICONS))
