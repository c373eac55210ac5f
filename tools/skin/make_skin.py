#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the station's skin: every picture of the main window's panel, in its three looks, as
GIF files in image/ at the top of the repository.

Each picture is composed here as SVG from the symbols in tools/skin/icons/ (24 x 24, drawn with
"currentColor"), rendered by rsvg-convert and turned into a GIF by ImageMagick. Those two tools
(Debian packages librsvg2-bin and imagemagick) are needed only to regenerate the skin; the build
uses the committed GIF files and needs neither.

    tools/skin/make_skin.py               regenerate image/
    tools/skin/make_skin.py --preview F   also write a PNG sheet of every picture to F

Looks: the normal look (no suffix) is a quiet slate button; "_click" (pressed or selected) is a
dark inset button ringed and lit in blue (red for the record button: it is recording); "_on"
(active: a camera connected, audio playing, all audio off) is a green button with a white symbol.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ICONS = os.path.join(HERE, "icons")
OUT = os.path.join(ROOT, "image")
FONT = "DejaVu Sans"

# The panel's palette.
BAR_LIGHT = "#222c38"
BAR_DARK = "#121820"
COLUMN = "#18202a"
EDGE = "#2c3846"
RECESS = "#0b1016"
ACCENT = "#2d9cdb"
TITLE = "#e6edf5"

LOOKS = {
    "": {"state": "normal", "top": "#2a3542", "bottom": "#1a222c", "ring": "#3a4858",
         "ring_width": 1, "symbol": "#c3cedb"},
    "_click": {"state": "pressed", "top": "#0b1b28", "bottom": "#12314a", "ring": ACCENT,
               "ring_width": 2, "symbol": "#6cc4f7"},
    "_on": {"state": "active", "top": "#23a062", "bottom": "#16703f", "ring": "#5fe39a",
            "ring_width": 1, "symbol": "#ffffff"},
}
# The record button's pressed look means "recording".
RECORD_LOOKS = dict(LOOKS)
RECORD_LOOKS[""] = dict(LOOKS[""], symbol="#e0656a")
RECORD_LOOKS["_click"] = dict(LOOKS["_click"], top="#2a0b0e", bottom="#5a151b", ring="#ff4d4f",
                              symbol="#ff6b6e")


def icon(name, x, y, size, color):
    """The symbol of icons/<name>.svg, scaled to size pixels with its top left at (x, y)."""
    with open(os.path.join(ICONS, name + ".svg"), encoding="utf-8") as f:
        text = f.read()
    inner = text[text.index(">", text.index("<svg")) + 1:text.rindex("</svg>")]
    scale = size / 24.0
    return (f'<g transform="translate({x:.2f} {y:.2f}) scale({scale:.4f})" color="{color}" '
            f'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" '
            f'stroke-linejoin="round">{inner}</g>')


def document(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{body}</svg>')


def gradient(name, top, bottom):
    return (f'<linearGradient id="{name}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            f'</linearGradient>')


def ground_fill(ground, width, height):
    """The panel under a button: a colour, or (top, bottom, offset, bar height) for a button that
    sits offset pixels down a bar with that gradient."""
    if isinstance(ground, str):
        return f'<rect width="{width}" height="{height}" fill="{ground}"/>'
    top, bottom, offset, bar_height = ground
    return (f'<defs>{gradient("ground", top, bottom)}</defs>'
            f'<rect x="0" y="{-offset}" width="{width}" height="{bar_height}" '
            f'fill="url(#ground)"/>')


def button(width, height, look, symbol, inset=(2, 2), radius=5, ground=COLUMN):
    """A button of the given look on the panel's ground; symbol(colour) draws what it shows."""
    ix, iy = inset
    ring = look["ring_width"]
    half = ring / 2.0
    pressed = ""
    if look["state"] == "pressed":
        # A shadow along the top edge: the button is pushed in.
        pressed = (f'<rect x="{ix + ring}" y="{iy + ring}" width="{width - 2 * ix - 2 * ring}" '
                   f'height="3" rx="2" fill="#000000" opacity="0.35"/>')
    shine = ""
    if look["state"] == "normal":
        shine = (f'<rect x="{ix + 1}" y="{iy + 1}" width="{width - 2 * ix - 2}" height="1" '
                 f'fill="#ffffff" opacity="0.08"/>')
    body = (f'<defs>{gradient("face", look["top"], look["bottom"])}</defs>'
            f'{ground_fill(ground, width, height)}'
            f'<rect x="{ix + half}" y="{iy + half}" width="{width - 2 * ix - ring}" '
            f'height="{height - 2 * iy - ring}" rx="{radius}" fill="url(#face)" '
            f'stroke="{look["ring"]}" stroke-width="{ring}"/>'
            f'{pressed}{shine}{symbol(look["symbol"])}')
    return document(width, height, body)


def centred_icon(name, width, height, size):
    return lambda color: icon(name, (width - size) / 2.0, (height - size) / 2.0, size, color)


def layout_glyph(kind, width, height, size):
    """The viewer arrangement of a layout button, drawn as its tiles."""
    x0 = (width - size) / 2.0
    y0 = (height - size) / 2.0
    gap = 1.5

    def tiles(color):
        cells = []
        if kind == 1:
            cells = [(0, 0, 1, 1, 1)]
        elif kind in (4, 9, 16):
            n = {4: 2, 9: 3, 16: 4}[kind]
            cells = [(c, r, 1, 1, n) for r in range(n) for c in range(n)]
        elif kind == 6:
            cells = [(0, 0, 2, 2, 3)] + [(2, 0, 1, 1, 3), (2, 1, 1, 1, 3)] + \
                    [(c, 2, 1, 1, 3) for c in range(3)]
        elif kind == 13:
            cells = [(0, 0, 2, 2, 4)] + [(c, r, 1, 1, 4) for r in range(2) for c in (2, 3)] + \
                    [(c, r, 1, 1, 4) for r in (2, 3) for c in range(4)]
        out = []
        for c, r, cw, ch, n in cells:
            unit = (size + gap) / n
            out.append(f'<rect x="{x0 + c * unit:.2f}" y="{y0 + r * unit:.2f}" '
                       f'width="{cw * unit - gap:.2f}" height="{ch * unit - gap:.2f}" rx="0.8" '
                       f'fill="{color}"/>')
        return "".join(out)

    return tiles


def number_glyph(number, width, height):
    def text(color):
        size = 11 if number < 10 else 10
        return (f'<text x="{width / 2.0}" y="{height / 2.0 + size * 0.36:.2f}" '
                f'text-anchor="middle" font-family="{FONT}" font-weight="bold" '
                f'font-size="{size}" fill="{color}">{number}</text>')
    return text


# Right column: 112 x 69 pixels (1680 x 1035 twips), one symbol each.
COLUMN_BUTTONS = [
    ("btn_record", "record"),
    ("btn_snapshot", "snapshot"),
    ("btn_play", "play"),
    ("btn_full", "full"),
    ("btn_rotate", "rotate"),
    ("btn_lock", "lock"),
    ("btn_Psetting", "appsetting"),
    ("btn_Csetting", "camsetting"),
    ("btn_all_audio_off", "alloff"),
]


def buttons():
    """Every button picture as (base name, width, height, symbol, looks, inset, radius, ground)."""
    out = []
    for base, symbol in COLUMN_BUTTONS:
        looks = RECORD_LOOKS if base == "btn_record" else LOOKS
        out.append((base, 112, 69, centred_icon(symbol, 112, 69, 34), looks, (7, 3), 7, COLUMN))
    # Bottom bar: exit and audio, 60 x 43 (900 x 645 twips).
    bottom_bar = (BAR_DARK, BAR_LIGHT, 0, 43)
    out.append(("btn_power", 60, 43, centred_icon("power", 60, 43, 22), LOOKS, (5, 5), 6,
                bottom_bar))
    out.append(("btn_sound", 60, 43, centred_icon("sound", 60, 43, 22), LOOKS, (5, 5), 6,
                bottom_bar))
    # Layout buttons, 29 x 29 (435 twips): btn_view1..6 choose layouts 1, 4, 6, 9, 13, 16.
    for i, kind in enumerate((1, 4, 6, 9, 13, 16), start=1):
        out.append((f"btn_view{i}", 29, 29, layout_glyph(kind, 29, 29, 17), LOOKS, (1, 1), 4,
                    RECESS))
    # Viewer selection, 24 x 24 (360 twips): btn_1..btn_16.
    for n in range(1, 17):
        out.append((f"btn_{n}", 24, 24, number_glyph(n, 24, 24), LOOKS, (1, 1), 4, RECESS))
    # Minimise, 18 x 18 (270 twips), in the top bar.
    out.append(("btn_small", 18, 18, centred_icon("minimise", 18, 18, 14), LOOKS, (0, 0), 3,
                (BAR_LIGHT, BAR_DARK, 16, 41)))
    # Show Panel, 80 x 80 (1200 twips), over the full-screen viewers: the symbol in the upper
    # half, the button's caption drawn by the station under it.
    out.append(("btn_panel", 80, 80, lambda color: icon("panel", 25, 12, 30, color), LOOKS,
                (2, 2), 7, "#000000"))
    return out


def bar(width, height, top, bottom, extra="", line_y=None, line_color=EDGE):
    line = ""
    if line_y is not None:
        line = f'<rect x="0" y="{line_y}" width="{width}" height="1" fill="{line_color}"/>'
    body = (f'<defs>{gradient("bar", top, bottom)}</defs>'
            f'<rect width="{width}" height="{height}" fill="url(#bar)"/>{line}{extra}')
    return document(width, height, body)


def logo():
    """The product mark: a lens watching, and the name."""
    return (f'<circle cx="21" cy="20.5" r="10" fill="none" stroke="{ACCENT}" stroke-width="2.5"/>'
            f'<circle cx="21" cy="20.5" r="4.2" fill="{TITLE}"/>'
            f'<circle cx="22.6" cy="19" r="1.3" fill="{BAR_DARK}"/>'
            f'<text x="40" y="26.5" font-family="{FONT}" font-weight="bold" font-size="16" '
            f'letter-spacing="3" fill="{TITLE}">VARNEX</text>')


def recess(x, y, width, height, radius=5):
    return (f'<rect x="{x + 0.5}" y="{y + 0.5}" width="{width - 1}" height="{height - 1}" '
            f'rx="{radius}" fill="{RECESS}" stroke="{EDGE}" stroke-width="1"/>')


def backgrounds():
    """The panel's backgrounds as (base name, svg). The thin pieces are stretched by the layout."""
    top_line = 40  # the top bar's lower edge, lit in the accent colour
    out = [
        # Top bar (41 pixels high): mark and name, then the clock's recess (the clock label sits
        # at 154..315 x 16..33).
        ("bg_t1", bar(352, 41, BAR_LIGHT, BAR_DARK,
                      logo() + recess(146, 10, 177, 27), top_line, ACCENT)),
        ("bg_tel", bar(1, 41, BAR_LIGHT, BAR_DARK, "", top_line, ACCENT)),
        ("bg_t2", bar(671, 41, BAR_LIGHT, BAR_DARK, "", top_line, ACCENT)),
        # Bottom bar (43 pixels): recesses behind the layout buttons (218..397) and the viewer
        # selection (444..884).
        ("bg_b1", bar(895, 43, BAR_DARK, BAR_LIGHT,
                      recess(212, 5, 191, 34) + recess(438, 6, 452, 33)
                      + f'<rect x="75" y="9" width="1" height="25" fill="{EDGE}"/>'
                      + f'<rect x="171" y="9" width="1" height="25" fill="{EDGE}"/>', 0)),
        ("bg_bel", bar(1, 43, BAR_DARK, BAR_LIGHT, "", 0)),
        ("bg_b2", bar(16, 43, BAR_DARK, BAR_LIGHT, "", 0)),
        # Right column: an edge on its left.
        ("bg_r1", document(112, 726, f'<rect width="112" height="726" fill="{COLUMN}"/>'
                                     f'<rect width="1" height="726" fill="{EDGE}"/>')),
        ("bg_rel", document(112, 1, f'<rect width="112" height="1" fill="{COLUMN}"/>'
                                    f'<rect width="1" height="1" fill="{EDGE}"/>')),
    ]
    return out


def tool(name, *fallbacks):
    override = os.environ.get(name.upper().replace("-", "_"))
    if override:
        return override
    for candidate in (name,) + fallbacks:
        path = shutil.which(candidate)
        if path:
            return path
    sys.exit(f"make_skin: {name} not found (Debian: apt-get install librsvg2-bin imagemagick)")


def render(svg, gif, scratch, rsvg, convert):
    base = os.path.join(scratch, os.path.basename(gif)[:-4])
    with open(base + ".svg", "w", encoding="utf-8") as f:
        f.write(svg)
    subprocess.run([rsvg, "-o", base + ".png", base + ".svg"], check=True)
    subprocess.run([convert, base + ".png", "-strip", "-alpha", "off", "+dither", "-colors", "256",
                    gif],
                   check=True)
    return base + ".png"


def preview(pngs, target, convert):
    subprocess.run([convert, "-background", "#5a6470"] + pngs +
                   ["-gravity", "center", "-splice", "0x6", "-append", target], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--preview", help="also write a PNG sheet of every picture here")
    args = parser.parse_args()

    rsvg = tool("rsvg-convert")
    convert = tool("convert", "magick")
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        rows = []
        for base, svg in backgrounds():
            # Backgrounds look the same in every look.
            for suffix in LOOKS:
                png = render(svg, os.path.join(OUT, base + suffix + ".gif"), scratch, rsvg,
                             convert)
            rows.append(png)
        for base, width, height, symbol, looks, inset, radius, ground in buttons():
            pngs = []
            for suffix, look in looks.items():
                svg = button(width, height, look, symbol, inset, radius, ground)
                pngs.append(render(svg, os.path.join(OUT, base + suffix + ".gif"), scratch, rsvg,
                                   convert))
            row = os.path.join(scratch, base + "_row.png")
            subprocess.run([convert, "-background", "#5a6470"] + pngs +
                           ["-splice", "6x0", "+append", row], check=True)
            rows.append(row)
        if args.preview:
            preview(rows, args.preview, convert)


if __name__ == "__main__":
    main()
