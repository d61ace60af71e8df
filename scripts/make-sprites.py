#!/usr/bin/env python3
"""Draws the game's interface pictures: contact icons of every NPC in the roster, the tool icons
of the tool list and the 13 loading pictures. Run by hand after the roster or the tool list
changes; the PNG files it writes under content/sprites/ are committed."""
import hashlib
import json
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "content", "sprites")


def write_png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def hue(h, s=0.55, v=0.85):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]
    return [int(r * 255), int(g * 255), int(b * 255)]


def seed(name):
    return int(hashlib.sha1(name.encode("utf-8")).hexdigest()[:8], 16)


class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = list(colour) * (w * h)

    def put(self, x, y, c, a=1.0):
        if 0 <= x < self.w and 0 <= y < self.h and a > 0:
            i = (y * self.w + x) * 4
            for k in range(3):
                self.px[i + k] = int(self.px[i + k] * (1 - a) + c[k] * a)
            self.px[i + 3] = max(self.px[i + 3], int(255 * a))

    def disc(self, cx, cy, r, c, sy=1.0):
        for y in range(int(cy - r * sy) - 1, int(cy + r * sy) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                d = math.hypot(x + 0.5 - cx, (y + 0.5 - cy) / sy)
                self.put(x, y, c, max(0.0, min(1.0, r - d + 0.5)))

    def rect(self, x0, y0, x1, y1, c, a=1.0):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                self.put(x, y, c, a)

    def save(self, rel):
        write_png(os.path.join(OUT, rel + ".png"), self.w, self.h, self.px)


def contact_icon(name, rel):
    s = seed(name)
    c = Canvas(64, 64)
    c.disc(32, 32, 31, hue((s % 360) / 360.0, 0.35, 0.75))
    hair = hue(((s >> 9) % 360) / 360.0, 0.6, 0.25 + ((s >> 5) % 50) / 100.0)
    c.disc(32, 54, 20, hue(((s >> 3) % 360) / 360.0, 0.5, 0.5), 0.6)  # shoulders
    c.disc(32, 30, 15, hair, 1.05)  # hair behind the face
    c.disc(32, 33, 12, [236, 200, 172], 1.1)  # face
    c.rect(20, 17, 44, 25, hair)  # fringe
    c.disc(27, 34, 1.6, [40, 30, 30])
    c.disc(37, 34, 1.6, [40, 30, 30])
    c.save(rel)


def tool_icon(tool, rel):
    s = seed(tool["toolName"])
    c = Canvas(64, 64)
    c.disc(32, 32, 30, [40, 40, 48])
    colour = hue((s % 360) / 360.0, 0.5, 0.9)
    kind = tool.get("toolType", 0)
    if kind in (1, 3):  # blades and big weapons: a diagonal blade with a handle
        for t in range(-18, 19):
            for w in range(-3, 4):
                x, y = 32 + t + w * 0.5, 32 - t + w * 0.5
                c.put(int(x), int(y), [220, 220, 230] if t < 6 else colour)
    elif kind == 2:  # two-handed: a long shaft
        c.rect(29, 10, 35, 54, colour)
        c.rect(22, 10, 42, 18, [200, 200, 210])
    elif kind == 4:  # mop
        c.rect(30, 8, 34, 44, [170, 130, 90])
        c.rect(20, 44, 44, 54, [230, 230, 230])
    elif kind == 6:  # gas can
        c.rect(18, 20, 46, 52, [200, 40, 40])
        c.rect(38, 12, 44, 20, [200, 40, 40])
    else:  # everything else: a round token in the tool's colour
        c.disc(32, 32, 16, colour)
    c.save(rel)


def loading_cover(n):
    w, h = 320, 180
    c = Canvas(w, h, (0, 0, 0, 255))
    top = hue(((n * 47) % 360) / 360.0, 0.5, 0.55)
    bottom = hue(((n * 47 + 40) % 360) / 360.0, 0.6, 0.18)
    for y in range(h):
        t = y / (h - 1)
        row = [int(top[k] * (1 - t) + bottom[k] * t) for k in range(3)]
        for x in range(w):
            c.put(x, y, row)
    # A row of school windows and a silhouette, different on every picture.
    for i in range(8):
        x0 = 10 + i * 39
        c.rect(x0, 40, x0 + 26, 80, [255, 240, 200], 0.18 + 0.1 * ((n + i) % 3))
    cx = 40 + (n * 53) % 240
    c.disc(cx, 118, 11, [10, 10, 14])
    c.disc(cx, 160, 22, [10, 10, 14], 1.6)
    c.save("LoadingScreenCover/%d" % n)


def detection_arrow():
    # The picture turns about its centre, so the arrow fills only its upper half: its tail sits
    # at the screen centre and its head points away, toward the NPC. White, tinted by the image.
    w, h = 32, 64
    c = Canvas(w, h)
    white = [255, 255, 255]
    c.rect(12, 14, 20, 32, white)  # the shaft, from the centre up
    for y in range(0, 16):  # the head
        half = 15.5 * y / 15.0
        for x in range(w):
            d = abs(x + 0.5 - w / 2)
            c.put(x, y, white, max(0.0, min(1.0, half - d + 0.5)))
    c.save("UI/DetectionArrow")


def main():
    roster = json.load(open(os.path.join(ROOT, "content", "data", "ListOfNPCS.json")))
    for npc in roster["npcs"]:
        path = npc.get("contactIconPath")
        if path:
            contact_icon(npc.get("npcName", path), path)
    tools = json.load(open(os.path.join(ROOT, "content", "data", "ToolsList.json")))
    for tool in tools["tools"]:
        if tool.get("toolLogo"):
            tool_icon(tool, tool["toolLogo"])
    for n in range(1, 14):
        loading_cover(n)
    detection_arrow()


if __name__ == "__main__":
    main()
