"""Icons (white shapes whose alpha channel is the icon: the editor fills the
alpha with its state colour), the maker's logo, the About header and the
application icon."""

import math

import cairo

from .canvas import circle, draw_text, linear, new_surface, radial, rounded_rect, text_width


def _icon(size, draw, grid=24.0, pad=0.0):
    """Icon drawn on a 24-unit grid, scaled to size; white on transparent."""
    surface, ctx = new_surface(size, size)
    scale = size / (grid + 2 * pad)
    ctx.scale(scale, scale)
    ctx.translate(pad, pad)
    ctx.set_source_rgb(1, 1, 1)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    draw(ctx)
    return surface


def _stroke(ctx, width):
    ctx.set_line_width(width)
    ctx.stroke()


def amp_icon(ctx):
    rounded_rect(ctx, 2, 6, 20, 13, 1.6)
    _stroke(ctx, 1.6)
    ctx.move_to(9, 6)                          # handle
    ctx.line_to(9, 4)
    ctx.line_to(15, 4)
    ctx.line_to(15, 6)
    _stroke(ctx, 1.4)
    ctx.rectangle(4.5, 8.5, 15, 4.5)           # grille
    ctx.fill()
    for x in (6.5, 10.5, 14.5):                # knobs
        circle(ctx, x, 16, 1.2)
        ctx.fill()
    circle(ctx, 18.5, 16, 0.9)
    ctx.fill()


def cab_icon(ctx):
    rounded_rect(ctx, 2, 3, 20, 18, 1.6)
    _stroke(ctx, 1.6)
    for cx in (7.8, 16.2):
        circle(ctx, cx, 12, 3.6)
        _stroke(ctx, 1.4)
        circle(ctx, cx, 12, 1.2)
        ctx.fill()


def stomp_icon(ctx):
    rounded_rect(ctx, 5, 2, 14, 20, 2.0)
    _stroke(ctx, 1.6)
    for x, y in ((9, 6.2), (15, 6.2), (12, 10)):
        circle(ctx, x, y, 1.5)
        ctx.fill()
    circle(ctx, 12, 16.5, 2.8)
    _stroke(ctx, 1.4)
    circle(ctx, 12, 16.5, 1.3)
    ctx.fill()


def headphones(ctx):
    ctx.arc(12, 13, 8.5, math.pi, 2 * math.pi)
    _stroke(ctx, 1.8)
    for x in (2.6, 17.4):
        rounded_rect(ctx, x, 13, 4, 7.5, 1.4)
        ctx.fill()


def about(ctx):
    circle(ctx, 12, 12, 10)
    _stroke(ctx, 1.8)
    circle(ctx, 12, 7.3, 1.3)
    ctx.fill()
    ctx.move_to(12, 10.8)
    ctx.line_to(12, 17.5)
    _stroke(ctx, 2.0)


def manual(ctx):
    ctx.move_to(12, 6)                         # open book
    ctx.curve_to(9, 4, 5, 4, 2.5, 5)
    ctx.line_to(2.5, 19)
    ctx.curve_to(5, 18, 9, 18, 12, 20)
    ctx.curve_to(15, 18, 19, 18, 21.5, 19)
    ctx.line_to(21.5, 5)
    ctx.curve_to(19, 4, 15, 4, 12, 6)
    ctx.close_path()
    _stroke(ctx, 1.6)
    ctx.move_to(12, 6)
    ctx.line_to(12, 19.5)
    _stroke(ctx, 1.4)
    for y in (8.5, 11.5, 14.5):
        for x0, x1 in ((5, 9.5), (14.5, 19)):
            ctx.move_to(x0, y)
            ctx.line_to(x1, y)
    _stroke(ctx, 1.0)


def midi(ctx):
    circle(ctx, 12, 12, 10)
    _stroke(ctx, 1.8)
    for k in range(5):                          # the five pins of a DIN socket
        a = math.radians(-90 - 90 + 45 * k)
        circle(ctx, 12 + 5.6 * math.cos(a), 12.6 + 5.6 * math.sin(a), 1.25)
        ctx.fill()
    rounded_rect(ctx, 10.4, 19, 3.2, 1.8, 0.4)
    ctx.fill()


def settings(ctx):
    teeth = 8
    ctx.new_path()
    for k in range(teeth * 4):
        a = 2 * math.pi * k / (teeth * 4)
        r = 10 if (k % 4) in (1, 2) else 7.6
        ctx.line_to(12 + r * math.cos(a), 12 + r * math.sin(a))
    ctx.close_path()
    circle(ctx, 12, 12, 3.2)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.fill()


def tuner(ctx):
    ctx.arc(12, 16, 9.5, math.radians(200), math.radians(340))
    _stroke(ctx, 1.8)
    for k in range(5):
        a = math.radians(215 + 27.5 * k)
        ctx.move_to(12 + 6.4 * math.cos(a), 16 + 6.4 * math.sin(a))
        ctx.line_to(12 + 7.8 * math.cos(a), 16 + 7.8 * math.sin(a))
    _stroke(ctx, 1.2)
    ctx.move_to(12, 16)
    ctx.line_to(15.2, 8.2)
    _stroke(ctx, 1.6)
    circle(ctx, 12, 16, 1.8)
    ctx.fill()
    ctx.move_to(3, 20.5)
    ctx.line_to(21, 20.5)
    _stroke(ctx, 1.6)


def save(ctx):
    ctx.move_to(4, 3)
    ctx.line_to(17, 3)
    ctx.line_to(21, 7)
    ctx.line_to(21, 20)
    ctx.curve_to(21, 20.6, 20.6, 21, 20, 21)
    ctx.line_to(4, 21)
    ctx.curve_to(3.4, 21, 3, 20.6, 3, 20)
    ctx.line_to(3, 4)
    ctx.curve_to(3, 3.4, 3.4, 3, 4, 3)
    ctx.close_path()
    _stroke(ctx, 1.7)
    ctx.rectangle(7, 3, 9, 5.5)
    _stroke(ctx, 1.4)
    circle(ctx, 12, 14.8, 2.8)
    ctx.fill()


def delete(ctx):
    ctx.move_to(3.5, 6)
    ctx.line_to(20.5, 6)
    _stroke(ctx, 1.8)
    ctx.move_to(9, 6)
    ctx.line_to(9.5, 3.2)
    ctx.line_to(14.5, 3.2)
    ctx.line_to(15, 6)
    _stroke(ctx, 1.5)
    ctx.move_to(5.5, 6)
    ctx.line_to(6.7, 20)
    ctx.curve_to(6.8, 20.7, 7.2, 21, 7.8, 21)
    ctx.line_to(16.2, 21)
    ctx.curve_to(16.8, 21, 17.2, 20.7, 17.3, 20)
    ctx.line_to(18.5, 6)
    _stroke(ctx, 1.7)
    for x in (10, 14):
        ctx.move_to(x, 9.5)
        ctx.line_to(x, 17.5)
    _stroke(ctx, 1.4)


def _curved_arrow(ctx, mirror):
    ctx.save()
    if mirror:
        ctx.translate(24, 0)
        ctx.scale(-1, 1)
    ctx.move_to(5, 9)
    ctx.line_to(15, 9)
    ctx.curve_to(18.6, 9, 21, 11.6, 21, 14.5)
    ctx.curve_to(21, 17.5, 18.6, 20, 15, 20)
    ctx.line_to(9, 20)
    _stroke(ctx, 1.9)
    ctx.move_to(9.5, 4)
    ctx.line_to(4.5, 9)
    ctx.line_to(9.5, 14)
    _stroke(ctx, 1.9)
    ctx.restore()


def undo(ctx):
    _curved_arrow(ctx, False)


def redo(ctx):
    _curved_arrow(ctx, True)


def metronome(ctx):
    ctx.move_to(8.6, 3)
    ctx.line_to(15.4, 3)
    ctx.line_to(19.5, 21)
    ctx.line_to(4.5, 21)
    ctx.close_path()
    _stroke(ctx, 1.7)
    ctx.move_to(5.8, 16.5)
    ctx.line_to(18.2, 16.5)
    _stroke(ctx, 1.4)
    ctx.move_to(12, 16.5)
    ctx.line_to(18.5, 5.5)
    _stroke(ctx, 1.6)
    circle(ctx, 16.2, 9.4, 1.5)
    ctx.fill()


def start_recording(ctx):
    circle(ctx, 12, 12, 10)
    _stroke(ctx, 1.8)
    circle(ctx, 12, 12, 6)
    ctx.fill()


def license_icon(ctx):
    ctx.move_to(5, 2.5)
    ctx.line_to(15, 2.5)
    ctx.line_to(19, 6.5)
    ctx.line_to(19, 13)
    ctx.move_to(11, 21.5)
    ctx.line_to(5, 21.5)
    ctx.line_to(5, 2.5)
    _stroke(ctx, 1.6)
    for y in (7, 10, 13):
        ctx.move_to(8, y)
        ctx.line_to(15.5, y)
    _stroke(ctx, 1.2)
    circle(ctx, 16, 17, 3.2)
    _stroke(ctx, 1.5)
    ctx.move_to(14.2, 19.6)
    ctx.line_to(13.5, 23)
    ctx.line_to(16, 22)
    ctx.line_to(18.5, 23)
    ctx.line_to(17.8, 19.6)
    _stroke(ctx, 1.2)


ICONS = {  # file name: (pixels, drawing, padding in grid units)
    "amp_icon.png": (100, amp_icon, 0.0),
    "cab_icon.png": (100, cab_icon, 0.0),
    "stomp_icon.png": (100, stomp_icon, 0.0),
    "headphones_3.png": (90, headphones, 0.5),
    "icon_about.png": (60, about, 0.5),
    "icon_manual.png": (96, manual, 0.5),
    "icon_midi.png": (65, midi, 0.5),
    "icon_settings.png": (65, settings, 0.5),
    "icon_tuner.png": (96, tuner, 0.5),
    "icon_save.png": (96, save, 0.5),
    "icon_delete.png": (96, delete, 0.5),
    "icon_undo.png": (90, undo, 0.5),
    "icon_redo.png": (90, redo, 0.5),
    "icon_metronome.png": (96, metronome, 0.5),
    "icon_start recording.png": (100, start_recording, 0.5),
    "icon_license.png": (71, license_icon, 0.5),
}


def icons():
    return {name: _icon(size, draw, pad=pad) for name, (size, draw, pad) in ICONS.items()}


FOLDER_SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
              '<path fill="#000000" d="M3 5.5C3 4.7 3.7 4 4.5 4h5l2 2.5h8c.8 0 1.5.7 1.5 1.5v10.5c0 .8-.7 '
              '1.5-1.5 1.5h-15C3.7 20 3 19.3 3 18.5z"/></svg>\n')


# ---------------------------------------------------------------- logos

def maker_logo(light):
    """700 x 104: the maker's mark (a ring with a V) and its name."""
    w, h = 700, 104
    surface, ctx = new_surface(w, h)
    ink = (0.96, 0.96, 0.96, 1) if light else (0.06, 0.06, 0.07, 1)
    ctx.set_source_rgba(*ink)
    circle(ctx, 56, 52, 40)
    ctx.set_line_width(7)
    ctx.stroke()
    ctx.move_to(34, 30)
    ctx.line_to(56, 78)
    ctx.line_to(78, 30)
    ctx.set_line_width(9)
    ctx.set_line_join(cairo.LINE_JOIN_MITER)
    ctx.stroke()
    draw_text(ctx, "VONTRA", "brand", 74, 126, 52, ink, align="left", tracking=0.16)
    x = 126 + text_width("VONTRA", "brand", 74, 0.16) + 26
    draw_text(ctx, "DSP", "brand-medium", 74, x, 52, (*ink[:3], 0.7), align="left", tracking=0.16)
    return surface


def inset_polygon(points, distance):
    """A convex polygon (clockwise on screen) with every edge moved inwards by distance."""
    if distance == 0:
        return points
    lines = []
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        length = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / length, (x1 - x0) / length       # inward normal for clockwise order
        lines.append(((x0 + nx * distance, y0 + ny * distance), (x1 - x0, y1 - y0)))
    result = []
    for (p0, d0), (p1, d1) in zip(lines[-1:] + lines[:-1], lines):
        cross = d0[0] * d1[1] - d0[1] * d1[0]
        t = ((p1[0] - p0[0]) * d1[1] - (p1[1] - p0[1]) * d1[0]) / cross
        result.append((p0[0] + t * d0[0], p0[1] + t * d0[1]))
    return result


def half_octagon():
    """800 x 390: the About window's header, the lower half of an octagon with
    a soft gradient and a fine outline."""
    w, h = 800, 390
    surface, ctx = new_surface(w, h)
    side = w / (1 + math.sqrt(2))               # a regular octagon as wide as the image
    corner = side / math.sqrt(2)

    outline = [(0, -1), (w, -1), (w, side / 2), (w - corner, h), (corner, h), (0, side / 2)]

    def shape(c, inset=0.0):
        for point in inset_polygon(outline, inset):
            c.line_to(*point)
        c.close_path()

    shape(ctx)
    ctx.set_source(linear(0, 0, 0, h, [(0, 0.30, 0.30, 0.32, 1), (1, 0.13, 0.13, 0.14, 1)]))
    ctx.fill()
    shape(ctx, 10)
    ctx.set_line_width(3)
    ctx.set_source_rgba(0.85, 0.85, 0.86, 0.5)
    ctx.stroke()
    ctx.save()
    shape(ctx)
    ctx.clip()
    for k in range(-10, 30):                    # fine diagonal pinstripes
        ctx.move_to(k * 40, 0)
        ctx.line_to(k * 40 - h, h)
    ctx.set_line_width(1.2)
    ctx.set_source_rgba(1, 1, 1, 0.04)
    ctx.stroke()
    ctx.restore()
    return surface


def app_icon(size):
    """The application icon: a dark rounded tile with a red knob and the K mark."""
    base = 512.0
    surface, ctx = new_surface(size, size)
    ctx.scale(size / base, size / base)
    rounded_rect(ctx, 16, 16, 480, 480, 96)
    ctx.set_source(linear(0, 16, 0, 496, [(0, 0.20, 0.20, 0.22, 1), (1, 0.06, 0.06, 0.07, 1)]))
    ctx.fill()
    rounded_rect(ctx, 16, 16, 480, 480, 96)
    ctx.set_line_width(4)
    ctx.set_source_rgba(1, 1, 1, 0.12)
    ctx.stroke()
    circle(ctx, 256, 262, 170)
    ctx.set_source(radial(200, 190, 20, 256, 262, 170, [(0, 0.80, 0.18, 0.18, 1), (0.7, 0.52, 0.08, 0.09, 1),
                                                         (1, 0.30, 0.04, 0.05, 1)]))
    ctx.fill()
    for k in range(11):
        a = math.radians(-150 + 30 * k)
        ctx.move_to(256 + 186 * math.sin(a), 262 - 186 * math.cos(a))
        ctx.line_to(256 + 206 * math.sin(a), 262 - 206 * math.cos(a))
    ctx.set_line_width(8)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_source_rgb(0.95, 0.91, 0.80)
    ctx.stroke()
    draw_text(ctx, "K", "brand", 230, 256, 262, (0.95, 0.91, 0.80, 1))
    return surface
