"""Velmora's own icon drawings.

Every glyph is drawn on a 24 x 24 grid from a few strokes, so the whole set
shares one line weight and one corner style. A glyph is a list of SVG element
strings with colour slots: {g} the glyph colour, {a} the accent colour,
{f} a faint fill, {w} a contrasting fill (the theme's paper).
"""


def L(x1, y1, x2, y2, c="{g}", w=1.6):
    return (f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{c}" '
            f'stroke-width="{w}" stroke-linecap="round"/>')


def R(x, y, w, h, rx=1.5, c="{g}", fill="none", sw=1.6):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" '
            f'fill="{fill}" stroke="{c}" stroke-width="{sw}"/>')


def F(x, y, w, h, c="{g}", rx=0):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{rx}" fill="{c}"/>'


def C(cx, cy, r, c="{g}", fill="none", sw=1.6):
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" stroke="{c}" '
            f'stroke-width="{sw}"/>')


def D(cx, cy, r, c="{g}"):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{c}"/>'


def P(d, c="{g}", fill="none", sw=1.6):
    return (f'<path d="{d}" fill="{fill}" stroke="{c}" stroke-width="{sw}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def dashed_rect(x, y, w, h, c="{g}"):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="none" '
            f'stroke="{c}" stroke-width="1.6" stroke-dasharray="2.5 2"/>')


def plus(cx, cy, s=3, c="{g}"):
    return [L(cx - s, cy, cx + s, cy, c), L(cx, cy - s, cx, cy + s, c)]


def minus(cx, cy, s=3, c="{g}"):
    return [L(cx - s, cy, cx + s, cy, c)]


def cross(cx, cy, s=3, c="{g}"):
    return [L(cx - s, cy - s, cx + s, cy + s, c), L(cx - s, cy + s, cx + s, cy - s, c)]


def arrow_head(x, y, direction, s=3, c="{g}"):
    dx, dy = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0)}[direction]
    px, py = -dy, dx
    return P(f"M{x - dx * s + px * s} {y - dy * s + py * s} L{x} {y} "
             f"L{x - dx * s - px * s} {y - dy * s - py * s}", c)


# ---------------------------------------------------------------- documents
def page(extra=()):
    return [P("M6 3 H14 L18 7 V21 H6 Z"), P("M14 3 V7 H18")] + list(extra)


def folder(extra=()):
    return [P("M3 7 V19 H21 V9 H11 L9 7 Z")] + list(extra)


def disk(extra=()):
    return [P("M4 4 H17 L20 7 V20 H4 Z"), R(8, 4, 7, 5, 0.5), R(7, 13, 10, 7, 0.5)] + list(extra)


# ---------------------------------------------------------------- alignment
def align(edge):
    g = []
    if edge == "left":
        g = [L(4, 3, 4, 21), F(6, 6, 12, 4, "{a}"), F(6, 14, 7, 4, "{a}")]
    elif edge == "right":
        g = [L(20, 3, 20, 21), F(6, 6, 12, 4, "{a}"), F(11, 14, 7, 4, "{a}")]
    elif edge == "top":
        g = [L(3, 4, 21, 4), F(6, 6, 4, 12, "{a}"), F(14, 6, 4, 7, "{a}")]
    elif edge == "bottom":
        g = [L(3, 20, 21, 20), F(6, 6, 4, 12, "{a}"), F(14, 11, 4, 7, "{a}")]
    elif edge == "vcenter":    # a vertical line through the middle
        g = [L(12, 3, 12, 21), F(6, 6, 12, 4, "{a}"), F(8.5, 14, 7, 4, "{a}")]
    elif edge == "hcenter":
        g = [L(3, 12, 21, 12), F(6, 6, 4, 12, "{a}"), F(14, 8.5, 4, 7, "{a}")]
    return g


def distribute(edge):
    if edge in ("top", "bottom", "vcenter", "vertically"):
        y = {"top": (5, 13), "bottom": (11, 19), "vcenter": (8, 16), "vertically": (8, 16)}[edge]
        g = [F(5, 4, 14, 5, "{a}"), F(5, 15, 14, 5, "{a}")]
        if edge == "vertically":
            g += [L(12, 10, 12, 14)]
        else:
            g += [L(3, y[0], 21, y[0]), L(3, y[1], 21, y[1])]
        return g
    x = {"left": (5, 13), "right": (11, 19), "hcenter": (8, 16), "horizontally": (8, 16)}[edge]
    g = [F(4, 5, 5, 14, "{a}"), F(15, 5, 5, 14, "{a}")]
    if edge == "horizontally":
        g += [L(10, 12, 14, 12)]
    else:
        g += [L(x[0], 3, x[0], 21), L(x[1], 3, x[1], 21)]
    return g


# ---------------------------------------------------------------- tools
def brush():
    return [P("M19 3 L10 13"), P("M10 13 C7 12 5 14 5 16 C5 18 4 20 3 21 C7 21 11 19 11 16 Z",
                                   fill="{f}")]


def eraser():
    return [P("M14 4 L20 10 L11 19 H6 L3 16 Z"), L(9, 9, 15, 15), L(11, 19, 21, 19)]


def bucket():
    return [P("M5 11 L12 4 L19 11 L12 18 Z", fill="{f}"), P("M19 11 C21 14 21 16 20 17"),
            L(5, 11, 19, 11)]


def stamp():
    return [R(5, 14, 14, 4, 1), P("M9 14 V10 C7 9 7 4 12 4 C17 4 17 9 15 10 V14"), L(6, 21, 18, 21)]


def wand():
    return [L(4, 20, 15, 9, w=2.2), P("M17 3 V7 M15 5 H19 M20 9 L21 10 M12 4 L13 5", c="{a}")]


def lens(cx=10, cy=10, r=6):
    return [C(cx, cy, r), L(cx + r * 0.72, cy + r * 0.72, 21, 21, w=2.2)]


def dropper(fill="{f}"):
    return [P("M14 4 L20 10 L17 13 L11 7 Z", fill=fill), P("M13 9 L5 17 L4 20 L7 19 L15 11")]


def marquee_rect():
    return [dashed_rect(4, 5, 16, 14)]


def marquee_ellipse():
    return ['<ellipse cx="12" cy="12" rx="8" ry="6.5" fill="none" stroke="{g}" '
            'stroke-width="1.6" stroke-dasharray="2.5 2"/>']


def lasso():
    return [P("M6 14 C2 10 6 4 13 4 C19 4 22 8 19 12 C17 15 11 15 8 14"),
            P("M8 14 C6 16 7 18 9 18 C11 18 10 21 8 21")]


def polygon_lasso():
    return [P("M4 16 L7 5 L19 7 L16 15 Z", c="{g}"), D(4, 16, 1.6), D(7, 5, 1.6), D(19, 7, 1.6),
            D(16, 15, 1.6)]


def gradient(kind):
    defs = ('<defs><linearGradient id="gl" x1="0" y1="0" x2="1" y2="0">'
            '<stop offset="0" stop-color="{g}"/><stop offset="1" stop-color="{g}" '
            'stop-opacity="0"/></linearGradient><radialGradient id="gr">'
            '<stop offset="0" stop-color="{g}"/><stop offset="1" stop-color="{g}" '
            'stop-opacity="0"/></radialGradient></defs>')
    if kind == "linear":
        return [defs, '<rect x="4" y="4" width="16" height="16" fill="url(#gl)"/>', R(4, 4, 16, 16, 1)]
    if kind == "circ":
        return [defs, '<rect x="4" y="4" width="16" height="16" fill="url(#gr)"/>', R(4, 4, 16, 16, 1)]
    if kind == "angle":
        return [R(4, 4, 16, 16, 1), P("M12 12 L20 12 A8 8 0 0 0 12 4 Z", fill="{g}"),
                P("M12 12 L12 4 A8 8 0 0 0 4 12 Z", fill="{f}")]
    # rectangular: nested squares fading outwards
    return [R(4, 4, 16, 16, 1), F(7, 7, 10, 10, "{f}"), F(10, 10, 4, 4, "{g}")]


def crop():
    return [P("M7 3 V17 H21"), P("M3 7 H17 V21")]


def move():
    return [L(12, 3, 12, 21), L(3, 12, 21, 12), arrow_head(12, 3, "up"), arrow_head(12, 21, "down"),
            arrow_head(3, 12, "left"), arrow_head(21, 12, "right")]


def ruler():
    return [P("M3 15 L15 3 L21 9 L9 21 Z"), L(7, 11, 9, 13), L(10, 8, 11.5, 9.5), L(13, 5, 15, 7)]


def sampler():
    return dropper() + [C(18, 18, 3, c="{a}")]


def text_tool():
    return [P("M5 5 H19 M12 5 V20 M9 20 H15")]


def healing():
    return [P("M5 15 L15 5 A3 3 0 0 1 19 9 L9 19 A3 3 0 0 1 5 15 Z"), D(11, 11, 0.9), D(13, 13, 0.9),
            D(11, 13, 0.9), D(13, 11, 0.9)]


def red_eye():
    return ['<ellipse cx="12" cy="12" rx="9" ry="5.5" fill="none" stroke="{g}" stroke-width="1.6"/>',
            D(12, 12, 3.2, "#d23c3c"), D(12, 12, 1.2, "{g}")]


def blur():
    return [P("M12 3 C9 8 6 11 6 15 A6 6 0 0 0 18 15 C18 11 15 8 12 3 Z")]


def dodge():
    return [C(9, 9, 5), L(12.5, 12.5, 20, 20, w=2.2)]


def burn():
    return [P("M5 11 C5 5 19 5 19 11 L14 13 L12 21 L10 13 Z")]


def forward_warp():
    return [P("M4 18 C8 18 8 8 12 8 C16 8 16 18 20 18"), C(12, 8, 3, c="{a}")]


def quick_selection():
    return brush() + [dashed_rect(11, 13, 9, 8, c="{a}")]


def selection_mode(mode):
    # two overlapping squares, the result of the combination filled
    a = R(4, 4, 11, 11, 0.5)
    b = R(9, 9, 11, 11, 0.5)
    if mode == "add" or mode == "unite":
        return [F(4, 4, 11, 11, "{f}"), F(9, 9, 11, 11, "{f}"), a, b]
    if mode == "subtract":
        return [P("M4 4 H15 V9 H9 V15 H4 Z", fill="{f}"), a, b]
    if mode == "intersect":
        return [F(9, 9, 6, 6, "{a}"), a, b]
    return [F(4, 4, 11, 11, "{f}"), a]


# ---------------------------------------------------------------- layers
def layers():
    return [P("M12 4 L21 9 L12 14 L3 9 Z", fill="{f}"), P("M3 13 L12 18 L21 13"), P("M3 17 L12 22 L21 17")]


def layer_mask():
    return [R(4, 4, 16, 16, 1.5), D(12, 12, 5)]


def picture():
    return [R(3, 5, 18, 14, 1.5), D(8, 10, 1.8), P("M3 17 L9 12 L13 15 L16 12 L21 16")]


def adjustment_layer():
    return [C(12, 12, 8), P("M12 4 A8 8 0 0 1 12 20 Z", fill="{g}")]


def group(open_):
    g = folder()
    if open_:
        g = [P("M3 7 V19 H19 L22 11 H7 L4 19"), P("M3 7 H9 L11 9 H18 V11")]
    return g


def eye():
    return ['<path d="M2 12 C6 5 18 5 22 12 C18 19 6 19 2 12 Z" fill="none" stroke="{g}" '
            'stroke-width="1.6"/>', D(12, 12, 3)]


def link():
    return [R(3, 9, 9, 6, 3), R(12, 9, 9, 6, 3), L(8, 12, 16, 12)]


def lock(kind="all"):
    g = [R(6, 11, 12, 9, 1.5), P("M8.5 11 V8 A3.5 3.5 0 0 1 15.5 8 V11")]
    if kind == "all":
        g[0] = R(6, 11, 12, 9, 1.5, fill="{g}")
    elif kind == "partial":
        g[0] = R(6, 11, 12, 9, 1.5, fill="{f}")
    return g


def clip_arrow(release=False):
    g = [P("M6 4 V14 H18"), arrow_head(18, 14, "right")]
    if release:
        g += [L(14, 4, 20, 10, "{a}"), L(20, 4, 14, 10, "{a}")]
    return g


# ---------------------------------------------------------------- paths
def path_glyph(extra=()):
    return [P("M4 18 C8 6 16 18 20 6"), R(2.5, 16.5, 3, 3, 0.3, fill="{g}"),
            R(18.5, 4.5, 3, 3, 0.3, fill="{g}")] + list(extra)


# ---------------------------------------------------------------- text
def text_lines(kind):
    if kind == "align_left":
        return [L(4, 6, 20, 6), L(4, 10, 14, 10), L(4, 14, 20, 14), L(4, 18, 12, 18)]
    if kind == "align_center":
        return [L(4, 6, 20, 6), L(7, 10, 17, 10), L(4, 14, 20, 14), L(8, 18, 16, 18)]
    if kind == "align_right":
        return [L(4, 6, 20, 6), L(10, 10, 20, 10), L(4, 14, 20, 14), L(12, 18, 20, 18)]
    if kind == "first_line":
        return [L(9, 6, 20, 6), L(4, 10, 20, 10), L(4, 14, 20, 14), arrow_head(7, 6, "right", 2)]
    if kind == "left_indent":
        return [L(9, 6, 20, 6), L(9, 10, 20, 10), L(9, 14, 20, 14), L(3, 10, 7, 10), arrow_head(7, 10, "right", 2)]
    if kind == "right_indent":
        return [L(4, 6, 15, 6), L(4, 10, 15, 10), L(4, 14, 15, 14), L(17, 10, 21, 10), arrow_head(17, 10, "left", 2)]
    if kind == "space_before":
        return [L(4, 12, 20, 12), L(4, 16, 20, 16), L(4, 20, 20, 20), L(12, 3, 12, 9), arrow_head(12, 9, "down", 2)]
    if kind == "space_after":
        return [L(4, 4, 20, 4), L(4, 8, 20, 8), L(4, 12, 20, 12), L(12, 15, 12, 21), arrow_head(12, 15, "up", 2)]
    if kind == "leading":
        return [P("M4 4 H11 M7.5 4 V10"), P("M4 14 H11 M7.5 14 V20"), L(16, 4, 16, 20),
                arrow_head(16, 4, "up", 2), arrow_head(16, 20, "down", 2)]
    if kind == "tracking":
        return [P("M5 4 L8 13 L11 4"), P("M13 13 L16 4 L19 13"), L(4, 18, 20, 18),
                arrow_head(4, 18, "left", 2), arrow_head(20, 18, "right", 2)]
    if kind == "horizontal_scale":
        return [P("M6 4 H18 M12 4 V14"), L(4, 19, 20, 19), arrow_head(4, 19, "left", 2),
                arrow_head(20, 19, "right", 2)]
    if kind == "vertical_scale":
        return [P("M4 6 H14 M9 6 V20"), L(19, 4, 19, 20), arrow_head(19, 4, "up", 2),
                arrow_head(19, 20, "down", 2)]
    if kind == "warp":
        return [P("M4 16 C8 6 16 6 20 16"), P("M8 15 H16 M12 15 V10")]
    if kind == "settings":
        return [P("M4 5 H14 M9 5 V16"), L(14, 19, 20, 19), L(14, 15, 20, 15), L(17, 12, 17, 21)]
    raise KeyError(kind)


def font_badge(letter_path):
    return [R(1.5, 1.5, 13, 13, 2, sw=1.2), P(letter_path, sw=1.2)]


# ---------------------------------------------------------------- misc
def bin_():
    return [P("M5 7 H19 M9 7 V4 H15 V7 M7 7 L8 20 H16 L17 7"), L(10.5, 10, 10.5, 17), L(13.5, 10, 13.5, 17)]


def refresh():
    return [P("M19 12 A7 7 0 1 1 16.5 6.6"), P("M17 3 V7 H13")]


def gear():
    return [C(12, 12, 3), P("M12 3 V6 M12 18 V21 M3 12 H6 M18 12 H21 M5.6 5.6 L7.8 7.8 M16.2 16.2 "
                            "L18.4 18.4 M5.6 18.4 L7.8 16.2 M16.2 7.8 L18.4 5.6"), C(12, 12, 6.5)]


def warning(fill="{a}"):
    return [P("M12 3 L22 20 H2 Z", fill=fill), L(12, 9, 12, 14, "{w}", 2), D(12, 17, 1.1, "{w}")]


def critical():
    return [D(12, 12, 9, "#d23c3c")] + cross(12, 12, 4, "#ffffff")


def close_x(c="{g}"):
    return cross(12, 12, 6, c)


def chevron_down():
    return [P("M6 9 L12 15 L18 9")]


def more():
    return [D(6, 12, 1.7), D(12, 12, 1.7), D(18, 12, 1.7)]


def filter_funnel():
    return [P("M3 4 H21 L14 12 V19 L10 21 V12 Z", fill="{f}")]


def clipboard():
    return [R(5, 5, 14, 16, 1.5), R(9, 3, 6, 4, 1, fill="{g}")]


def history_default():
    return [C(12, 12, 8), P("M12 7 V12 L15 14")]


def switch_arrows():
    return [P("M4 8 H18"), arrow_head(18, 8, "right"), P("M20 16 H6"), arrow_head(6, 16, "left")]


def chain(broken=False):
    if broken:
        return [P("M9 4 H6 V10 H9"), P("M15 4 H18 V10 H15"), P("M9 14 H6 V20 H9"), P("M15 14 H18 V20 H15")]
    return [P("M9 4 H6 V10 H9"), P("M15 4 H18 V10 H15"), L(12, 6, 12, 18), P("M9 14 H6 V20 H9"),
            P("M15 14 H18 V20 H15")]


def gallery():
    return [R(3, 3, 8, 8, 1), R(13, 3, 8, 8, 1), R(3, 13, 8, 8, 1), R(13, 13, 8, 8, 1)]


def listing():
    return [D(5, 6, 1.3), D(5, 12, 1.3), D(5, 18, 1.3), L(9, 6, 20, 6), L(9, 12, 20, 12), L(9, 18, 20, 18)]


def play():
    return [P("M7 4 L19 12 L7 20 Z", fill="{a}", c="{a}")]


def feedback_badge():
    return [P("M4 5 H20 V16 H10 L6 20 V16 H4 Z", fill="{a}", c="{a}"), L(8, 9, 16, 9, "{w}"), L(8, 12, 13, 12, "{w}")]


def shape_star():
    return [P("M12 3 L14.6 9 L21 9.5 L16 13.7 L17.6 20 L12 16.6 L6.4 20 L8 13.7 L3 9.5 L9.4 9 Z")]


def batch_image():
    return [R(2, 2, 20, 20, 1, fill="{f}"), D(8, 8, 2.2), P("M2 19 L9 12 L13 16 L16 13 L22 18")]


def logo(c_bg="{a}"):
    # A tilted lens ring over a square frame: the program's mark.
    return [F(2, 2, 20, 20, c_bg, 5), P("M7 7 L12 17 L17 7", c="#ffffff", sw=2.4)]


# ---------------------------------------------------------------- cursors
# Cursors are drawn black with a white outline so they show on any canvas;
# each is laid out so that its hot spot (the point the callers name) is the
# working tip of the drawing.
def cursor_outline(elements):
    out = []
    for e in elements:
        out.append(e.replace('stroke="{g}"', 'stroke="#ffffff"').replace('stroke-width="1.6"', 'stroke-width="3.4"')
                   .replace('stroke-width="2.2"', 'stroke-width="4"').replace('fill="{g}"', 'fill="#ffffff"'))
    for e in elements:
        out.append(e.replace('{g}', '#000000'))
    return out


def crosshair(x, y, s=5):
    return [L(x - s, y, x - 1.5, y), L(x + 1.5, y, x + s, y), L(x, y - s, x, y - 1.5), L(x, y + 1.5, x, y + s)]


def arrow_pointer(x=0.8, y=0.8):
    return [P(f"M{x} {y} L{x} {y + 12} L{x + 3.2} {y + 9} L{x + 5.5} {y + 14} L{x + 7.3} {y + 13.2} "
              f"L{x + 5} {y + 8.3} L{x + 9} {y + 8.3} Z", fill="{g}")]
