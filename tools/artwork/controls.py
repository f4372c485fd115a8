"""Control artwork: the stomp panel's three-layer knob, the power amp's knob
filmstrip, the footswitch, the boost button, the power toggle and the LEDs."""

import math

import cairo
import numpy as np

from .canvas import (blur, circle, drop_shadow, linear, new_surface, paint_alpha, radial, rgba_to_surface,
                     rounded_rect, shape_mask)

# The stomp knob sweeps 306 degrees and the filmstrip knob 300 degrees, both
# symmetric about straight up.
FILMSTRIP_FRAMES = 101
FILMSTRIP_FRAME = (332, 324)
FILMSTRIP_SWEEP_DEG = 300.0
STOMP_KNOB = (306, 305)


def _polar(width, height, cx, cy):
    y, x = np.mgrid[0:height, 0:width].astype(np.float32)
    dx, dy = x + 0.5 - cx, y + 0.5 - cy
    return np.hypot(dx, dy), np.arctan2(dx, -dy)   # angle 0 = up, clockwise positive


def spun_metal(width, height, cx, cy, radius, base, seed, light_deg=-35.0):
    """Spun-aluminium disc: concentric fine rings with the anisotropic highlight of
    turned metal, lit from a fixed direction.  Looks the same at every rotation."""
    r, theta = _polar(width, height, cx, cy)
    rng = np.random.default_rng(seed)
    steps = np.arange(0, int(radius) + 3, 1.0)
    rings = np.interp(r, steps, rng.normal(0, 1, steps.size) * 0.5 + 0.5)
    rings = blur(rings.astype(np.float32), 0.6)
    light = math.radians(light_deg)
    sheen = 0.5 + 0.5 * np.cos(2 * (theta - light))
    tone = base + 0.28 * sheen ** 3 - 0.10 * (1 - sheen) + 0.05 * (rings - 0.5)
    tone -= 0.10 * (r / radius) ** 4
    rgb = np.stack([tone * 0.98, tone * 0.99, tone * 1.02], axis=-1)
    alpha = np.clip(radius - r + 0.5, 0, 1)
    return rgb, alpha


# ---------------------------------------------------------------- stomp knob (three layers)

def stomp_knob_layers():
    """Returns (bottom, cap, marker) surfaces of 306 x 305 pixels.

    bottom: ambient shadow and the black fluted skirt with a cream index line
            (drawn rotated); symmetric lighting so rotation shows only the line.
    cap:    a spun-aluminium top with bevel, lit from the upper left (never rotated).
    marker: the black pointer line engraved on the cap (drawn rotated)."""
    w, h = STOMP_KNOB
    cx, cy = w / 2, h / 2
    skirt_r, cap_r = 112.0, 80.0

    bottom, ctx = new_surface(w, h)
    ring = shape_mask(w, h, lambda c: circle(c, cx, cy, skirt_r + 4))
    paint_alpha(ctx, blur(ring, 9) * 0.75, (0, 0, 0))
    circle(ctx, cx, cy, skirt_r)
    ctx.set_source(radial(cx, cy, 0, cx, cy, skirt_r, [
        (0, 0.10, 0.10, 0.11, 1), (0.70, 0.07, 0.07, 0.08, 1), (0.93, 0.16, 0.16, 0.17, 1), (1, 0.05, 0.05, 0.05, 1)]))
    ctx.fill()
    for i in range(40):                       # flutes: light and dark ridges around the rim
        a = 2 * math.pi * i / 40
        for da, shade in ((0.0, 0.22), (0.045, 0.0)):
            ctx.save()
            ctx.translate(cx, cy)
            ctx.rotate(a + da)
            ctx.move_to(-3.2, -skirt_r + 2)
            ctx.line_to(3.2, -skirt_r + 2)
            ctx.line_to(1.6, -cap_r - 6)
            ctx.line_to(-1.6, -cap_r - 6)
            ctx.close_path()
            ctx.set_source_rgba(shade, shade, shade + 0.01, 0.55)
            ctx.fill()
            ctx.restore()
    ctx.set_line_width(2)
    circle(ctx, cx, cy, skirt_r - 1)
    ctx.set_source_rgba(0, 0, 0, 0.9)
    ctx.stroke()
    ctx.save()                                 # index line on the skirt, pointing up
    ctx.translate(cx, cy)
    ctx.move_to(-4.5, -skirt_r + 3)
    ctx.line_to(4.5, -skirt_r + 3)
    ctx.line_to(3.5, -cap_r - 3)
    ctx.line_to(-3.5, -cap_r - 3)
    ctx.close_path()
    ctx.set_source_rgb(0.93, 0.89, 0.78)
    ctx.fill()
    ctx.restore()

    rgb, alpha = spun_metal(w, h, cx, cy, cap_r, 0.62, seed=31)
    cap_surface, cctx = new_surface(w, h)
    shadow = shape_mask(w, h, lambda c: circle(c, cx + 2, cy + 5, cap_r + 1))
    paint_alpha(cctx, blur(shadow, 5) * 0.85, (0, 0, 0))
    circle(cctx, cx, cy, cap_r + 3)            # bevel ring: light top-left, dark bottom-right
    cctx.set_source(linear(cx - cap_r, cy - cap_r, cx + cap_r, cy + cap_r, [
        (0, 0.95, 0.95, 0.97, 1), (0.5, 0.45, 0.45, 0.47, 1), (1, 0.12, 0.12, 0.13, 1)]))
    cctx.fill()
    cctx.set_source_surface(rgba_to_surface(rgb, alpha), 0, 0)
    cctx.paint()
    circle(cctx, cx, cy, cap_r)
    cctx.set_source(radial(cx - 25, cy - 30, 5, cx, cy, cap_r, [
        (0, 1, 1, 1, 0.18), (0.6, 1, 1, 1, 0.0), (1, 0, 0, 0, 0.18)]))
    cctx.fill()

    marker, mctx = new_surface(w, h)
    mctx.translate(cx, cy)
    mctx.set_line_cap(cairo.LINE_CAP_ROUND)
    mctx.set_line_width(9)
    mctx.move_to(0, -cap_r + 10)
    mctx.line_to(0, -cap_r * 0.42)
    mctx.set_source_rgba(1, 1, 1, 0.45)        # engraved edge catching light
    mctx.save()
    mctx.translate(0.8, 1.2)
    mctx.stroke_preserve()
    mctx.restore()
    mctx.new_path()
    mctx.move_to(0, -cap_r + 10)
    mctx.line_to(0, -cap_r * 0.42)
    mctx.set_line_width(7.5)
    mctx.set_source_rgb(0.05, 0.05, 0.06)
    mctx.stroke()
    return bottom, cap_surface, marker


# ---------------------------------------------------------------- filmstrip knob

def filmstrip_knob():
    """Vertical filmstrip of 101 frames of 332 x 324: a black amp knob with a
    silver top and a white pointer, lit from a fixed direction."""
    fw, fh = FILMSTRIP_FRAME
    cx, cy = fw / 2, fh / 2
    skirt_r, top_r = 118.0, 74.0

    base, bctx = new_surface(fw, fh)           # static: shadow, skirt body, its sheen
    drop_shadow(bctx, fw, fh, lambda c: circle(c, cx, cy, skirt_r), offset=(5, 10), sigma=10, opacity=0.8)
    circle(bctx, cx, cy, skirt_r)
    bctx.set_source(radial(cx - 40, cy - 50, 10, cx, cy, skirt_r, [
        (0, 0.22, 0.22, 0.23, 1), (0.6, 0.09, 0.09, 0.10, 1), (1, 0.03, 0.03, 0.03, 1)]))
    bctx.fill()

    top_rgb, top_alpha = spun_metal(fw, fh, cx, cy, top_r, 0.58, seed=47, light_deg=-40)
    top_surface = rgba_to_surface(top_rgb, top_alpha)

    over, octx = new_surface(fw, fh)           # static highlights over the rotating parts
    circle(octx, cx, cy, skirt_r)
    octx.set_source(linear(cx, cy - skirt_r, cx, cy + skirt_r, [
        (0, 1, 1, 1, 0.16), (0.45, 1, 1, 1, 0.0), (1, 0, 0, 0, 0.25)]))
    octx.fill()

    strip, sctx = new_surface(fw, fh * FILMSTRIP_FRAMES)
    for i in range(FILMSTRIP_FRAMES):
        angle = math.radians(-FILMSTRIP_SWEEP_DEG / 2 + FILMSTRIP_SWEEP_DEG * i / (FILMSTRIP_FRAMES - 1))
        sctx.save()
        sctx.translate(0, i * fh)
        sctx.rectangle(0, 0, fw, fh)
        sctx.clip()
        sctx.set_source_surface(base, 0, 0)
        sctx.paint()
        sctx.translate(cx, cy)
        sctx.rotate(angle)
        for k in range(36):                    # grip ridges on the skirt
            a = 2 * math.pi * k / 36
            sctx.save()
            sctx.rotate(a)
            sctx.move_to(-2.6, -skirt_r + 1.5)
            sctx.line_to(2.6, -skirt_r + 1.5)
            sctx.line_to(1.2, -top_r - 12)
            sctx.line_to(-1.2, -top_r - 12)
            sctx.close_path()
            sctx.set_source_rgba(0.35, 0.35, 0.36, 0.35)
            sctx.fill()
            sctx.restore()
        sctx.move_to(-5, -skirt_r + 2)         # white pointer on the skirt
        sctx.line_to(5, -skirt_r + 2)
        sctx.line_to(3.5, -top_r - 4)
        sctx.line_to(-3.5, -top_r - 4)
        sctx.close_path()
        sctx.set_source_rgb(0.96, 0.95, 0.92)
        sctx.fill()
        sctx.rotate(-angle)
        sctx.translate(-cx, -cy)
        circle(sctx, cx, cy, top_r + 4)        # top's bevel, then the turned top itself
        sctx.set_source(linear(cx - top_r, cy - top_r, cx + top_r, cy + top_r, [
            (0, 0.85, 0.85, 0.87, 1), (1, 0.10, 0.10, 0.11, 1)]))
        sctx.fill()
        sctx.set_source_surface(top_surface, 0, 0)
        sctx.paint()
        sctx.translate(cx, cy)
        sctx.rotate(angle)
        sctx.set_line_cap(cairo.LINE_CAP_ROUND)
        sctx.set_line_width(7)
        sctx.move_to(0, -top_r + 8)
        sctx.line_to(0, -top_r * 0.35)
        sctx.set_source_rgb(0.06, 0.06, 0.07)
        sctx.stroke()
        sctx.rotate(-angle)
        sctx.translate(-cx, -cy)
        sctx.set_source_surface(over, 0, 0)
        sctx.paint()
        sctx.restore()
    return strip


# ---------------------------------------------------------------- chrome helpers

def _chrome_disc(ctx, cx, cy, r, darken=0.0):
    ctx.save()
    circle(ctx, cx, cy, r)
    ctx.clip()
    d = darken
    ctx.set_source(linear(cx, cy - r, cx, cy + r, [
        (0.0, 0.97 - d, 0.97 - d, 0.98 - d, 1), (0.30, 0.70 - d, 0.71 - d, 0.73 - d, 1),
        (0.48, 0.30 - d, 0.31 - d, 0.33 - d, 1), (0.55, 0.55 - d, 0.56 - d, 0.58 - d, 1),
        (0.80, 0.88 - d, 0.88 - d, 0.90 - d, 1), (1.0, 0.45 - d, 0.45 - d, 0.47 - d, 1)]))
    ctx.paint()
    ctx.set_source(radial(cx - 0.3 * r, cy - 0.35 * r, 0, cx - 0.3 * r, cy - 0.35 * r, 0.6 * r, [
        (0, 1, 1, 1, 0.55), (1, 1, 1, 1, 0)]))
    ctx.paint()
    ctx.restore()
    ctx.set_line_width(max(1.0, r * 0.03))
    circle(ctx, cx, cy, r - ctx.get_line_width() / 2)
    ctx.set_source_rgba(0, 0, 0, 0.45)
    ctx.stroke()


def _hex_nut(ctx, cx, cy, r, darken=0.0):
    points = [(cx + r * math.cos(math.radians(30 + 60 * k)), cy + r * math.sin(math.radians(30 + 60 * k)))
              for k in range(6)]
    shades = [0.55, 0.35, 0.25, 0.40, 0.80, 0.92]   # facets facing the light are brighter
    for k in range(6):
        p0, p1 = points[k], points[(k + 1) % 6]
        ctx.move_to(cx, cy)
        ctx.line_to(*p0)
        ctx.line_to(*p1)
        ctx.close_path()
        s = shades[k] - darken
        ctx.set_source_rgb(s, s, s + 0.02)
        ctx.fill()
    ctx.set_line_width(1.5)
    for p in points:
        ctx.line_to(*p)
    ctx.close_path()
    ctx.set_source_rgba(0, 0, 0, 0.5)
    ctx.stroke()


# ---------------------------------------------------------------- footswitch

def footswitch():
    """349 x 760: the released switch in the upper half, pressed in the lower."""
    w, hh = 349, 380
    surface, ctx = new_surface(w, 2 * hh)
    for half, pressed in ((0, False), (1, True)):
        ctx.save()
        ctx.translate(0, half * hh)
        cx, cy = w / 2, hh / 2
        shift = 4 if pressed else 0
        drop_shadow(ctx, w, hh, lambda c: circle(c, cx, cy, 128), offset=(6, 12), sigma=12, opacity=0.75)
        _hex_nut(ctx, cx, cy, 140)             # mounting nut
        circle(ctx, cx, cy, 112)               # threaded bushing: dark ring with thread lines
        ctx.set_source(radial(cx, cy, 90, cx, cy, 112, [(0, 0.22, 0.22, 0.23, 1), (1, 0.48, 0.48, 0.50, 1)]))
        ctx.fill()
        ctx.set_line_width(1.2)
        for k in range(7):
            circle(ctx, cx, cy, 95 + 2.5 * k)
            ctx.set_source_rgba(0, 0, 0, 0.35)
            ctx.stroke()
        cap_r = 86 if pressed else 90
        drop_shadow(ctx, w, hh, lambda c: circle(c, cx, cy + shift, cap_r),
                    offset=(2, 3 if pressed else 9), sigma=4 if pressed else 8, opacity=0.8)
        _chrome_disc(ctx, cx, cy + shift, cap_r, darken=0.10 if pressed else 0.0)
        circle(ctx, cx, cy + shift, cap_r * 0.62)  # the domed centre
        ctx.set_source(radial(cx - 18, cy - 22 + shift, 3, cx, cy + shift, cap_r * 0.62, [
            (0, 1, 1, 1, 0.5), (0.5, 0.8, 0.8, 0.82, 0.12), (1, 0, 0, 0, 0.28)]))
        ctx.fill()
        ctx.restore()
    return surface


# ---------------------------------------------------------------- boost button

BOOST_SIZE = 89


def boost_button(pressed):
    """89 x 89 push button in a chrome bezel; drawn raised (image) or pressed (panel)."""
    s = BOOST_SIZE
    surface, ctx = new_surface(s, s)
    draw_boost_button(ctx, s / 2, s / 2, pressed, s)
    return surface


def draw_boost_button(ctx, cx, cy, pressed, canvas):
    ctx.save()
    bezel_r, button_r = 40.0, 28.0
    _chrome_disc(ctx, cx, cy, bezel_r, darken=0.05)
    circle(ctx, cx, cy, button_r + 3)
    ctx.set_source_rgb(0.04, 0.04, 0.04)
    ctx.fill()
    shift = 1.5 if pressed else -1.0
    r = button_r - (1.5 if pressed else 0)
    circle(ctx, cx, cy + shift, r)
    ctx.set_source(radial(cx - 8, cy - 10 + shift, 2, cx, cy + shift, r, [
        (0, 0.42, 0.42, 0.44, 1), (0.7, 0.12, 0.12, 0.13, 1), (1, 0.05, 0.05, 0.05, 1)] if not pressed else [
        (0, 0.22, 0.22, 0.23, 1), (0.7, 0.08, 0.08, 0.09, 1), (1, 0.03, 0.03, 0.03, 1)]))
    ctx.fill()
    ctx.set_line_width(1.2)
    circle(ctx, cx, cy + shift, r - 2)
    ctx.set_source_rgba(1, 1, 1, 0.22 if not pressed else 0.08)
    ctx.stroke()
    ctx.restore()


# ---------------------------------------------------------------- LEDs

LED_SIZE = 92
LED_LENS_R = 17.0
LED_BEZEL_R = 27.0


def draw_led_socket(ctx, cx, cy):
    """The LED as the panel shows it when unlit: chrome bezel and a dark red lens."""
    drop_shadow_local(ctx, cx, cy, LED_BEZEL_R)
    _chrome_disc(ctx, cx, cy, LED_BEZEL_R, darken=0.05)
    circle(ctx, cx, cy, LED_LENS_R + 2)
    ctx.set_source_rgb(0.05, 0.02, 0.02)
    ctx.fill()
    circle(ctx, cx, cy, LED_LENS_R)
    ctx.set_source(radial(cx - 5, cy - 6, 1, cx, cy, LED_LENS_R, [
        (0, 0.55, 0.18, 0.16, 1), (0.45, 0.30, 0.04, 0.04, 1), (1, 0.12, 0.01, 0.01, 1)]))
    ctx.fill()
    circle(ctx, cx - 5, cy - 6, 4)
    ctx.set_source_rgba(1, 1, 1, 0.45)
    ctx.fill()


def drop_shadow_local(ctx, cx, cy, r):
    ctx.save()
    circle(ctx, cx + 2, cy + 4, r + 2)
    ctx.set_source(radial(cx + 2, cy + 4, r * 0.8, cx + 2, cy + 4, r + 6, [(0, 0, 0, 0, 0.55), (1, 0, 0, 0, 0)]))
    ctx.fill()
    ctx.restore()


def lit_led(size=LED_SIZE, lens_r=LED_LENS_R):
    """The lit LED: a bright lens with a red glow fading to the image's edge."""
    surface, ctx = new_surface(size, size)
    cx = cy = size / 2
    circle(ctx, cx, cy, size / 2)
    ctx.set_source(radial(cx, cy, lens_r * 0.6, cx, cy, size / 2, [
        (0, 1.0, 0.12, 0.08, 0.55), (0.35, 1.0, 0.08, 0.05, 0.22), (1, 1.0, 0.0, 0.0, 0.0)]))
    ctx.fill()
    circle(ctx, cx, cy, lens_r)
    ctx.set_source(radial(cx - 3, cy - 4, 1, cx, cy, lens_r, [
        (0, 1.0, 0.95, 0.88, 1), (0.35, 1.0, 0.45, 0.35, 1), (0.8, 0.92, 0.08, 0.06, 1), (1, 0.65, 0.02, 0.02, 1)]))
    ctx.fill()
    circle(ctx, cx - 5, cy - 6, 3.5)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()
    return surface


PILOT_SIZE = 74
PILOT_R = 20.0


def _jewel(ctx, cx, cy, r, lit):
    """A faceted red pilot jewel: rings of facets with alternating shades."""
    base = (0.95, 0.10, 0.06) if lit else (0.32, 0.03, 0.03)
    circle(ctx, cx, cy, r)
    ctx.set_source_rgb(*[c * 0.7 for c in base])
    ctx.fill()
    for ring, (r0, r1, count) in enumerate(((r * 0.35, r * 0.7, 8), (r * 0.7, r, 12))):
        for k in range(count):
            a0 = 2 * math.pi * k / count + ring * 0.2
            a1 = 2 * math.pi * (k + 1) / count + ring * 0.2
            ctx.move_to(cx + r0 * math.sin(a0), cy - r0 * math.cos(a0))
            ctx.line_to(cx + r1 * math.sin(a0), cy - r1 * math.cos(a0))
            ctx.line_to(cx + r1 * math.sin(a1), cy - r1 * math.cos(a1))
            ctx.line_to(cx + r0 * math.sin(a1), cy - r0 * math.cos(a1))
            ctx.close_path()
            light = 0.75 + 0.35 * math.cos((a0 + a1) / 2 + 0.8) + (0.1 if k % 2 else -0.1)
            ctx.set_source_rgb(*[min(1, c * light) for c in base])
            ctx.fill()
    circle(ctx, cx, cy, r * 0.35)
    ctx.set_source_rgb(*[min(1, c * (1.35 if lit else 1.1)) for c in base])
    ctx.fill()
    if lit:
        circle(ctx, cx, cy, r * 0.5)
        ctx.set_source(radial(cx, cy, 0, cx, cy, r * 0.5, [(0, 1, 0.9, 0.7, 0.9), (1, 1, 0.4, 0.2, 0)]))
        ctx.fill()
    circle(ctx, cx - r * 0.35, cy - r * 0.4, r * 0.16)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()


def draw_pilot_socket(ctx, cx, cy):
    drop_shadow_local(ctx, cx, cy, PILOT_R + 9)
    _chrome_disc(ctx, cx, cy, PILOT_R + 8, darken=0.05)
    _jewel(ctx, cx, cy, PILOT_R, lit=False)


def lit_pilot():
    surface, ctx = new_surface(PILOT_SIZE, PILOT_SIZE)
    cx = cy = PILOT_SIZE / 2
    circle(ctx, cx, cy, cx)
    ctx.set_source(radial(cx, cy, PILOT_R * 0.7, cx, cy, cx, [
        (0, 1.0, 0.15, 0.05, 0.6), (0.5, 1.0, 0.08, 0.02, 0.2), (1, 1, 0, 0, 0)]))
    ctx.fill()
    _jewel(ctx, cx, cy, PILOT_R, lit=True)
    return surface


# ---------------------------------------------------------------- power toggle

def power_toggle():
    """181 x 362: a chrome bat-lever toggle, lever down (off) above, up (on) below."""
    w = 181
    surface, ctx = new_surface(w, 2 * w)
    for half, up in ((0, False), (1, True)):
        ctx.save()
        ctx.translate(0, half * w)
        cx, cy = w / 2, w / 2
        ctx.save()                              # a small engraved plate behind the nut
        rounded_rect(ctx, cx - 52, cy - 70, 104, 140, 14)
        ctx.set_source(linear(0, cy - 70, 0, cy + 70, [(0, 0.78, 0.78, 0.80, 1), (1, 0.45, 0.45, 0.47, 1)]))
        ctx.fill_preserve()
        ctx.set_line_width(1.5)
        ctx.set_source_rgba(0, 0, 0, 0.5)
        ctx.stroke()
        ctx.restore()
        _hex_nut(ctx, cx, cy, 34)
        _chrome_disc(ctx, cx, cy, 21)
        direction = -1 if up else 1
        tip_y = cy + direction * 62
        lever = lambda c: (c.move_to(cx - 9, cy), c.line_to(cx + 9, cy), c.line_to(cx + 6, tip_y),
                           c.line_to(cx - 6, tip_y), c.close_path(), circle(c, cx, tip_y, 11))
        drop_shadow(ctx, w, w, lever, offset=(7, 14 if up else 6), sigma=5, opacity=0.7)
        ctx.move_to(cx - 9, cy)
        ctx.line_to(cx + 9, cy)
        ctx.line_to(cx + 6, tip_y)
        ctx.line_to(cx - 6, tip_y)
        ctx.close_path()
        ctx.set_source(linear(cx - 9, 0, cx + 9, 0, [
            (0, 0.35, 0.35, 0.37, 1), (0.3, 0.98, 0.98, 0.99, 1), (0.6, 0.55, 0.55, 0.57, 1), (1, 0.25, 0.25, 0.27, 1)]))
        ctx.fill()
        _chrome_disc(ctx, cx, tip_y, 11)
        circle(ctx, cx, cy, 8)
        ctx.set_source_rgb(0.15, 0.15, 0.16)
        ctx.fill()
        ctx.restore()
    return surface
