#!/usr/bin/env python3
"""Writes the client's own default room into a folder: the mesh "room.x" (a
DirectX text model), its textures (PNG) and the scene effect "CustomUI.fx"
(copied from data/room/). The build runs it into the program folder's
"media/"; the client copies what a data folder lacks of it.

    python3 data/make_room.py OUT_FOLDER

The room is a karaoke room 20 x 20 units, floor at y = -1.5 and ceiling at
y = 5, seen from inside (the client's eye is at (0, 1.5, -7)): a carpet, papered
walls, a ceiling with lights, a stage with a screen at the far wall, two
speakers, a long sofa on each side wall and a low table in the middle. Every
picture is drawn here from arithmetic; nothing comes from elsewhere.
"""

import math
import os
import shutil
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# --- pictures ------------------------------------------------------------------

def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b); an opaque 8-bit RGBA PNG."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b = pixel(x, y)
            rows += bytes((clamp(r), clamp(g), clamp(b), 255))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def clamp(v):
    return max(0, min(255, int(round(v))))


def noise(x, y, seed):
    """A cheap repeatable value in [0, 1)."""
    n = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65536.0


def carpet(x, y):
    # Deep red with a gold diamond pattern.
    d = (abs((x % 32) - 16) + abs((y % 32) - 16))
    base = (110, 20, 35) if d > 3 else (200, 150, 60)
    k = 0.85 + 0.3 * noise(x, y, 1)
    return tuple(c * k for c in base)


def wallpaper(x, y):
    # Dark teal with lighter stripes and a wooden skirting band at the bottom.
    if y > 110:
        k = 0.8 + 0.2 * noise(x // 4, y, 2)
        return (120 * k, 75 * k, 40 * k)
    stripe = (x % 16) < 3
    base = (60, 140, 150) if stripe else (25, 70, 95)
    k = 0.9 + 0.15 * noise(x, y, 3)
    return tuple(c * k for c in base)


def ceiling(x, y):
    # Night-sky panels with small round lights.
    cx, cy = x % 32 - 16, y % 32 - 16
    r = math.hypot(cx, cy)
    if r < 4:
        return (255, 240, 200)
    glow = max(0.0, 1.0 - r / 14.0)
    return (20 + 90 * glow, 20 + 80 * glow, 45 + 60 * glow)


def wood(x, y):
    # Warm planks.
    plank = (y // 16) % 2
    grain = 0.88 + 0.12 * math.sin(x * 0.12 + 2.5 * math.sin(y * 0.2) + noise(0, y // 16, 4) * 6.0)
    base = (150, 95, 50) if plank else (130, 80, 40)
    seam = 0.6 if y % 16 == 0 else 1.0
    return tuple(c * grain * seam for c in base)


def screen(x, y):
    # The stage screen: a bright gradient with a row of music notes.
    t = x / 255.0
    r, g, b = 40 + 200 * t, 60 + 60 * (1 - t), 200 - 120 * t
    cx, cy = x % 32 - 16, y - 40
    if cy * cy + (cx + 4) * (cx + 4) < 30 or (cx == 0 and -22 < cy < 0):
        return (255, 255, 255)
    return (r, g, b)


def grille(x, y):
    # Speaker fronts: black mesh with a grey cone.
    r = math.hypot(x % 64 - 32, y % 64 - 32)
    if r < 22:
        return (90 - 2 * r, 90 - 2 * r, 95 - 2 * r)
    dot = ((x // 2) + (y // 2)) % 2
    return (30, 30, 34) if dot else (15, 15, 18)


def leather(x, y):
    # Purple sofas.
    k = 0.85 + 0.25 * noise(x // 2, y // 2, 5)
    return (100 * k, 40 * k, 120 * k)


TEXTURES = [
    ("floor.png", 128, 128, carpet),
    ("wall.png", 128, 128, wallpaper),
    ("ceiling.png", 128, 128, ceiling),
    ("stage.png", 128, 128, wood),
    ("screen.png", 256, 128, screen),
    ("speaker.png", 64, 64, grille),
    ("sofa.png", 64, 64, leather),
]


# --- the model -----------------------------------------------------------------

class Model:
    def __init__(self):
        self.positions = []
        self.normals = []
        self.uvs = []
        self.faces = []   # (a, b, c, material)
        self.materials = []

    def material(self, name):
        if name not in self.materials:
            self.materials.append(name)
        return self.materials.index(name)

    def quad(self, corners, normal, material, repeat=(1.0, 1.0)):
        """corners: four points in order round the quad."""
        m = self.material(material)
        base = len(self.positions)
        ru, rv = repeat
        for p, uv in zip(corners, [(0, rv), (ru, rv), (ru, 0), (0, 0)]):
            self.positions.append(p)
            self.normals.append(normal)
            self.uvs.append(uv)
        self.faces.append((base, base + 1, base + 2, m))
        self.faces.append((base, base + 2, base + 3, m))

    def box(self, lo, hi, material, repeat=(1.0, 1.0), skip=()):
        (x0, y0, z0), (x1, y1, z1) = lo, hi
        sides = {
            "front": ([(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)], (0, 0, -1)),
            "back": ([(x1, y0, z1), (x0, y0, z1), (x0, y1, z1), (x1, y1, z1)], (0, 0, 1)),
            "left": ([(x0, y0, z1), (x0, y0, z0), (x0, y1, z0), (x0, y1, z1)], (-1, 0, 0)),
            "right": ([(x1, y0, z0), (x1, y0, z1), (x1, y1, z1), (x1, y1, z0)], (1, 0, 0)),
            "top": ([(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], (0, 1, 0)),
            "bottom": ([(x0, y0, z1), (x1, y0, z1), (x1, y0, z0), (x0, y0, z0)], (0, -1, 0)),
        }
        for name, (corners, normal) in sides.items():
            if name not in skip:
                self.quad(corners, normal, material, repeat)


def build_room():
    m = Model()
    s, lo, hi = 10.0, -1.5, 5.0
    # Floor, ceiling and walls face into the room.
    m.quad([(-s, lo, -s), (s, lo, -s), (s, lo, s), (-s, lo, s)], (0, 1, 0), "floor.png", (5, 5))
    m.quad([(-s, hi, s), (s, hi, s), (s, hi, -s), (-s, hi, -s)], (0, -1, 0), "ceiling.png", (5, 5))
    m.quad([(-s, lo, s), (s, lo, s), (s, hi, s), (-s, hi, s)], (0, 0, -1), "wall.png", (6, 1))
    m.quad([(s, lo, -s), (-s, lo, -s), (-s, hi, -s), (s, hi, -s)], (0, 0, 1), "wall.png", (6, 1))
    m.quad([(-s, lo, -s), (-s, lo, s), (-s, hi, s), (-s, hi, -s)], (1, 0, 0), "wall.png", (6, 1))
    m.quad([(s, lo, s), (s, lo, -s), (s, hi, -s), (s, hi, s)], (-1, 0, 0), "wall.png", (6, 1))
    # The stage along the far wall, its screen and two speakers.
    m.box((-6.0, lo, 6.5), (6.0, -0.9, s), "stage.png", (4, 1), skip=("bottom",))
    m.quad([(-4.5, 0.2, 9.9), (4.5, 0.2, 9.9), (4.5, 4.2, 9.9), (-4.5, 4.2, 9.9)], (0, 0, -1), "screen.png")
    for x in (-5.6, 4.4):
        m.box((x, -0.9, 7.5), (x + 1.2, 1.6, 8.7), "speaker.png", skip=("bottom",))
    # A sofa on each side wall and a low table in the middle.
    for x0, x1 in ((-9.9, -8.3), (8.3, 9.9)):
        m.box((x0, lo, -6.0), (x1, -0.8, 4.0), "sofa.png", (1, 4), skip=("bottom",))
        back = (x0, -0.8, -6.0) if x0 < 0 else (x1 - 0.5, -0.8, -6.0)
        m.box(back, (back[0] + 0.5, 0.4, 4.0), "sofa.png", (1, 4), skip=("bottom",))
    m.box((-2.0, lo, -1.2), (2.0, -1.0, 1.2), "stage.png", (2, 1), skip=("bottom",))
    return m


def number(v):
    return ("%.4f" % v).rstrip("0").rstrip(".") if v != int(v) else "%d.0" % int(v)


def write_x(path, m):
    out = ["xof 0303txt 0032", ""]
    for name in m.materials:
        ident = os.path.splitext(name)[0].capitalize()
        out += [
            "Material %s {" % ident,
            " 1.0;1.0;1.0;1.0;;",
            " 0.0;",
            " 0.0;0.0;0.0;;",
            " 0.0;0.0;0.0;;",
            ' TextureFilename { "%s"; }' % name,
            "}",
        ]
    out += ["", "Frame Room {", " FrameTransformMatrix {",
            "  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;", " }", " Mesh RoomMesh {"]

    def vec_list(items, fmt):
        lines = ["  %d;" % len(items)]
        for i, item in enumerate(items):
            lines.append("  " + fmt(item) + ("," if i + 1 < len(items) else ";"))
        return lines

    def vec3(p):
        return "%s;%s;%s;" % tuple(number(c) for c in p)

    def face(f):
        return "3;%d,%d,%d;" % f[:3]

    out += vec_list(m.positions, vec3)
    out += vec_list(m.faces, face)
    out += ["  MeshNormals {"]
    out += ["  " + line for line in vec_list(m.normals, vec3)]
    # A normal per vertex: the normals' faces are the mesh's faces.
    out += ["  " + line for line in vec_list(m.faces, face)]
    out += ["  }", "  MeshTextureCoords {"]
    out += ["  " + line for line in vec_list(m.uvs, lambda uv: "%s;%s;" % (number(uv[0]), number(uv[1])))]
    out += ["  }", "  MeshMaterialList {", "   %d;" % len(m.materials), "   %d;" % len(m.faces)]
    for i, f in enumerate(m.faces):
        out.append("   %d%s" % (f[3], "," if i + 1 < len(m.faces) else ";"))
    for name in m.materials:
        out.append("   { %s }" % os.path.splitext(name)[0].capitalize())
    out += ["  }", " }", "}", ""]
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: make_room.py OUT_FOLDER\n")
        return 2
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, w, h, pixel in TEXTURES:
        write_png(os.path.join(folder, name), w, h, pixel)
    write_x(os.path.join(folder, "room.x"), build_room())
    shutil.copyfile(os.path.join(HERE, "room", "CustomUI.fx"), os.path.join(folder, "CustomUI.fx"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
