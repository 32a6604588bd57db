#!/usr/bin/env python3
"""Generates the three built-in themes of Velmora (Dark, Light, Medium).

Writes, under app/core/resource/src/resources/themes/<Theme>/:
  icons/*.svg       one drawing per image name the program opens through
                    "theme:", coloured for the theme;
  themeconst.ini    the theme constants;
  velmora.qss       the theme's style sheet;
  Velmora.ico, velmora.jpg, print.PNG, prestart.preloader.gif
                    the few real bitmaps (rendered from our own drawings by
                    a small Qt helper, and a hand-made GIF);
and app/core/resource/src/resources/resource.qrc, which lists every file
under the names the program opens.

Run it again after changing a drawing, a colour or the list of names
(app/core/resource/tests/theme_image_names.txt), then commit the output.
Needs python3, g++ and the Qt 5 development packages (for the bitmaps).
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import catalogue  # noqa: E402
import glyphs as G  # noqa: E402
import qss  # noqa: E402
from roles import ROLES, STYLE_ROLES  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
RES = os.path.join(ROOT, "app", "core", "resource", "src", "resources")
NAMES_FILE = os.path.join(ROOT, "app", "core", "resource", "tests", "theme_image_names.txt")

THEMES = ["Dark", "Light", "Medium"]

# Icon colours per theme: glyph, accent, faint fill, paper, disabled, hover.
PALETTE = {
    "Dark": dict(g="#c8c8c8", a="#4e63d7", f="#5e5e5e", w="#ffffff", d="#6c6c6c", h="#ffffff",
                 paper="#323232"),
    "Light": dict(g="#2c2c2c", a="#6673cf", f="#b9b9b9", w="#ffffff", d="#a6a6a6", h="#000000",
                  paper="#ebebeb"),
    "Medium": dict(g="#e2e2e2", a="#afbef4", f="#7c7c7c", w="#2a2a2a", d="#8e8e8e", h="#ffffff",
                   paper="#626262"),
}

CLOSE_RED = "#e04343"

# Names only one theme carries (the close button's highlighted state).
THEME_ONLY = {
    "titlebarclose_active.png": ("Dark", "Medium"),
    "titlebarclose_active@2x.png": ("Dark", "Medium"),
    "window_close_hover.png": ("Light",),
    "window_close_hover@2x.png": ("Light",),
}

# Images with a fixed size other than the name tells.
FIXED_SIZE = {
    "mdi.tab.close": 16,
    "titleicon": 16,
    "titlebarclose": 16,
    "titlebarclose_active": 16,
    "window_close": 16,
    "combo_arrow_small": 16,
    "spin_arrow_up": 10,
    "spin_arrow_down": 10,
    "eye": 16,
    "link": 16,
    "fulllock": 16,
    "partiallylock": 16,
    "lockall": 16,
    "lockpixels": 16,
    "lockposition": 16,
    "locktransparent": 16,
    "welcome_new_file": 48,
    "welcome_open": 48,
    "welcome_batch": 48,
    "picture": 32,
    "layermask": 32,
}

SIZE_RE = re.compile(r"[-_](16|24|32|48)$")
STATE_RE = re.compile(r"_(disabled|disable|hover|pressed|down|history)$")


def svg(width, height, view, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" version="1.1" '
            f'width="{width}" height="{height}" viewBox="{view}">\n' + "\n".join(body) + "\n</svg>\n")


def colour(body, pal, state, base):
    g, a = pal["g"], pal["a"]
    if state in ("disabled", "disable"):
        g = a = pal["d"]
    elif state in ("hover", "pressed", "down") or base.endswith("_active"):
        g = pal["h"]
        if "close" in base:
            g = a = CLOSE_RED
    return [e.replace("{g}", g).replace("{a}", a).replace("{f}", pal["f"]).replace("{w}", pal["w"])
            for e in body]


def resolve(stem):
    """(kind, base, state, size) for an image name without extension."""
    state = None
    size = None
    name = stem
    for _ in range(3):
        if name in catalogue.ICONS:
            return "icon", name, state, size
        if name in catalogue.CURSORS:
            return "cursor", name, state, size
        m = SIZE_RE.search(name)
        if m and size is None:
            size = int(m.group(1))
            name = name[:m.start()]
            continue
        m = STATE_RE.search(name)
        if m and state is None:
            state = m.group(1)
            name = name[:m.start()]
            continue
        break
    raise SystemExit(f"no drawing for theme image '{stem}'")


def has_twin_24(stem, names):
    return (stem + "_24.png") in names


def preset_svg(kind, shape, width, height, pal):
    """A template preview: a sheet of the template's shape with its type's mark."""
    body = [f'<rect x="1" y="1" width="{width - 2}" height="{height - 2}" rx="3" fill="{pal["paper"]}" '
            f'stroke="{pal["g"]}" stroke-width="2"/>']
    mark = {
        "art": G.brush(), "custom": G.gear(), "film": G.play(), "graphics": G.shape_star(),
        "photo": G.picture(), "print": G.page(), "web": [G.C(12, 12, 8), G.L(4, 12, 20, 12),
                                                         G.P("M12 4 C8 8 8 16 12 20 C16 16 16 8 12 4")],
        "clipboard": G.clipboard(), "phone": [G.L(10, 20, 14, 20)], "tab": [G.D(12, 20, 1)],
        "watch": [G.C(12, 12, 5), G.P("M12 9 V12 L14 13")],
    }[kind]
    if kind == "watch":
        body = [f'<rect x="{width / 2 - 7}" y="1" width="14" height="{height - 2}" rx="3" fill="none" '
                f'stroke="{pal["g"]}" stroke-width="2"/>',
                f'<rect x="3" y="10" width="{width - 6}" height="28" rx="6" fill="{pal["paper"]}" '
                f'stroke="{pal["g"]}" stroke-width="2"/>']
    scale = min(width, height) / 24.0 * 0.6
    tx = width / 2 - 12 * scale
    ty = height / 2 - 12 * scale
    if kind in ("phone", "tab"):
        scale, tx, ty = width / 24.0, 0, height - 24 * width / 24.0 - 2
    body.append(f'<g transform="translate({tx:.2f} {ty:.2f}) scale({scale:.3f})">')
    body += colour(mark, pal, None, kind)
    body.append("</g>")
    return svg(width, height, f"0 0 {width} {height}", body)


def logo_svg(width, height, pal, backdrop):
    body = []
    if backdrop:
        body.append(f'<rect width="{width}" height="{height}" fill="{pal["paper"]}"/>')
        for i, (cx, cy, r) in enumerate(((0.15, 0.2, 0.35), (0.85, 0.8, 0.45), (0.7, 0.1, 0.2))):
            body.append(f'<circle cx="{cx * width:.1f}" cy="{cy * height:.1f}" r="{r * height:.1f}" '
                        f'fill="{pal["a"]}" fill-opacity="{0.18 + 0.08 * i:.2f}"/>')
    s = min(width, height) * (0.45 if backdrop else 1.0)
    tx, ty = (width - s) / 2, (height - s) / 2
    body.append(f'<g transform="translate({tx:.1f} {ty:.1f}) scale({s / 24:.3f})">')
    body += colour(G.logo(), pal, None, "logo")
    body.append("</g>")
    return svg(width, height, f"0 0 {width} {height}", body)


def image_svg(stem, names, pal):
    """The SVG text and the file stem on disk for one image name."""
    if stem.endswith("@2x"):
        base_svg, _ = image_svg(stem[:-3], names, pal)
        m = re.search(r'width="(\d+)" height="(\d+)"', base_svg)
        w, h = int(m.group(1)), int(m.group(2))
        return base_svg.replace(m.group(0), f'width="{2 * w}" height="{2 * h}"', 1), stem
    m = re.match(r"preset_(\w+?)_(landscape|portrait|square)$", stem)
    if m:
        w, h = catalogue.PRESET_SHAPES[m.group(2)]
        return preset_svg(m.group(1), m.group(2), w, h, pal), stem
    m = re.match(r"preset_mobile_(\w+)$", stem)
    if m:
        w, h = catalogue.MOBILE_SHAPES[m.group(1)]
        return preset_svg(m.group(1), "mobile", w, h, pal), stem
    if stem == "velmora":
        return logo_svg(64, 64, pal, False), stem
    if stem == "SplashImage":
        return logo_svg(480, 300, pal, True), stem

    kind, base, state, size = resolve(stem)
    if kind == "cursor":
        canvas, _hot, body = catalogue.CURSORS[base]
        body = G.cursor_outline(body)
        body = colour(body, pal, state, base)
        return svg(canvas, canvas, f"0 0 {canvas} {canvas}", body), stem
    body = colour(catalogue.ICONS[base], pal, state, base)
    if size is None:
        size = FIXED_SIZE.get(base)
    if size is None:
        size = 16 if state == "history" else (32 if has_twin_24(stem, names) else 24)
    if base == "defaultbatchpreview":
        return svg(160, 120, "0 0 24 24", ['<g transform="translate(0 0)">'] + body + ["</g>"]).replace(
            'viewBox="0 0 24 24"', 'viewBox="-4 0 32 24"'), stem
    return svg(size, size, "0 0 24 24", body), stem


# ------------------------------------------------------------------ ini files
def rgb_text(nums):
    return "rgb(" + ", ".join(nums.split()) + ")"


def const_value(kind, text):
    if kind == "colour":
        return '"' + rgb_text(text) + '"'
    if kind == "font":
        size, weight = [t.strip() for t in text.split(",")]
        return '"Font(\\"\\", %s, %s)"' % (size, weight)
    if kind == "margins":
        return '"Margins(' + ", ".join(text.split()) + ')"'
    if kind == "point":
        return '"Point(' + ", ".join(text.split()) + ')"'
    if kind == "int":
        return text
    return '"' + text + '"'


def style_value(role, bg, fg):
    fgc = rgb_text(fg)
    if bg is None:
        return '"QLabel { background: transparent; color: %s; };"' % fgc
    selector = "VLHistoryItem:hover" if role == 70 else "VLHistoryItem"
    italic = " font-style: italic;" if role == 71 else ""
    return ('"%s { background: %s; border: none; }\\nVLHistoryItem QLabel { background: transparent; '
            'color: %s;%s }"' % (selector, rgb_text(bg), fgc, italic))


def themeconst(theme):
    col = 4 + THEMES.index(theme)
    lines = ["; Theme constants of the %s theme, read by role at start-up." % theme,
             "; Colours as rgb(red, green, blue[, alpha]); fonts as Font(family, pixel size, weight);",
             "; margins as Margins(left, top, right, bottom).", "", "[General]"]
    entries = {}
    for row in ROLES:
        entries[row[0]] = "%s=%s" % (row[1], const_value(row[2], row[col]))
    for role, key, *values in STYLE_ROLES:
        bg, fg = values[THEMES.index(theme)]
        entries[role] = "%s=%s" % (key, style_value(role, bg, fg))
    lines += [entries[r] for r in sorted(entries)]
    return "\n".join(lines) + "\n"


# ------------------------------------------------------------------ bitmaps
RENDER_CPP = r"""
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // svg out width height background
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid())
        return 1;
    QImage image(atoi(argv[3]), atoi(argv[4]), QImage::Format_ARGB32);
    image.fill(QColor(QString::fromLatin1(argv[5])));
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[2]), nullptr, 92) ? 0 : 2;
}
"""


def build_renderer(tmp):
    src = os.path.join(tmp, "render.cpp")
    exe = os.path.join(tmp, "render")
    with open(src, "w") as f:
        f.write(RENDER_CPP)
    flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "Qt5Svg", "Qt5Gui"]).decode().split()
    subprocess.check_call(["g++", "-std=c++17", "-fPIC", "-O1", src, "-o", exe] + flags)
    return exe


def render(exe, svg_text, out, width, height, background, tmp):
    path = os.path.join(tmp, "in.svg")
    with open(path, "w") as f:
        f.write(svg_text)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.check_call([exe, path, out, str(width), str(height), background], env=env)


def gif_bytes(width, height, frames, palette):
    """An animated GIF; each frame is a list of palette indexes (0..3)."""
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0xF1, 0, 0)  # global table of 4 colours
    for r, g, b in palette:
        out += bytes((r, g, b))
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for pixels in frames:
        out += b"\x21\xF9\x04\x04\x0A\x00\x00\x00"  # 100 ms, keep the frame
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        # LZW with a minimum code size of 2: every pixel is sent as its own
        # code, and a clear code every few pixels keeps the codes 3 bits wide.
        min_size = 2
        clear, end = 1 << min_size, (1 << min_size) + 1
        codes = []
        for i, p in enumerate(pixels):
            if i % 2 == 0:
                codes.append(clear)
            codes.append(p)
        codes.append(end)
        bits = 0
        nbits = 0
        data = bytearray()
        for c in codes:
            bits |= c << nbits
            nbits += 3
            while nbits >= 8:
                data.append(bits & 0xFF)
                bits >>= 8
                nbits -= 8
        if nbits:
            data.append(bits & 0xFF)
        out.append(min_size)
        for i in range(0, len(data), 255):
            chunk = data[i:i + 255]
            out.append(len(chunk))
            out += chunk
        out.append(0)
    out.append(0x3B)
    return bytes(out)


def preloader_gif(pal):
    """Eight frames of a ring of dots, one of them lit."""
    import math
    size = 32
    hexc = lambda h: tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))  # noqa: E731
    palette = [hexc(pal["paper"]), hexc(pal["d"]), hexc(pal["a"]), hexc(pal["g"])]
    frames = []
    for f in range(8):
        pixels = []
        for y in range(size):
            for x in range(size):
                p = 0
                for k in range(8):
                    ang = 2 * math.pi * k / 8
                    cx, cy = 16 + 10 * math.cos(ang), 16 + 10 * math.sin(ang)
                    if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= 9:
                        p = 2 if k == f else 1
                pixels.append(p)
        frames.append(pixels)
    return gif_bytes(size, size, frames, palette)


# ------------------------------------------------------------------ main
def main():
    with open(NAMES_FILE) as f:
        names = [ln.strip() for ln in f if ln.strip() and not ln.startswith("#")]
    nameset = set(names)
    qrc = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/">',
           '    <file alias="application.ini">application.ini</file>',
           '    <file alias="ExportAndShareResolution.ini">ExportAndShareResolution.ini</file>',
           '    <file alias="ExportAndShareSize.ini">ExportAndShareSize.ini</file>',
           '    <file alias="infodlg.html">pages/infodlg.html</file>',
           '    <file alias="legalnoticesdlg.html">pages/legalnoticesdlg.html</file>',
           '    <file alias="newversiondlg.html">pages/newversiondlg.html</file>',
           '    <file alias="shaders/pass.vert">shaders/pass.vert</file>',
           '    <file alias="shaders/selective_colors.frag">shaders/selective_colors.frag</file>',
           '    <file alias="fonts/Montserrat-SemiBold.ttf">fonts/Montserrat-SemiBold.ttf</file>',
           '</qresource>']
    tmp = tempfile.mkdtemp()
    try:
        exe = build_renderer(tmp)
        for theme in THEMES:
            pal = PALETTE[theme]
            folder = os.path.join(RES, "themes", theme)
            if os.path.isdir(folder):
                shutil.rmtree(folder)
            os.makedirs(os.path.join(folder, "icons"))
            qrc.append(f'<qresource prefix="/{theme}">')
            with open(os.path.join(folder, "themeconst.ini"), "w") as f:
                f.write(themeconst(theme))
            with open(os.path.join(folder, "velmora.qss"), "w") as f:
                f.write(qss.style_sheet(theme))
            qrc.append(f'    <file alias="themeconst.ini">themes/{theme}/themeconst.ini</file>')
            qrc.append(f'    <file alias="velmora.qss">themes/{theme}/velmora.qss</file>')
            for name in names:
                only = THEME_ONLY.get(name)
                if only and theme not in only:
                    continue
                stem = name.rsplit(".", 1)[0]
                text, disk_stem = image_svg(stem, nameset, pal)
                disk = disk_stem.replace(" ", "_") + ".svg"
                with open(os.path.join(folder, "icons", disk), "w") as f:
                    f.write(text)
                qrc.append(f'    <file alias="{name}">themes/{theme}/icons/{disk}</file>')
            # The few real bitmaps: the window icon, the start picture, the
            # print picture and the start-up animation.
            render(exe, logo_svg(32, 32, pal, False), os.path.join(folder, "Velmora.ico"), 32, 32,
                   "#00000000", tmp)
            render(exe, logo_svg(400, 250, pal, True), os.path.join(folder, "velmora.jpg"), 400, 250,
                   pal["paper"], tmp)
            render(exe, svg(24, 24, "0 0 24 24", colour(
                [G.P("M7 9 V3 H17 V9"), G.R(3, 9, 18, 8, 1.5), G.R(7, 14, 10, 7, 0.5, fill="{w}")],
                pal, None, "print")), os.path.join(folder, "print.PNG"), 24, 24, "#00000000", tmp)
            with open(os.path.join(folder, "prestart.preloader.gif"), "wb") as f:
                f.write(preloader_gif(pal))
            for bitmap in ("Velmora.ico", "velmora.jpg", "print.PNG", "prestart.preloader.gif"):
                qrc.append(f'    <file alias="{bitmap}">themes/{theme}/{bitmap}</file>')
            qrc.append('</qresource>')
    finally:
        shutil.rmtree(tmp)
    qrc.append('</RCC>')
    with open(os.path.join(RES, "resource.qrc"), "w") as f:
        f.write("\n".join(qrc) + "\n")
    print("themes written to", os.path.relpath(RES, ROOT))


if __name__ == "__main__":
    main()
