#!/usr/bin/env python3
"""Draws the configuration wizard's pictures: one small diagram per choice value, written as
GIF files into data/WizardPics/<folder>/Slide<value>.gif. Only the standard library is used, so
the pictures are plain shapes (robot top views, controller boxes, game pads). The Joystick folder
holds one game controller per joystick input, the input marked on it (Slide0 marks nothing and is
also the joystick station's controller picture); its layout is PAD below, which the station's
indicators follow (debugger/wx/joystick_panel.cpp)."""
import os
import sys

W, H = 200, 150
PALETTE = [
    (246, 245, 244),  # 0 background
    (40, 40, 40),     # 1 outline
    (150, 150, 150),  # 2 brick grey
    (255, 153, 0),    # 3 motor controller / driven wheel
    (60, 110, 220),   # 4 servo controller / arm
    (51, 160, 51),    # 5 game pad / screen
    (210, 210, 210),  # 6 idle wheel / frame
    (200, 40, 40),    # 7 arrow
]


class Canvas:
    def __init__(self):
        self.px = [[0] * W for _ in range(H)]

    def rect(self, x, y, w, h, c, outline=True):
        for j in range(max(0, y), min(H, y + h)):
            for i in range(max(0, x), min(W, x + w)):
                edge = outline and (j in (y, y + h - 1) or i in (x, x + w - 1))
                self.px[j][i] = 1 if edge else c

    def disc(self, cx, cy, r, c):
        for j in range(max(0, cy - r), min(H, cy + r + 1)):
            for i in range(max(0, cx - r), min(W, cx + r + 1)):
                d = (i - cx) ** 2 + (j - cy) ** 2
                if d <= r * r:
                    self.px[j][i] = 1 if d > (r - 1.5) ** 2 else c

    def line(self, x0, y0, x1, y1, c, t=2):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for k in range(n + 1):
            x = x0 + (x1 - x0) * k // n
            y = y0 + (y1 - y0) * k // n
            for j in range(y - t // 2, y + t - t // 2):
                for i in range(x - t // 2, x + t - t // 2):
                    if 0 <= i < W and 0 <= j < H:
                        self.px[j][i] = c

    def arrow(self, x, y0, y1, c):
        self.line(x, y0, x, y1, c, 3)
        d = -6 if y1 < y0 else 6
        self.line(x, y1, x - 6, y1 - d, c, 3)
        self.line(x, y1, x + 6, y1 - d, c, 3)


def gif_bytes(canvas):
    # Uncompressed LZW: a clear code before every 254 pixels keeps every code 9 bits wide.
    out = bytearray(b"GIF89a")
    out += W.to_bytes(2, "little") + H.to_bytes(2, "little") + bytes([0xF7, 0, 0])
    for i in range(256):
        r, g, b = PALETTE[i] if i < len(PALETTE) else (0, 0, 0)
        out += bytes([r, g, b])
    out += b"," + bytes(4) + W.to_bytes(2, "little") + H.to_bytes(2, "little") + b"\x00"
    out += b"\x08"
    codes = []
    pixels = [p for row in canvas.px for p in row]
    for k in range(0, len(pixels), 254):
        codes.append(256)
        codes.extend(pixels[k:k + 254])
    codes.append(257)
    data = bytearray()
    acc = bits = 0
    for code in codes:
        acc |= code << bits
        bits += 9
        while bits >= 8:
            data.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        data.append(acc & 0xFF)
    for k in range(0, len(data), 255):
        chunk = data[k:k + 255]
        out += bytes([len(chunk)]) + chunk
    out += b"\x00;"
    return bytes(out)


# The game controller of the Joystick folder, in picture pixels: the top hat's centre, the four
# face buttons 1 to 4 (left, bottom, right, top), the front buttons 5 to 8 (left top, right top,
# left bottom, right bottom), the top buttons 9 and 10 and the two sticks (buttons 11 and 12).
PAD = {
    "hat": (45, 72),
    "buttons": [(141, 72), (155, 86), (169, 72), (155, 58), (45, 20), (155, 20), (45, 30), (155, 30),
                (86, 58), (114, 58)],
    "sticks": [(78, 104), (122, 104)],
}
MARK, SECOND = 7, 4  # an input's colour; the second axis of a pair of axes


def hat_arm(c, k, colour):
    # Arm k of the top hat: 0 north, 1 east, 2 south, 3 west.
    x, y = PAD["hat"]
    dx, dy = [(0, -1), (1, 0), (0, 1), (-1, 0)][k]
    c.rect(x + 13 * dx - 6, y + 13 * dy - 6, 13, 13, colour)


def pad_button(c, n, colour):
    # Button n (1 to 12) of the controller.
    if n >= 11:
        x, y = PAD["sticks"][n - 11]
        c.disc(x, y, 13, colour)
        return
    x, y = PAD["buttons"][n - 1]
    if 5 <= n <= 8:
        c.rect(x - 20, y - 4, 40, 9, colour)
    elif n >= 9:
        c.rect(x - 6, y - 3, 12, 7, colour)
    else:
        c.disc(x, y, 6, colour)


def stick_axis(c, stick, vertical, colour):
    x, y = PAD["sticks"][stick]
    if vertical:
        c.line(x, y - 19, x, y + 19, colour, 4)
    else:
        c.line(x - 19, y, x + 19, y, colour, 4)


# What each joystick input marks: buttons (1 to 12), hat arms (0 to 3) and stick axes
# (stick, vertical); the second axis of a pair is drawn in the second colour.
JOYSTICK_MARKS = {
    1: {"hat": [0]}, 2: {"hat": [1]}, 3: {"hat": [2]}, 4: {"hat": [3]},
    5: {"buttons": [1]}, 6: {"buttons": [2]}, 7: {"buttons": [3]}, 8: {"buttons": [4]},
    9: {"buttons": [5]}, 10: {"buttons": [6]}, 11: {"buttons": [7]}, 12: {"buttons": [8]},
    13: {"buttons": [9]}, 14: {"buttons": [10]}, 15: {"buttons": [11]}, 16: {"buttons": [12]},
    17: {"axes": [(0, True)]}, 18: {"axes": [(0, False)]},
    19: {"axes": [(1, True)]}, 20: {"axes": [(1, False)]},
    21: {"axes": [(0, True), (0, False)]}, 22: {"axes": [(1, True), (1, False)]},
    23: {"axes": [(0, True), (1, True)]}, 24: {"axes": [(1, True), (0, True)]},
    25: {"hat": [0, 2]}, 26: {"hat": [1, 3]},
    27: {"buttons": [2, 4]}, 28: {"buttons": [1, 3]},
    29: {"buttons": [5, 7]}, 30: {"buttons": [6, 8]}, 31: {"buttons": [9, 10]},
    32: {"hat": [0, 1, 2, 3]}, 33: {"buttons": [1, 2, 3, 4]}, 34: {"buttons": [5, 6, 7, 8]},
}


def game_controller(c, value):
    # The body with its two handles, then every control, then the marks of the input.
    c.rect(14, 44, 172, 66, 5)
    c.disc(40, 112, 26, 5)
    c.disc(160, 112, 26, 5)
    c.rect(40, 50, 120, 56, 5, outline=False)
    for n in range(1, 13):
        pad_button(c, n, 2)
    hx, hy = PAD["hat"]
    c.rect(hx - 6, hy - 6, 13, 13, 2)  # the top hat's centre, where it rests
    for k in range(4):
        hat_arm(c, k, 2)
    marks = JOYSTICK_MARKS.get(value, {})
    for k in marks.get("hat", []):
        hat_arm(c, k, MARK)
    for n in marks.get("buttons", []):
        pad_button(c, n, MARK)
    for i, (stick, vertical) in enumerate(marks.get("axes", [])):
        stick_axis(c, stick, vertical, MARK if i == 0 else SECOND)


def brick(c, x, y):
    c.rect(x, y, 34, 46, 2)
    c.rect(x + 6, y + 6, 22, 14, 5)


def robot(c, driven, wheels4):
    # Top view: body, wheels at the four corners (the rear two only on a two-wheel robot).
    c.rect(60, 25, 80, 100, 6)
    brick(c, 83, 52)
    places = [(48, 100), (152, 100), (48, 40), (152, 40)]
    for k, (x, y) in enumerate(places):
        if k >= 2 and not wheels4:
            continue
        c.rect(x - 8, y - 16, 16, 32, 3 if k in driven else 6)


def pad(c, x, y):
    c.rect(x, y, 50, 26, 5)
    c.disc(x + 12, y + 13, 6, 2)
    c.disc(x + 38, y + 13, 6, 2)


def scene(folder, value):
    c = Canvas()
    if folder == "Joystick":
        game_controller(c, value)
    elif folder == "PlatformType":
        if value == 1:
            brick(c, 83, 52)
        elif value == 2:
            c.rect(40, 30, 120, 90, 6)
            brick(c, 83, 52)
        else:
            c.rect(70, 45, 60, 60, 6)
    elif folder == "GameControllers":
        c.rect(20, 40, 60, 44, 2)
        c.rect(26, 46, 48, 32, 5)
        for k in range(value):
            pad(c, 110, 30 + 50 * k)
    elif 4 <= value <= 9:
        chains = {4: ([], []), 5: ([3, 4], []), 6: ([3], [4]), 7: ([3, 4], [3]), 8: ([3], [4, 4]), 9: ([3, 4], [3, 4])}
        brick(c, 20, 50)
        for port, chain in enumerate(chains[value]):
            y = 30 + 60 * port
            for k, colour in enumerate(chain):
                c.rect(80 + 55 * k, y, 44, 30, colour)
                c.line(54 if k == 0 else 80 + 55 * k - 11, y + 15, 80 + 55 * k, y + 15, 1)
    elif 11 <= value <= 16 or value == 2:
        driven = {11: [0, 1], 12: [0, 1], 13: [0, 1, 2, 3], 14: [0, 1], 15: [0, 1], 16: [0, 1], 2: []}[value]
        robot(c, driven, value in (12, 13))
    elif value == 17:
        pad(c, 75, 110)
        c.arrow(60, 90, 30, 7)
        c.arrow(140, 30, 90, 7)
    elif value == 18:
        pad(c, 75, 110)
        c.arrow(100, 95, 25, 7)
        c.line(70, 60, 130, 60, 7, 3)
    elif value in (19, 20):
        robot(c, [0, 1], False)
        if value == 20:
            c.rect(90, 5, 20, 22, 4)
    elif value in (21, 22, 23):
        pad(c, 75, 60)
        if value == 21:
            c.arrow(87, 55, 25, 7)
        else:
            for k in range(1 if value == 22 else 2):
                c.disc(80 + 40 * k, 30, 8, 7)
    return c


PICTURES = {
    "PlatformType": [0, 1, 2],
    "GameControllers": [0, 1, 2],
    "Wizard": [4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 2, 17, 18, 19, 20, 21, 22, 23],
    "Joystick": list(range(0, 35)),
}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "WizardPics")
    for folder, values in PICTURES.items():
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        for value in values:
            with open(os.path.join(root, folder, "Slide%d.gif" % value), "wb") as f:
                f.write(gif_bytes(scene(folder, value)))


if __name__ == "__main__":
    main()
