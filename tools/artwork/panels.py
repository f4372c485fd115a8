"""Panel backgrounds: the stomp-box enclosure, the amp-head front and the
speaker cabinet.  Controls sit at the reference rectangles the editor uses."""

import math

import cairo
import numpy as np
from scipy import ndimage

from . import controls
from .canvas import (alpha_of, blur, cap_height, circle, draw_text, drop_shadow, fine_noise, linear, new_surface,
                     paint_alpha, paint_texture, radial, rounded_rect, shape_mask, text_path, text_width,
                     value_noise)

CREAM = (0.95, 0.91, 0.80, 1.0)

# Reference rectangles (x, y, width, height) in panel pixels.
STOMP_SIZE = (1252, 1653)
STOMP_KNOBS = {"LOW": (138, 206), "MID": (474, 206), "HIGH": (805, 206), "VOLUME": (120, 573), "GAIN": (816, 573)}
STOMP_FOOTSWITCH = (444, 1188, 349, 380)
STOMP_BOOST = (778, 1330, 89, 89)
STOMP_LED = (582, 126, 92, 92)
STOMP_BOOST_LED = (880, 1410, 92, 92)

AMP_SIZE = (1696, 1345)
AMP_POWER = (231, 679, 182, 182)
AMP_KNOBS = {"RESONANCE": (472, 606), "PRESENCE": (884, 606)}
AMP_LED = (1354, 788, 74, 74)
# In the editor the cabinet covers the amp head below about y = 956 (the head
# stands on the cabinet), so everything printed sits above that line.
PLATE_TOP, PLATE_BOTTOM, LABEL_Y = 486, 944, 545

CAB_SIZE = (2528, 1624)
# The editor lets the cabinet run past its bottom edge: below about y = 1530 the
# artwork is not seen, so the grille ends above that.


def centre_of(rect):
    return rect[0] + rect[2] / 2, rect[1] + rect[3] / 2


# ---------------------------------------------------------------- textures

def tolex(shape, seed):
    """Black levant vinyl: a fine bumpy grain lit from the top left."""
    height = value_noise(shape, 4.0, seed) * 0.6 + value_noise(shape, 11.0, seed + 1) * 0.4
    gy, gx = np.gradient(height)
    shade = 0.5 + 2.2 * (-gx - gy)
    tone = 0.085 + 0.035 * np.clip(shade, 0, 1) + 0.01 * fine_noise(shape, seed + 2)
    return np.stack([tone, tone, tone * 1.05], axis=-1)


def grille_cloth(shape, seed, period=6.0, colour=(0.34, 0.33, 0.31)):
    """Plain-woven grille cloth: round threads going over and under each other,
    each thread a slightly different shade, dark gaps between them."""
    h, w = shape
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    u, v = (x % period) / period, (y % period) / period
    cell_x, cell_y = (x // period).astype(np.int32), (y // period).astype(np.int32)
    rng = np.random.default_rng(seed)
    col_shade = 0.80 + 0.25 * rng.random(w // int(period) + 2)
    row_shade = 0.80 + 0.25 * rng.random(h // int(period) + 2)
    over = ((cell_x + cell_y) % 2) == 0
    profile_v = np.sin(np.pi * u) ** 0.8
    profile_h = np.sin(np.pi * v) ** 0.8
    tone = np.where(over, col_shade[cell_x] * (0.35 + 0.65 * profile_v), row_shade[cell_y] * (0.35 + 0.65 * profile_h))
    gap = np.minimum(np.sin(np.pi * u), np.sin(np.pi * v))
    tone *= 0.45 + 0.55 * np.clip(gap * 4, 0, 1)
    tone *= 0.92 + 0.16 * value_noise(shape, 80.0, seed + 3)
    return np.clip(np.stack([tone * c for c in colour], axis=-1), 0, 1)


def brushed_metal(shape, seed, colour):
    h, w = shape
    rng = np.random.default_rng(seed)
    streaks = rng.random((h, w // 8 + 2)).astype(np.float32)
    streaks = ndimage.zoom(streaks, (1, 8), order=1)[:, :w]
    streaks = ndimage.gaussian_filter1d(streaks, 14, axis=1)
    streaks = (streaks - streaks.mean()) / (streaks.std() + 1e-6)
    tone = 1.0 + 0.05 * streaks + 0.03 * (fine_noise(shape, seed + 1) - 0.5)
    return np.clip(np.stack([tone * c for c in colour], axis=-1), 0, 1)


def flake_paint(shape, seed, colour):
    """Powder coat with metallic flake: fine sparkles and a slow cloudy variation."""
    sparkle = fine_noise(shape, seed) ** 6
    cloud = value_noise(shape, 90.0, seed + 1)
    tone = 0.92 + 0.10 * cloud + 0.35 * sparkle
    return np.clip(np.stack([tone * c for c in colour], axis=-1), 0, 1)


# ---------------------------------------------------------------- shared pieces

def screw(ctx, cx, cy, r, angle):
    circle(ctx, cx, cy, r + 2)
    ctx.set_source_rgba(0, 0, 0, 0.35)
    ctx.fill()
    circle(ctx, cx, cy, r)
    ctx.set_source(radial(cx - r * 0.3, cy - r * 0.4, 1, cx, cy, r, [
        (0, 0.95, 0.95, 0.96, 1), (0.7, 0.60, 0.60, 0.62, 1), (1, 0.35, 0.35, 0.37, 1)]))
    ctx.fill()
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.set_line_width(r * 0.28)
    ctx.set_source_rgba(0.15, 0.15, 0.16, 0.9)
    for a in (0, math.pi / 2):
        ctx.save()
        ctx.rotate(a)
        ctx.move_to(-r * 0.62, 0)
        ctx.line_to(r * 0.62, 0)
        ctx.stroke()
        ctx.restore()
    ctx.restore()


def knob_scale(ctx, cx, cy, r_in, r_out, sweep_deg, rgba, numbers=None, number_r=0.0, font_size=0.0,
               minor=True):
    """Printed scale around a knob: 11 major ticks (with numbers) and minor ticks between."""
    ctx.save()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    steps = 20 if minor else 10
    for k in range(steps + 1):
        a = math.radians(-sweep_deg / 2 + sweep_deg * k / steps)
        major = k % (steps // 10) == 0
        r0 = r_in if major else r_in + (r_out - r_in) * 0.45
        ctx.move_to(cx + r0 * math.sin(a), cy - r0 * math.cos(a))
        ctx.line_to(cx + r_out * math.sin(a), cy - r_out * math.cos(a))
        ctx.set_line_width(5 if major else 3)
        ctx.set_source_rgba(*rgba)
        ctx.stroke()
    if numbers:
        for k, text in enumerate(numbers):
            a = math.radians(-sweep_deg / 2 + sweep_deg * k / (len(numbers) - 1))
            draw_text(ctx, text, "condensed-bold", font_size, cx + number_r * math.sin(a),
                      cy - number_r * math.cos(a), rgba)
    ctx.restore()


def piping(ctx, draw, width, colour=(0.88, 0.84, 0.72)):
    ctx.save()
    draw(ctx)
    ctx.set_line_width(width + 3)
    ctx.set_source_rgba(0, 0, 0, 0.6)
    ctx.stroke_preserve()
    ctx.set_line_width(width)
    ctx.set_source_rgb(*colour)
    ctx.stroke_preserve()
    ctx.set_line_width(width * 0.35)
    ctx.set_source_rgba(1, 1, 1, 0.5)
    ctx.stroke()
    ctx.restore()


def box_edges(ctx, w, h, body, radius):
    """Rounded wooden box edges under the vinyl: a light top edge, darker sides and bottom."""
    mask = shape_mask(w, h, body)
    inner = blur(mask, radius)
    rim = np.clip(mask - inner, 0, 1) * mask
    paint_alpha(ctx, rim, (0, 0, 0), 0.9)
    ctx.save()
    body(ctx)
    ctx.set_line_width(2.5)
    ctx.set_source(linear(0, 0, 0, h, [(0, 1, 1, 1, 0.28), (0.08, 1, 1, 1, 0.06), (1, 1, 1, 1, 0.0)]))
    ctx.stroke()
    ctx.restore()


def carrying_handle(ctx, cx, top):
    """A stitched leather strap arching above the box, held by two chrome brackets."""
    half = 270
    strap = lambda c: (c.move_to(cx - half, top - 4),
                       c.curve_to(cx - half + 40, top - 78, cx + half - 40, top - 78, cx + half, top - 4))
    ctx.save()
    w, h = ctx.get_target().get_width(), ctx.get_target().get_height()
    mask_surface, mctx = new_surface(w, h)
    strap(mctx)
    mctx.set_line_width(40)
    mctx.set_source_rgb(1, 1, 1)
    mctx.stroke()
    paint_alpha(ctx, blur(np.roll(alpha_of(mask_surface), 8, axis=0), 6), (0, 0, 0), 0.6)
    strap(ctx)
    ctx.set_line_cap(cairo.LINE_CAP_BUTT)
    ctx.set_line_width(40)
    ctx.set_source_rgb(0.07, 0.06, 0.06)
    ctx.stroke()
    for offset, shade, width in ((-8, 0.20, 12), (-12, 0.28, 4)):
        ctx.save()
        ctx.translate(0, offset)
        strap(ctx)
        ctx.set_line_width(width)
        ctx.set_source_rgba(shade, shade * 0.92, shade * 0.85, 0.7)
        ctx.stroke()
        ctx.restore()
    for offset in (-13, 13):                        # stitching along both edges
        ctx.save()
        ctx.translate(0, offset)
        strap(ctx)
        ctx.set_dash([7, 6])
        ctx.set_line_width(2)
        ctx.set_source_rgba(0.55, 0.50, 0.42, 0.8)
        ctx.stroke()
        ctx.restore()
    for x in (cx - half, cx + half):                # brackets on the box's top
        rounded_rect(ctx, x - 38, top - 26, 76, 30, 8)
        ctx.set_source(linear(0, top - 26, 0, top + 4, [(0, 0.98, 0.98, 0.99, 1), (0.5, 0.62, 0.62, 0.64, 1),
                                                        (1, 0.30, 0.30, 0.32, 1)]))
        ctx.fill_preserve()
        ctx.set_line_width(1.5)
        ctx.set_source_rgba(0, 0, 0, 0.6)
        ctx.stroke()
        for sx in (x - 22, x + 22):
            screw(ctx, sx, top - 11, 7, 0.5)
    ctx.restore()


def nameplate(ctx, cx, cy, width, height):
    """A small brushed-steel plate with the maker's name engraved, held by two screws."""
    x, y = cx - width / 2, cy - height / 2
    drop_shadow(ctx, ctx.get_target().get_width(), ctx.get_target().get_height(),
                lambda c: rounded_rect(c, x, y, width, height, 10), offset=(2, 5), sigma=5, opacity=0.7)
    rounded_rect(ctx, x, y, width, height, 10)
    ctx.set_source(linear(x, y, x + width * 0.3, y + height * 1.6, [
        (0, 0.86, 0.86, 0.87, 1), (0.45, 0.62, 0.62, 0.64, 1), (0.55, 0.74, 0.74, 0.76, 1), (1, 0.50, 0.50, 0.52, 1)]))
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.stroke()
    draw_text(ctx, "VONTRA DSP", "condensed-bold", 34, cx, cy, (0.12, 0.12, 0.13, 0.95), tracking=0.3,
              emboss=(0.0, 0.55))
    for sx in (x + 26, x + width - 26):
        screw(ctx, sx, cy, 9, 0.9)


def corner_protector(ctx, x, y, size, flip_x, flip_y):
    ctx.save()
    ctx.translate(x, y)
    ctx.scale(-1 if flip_x else 1, -1 if flip_y else 1)
    ctx.move_to(0, size * 0.2)
    ctx.curve_to(0, 0, 0, 0, size * 0.2, 0)
    ctx.line_to(size, 0)
    ctx.curve_to(size * 0.9, size * 0.35, size * 0.35, size * 0.9, 0, size)
    ctx.close_path()
    ctx.set_source(linear(0, 0, size, size, [(0, 0.92, 0.92, 0.93, 1), (0.5, 0.55, 0.55, 0.57, 1),
                                             (1, 0.30, 0.30, 0.32, 1)]))
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.stroke()
    screw(ctx, size * 0.28, size * 0.28, size * 0.07, 0.4)
    ctx.restore()


def brand_badge(ctx, cx, cy, size, chrome=True):
    """The product name as raised chrome letters on a dark plate."""
    width = size * 6.6
    height = size * 1.5
    drop_shadow(ctx, ctx.get_target().get_width(), ctx.get_target().get_height(),
                lambda c: rounded_rect(c, cx - width / 2, cy - height / 2, width, height, height * 0.25),
                offset=(4, 8), sigma=8, opacity=0.7)
    rounded_rect(ctx, cx - width / 2, cy - height / 2, width, height, height * 0.25)
    ctx.set_source(linear(0, cy - height / 2, 0, cy + height / 2, [
        (0, 0.80, 0.80, 0.82, 1), (0.5, 0.40, 0.40, 0.42, 1), (1, 0.70, 0.70, 0.72, 1)]))
    ctx.fill()
    rounded_rect(ctx, cx - width / 2 + 6, cy - height / 2 + 6, width - 12, height - 12, height * 0.2)
    ctx.set_source(linear(0, cy - height / 2, 0, cy + height / 2, [
        (0, 0.06, 0.06, 0.07, 1), (1, 0.13, 0.13, 0.14, 1)]))
    ctx.fill()
    baseline = cy + cap_height("brand", size) / 2
    ctx.new_path()
    text_path(ctx, "KESTROVAN", "brand", size, cx + 2, baseline + 3, tracking=0.06)
    ctx.set_source_rgba(0, 0, 0, 0.8)
    ctx.fill()
    ctx.new_path()
    text_path(ctx, "KESTROVAN", "brand", size, cx, baseline, tracking=0.06)
    ctx.set_source(linear(0, baseline - cap_height("brand", size), 0, baseline, [
        (0, 1, 1, 1, 1), (0.45, 0.78, 0.78, 0.80, 1), (0.55, 0.45, 0.45, 0.48, 1), (1, 0.90, 0.90, 0.92, 1)]))
    ctx.fill()


# ---------------------------------------------------------------- stomp panel

def stomp_panel():
    w, h = STOMP_SIZE
    surface, ctx = new_surface(w, h)
    body = lambda c: rounded_rect(c, 22, 14, w - 44, h - 40, 78)
    drop_shadow(ctx, w, h, body, offset=(0, 10), sigma=9, opacity=0.85)

    paint_texture(ctx, flake_paint((h, w), 11, (0.50, 0.09, 0.10)), np.ones((h, w), np.float32), body)
    ctx.save()                                  # broad lighting from the upper left
    body(ctx)
    ctx.clip()
    ctx.set_source(linear(0, 0, w * 0.6, h, [(0, 1, 1, 1, 0.16), (0.5, 1, 1, 1, 0.0), (1, 0, 0, 0, 0.35)]))
    ctx.paint()
    inner = shape_mask(w, h, lambda c: rounded_rect(c, 40, 32, w - 80, h - 76, 62))
    edge = blur(inner, 14)                      # rounded die-cast edge: dark rim, lit top
    paint_alpha(ctx, np.clip(1 - edge, 0, 1) * shape_mask(w, h, body), (0, 0, 0), 0.55)
    ctx.restore()
    ctx.save()
    body(ctx)
    ctx.set_line_width(3)
    ctx.set_source(linear(0, 0, 0, h, [(0, 1, 1, 1, 0.5), (0.5, 1, 1, 1, 0.1), (1, 0, 0, 0, 0.6)]))
    ctx.stroke()
    ctx.restore()

    for x, y in ((92, 84), (w - 92, 84), (92, h - 110), (w - 92, h - 110)):
        screw(ctx, x, y, 17, 0.3 + x * 0.001)

    for name, (x, y) in STOMP_KNOBS.items():
        kw, kh = controls.STOMP_KNOB
        cx, cy = x + kw / 2, y + kh / 2
        knob_scale(ctx, cx, cy, 122, 136, 306, CREAM)
        draw_text(ctx, name, "condensed-bold", 40, cx, cy + 150, CREAM, tracking=0.16)
        circle(ctx, cx + 4, cy + 12, 114)       # cast shadow of the knob on the paint
        ctx.set_source(radial(cx + 4, cy + 12, 100, cx + 4, cy + 12, 132, [(0, 0, 0, 0, 0.55), (1, 0, 0, 0, 0)]))
        ctx.fill()

    cx, cy = centre_of(STOMP_LED)
    controls.draw_led_socket(ctx, cx, cy)

    brand_cy = 1010
    draw_text(ctx, "KESTROVAN", "brand", 132, w / 2 + 3, brand_cy + 5, (0, 0, 0, 0.45), tracking=0.05)
    draw_text(ctx, "KESTROVAN", "brand", 132, w / 2, brand_cy, CREAM, tracking=0.05)
    draw_text(ctx, "NEURAL  PREAMP", "condensed-bold", 36, w / 2, brand_cy + 92, CREAM, tracking=0.45)
    ctx.set_line_width(3)
    ctx.set_source_rgba(*CREAM)
    half = text_width("NEURAL  PREAMP", "condensed-bold", 36, 0.45) / 2 + 30
    for x0, x1 in ((250, w / 2 - half), (w / 2 + half, w - 250)):
        ctx.move_to(x0, brand_cy + 92)
        ctx.line_to(x1, brand_cy + 92)
        ctx.stroke()
    emblem(ctx, w / 2, 726, 80, CREAM)

    bx, by = centre_of(STOMP_BOOST)
    draw_text(ctx, "BOOST", "condensed-bold", 34, bx, by - 70, CREAM, tracking=0.2)
    controls.draw_boost_button(ctx, bx, by, True, 89)
    lx, ly = centre_of(STOMP_BOOST_LED)
    controls.draw_led_socket(ctx, lx, ly)

    draw_text(ctx, "VONTRA DSP", "condensed-bold", 28, w / 2, h - 72, (0.95, 0.91, 0.80, 0.75), tracking=0.5)
    return surface


def emblem(ctx, cx, cy, size, rgba):
    """A stylised bird of prey's head-on silhouette: the product's mark."""
    ctx.save()
    ctx.translate(cx, cy)
    s = size
    ctx.move_to(0, -0.55 * s)
    ctx.line_to(0.22 * s, -0.1 * s)
    ctx.line_to(1.0 * s, -0.32 * s)
    ctx.line_to(0.42 * s, 0.12 * s)
    ctx.line_to(0.16 * s, 0.62 * s)
    ctx.line_to(0, 0.42 * s)
    ctx.line_to(-0.16 * s, 0.62 * s)
    ctx.line_to(-0.42 * s, 0.12 * s)
    ctx.line_to(-1.0 * s, -0.32 * s)
    ctx.line_to(-0.22 * s, -0.1 * s)
    ctx.close_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_source_rgba(*rgba)
    ctx.fill()
    circle(ctx, 0, 0.02 * s, 0.1 * s)
    ctx.set_source_rgba(0.50, 0.09, 0.10, 1)
    ctx.fill()
    ctx.restore()


# ---------------------------------------------------------------- power-amp panel

def amp_panel():
    w, h = AMP_SIZE
    surface, ctx = new_surface(w, h)
    body = lambda c: rounded_rect(c, 26, 96, w - 52, h - 150, 44)
    drop_shadow(ctx, w, h, body, offset=(0, 14), sigma=12, opacity=0.85)

    carrying_handle(ctx, w / 2, 96)

    paint_texture(ctx, tolex((h, w), 21), np.ones((h, w), np.float32), body)
    box_edges(ctx, w, h, body, 22)

    grille = lambda c: rounded_rect(c, 96, 150, w - 192, 310, 18)
    ctx.save()
    paint_texture(ctx, grille_cloth((h, w), 5), np.ones((h, w), np.float32), grille)
    grille(ctx)
    ctx.clip()
    ctx.set_source(linear(0, 150, 0, 460, [(0, 0, 0, 0, 0.35), (0.3, 0, 0, 0, 0), (1, 0, 0, 0, 0.45)]))
    ctx.paint()
    ctx.restore()
    piping(ctx, grille, 7)
    brand_badge(ctx, w / 2, 305, 70)

    plate = lambda c: rounded_rect(c, 96, PLATE_TOP, w - 192, PLATE_BOTTOM - PLATE_TOP, 14)
    drop_shadow(ctx, w, h, plate, offset=(0, 6), sigma=6, opacity=0.8)
    paint_texture(ctx, brushed_metal((h, w), 9, (0.80, 0.68, 0.42)), np.ones((h, w), np.float32), plate)
    ctx.save()
    plate(ctx)
    ctx.clip()
    ctx.set_source(linear(0, PLATE_TOP, 0, PLATE_BOTTOM, [(0, 1, 1, 1, 0.25), (0.15, 1, 1, 1, 0.0), (0.85, 0, 0, 0, 0.0),
                                            (1, 0, 0, 0, 0.3)]))
    ctx.paint()
    ctx.restore()
    plate(ctx)
    ctx.set_line_width(3)
    ctx.set_source_rgba(0.25, 0.2, 0.1, 0.8)
    ctx.stroke()
    ink = (0.10, 0.08, 0.05, 1.0)
    rounded_rect(ctx, 118, PLATE_TOP + 20, w - 236, PLATE_BOTTOM - PLATE_TOP - 40, 10)   # printed border
    ctx.set_line_width(3)
    ctx.set_source_rgba(*ink)
    ctx.stroke()

    px, py = centre_of(AMP_POWER)
    draw_text(ctx, "ON", "condensed-bold", 30, px, py - 98, ink, tracking=0.15)
    draw_text(ctx, "OFF", "condensed-bold", 30, px, py + 98, ink, tracking=0.15)
    draw_text(ctx, "POWER", "condensed-bold", 40, px, LABEL_Y, ink, tracking=0.2)

    fw, fh = controls.FILMSTRIP_FRAME
    numbers = [str(n) for n in range(11)]
    for name, (x, y) in AMP_KNOBS.items():
        cx, cy = x + fw / 2, y + fh / 2
        knob_scale(ctx, cx, cy, 126, 138, controls.FILMSTRIP_SWEEP_DEG, ink, numbers, 160, 26)
        draw_text(ctx, name, "condensed-bold", 40, cx, LABEL_Y, ink, tracking=0.2)

    lx, ly = centre_of(AMP_LED)
    controls.draw_pilot_socket(ctx, lx, ly)
    draw_text(ctx, "PILOT", "condensed-bold", 30, lx, ly + 74, ink, tracking=0.2)
    draw_text(ctx, "KESTROVAN", "brand", 46, lx, LABEL_Y + 6, ink, tracking=0.08)
    draw_text(ctx, "POWER STAGE", "condensed-bold", 24, lx, LABEL_Y + 52, ink, tracking=0.35)

    ctx.save()                                    # lower tolex band with a thin piping line
    piping(ctx, lambda c: (c.move_to(60, 1040), c.line_to(w - 60, 1040)), 6)
    ctx.restore()
    nameplate(ctx, w / 2, 1160, 460, 84)
    for fx, fy, flip_x, flip_y in ((26, 96, False, False), (w - 26, 96, True, False),
                                   (26, h - 54, False, True), (w - 26, h - 54, True, True)):
        corner_protector(ctx, fx, fy, 92, flip_x, flip_y)
    for fx in (160, w - 260):                       # rubber feet under the head
        rounded_rect(ctx, fx, h - 56, 100, 36, 8)
        ctx.set_source(linear(0, h - 56, 0, h - 20, [(0, 0.15, 0.15, 0.15, 1), (1, 0.03, 0.03, 0.03, 1)]))
        ctx.fill()
    return surface


# ---------------------------------------------------------------- cabinet panel

def cabinet_panel():
    w, h = CAB_SIZE
    surface, ctx = new_surface(w, h)
    body = lambda c: rounded_rect(c, 18, 14, w - 36, h - 40, 40)
    drop_shadow(ctx, w, h, body, offset=(0, 12), sigma=10, opacity=0.85)
    paint_texture(ctx, tolex((h, w), 33), np.ones((h, w), np.float32), body)
    box_edges(ctx, w, h, body, 26)

    a = 0.05 * h                                   # on button: a x a square at (1.7a, 2.1a)
    rounded_rect(ctx, 1.7 * a - 6, 2.1 * a - 6, a + 12, a + 12, 14)
    ctx.set_source(linear(0, 2.1 * a, 0, 3.1 * a, [(0, 0.02, 0.02, 0.02, 1), (1, 0.08, 0.08, 0.08, 1)]))
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgba(1, 1, 1, 0.12)
    ctx.stroke()
    grey = (0.72, 0.72, 0.70, 0.9)
    draw_text(ctx, "CAB", "condensed-bold", 30, 1.7 * a + a / 2, 2.1 * a + a + 42, grey, tracking=0.25)

    slider_w, slider_h, slider_cy = 0.6 * w, 0.045 * h, 0.16 * h
    sx = (w - slider_w) / 2
    rounded_rect(ctx, sx - 24, slider_cy - slider_h / 2 - 14, slider_w + 48, slider_h + 28, 20)
    ctx.set_source(linear(0, slider_cy - slider_h, 0, slider_cy + slider_h, [
        (0, 0.01, 0.01, 0.01, 0.85), (1, 0.06, 0.06, 0.06, 0.85)]))
    ctx.fill_preserve()
    ctx.set_line_width(2)
    ctx.set_source_rgba(1, 1, 1, 0.10)
    ctx.stroke()
    draw_text(ctx, "CAB 1", "condensed-bold", 40, sx - 56, slider_cy, grey, align="right", tracking=0.2)
    draw_text(ctx, "CAB 2", "condensed-bold", 40, sx + slider_w + 56, slider_cy, grey, align="left", tracking=0.2)
    draw_text(ctx, "SPEAKER  BLEND", "condensed-bold", 26, w / 2, slider_cy + slider_h / 2 + 48,
              (0.72, 0.72, 0.70, 0.7), tracking=0.5)

    grille = lambda c: rounded_rect(c, 70, 420, w - 140, h - 540, 22)
    ctx.save()
    paint_texture(ctx, grille_cloth((h, w), 8), np.ones((h, w), np.float32), grille)
    grille(ctx)
    ctx.clip()
    gy0, gy1 = 420, h - 120
    speaker_cy = (gy0 + gy1) / 2
    for scx in (0.29 * w, 0.71 * w):               # the two speakers showing through the cloth
        circle(ctx, scx, speaker_cy, 480)
        ctx.set_source(radial(scx, speaker_cy, 80, scx, speaker_cy, 480, [
            (0, 0, 0, 0, 0.35), (0.2, 0, 0, 0, 0.55), (0.75, 0, 0, 0, 0.30), (0.9, 0, 0, 0, 0.60),
            (1, 0, 0, 0, 0.0)]))
        ctx.fill()
        circle(ctx, scx, speaker_cy, 110)
        ctx.set_source(radial(scx - 30, speaker_cy - 40, 10, scx, speaker_cy, 110, [
            (0, 1, 1, 1, 0.10), (1, 0, 0, 0, 0.30)]))
        ctx.fill()
    ctx.set_source(linear(0, gy0, 0, gy1, [(0, 0, 0, 0, 0.4), (0.12, 0, 0, 0, 0), (0.9, 0, 0, 0, 0),
                                           (1, 0, 0, 0, 0.4)]))
    ctx.paint()
    ctx.restore()
    piping(ctx, grille, 8)
    brand_badge(ctx, w - 420, h - 230, 60)

    for fx, fy, flip_x, flip_y in ((18, 14, False, False), (w - 18, 14, True, False),
                                   (18, h - 26, False, True), (w - 18, h - 26, True, True)):
        corner_protector(ctx, fx, fy, 120, flip_x, flip_y)
    return surface
