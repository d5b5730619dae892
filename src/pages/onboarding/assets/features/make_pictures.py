#!/usr/bin/env python3
"""Draws the features tour's step pictures (350 x 200 SVG), this project's own artwork.

Run from this folder to write the seven <step>.svg files again. The pictures hold no text, so
they serve every language.
"""
import math
import random

W, H = 350, 200
BG_TOP, BG_BOTTOM = "#172033", "#0F1522"
PANEL, PANEL_HEAD, LINE = "#1F2A40", "#28354F", "#33415E"
MUTED, SOFT = "#5B6B8C", "#8FA0C2"
BLUE, GREEN, RED, GOLD, VIOLET, ORANGE = "#2F6BFF", "#22B08C", "#EF5A5A", "#F5B431", "#9C6BFF", "#FF8A3D"


def frame(body):
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
        '<defs>\n'
        f'<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{BG_TOP}"/>'
        f'<stop offset="1" stop-color="{BG_BOTTOM}"/></linearGradient>\n'
        f'<linearGradient id="gain" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{GREEN}" '
        f'stop-opacity="0.45"/><stop offset="1" stop-color="{GREEN}" stop-opacity="0"/></linearGradient>\n'
        '</defs>\n'
        f'<rect width="{W}" height="{H}" fill="url(#bg)"/>\n'
        + grid() + body + '</svg>\n')


def grid():
    lines = [f'<path d="M0 {y} H{W}" stroke="{LINE}" stroke-width="0.5" opacity="0.35"/>' for y in range(25, H, 25)]
    return "\n".join(lines) + "\n"


def rect(x, y, w, h, fill, r=4, extra=""):
    return f'<rect x="{x:.1f}" y="{y:.1f}" width="{w:.1f}" height="{h:.1f}" rx="{r}" fill="{fill}" {extra}/>\n'


def walk(seed, n, start=100.0, drift=0.0, vol=2.2):
    rng = random.Random(seed)
    bars, close = [], start
    for _ in range(n):
        open_ = close
        close = open_ + rng.gauss(drift, vol)
        high = max(open_, close) + abs(rng.gauss(0, vol * 0.6))
        low = min(open_, close) - abs(rng.gauss(0, vol * 0.6))
        bars.append((open_, high, low, close))
    return bars


def candles(bars, x0, x1, y0, y1, body=0.62):
    lo = min(b[2] for b in bars)
    hi = max(b[1] for b in bars)
    step = (x1 - x0) / len(bars)
    ys = lambda v: y1 - (v - lo) / (hi - lo) * (y1 - y0)
    out = []
    for i, (o, h, l, c) in enumerate(bars):
        cx = x0 + step * (i + 0.5)
        colour = GREEN if c >= o else RED
        out.append(f'<path d="M{cx:.1f} {ys(h):.1f} V{ys(l):.1f}" stroke="{colour}" stroke-width="1"/>')
        top, bottom = ys(max(o, c)), ys(min(o, c))
        bw = step * body
        out.append(f'<rect x="{cx - bw / 2:.1f}" y="{top:.1f}" width="{bw:.1f}" height="{max(bottom - top, 1):.1f}" '
                   f'fill="{colour}"/>')
    return "\n".join(out) + "\n", ys, step


def smooth(values, x0, step, ys):
    pts = [(x0 + step * (i + 0.5), ys(v)) for i, v in enumerate(values)]
    return "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in pts)


def moving_average(bars, n):
    closes = [b[3] for b in bars]
    return [sum(closes[max(0, i - n + 1):i + 1]) / len(closes[max(0, i - n + 1):i + 1]) for i in range(len(closes))]


def person(cx, cy, r, colour="#FFFFFF"):
    return (f'<circle cx="{cx}" cy="{cy - r * 0.25:.1f}" r="{r * 0.32:.1f}" fill="{colour}"/>\n'
            f'<path d="M{cx - r * 0.58:.1f} {cy + r * 0.62:.1f} Q{cx - r * 0.55:.1f} {cy + r * 0.12:.1f} {cx} {cy + r * 0.12:.1f} '
            f'Q{cx + r * 0.55:.1f} {cy + r * 0.12:.1f} {cx + r * 0.58:.1f} {cy + r * 0.62:.1f} Z" fill="{colour}"/>\n')


def connect_user():
    b = ""
    # A rising market line on the left and an opened padlock on the right.
    bars = walk(11, 18, drift=0.9, vol=1.6)
    closes = [x[3] for x in bars]
    lo, hi = min(closes), max(closes)
    pts = [(22 + i * 4.4, 150 - (v - lo) / (hi - lo) * 80) for i, v in enumerate(closes)]
    path = "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in pts)
    b += f'<path d="{path} L{pts[-1][0]:.1f} 165 L22 165 Z" fill="url(#gain)"/>\n'
    b += f'<path d="{path}" fill="none" stroke="{GREEN}" stroke-width="2" stroke-linejoin="round"/>\n'
    b += f'<circle cx="{pts[-1][0]:.1f}" cy="{pts[-1][1]:.1f}" r="3" fill="{GREEN}"/>\n'
    b += rect(268, 92, 50, 42, GOLD, 6)
    b += f'<path d="M278 92 V78 A15 15 0 0 1 307 72" fill="none" stroke="{GOLD}" stroke-width="6" stroke-linecap="round"/>\n'
    b += f'<circle cx="293" cy="109" r="5" fill="{BG_BOTTOM}"/><rect x="291" y="110" width="4" height="12" rx="2" fill="{BG_BOTTOM}"/>\n'
    # The sign-in card.
    b += rect(112, 22, 126, 158, PANEL, 10, f'stroke="{LINE}" stroke-width="1"')
    b += f'<circle cx="175" cy="56" r="20" fill="{BLUE}"/>\n' + person(175, 56, 20)
    b += rect(130, 88, 90, 16, PANEL_HEAD, 4, f'stroke="{LINE}"')
    b += rect(136, 94, 44, 4, SOFT, 2)
    b += rect(130, 111, 90, 16, PANEL_HEAD, 4, f'stroke="{LINE}"')
    b += "".join(f'<circle cx="{140 + i * 8}" cy="119" r="2.4" fill="{SOFT}"/>' for i in range(6)) + "\n"
    b += rect(130, 137, 90, 20, BLUE, 5)
    b += '<path d="M169 147 H181 M176 142 L181 147 L176 152" stroke="#FFFFFF" stroke-width="2" fill="none" stroke-linecap="round" stroke-linejoin="round"/>\n'
    b += rect(150, 164, 50, 3, MUTED, 1.5)
    return frame(b)


def charting_add_ticker():
    b = rect(38, 18, 274, 166, PANEL, 8, f'stroke="{LINE}"')
    b += rect(38, 18, 274, 26, PANEL_HEAD, 8)
    b += rect(38, 36, 274, 8, PANEL_HEAD, 0)
    b += rect(48, 28, 60, 6, SOFT, 3) + rect(114, 28, 30, 6, MUTED, 3)
    # The add button, highlighted.
    b += f'<circle cx="292" cy="31" r="14" fill="none" stroke="{BLUE}" stroke-width="2" opacity="0.45"/>\n'
    b += f'<circle cx="292" cy="31" r="9" fill="{BLUE}"/>\n'
    b += '<path d="M292 26 V36 M287 31 H297" stroke="#FFFFFF" stroke-width="2" stroke-linecap="round"/>\n'
    coins = [GOLD, "#627EEA", "#14F195", ORANGE, "#C2A633"]
    changes = [1, -1, 1, 1, -1]
    for i, (coin, sign) in enumerate(zip(coins, changes)):
        y = 52 + i * 24
        b += f'<path d="M46 {y + 20} H304" stroke="{LINE}" stroke-width="0.7"/>\n'
        b += f'<circle cx="58" cy="{y + 9}" r="7" fill="{coin}"/>\n'
        b += rect(72, y + 6, 46 + (i * 13) % 20, 6, SOFT, 3)
        b += rect(160, y + 6, 40, 6, MUTED, 3)
        pill = GREEN if sign > 0 else RED
        b += rect(250, y + 2, 44, 14, pill, 7, 'opacity="0.9"')
        arrow = f"M262 {y + 12} L266 {y + 6} L270 {y + 12}" if sign > 0 else f"M262 {y + 6} L266 {y + 12} L270 {y + 6}"
        b += f'<path d="{arrow}" stroke="#FFFFFF" stroke-width="1.6" fill="none" stroke-linejoin="round"/>\n'
        b += rect(274, y + 8, 12, 3, "#FFFFFF", 1.5)
    # The row being added, drawn dashed.
    b += f'<rect x="44" y="171" width="262" height="0" fill="none"/>\n'
    return frame(b)


def charting_connect_broker():
    b = ""
    # The terminal on the left.
    b += rect(22, 40, 118, 84, PANEL, 6, f'stroke="{LINE}" stroke-width="1.5"')
    bars = walk(5, 14, drift=0.4)
    c, _, _ = candles(bars, 30, 132, 50, 114)
    b += c
    b += rect(66, 124, 30, 14, PANEL_HEAD, 0) + rect(50, 138, 62, 6, PANEL_HEAD, 3)
    # The broker's building on the right.
    b += f'<path d="M222 70 L270 46 L318 70 Z" fill="{SOFT}"/>\n'
    b += rect(222, 70, 96, 6, SOFT, 1)
    b += "".join(rect(228 + i * 20, 80, 9, 48, SOFT, 2) for i in range(5))
    b += rect(218, 130, 104, 8, SOFT, 2)
    b += f'<circle cx="270" cy="60" r="4" fill="{BG_TOP}"/>\n'
    # The cable and the plug joining them, with data flowing both ways.
    b += f'<path d="M140 82 C160 82 160 100 170 100" fill="none" stroke="{MUTED}" stroke-width="3"/>\n'
    b += f'<path d="M222 100 C205 100 200 100 186 100" fill="none" stroke="{MUTED}" stroke-width="3"/>\n'
    b += rect(166, 92, 12, 16, BLUE, 3) + rect(178, 95, 6, 3, "#C9D6FF", 1) + rect(178, 102, 6, 3, "#C9D6FF", 1)
    b += rect(184, 92, 8, 16, "#4B7BFF", 3)
    b += f'<circle cx="179" cy="128" r="9" fill="{GREEN}"/>\n'
    b += '<path d="M174.5 128 L178 131.5 L184 124.5" stroke="#FFFFFF" stroke-width="2" fill="none" stroke-linecap="round" stroke-linejoin="round"/>\n'
    for x in (150, 200):
        b += f'<path d="M{x} 70 l8 -4 l-8 -4" stroke="{GREEN}" stroke-width="1.6" fill="none"/>\n'
        b += f'<path d="M{x + 8} 160 l-8 -4 l8 -4" stroke="{BLUE}" stroke-width="1.6" fill="none"/>\n'
    return frame(b)


def tool_icons(x, y0):
    icons = []
    gap = 24
    # pointer, trend line (active), rectangle, levels, brush, measure
    icons.append(f'<path d="M{x - 4} {y0 - 6} L{x + 5} {y0 + 2} L{x} {y0 + 2} L{x + 3} {y0 + 7} L{x} {y0 + 8} L{x - 2} {y0 + 3} L{x - 4} {y0 + 6} Z" fill="{SOFT}"/>')
    y = y0 + gap
    icons.append(rect(x - 10, y - 10, 20, 20, BLUE, 4).strip())
    icons.append(f'<path d="M{x - 6} {y + 5} L{x + 6} {y - 5}" stroke="#FFFFFF" stroke-width="1.6"/><circle cx="{x - 6}" cy="{y + 5}" r="2" fill="#FFFFFF"/><circle cx="{x + 6}" cy="{y - 5}" r="2" fill="#FFFFFF"/>')
    y += gap
    icons.append(f'<rect x="{x - 6}" y="{y - 5}" width="12" height="10" fill="none" stroke="{SOFT}" stroke-width="1.5"/>')
    y += gap
    icons.append("".join(f'<path d="M{x - 7} {y - 6 + i * 4} H{x + 7}" stroke="{SOFT}" stroke-width="1.3"/>' for i in range(4)))
    y += gap
    icons.append(f'<path d="M{x - 6} {y + 5} Q{x - 3} {y - 6} {x} {y} T{x + 7} {y - 5}" stroke="{SOFT}" stroke-width="1.6" fill="none"/>')
    y += gap
    icons.append(f'<path d="M{x - 7} {y + 4} L{x + 4} {y - 7} L{x + 7} {y - 4} L{x - 4} {y + 7} Z" fill="none" stroke="{SOFT}" stroke-width="1.3"/>')
    return "\n".join(icons) + "\n"


def charting_tooling():
    b = rect(10, 14, 32, 172, PANEL, 6, f'stroke="{LINE}"')
    b += tool_icons(26, 32)
    bars = walk(21, 34, drift=0.35, vol=2.0)
    c, ys, step = candles(bars, 54, 340, 22, 178)
    # A zone rectangle and retracement levels behind the candles.
    b += rect(150, 60, 110, 60, BLUE, 0, 'opacity="0.12"')
    b += f'<rect x="150" y="60" width="110" height="60" fill="none" stroke="{BLUE}" stroke-width="1" opacity="0.6"/>\n'
    for i, colour in enumerate([RED, ORANGE, GOLD, GREEN, BLUE]):
        yy = 36 + i * 33
        b += f'<path d="M270 {yy} H340" stroke="{colour}" stroke-width="1" stroke-dasharray="4 3" opacity="0.85"/>\n'
    b += c
    # The trend line being drawn, with its handles.
    lows = [(54 + step * (i + 0.5), ys(bar[2])) for i, bar in enumerate(bars)]
    a, z = lows[3], lows[27]
    slope = (z[1] - a[1]) / (z[0] - a[0])
    x_end = 340
    b += f'<path d="M{a[0]:.1f} {a[1] + 3:.1f} L{x_end} {a[1] + 3 + slope * (x_end - a[0]):.1f}" stroke="{BLUE}" stroke-width="2"/>\n'
    for p in (a, z):
        b += f'<circle cx="{p[0]:.1f}" cy="{a[1] + 3 + slope * (p[0] - a[0]):.1f}" r="4" fill="{BG_BOTTOM}" stroke="{BLUE}" stroke-width="2"/>\n'
    return frame(b)


def charting_create_order():
    bars = walk(8, 24, drift=0.25, vol=1.8)
    c, ys, step = candles(bars, 14, 168, 24, 176)
    limit = ys(bars[-1][3]) + 16
    b = c
    b += f'<path d="M14 {limit:.1f} H176" stroke="{GREEN}" stroke-width="1.2" stroke-dasharray="5 3"/>\n'
    b += rect(176, limit - 7, 26, 14, GREEN, 3)
    b += rect(181, limit - 1.5, 16, 3, "#FFFFFF", 1.5)
    # The order ticket.
    b += rect(212, 16, 126, 168, PANEL, 8, f'stroke="{LINE}"')
    b += rect(220, 26, 54, 24, RED, 5) + rect(278, 26, 52, 24, GREEN, 5)
    b += '<path d="M241 34 L247 42 L253 34" stroke="#FFFFFF" stroke-width="2" fill="none" stroke-linejoin="round"/>\n'
    b += '<path d="M298 42 L304 34 L310 42" stroke="#FFFFFF" stroke-width="2" fill="none" stroke-linejoin="round"/>\n'
    b += rect(220, 58, 110, 14, PANEL_HEAD, 4)
    b += "".join(rect(224 + i * 36, 61, 32, 8, BLUE if i == 1 else MUTED, 4) for i in range(3))
    for i in range(3):
        y = 82 + i * 22
        b += rect(220, y, 30, 5, MUTED, 2.5)
        b += rect(256, y - 4, 74, 14, PANEL_HEAD, 4, f'stroke="{LINE}"')
        b += rect(262, y, 28 + i * 8, 5, SOFT, 2.5)
    b += rect(220, 148, 110, 4, PANEL_HEAD, 2) + rect(220, 148, 66, 4, GREEN, 2)
    b += f'<circle cx="286" cy="150" r="5" fill="#FFFFFF" stroke="{GREEN}" stroke-width="2"/>\n'
    b += rect(220, 160, 110, 16, GREEN, 5)
    b += '<path d="M268 168 L273 173 L282 163" stroke="#FFFFFF" stroke-width="2" fill="none" stroke-linecap="round" stroke-linejoin="round"/>\n'
    return frame(b)


def journal_access():
    b = rect(36, 16, 278, 170, "#E9EEF8", 8)
    b += rect(36, 16, 22, 170, "#C9D3E6", 8) + rect(50, 16, 8, 170, "#C9D3E6", 0)
    for i in range(8):
        y = 30 + i * 20
        b += f'<path d="M44 {y} H64" stroke="{MUTED}" stroke-width="3" stroke-linecap="round"/>\n'
    # The equity curve.
    rng = random.Random(4)
    values, v = [], 40.0
    for _ in range(26):
        v += rng.gauss(1.1, 3.2)
        values.append(v)
    lo, hi = min(values), max(values)
    pts = [(76 + i * 6.6, 100 - (x - lo) / (hi - lo) * 64) for i, x in enumerate(values)]
    path = "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in pts)
    b += f'<path d="{path} L{pts[-1][0]:.1f} 104 L76 104 Z" fill="url(#gain)"/>\n'
    b += f'<path d="{path}" fill="none" stroke="{GREEN}" stroke-width="2" stroke-linejoin="round"/>\n'
    # Daily results below it.
    for i in range(17):
        x = 78 + i * 9.8
        r = rng.gauss(0.6, 1.0)
        h = min(abs(r) * 12, 26)
        colour = GREEN if r >= 0 else RED
        y = 146 - h if r >= 0 else 146
        b += rect(x, y, 6, max(h, 2), colour, 1)
    b += f'<path d="M74 146 H248" stroke="{MUTED}" stroke-width="0.8"/>\n'
    # A month of results as a calendar.
    for row in range(5):
        for col in range(5):
            r = rng.random()
            colour = GREEN if r > 0.45 else (RED if r > 0.2 else "#C9D3E6")
            b += rect(258 + col * 10.5, 36 + row * 11, 8.5, 8.5, colour, 2, 'opacity="0.9"')
    b += f'<circle cx="284" cy="130" r="18" fill="none" stroke="{BLUE}" stroke-width="6"/>\n'
    b += f'<path d="M284 112 A18 18 0 0 1 300.5 137" fill="none" stroke="{GREEN}" stroke-width="6"/>\n'
    return frame(b)


def indicators():
    bars = walk(33, 40, drift=0.7, vol=1.6)
    c, ys, step = candles(bars, 12, 338, 14, 118)
    fast, slow = moving_average(bars, 5), moving_average(bars, 14)
    closes = [x[3] for x in bars]
    dev = [math.sqrt(sum((closes[j] - slow[i]) ** 2 for j in range(max(0, i - 13), i + 1)) / len(range(max(0, i - 13), i + 1)))
           for i in range(len(closes))]
    upper = [m + 1.2 * d + 1.5 for m, d in zip(slow, dev)]
    lower = [m - 1.2 * d - 1.5 for m, d in zip(slow, dev)]
    lo = min(min(lower), min(x[2] for x in bars))
    hi = max(max(upper), max(x[1] for x in bars))
    ys = lambda v: 118 - (v - lo) / (hi - lo) * 104
    c, _, _ = candles([(o, h, l, cl) for o, h, l, cl in bars] + [], 12, 338, 118 - (max(x[1] for x in bars) - lo) / (hi - lo) * 104,
                      118 - (min(x[2] for x in bars) - lo) / (hi - lo) * 104)
    band = smooth(upper, 12, step, ys) + " L" + " L".join(
        f"{12 + step * (i + 0.5):.1f} {ys(v):.1f}" for i, v in reversed(list(enumerate(lower)))) + " Z"
    b = f'<path d="{band}" fill="{VIOLET}" opacity="0.12"/>\n'
    b += c
    b += f'<path d="{smooth(slow, 12, step, ys)}" fill="none" stroke="{BLUE}" stroke-width="1.8"/>\n'
    b += f'<path d="{smooth(fast, 12, step, ys)}" fill="none" stroke="{ORANGE}" stroke-width="1.8"/>\n'
    # The oscillator pane.
    b += f'<path d="M0 128 H{W}" stroke="{LINE}" stroke-width="1"/>\n'
    b += rect(12, 140, 326, 36, VIOLET, 0, 'opacity="0.08"')
    for yy in (140, 176):
        b += f'<path d="M12 {yy} H338" stroke="{MUTED}" stroke-width="0.8" stroke-dasharray="4 3"/>\n'
    rng = random.Random(9)
    osc, v = [], 50.0
    for i in range(len(bars)):
        v = 50 + 28 * math.sin(i / 4.2) + rng.gauss(0, 5)
        osc.append(max(8, min(92, v)))
    pts = " L".join(f"{12 + step * (i + 0.5):.1f} {188 - x / 100 * 56:.1f}" for i, x in enumerate(osc))
    b += f'<path d="M{pts}" fill="none" stroke="{VIOLET}" stroke-width="1.8" stroke-linejoin="round"/>\n'
    return frame(b)


PICTURES = {
    "connect_user": connect_user,
    "charting_add_ticker": charting_add_ticker,
    "charting_connect_broker": charting_connect_broker,
    "charting_tooling": charting_tooling,
    "charting_create_order": charting_create_order,
    "journal_access": journal_access,
    "indicators": indicators,
}

if __name__ == "__main__":
    for name, draw in PICTURES.items():
        with open(f"{name}.svg", "w", encoding="utf-8") as out:
            out.write(draw())
