#!/usr/bin/python3
"""Generates every embedded image of Kestrovan (and the folder icon's SVG).

Usage:
  generate_artwork.py [--out DIR]                 write the files (default resources/images)
  generate_artwork.py --check [DIR]               render again and compare with DIR
  generate_artwork.py --contact-sheet PNG [DIR]   one picture of all the artwork in DIR

Drawing is deterministic (fixed seeds, text from font outlines); it needs
python3-cairo, python3-numpy, python3-scipy, python3-fonttools, python3-pil,
fonts-lato, fonts-roboto-unhinted and the npm fonts of tools/fonts.
"""

import argparse
import io
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artwork import controls, icons, panels  # noqa: E402
from artwork.segmented_png import segmented_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.join(HERE, "..", "resources", "images")


def stomp_knob_files():
    bottom, cap, marker = controls.stomp_knob_layers()
    return {"kestrovan_knob_bottom.png": bottom, "kestrovan_knob_cap.png": cap,
            "kestrovan_knob_marker.png": marker}


def render_all():
    """File name -> cairo surface (or bytes for the SVG)."""
    files = {
        "vontra_logo_black.png": icons.maker_logo(light=False),
        "vontra_logo_white.png": icons.maker_logo(light=True),
        "half_octagon.png": icons.half_octagon(),
        "kestrovan_bg.png": panels.stomp_panel(),
        "kestrovan_boost_switch.png": controls.boost_button(pressed=False),
        "kestrovan_cab.png": panels.cabinet_panel(),
        "kestrovan_diode.png": controls.lit_led(),
        "kestrovan_power_amp_bg.png": panels.amp_panel(),
        "kestrovan_power_amp_big_switch.png": controls.power_toggle(),
        "kestrovan_power_amp_diode.png": controls.lit_pilot(),
        "kestrovan_power_amp_knob.png": controls.filmstrip_knob(),
        "kestrovan_switch.png": controls.footswitch(),
        "Kestrovan.png": icons.app_icon(128),
        "icon1024.png": icons.app_icon(1024),
        "icon128.png": icons.app_icon(512),
        "icon512.png": icons.app_icon(512),
        "folder.svg": icons.FOLDER_SVG.encode(),
    }
    files.update(stomp_knob_files())
    files.update(icons.icons())
    return files


# Large artwork stored in segments that the editor reads on their own: each
# frame of the knob filmstrip, and bands of the panels (decoded side by side).
SEGMENT_ROWS = {
    "kestrovan_power_amp_knob.png": 324,
    "kestrovan_bg.png": 64,
    "kestrovan_cab.png": 64,
    "kestrovan_power_amp_bg.png": 64,
}


def encoded(item, name=None):
    if isinstance(item, bytes):
        return item
    buffer = io.BytesIO()
    item.write_to_png(buffer)
    if name in SEGMENT_ROWS:
        return segmented_png(buffer.getvalue(), SEGMENT_ROWS[name])
    return buffer.getvalue()


def decode(data):
    return np.asarray(Image.open(io.BytesIO(data)).convert("RGBA"), dtype=np.int16)


def write_all(out):
    os.makedirs(out, exist_ok=True)
    for name, item in sorted(render_all().items()):
        data = encoded(item, name)
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(f"wrote {name} ({len(data)} bytes)")


def check(directory):
    """Identical bytes pass; otherwise the decoded pixels may differ by at most
    3 levels on at most 0.5 % of the pixels (library versions round differently)."""
    failures = 0
    for name, item in sorted(render_all().items()):
        path = os.path.join(directory, name)
        if not os.path.exists(path):
            print(f"MISSING {name}")
            failures += 1
            continue
        with open(path, "rb") as f:
            actual = f.read()
        expected = encoded(item, name)
        if actual == expected:
            print(f"ok      {name}")
            continue
        if name.endswith(".png"):
            a, b = decode(actual), decode(expected)
            if a.shape == b.shape:
                diff = np.abs(a - b).max(axis=-1)
                if diff.max() <= 3 or np.mean(diff > 3) < 0.005:
                    print(f"ok      {name} (pixels within tolerance)")
                    continue
        print(f"DIFFERS {name}: rerun tools/generate_artwork.py and commit the result")
        failures += 1
    return failures == 0


def composed_panels(directory):
    """The three panels with their controls drawn in place, as the editor shows them
    (knobs at different settings, switches on, LEDs lit)."""
    from artwork import panels as p

    def load(name):
        return Image.open(os.path.join(directory, name)).convert("RGBA")

    stomp = load("kestrovan_bg.png")
    bottom, cap, marker = (load(f"kestrovan_knob_{n}.png") for n in ("bottom", "cap", "marker"))
    for (x, y), value in zip(p.STOMP_KNOBS.values(), (0.2, 0.5, 0.8, 0.65, 1.0)):
        degrees = -(value * 306.0 - 153.0)            # PIL turns counter-clockwise
        for layer, turns in ((bottom, True), (cap, False), (marker, True)):
            stomp.alpha_composite(layer.rotate(degrees, Image.BICUBIC) if turns else layer, (x, y))
    switch = load("kestrovan_switch.png")
    x, y, w, h = p.STOMP_FOOTSWITCH
    stomp.alpha_composite(switch.crop((0, 0, w, h)), (x, y))
    led = load("kestrovan_diode.png")
    stomp.alpha_composite(led, p.STOMP_LED[:2])
    stomp.alpha_composite(led, p.STOMP_BOOST_LED[:2])

    amp = load("kestrovan_power_amp_bg.png")
    strip = load("kestrovan_power_amp_knob.png")
    for (x, y), frame in zip(p.AMP_KNOBS.values(), (35, 70)):
        amp.alpha_composite(strip.crop((0, frame * 324, 332, frame * 324 + 324)), (x, y))
    toggle = load("kestrovan_power_amp_big_switch.png")
    x, y, w, h = p.AMP_POWER
    amp.alpha_composite(toggle.crop((0, 181, 181, 362)), (x, y))
    amp.alpha_composite(load("kestrovan_power_amp_diode.png"), p.AMP_LED[:2])
    return [("stomp panel", stomp), ("power-amp panel", amp), ("cabinet panel", load("kestrovan_cab.png"))]


def editor_layout(panels, width=1250, height=706):
    """The composed panels where the editor places them: stomp panel 0.65 H high
    centred at (0.2 W, 0.52 H), power amp 0.4 H at (0.655 W, 0.346 H), cabinet
    0.61 H at (0.655 W, 0.73 H), drawn in that order."""
    editor = Image.new("RGBA", (width, height), (22, 22, 24, 255))
    for (_, image), (size, cx, cy) in zip(panels, ((0.65, 0.2, 0.52), (0.4, 0.655, 0.346), (0.61, 0.655, 0.73))):
        h = int(size * height)
        w = int(h * image.width / image.height)
        editor.alpha_composite(image.resize((w, h), Image.LANCZOS), (int(cx * width - w / 2), int(cy * height - h / 2)))
    return editor


def contact_sheet(directory, target):
    """All artwork on a dark background: the three panels composed with their
    controls, then every image scaled into a cell, the filmstrip and the
    two-state images frame by frame."""
    import cairo
    from artwork.canvas import draw_text
    tiles = []
    for name in sorted(n for n in os.listdir(directory) if n.endswith(".png")):
        image = Image.open(os.path.join(directory, name)).convert("RGBA")
        if name == "kestrovan_power_amp_knob.png":
            for frame in (0, 25, 50, 75, 100):
                tiles.append((f"knob frame {frame}", image.crop((0, frame * 324, 332, frame * 324 + 324))))
        elif name in ("kestrovan_switch.png", "kestrovan_power_amp_big_switch.png"):
            half = image.height // 2
            tiles.append((name[:-4] + " off", image.crop((0, 0, image.width, half))))
            tiles.append((name[:-4] + " on", image.crop((0, half, image.width, 2 * half))))
        else:
            tiles.append((name[:-4], image))
    panels = composed_panels(directory)
    cell, label_h, columns, width = 200, 26, 9, 1800
    rows = (len(tiles) + columns - 1) // columns
    panel_h = int((width - 40) / sum(im.width / im.height for _, im in panels))
    editor = editor_layout(panels)
    editor_h = editor.height + 50
    top = editor_h + panel_h + 50
    sheet = Image.new("RGBA", (width, top + rows * (cell + label_h) + 10), (28, 28, 31, 255))
    sheet.alpha_composite(editor, ((width - editor.width) // 2, 10))
    x = 10
    for _, image in panels:
        thumb = image.resize((int(image.width * panel_h / image.height), panel_h), Image.LANCZOS)
        sheet.alpha_composite(thumb, (x, editor_h + 10))
        x += thumb.width + 10
    for i, (title, image) in enumerate(tiles):
        r, c = divmod(i, columns)
        scale = min((cell - 20) / image.width, (cell - 20) / image.height)
        thumb = image.resize((max(1, int(image.width * scale)), max(1, int(image.height * scale))), Image.LANCZOS)
        ox = c * cell + (cell - thumb.width) // 2
        oy = top + r * (cell + label_h) + (cell - thumb.height) // 2
        if "icon" in title or title.startswith("headphones"):
            sheet.alpha_composite(Image.new("RGBA", thumb.size, (70, 70, 76, 255)), (ox, oy))
        sheet.alpha_composite(thumb, (ox, oy))
    encoded_sheet = io.BytesIO()
    sheet.save(encoded_sheet, "PNG")
    encoded_sheet.seek(0)
    surface = cairo.ImageSurface.create_from_png(encoded_sheet)
    ctx = cairo.Context(surface)
    draw_text(ctx, "panels as a 1250 x 706 editor places them", "condensed", 16, width / 2, editor.height + 28,
              (0.8, 0.8, 0.8, 1))
    x = 10
    for title, image in panels:
        w = int(image.width * panel_h / image.height)
        draw_text(ctx, title, "condensed", 16, x + w / 2, editor_h + panel_h + 28, (0.8, 0.8, 0.8, 1))
        x += w + 10
    for i, (title, _) in enumerate(tiles):
        r, c = divmod(i, columns)
        draw_text(ctx, title[:32], "condensed", 13, c * cell + cell / 2, top + r * (cell + label_h) + cell + 6,
                  (0.8, 0.8, 0.8, 1))
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    surface.write_to_png(target)
    print(f"wrote {target}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=DEFAULT_OUT)
    parser.add_argument("--check", nargs="?", const=DEFAULT_OUT, metavar="DIR")
    parser.add_argument("--contact-sheet", metavar="PNG")
    parser.add_argument("directory", nargs="?", default=DEFAULT_OUT)
    args = parser.parse_args()
    if args.contact_sheet:
        contact_sheet(args.directory, args.contact_sheet)
        return 0
    if args.check:
        return 0 if check(args.check) else 1
    write_all(args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
