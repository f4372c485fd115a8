"""Drawing helpers shared by the artwork generators: cairo surfaces as numpy
arrays, soft shadows and glows, seeded textures, and text drawn from font
outlines (so the result does not depend on the system's font configuration)."""

import math
import os

import cairo
import numpy as np
from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont
from scipy import ndimage

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NODE_FONTS = os.environ.get("KESTROVAN_NODE_FONTS",
                            os.path.join(TOOLS, "fonts", "node_modules", "@expo-google-fonts"))

FONT_FILES = {
    "condensed-bold": "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf",
    "condensed": "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf",
    "lato-black": "/usr/share/fonts/truetype/lato/Lato-Black.ttf",
    "lato-bold": "/usr/share/fonts/truetype/lato/Lato-Bold.ttf",
    "brand": os.path.join(NODE_FONTS, "exo-2", "800ExtraBold", "Exo2_800ExtraBold.ttf"),
    "brand-bold": os.path.join(NODE_FONTS, "exo-2", "700Bold", "Exo2_700Bold.ttf"),
    "brand-medium": os.path.join(NODE_FONTS, "exo-2", "500Medium", "Exo2_500Medium.ttf"),
}

_font_cache = {}


def font(name):
    if name not in _font_cache:
        path = FONT_FILES[name]
        if not os.path.exists(path):
            raise SystemExit(f"font file missing: {path}\n"
                             "install fonts-lato and fonts-roboto-unhinted (apt-get) and run "
                             "'npm ci --prefix tools/fonts --ignore-scripts'")
        tt = TTFont(path)
        _font_cache[name] = (tt, tt.getGlyphSet(), tt.getBestCmap(), tt["hmtx"], tt["head"].unitsPerEm)
    return _font_cache[name]


class _CairoPen(BasePen):
    def __init__(self, glyph_set, ctx, x, y, scale):
        super().__init__(glyph_set)
        self.ctx, self.x, self.y, self.s = ctx, x, y, scale

    def _pt(self, p):
        return self.x + p[0] * self.s, self.y - p[1] * self.s

    def _moveTo(self, p):
        self.ctx.move_to(*self._pt(p))

    def _lineTo(self, p):
        self.ctx.line_to(*self._pt(p))

    def _curveToOne(self, p1, p2, p3):
        self.ctx.curve_to(*self._pt(p1), *self._pt(p2), *self._pt(p3))

    def _qCurveToOne(self, p1, p2):
        p0 = self._getCurrentPoint()
        c1 = (p0[0] + 2 / 3 * (p1[0] - p0[0]), p0[1] + 2 / 3 * (p1[1] - p0[1]))
        c2 = (p2[0] + 2 / 3 * (p1[0] - p2[0]), p2[1] + 2 / 3 * (p1[1] - p2[1]))
        self._curveToOne(c1, c2, p2)

    def _closePath(self):
        self.ctx.close_path()


def text_width(text, font_name, size, tracking=0.0):
    _, _, cmap, hmtx, upem = font(font_name)
    total = sum(hmtx[cmap.get(ord(ch), ".notdef")][0] for ch in text) * size / upem
    return total + tracking * size * max(0, len(text) - 1)


def text_path(ctx, text, font_name, size, x, y, align="center", tracking=0.0):
    """Adds the outline of text to ctx's path; y is the baseline; tracking is in ems."""
    _, glyphs, cmap, hmtx, upem = font(font_name)
    width = text_width(text, font_name, size, tracking)
    if align == "center":
        x -= width / 2
    elif align == "right":
        x -= width
    scale = size / upem
    for ch in text:
        name = cmap.get(ord(ch), ".notdef")
        glyphs[name].draw(_CairoPen(glyphs, ctx, x, y, scale))
        x += hmtx[name][0] * scale + tracking * size


def cap_height(font_name, size):
    tt = font(font_name)[0]
    os2 = tt["OS/2"]
    value = getattr(os2, "sCapHeight", 0) or 0.7 * tt["head"].unitsPerEm
    return value * size / tt["head"].unitsPerEm


def draw_text(ctx, text, font_name, size, x, y, rgba, align="center", tracking=0.0, centre_caps=True,
              emboss=None):
    """Draws text; with centre_caps y is the vertical centre of the capitals.
    emboss=(dark alpha, light alpha) adds a pressed-in print look."""
    baseline = y + cap_height(font_name, size) / 2 if centre_caps else y
    if emboss:
        for dy, colour in ((-1.2, (0, 0, 0, emboss[0])), (1.2, (1, 1, 1, emboss[1]))):
            ctx.new_path()
            text_path(ctx, text, font_name, size, x, baseline + dy, align, tracking)
            ctx.set_source_rgba(*colour)
            ctx.fill()
    ctx.new_path()
    text_path(ctx, text, font_name, size, x, baseline, align, tracking)
    ctx.set_source_rgba(*rgba)
    ctx.fill()


# ---------------------------------------------------------------- surfaces and arrays

def new_surface(width, height):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    return surface, ctx


def surface_array(surface):
    """Premultiplied BGRA uint8 view (height, width, 4) of an ARGB32 surface."""
    surface.flush()
    h, w, stride = surface.get_height(), surface.get_width(), surface.get_stride()
    return np.ndarray((h, w, 4), np.uint8, surface.get_data(), strides=(stride, 4, 1))


def rgba_to_surface(rgb, alpha):
    """Surface from straight colour rgb (h, w, 3) floats 0..1 and alpha (h, w)."""
    h, w = alpha.shape
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    out = surface_array(surface)
    a = np.clip(alpha, 0, 1)
    premul = np.clip(rgb, 0, 1) * a[..., None]
    out[..., 0] = np.round(premul[..., 2] * 255)
    out[..., 1] = np.round(premul[..., 1] * 255)
    out[..., 2] = np.round(premul[..., 0] * 255)
    out[..., 3] = np.round(a * 255)
    surface.mark_dirty()
    return surface


def alpha_of(surface):
    return surface_array(surface)[..., 3].astype(np.float32) / 255.0


def shape_mask(width, height, draw):
    """Alpha (h, w) float of a shape drawn by draw(ctx) and filled."""
    surface, ctx = new_surface(width, height)
    draw(ctx)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()
    return alpha_of(surface)


def blur(array, sigma):
    """Gaussian blur; large radii are done at reduced resolution for speed."""
    if sigma <= 0:
        return array
    factor = int(max(1, sigma // 6))
    if factor == 1:
        return ndimage.gaussian_filter(array, sigma, mode="constant")
    h, w = array.shape
    small = ndimage.zoom(array, 1 / factor, order=1)
    small = ndimage.gaussian_filter(small, sigma / factor, mode="constant")
    zy, zx = h / small.shape[0], w / small.shape[1]
    big = ndimage.zoom(small, (zy, zx), order=1)
    out = np.zeros_like(array)
    out[:min(h, big.shape[0]), :min(w, big.shape[1])] = big[:h, :w]
    return out


def paint_alpha(ctx, alpha, rgb, opacity=1.0, operator=cairo.OPERATOR_OVER):
    """Paints a colour through an alpha array over the whole surface."""
    surface = rgba_to_surface(np.broadcast_to(np.array(rgb, np.float32), alpha.shape + (3,)), alpha * opacity)
    ctx.save()
    ctx.set_operator(operator)
    ctx.set_source_surface(surface, 0, 0)
    ctx.paint()
    ctx.restore()


def drop_shadow(ctx, width, height, draw, offset=(0, 0), sigma=10.0, opacity=0.6, rgb=(0, 0, 0)):
    """Soft shadow of a shape: its mask shifted and blurred, painted under what follows."""
    mask = shape_mask(width, height, lambda c: (c.translate(*offset), draw(c)))
    paint_alpha(ctx, blur(mask, sigma), rgb, opacity)


def glow(ctx, width, height, draw, sigma, rgb, opacity):
    mask = shape_mask(width, height, draw)
    paint_alpha(ctx, np.clip(blur(mask, sigma) * 1.6, 0, 1), rgb, opacity, cairo.OPERATOR_ADD)


def paint_texture(ctx, rgb, alpha, clip_draw=None):
    """Paints a texture (straight colour + alpha arrays covering the surface),
    optionally clipped to a shape."""
    ctx.save()
    if clip_draw:
        ctx.new_path()
        clip_draw(ctx)
        ctx.clip()
    ctx.set_source_surface(rgba_to_surface(rgb, alpha), 0, 0)
    ctx.paint()
    ctx.restore()


# ---------------------------------------------------------------- shapes and textures

def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def circle(ctx, cx, cy, r):
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.close_path()


def linear(x0, y0, x1, y1, stops):
    gradient = cairo.LinearGradient(x0, y0, x1, y1)
    for stop in stops:
        gradient.add_color_stop_rgba(stop[0], *stop[1:])
    return gradient


def radial(cx0, cy0, r0, cx1, cy1, r1, stops):
    gradient = cairo.RadialGradient(cx0, cy0, r0, cx1, cy1, r1)
    for stop in stops:
        gradient.add_color_stop_rgba(stop[0], *stop[1:])
    return gradient


def value_noise(shape, scale, seed):
    """Smooth seeded noise in 0..1: random grid upsampled with cubic interpolation."""
    rng = np.random.default_rng(seed)
    h, w = shape
    gh, gw = max(2, int(h / scale) + 3), max(2, int(w / scale) + 3)
    grid = rng.random((gh, gw)).astype(np.float32)
    big = ndimage.zoom(grid, (h / (gh - 3) + 1e-6, w / (gw - 3) + 1e-6), order=3)
    return np.clip(big[:h, :w], 0, 1)


def fine_noise(shape, seed):
    return np.random.default_rng(seed).random(shape, dtype=np.float32)


def hex_rgb(value):
    return tuple(int(value[i:i + 2], 16) / 255 for i in (0, 2, 4))


def save_png(surface, path):
    surface.write_to_png(path)
