#!/usr/bin/env python3
"""Makes the fixture fonts of the render_text tests (run once; the fonts are
committed, so the tests never need fontTools, Debian's python3-fonttools)."""
import struct
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables.DefaultTable import DefaultTable

HERE = Path(__file__).parent / "fonts"
ORDER = [".notdef", "space", "A", "V", "O", "H"]
A, V = 2, 3


def rect(pen, x0, y0, x1, y1):
    # Clockwise, as TrueType winds outer contours.
    pen.moveTo((x0, y0)); pen.lineTo((x0, y1)); pen.lineTo((x1, y1)); pen.lineTo((x1, y0)); pen.closePath()


def glyphs():
    out = {}
    for name in ORDER:
        pen = TTGlyphPen(None)
        if name == "A":          # a square
            rect(pen, 0, 0, 600, 600)
        elif name == "V":        # a square with a square hole
            rect(pen, 0, 0, 600, 600)
            pen.moveTo((150, 150)); pen.lineTo((450, 150)); pen.lineTo((450, 450)); pen.lineTo((150, 450)); pen.closePath()
        elif name == "O":        # two overlapping outer squares
            rect(pen, 0, 0, 400, 400)
            rect(pen, 200, 200, 600, 600)
        out[name] = pen.glyph()
    return out


def kern_v0():
    """Version 0: a format 0 subtable (A V -80), then a format 2 subtable (V A -40)."""
    pairs = struct.pack(">HHHH", 1, 6, 0, 0) + struct.pack(">HHh", A, V, -80)
    f0 = struct.pack(">HHH", 0, 6 + len(pairs), 0x0001) + pairs
    # Format 2: header 6 + 8 bytes, left class table at 14, right at 20, array at 26.
    left = struct.pack(">HHH", V, 1, 26)     # V's row starts at the array
    right = struct.pack(">HHH", A, 1, 0)     # A is column 0
    body = struct.pack(">HHHH", 2, 14, 20, 26) + left + right + struct.pack(">h", -40)
    f2 = struct.pack(">HHH", 0, 6 + len(body), 0x0201) + body
    return struct.pack(">HH", 0, 2) + f0 + f2


def kern_v1():
    """Version 1 with one format 3 subtable: A V -120."""
    glyph_count = len(ORDER)
    values = struct.pack(">hh", 0, -120)
    left = bytes([0, 0, 1, 0, 0, 0])   # A in left class 1
    right = bytes([0, 0, 0, 1, 0, 0])  # V in right class 1
    index = bytes([0, 0, 0, 1])        # (1, 1) -> value 1
    body = struct.pack(">HBBBB", glyph_count, 2, 2, 2, 0) + values + left + right + index
    sub = struct.pack(">IHH", 8 + len(body), 0x0003, 0) + body
    return struct.pack(">II", 0x00010000, 1) + sub


def build(file, family, weight=400, style="Regular", fs_selection=0x40, os2=True, kern=None, mac_only=False):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap({0x20: "space", ord("A"): "A", ord("V"): "V", ord("O"): "O", ord("H"): "H"})
    fb.setupGlyf(glyphs())
    fb.setupHorizontalMetrics({n: (250 if n == "space" else 700, 0) for n in ORDER})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": style}, windows=not mac_only, mac=mac_only)
    fb.setupOS2(version=4, usWeightClass=weight, fsSelection=fs_selection, sCapHeight=700, sxHeight=500)
    fb.setupPost()
    if not os2:
        del fb.font["OS/2"]
    if kern:
        table = DefaultTable("kern")
        table.data = kern
        fb.font["kern"] = table
    path = HERE / file
    fb.save(str(path))
    return path.read_bytes()


def build_cff(file, family):
    """The same glyphs as CFF outlines, wound the other way (outer contours counter-clockwise)."""
    fb = FontBuilder(1000, isTTF=False)
    fb.setupGlyphOrder(ORDER)
    fb.setupCharacterMap({0x20: "space", ord("A"): "A", ord("V"): "V", ord("O"): "O", ord("H"): "H"})
    strings = {}
    for name, glyph in glyphs().items():
        pen = T2CharStringPen(250 if name == "space" else 700, None)
        if name in ("A", "V", "O"):
            rects = {"A": [(0, 0, 600, 600)], "V": [(0, 0, 600, 600)], "O": [(0, 0, 400, 400), (200, 200, 600, 600)]}
            for x0, y0, x1, y1 in rects[name]:
                pen.moveTo((x0, y0)); pen.lineTo((x1, y0)); pen.lineTo((x1, y1)); pen.lineTo((x0, y1)); pen.closePath()
            if name == "V":
                pen.moveTo((150, 150)); pen.lineTo((150, 450)); pen.lineTo((450, 450)); pen.lineTo((450, 150)); pen.closePath()
        strings[name] = pen.getCharString()
    fb.setupCFF(family.replace(" ", ""), {"FullName": family}, strings, {})
    fb.setupHorizontalMetrics({n: (250 if n == "space" else 700, 0) for n in ORDER})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(version=4, usWeightClass=400, fsSelection=0x40, sCapHeight=700)
    fb.setupPost()
    fb.save(str(HERE / file))


def collection(face, claimed):
    """A collection header claiming `claimed` faces, all the same face."""
    start = 12 + 4 * claimed
    tables = struct.unpack(">H", face[4:6])[0]
    out = bytearray(face)
    for i in range(tables):
        at = 12 + 16 * i + 8
        struct.pack_into(">I", out, at, struct.unpack(">I", face[at:at + 4])[0] + start)
    return b"ttcf" + struct.pack(">II", 0x00010000, claimed) + struct.pack(">I", start) * claimed + bytes(out)


HERE.mkdir(exist_ok=True)
build("fixture-regular.ttf", "Fixture Sans", 400, kern=kern_v0())
build("fixture-bold.TTF", "Fixture Sans", 700, "Bold")
build("pair-light.ttf", "Fixture Pair", 300, "Light")
build("pair-italic.ttf", "Fixture Pair", 400, "Italic", fs_selection=0x01)
build("oblique.ttf", "Fixture Oblique", 400, "Oblique", fs_selection=0x200)
build("apple-kern.otf", "Fixture Apple", 400, kern=kern_v1())
build_cff("cff.otf", "Fixture Cff")
build("no-os2.ttf", "Fixture Bare", os2=False)
build("mac-names.ttf", "Fixture Mac", mac_only=True)
many = build("many.ttf", "Fixture Many")
(HERE / "many.ttf").unlink()
(HERE / "many.ttc").write_bytes(collection(many, 100))
for ext in ("woff", "woff2", "dfont"):
    (HERE / f"skipped.{ext}").write_bytes((HERE / "oblique.ttf").read_bytes())
