#!/usr/bin/env python3
"""Golden tables of the march cube's clock twists and of the camera rig.

An independent second writing, kept beside the table it made and not run by
the test suite: `python3 march_rig_reference.py` writes march_rig_golden.txt
in this folder. Float work is rounded to 32 bits after every operation, as
the stage logic computes it.
"""
import math
import os

# The shared seeded hashing and 32-bit rounding, written once for both tables.
from scene_logic_reference import M64, STEP, f32, keyed_hash, splitmix64, unit_float


def draw(s, n):
    return splitmix64((s + (n - 1) * STEP) & M64)


# ---- The cube -------------------------------------------------------------

QUARTER = [
    [[1, 0, 0], [0, 0, -1], [0, 1, 0]],
    [[0, 0, 1], [0, 1, 0], [-1, 0, 0]],
    [[0, -1, 0], [1, 0, 0], [0, 0, 1]],
]
IDENTITY = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]


def matmul(a, b):
    return [[sum(a[r][k] * b[k][c] for k in range(3)) for c in range(3)] for r in range(3)]


def matvec(a, v):
    return [sum(a[r][k] * v[k] for k in range(3)) for r in range(3)]


class Cube:
    def __init__(self, n):
        self.n = n
        self.pieces = list(range(n ** 3))
        self.orient = [IDENTITY for _ in range(n ** 3)]

    def apply(self, axis, lo, hi, turn):
        q = turn % 4
        if axis > 2 or q == 0:
            return
        r = IDENTITY
        for _ in range(q):
            r = matmul(QUARTER[axis], r)
        n = self.n
        pieces = list(self.pieces)
        orient = list(self.orient)
        for z in range(n):
            for y in range(n):
                for x in range(n):
                    p = x + n * (y + n * z)
                    if not lo <= (x, y, z)[axis] <= hi:
                        continue
                    c = matvec(r, [2 * x - (n - 1), 2 * y - (n - 1), 2 * z - (n - 1)])
                    to = [(v + n - 1) // 2 for v in c]
                    t = to[0] + n * (to[1] + n * to[2])
                    pieces[t] = self.pieces[p]
                    orient[t] = matmul(r, self.orient[p])
        self.pieces, self.orient = pieces, orient

    def code(self, p):
        o = self.orient[p]

        def column(c):
            for row in range(3):
                if o[row][c] != 0:
                    return 2 * row + (1 if o[row][c] > 0 else 0)
            return 0

        return 36 * self.pieces[p] + 6 * column(0) + column(1)


def random_turn(h, n, turns=1):
    layer = (h >> 8) % n
    return (h % 3, layer, layer, -turns if (h >> 20) & 1 else turns)


def clock_twists(seed, n, count):
    cube = Cube(n)
    twists = []
    for k in range(1, count + 1):
        move = random_turn(keyed_hash(seed, k), n)
        twists.append((k,) + move)
        cube.apply(*move)
    return twists, [cube.code(p) for p in range(n ** 3)]


# ---- The camera rig -------------------------------------------------------

PI = f32(math.pi)
DEGREE = f32(PI / f32(180.0))


def sin(x):
    return f32(math.sin(x))


def cos(x):
    return f32(math.cos(x))


def mul(*xs):
    r = f32(xs[0])
    for x in xs[1:]:
        r = f32(r * f32(x))
    return r


def add(*xs):
    r = f32(xs[0])
    for x in xs[1:]:
        r = f32(r + f32(x))
    return r


def sub(a, b):
    return f32(f32(a) - f32(b))


def clamp01(x):
    return min(max(x, 0.0), 1.0)


def eased(ease, p):
    if ease == "linear":
        return p
    if ease == "smooth":
        return mul(p, p, sub(3.0, mul(2.0, p)))
    if ease == "cinematic":
        return mul(p, p, p, add(sub(mul(6.0, p, p), mul(15.0, p)), 10.0))
    return 1.0 if p >= 1.0 else sub(1.0, f32(2.0 ** f32(-10.0 * p)))


def wobble(seed, n):
    s = keyed_hash(seed ^ 0x52494721, n)
    return [sub(mul(2.0, unit_float(draw(s, i))), 1.0) for i in (1, 2, 3)]


def drivers(cam, seed, time, beat):
    if cam["move_beats"] <= 0:
        h = mul(cam["speed"], time)
        return h, sin(mul(0.83, h)), sin(add(mul(0.61, h), 1.3)), sin(add(mul(0.47, h), 2.1))
    q = f32(max(beat, 0.0) / cam["move_beats"])
    k = math.floor(q)
    p = eased(cam["ease"], clamp01(sub(q, float(k))))
    a, b = wobble(seed, k), wobble(seed, k + 1)
    lerp = [add(a[i], mul(sub(b[i], a[i]), p)) for i in range(3)]
    return add(float(k), p), lerp[0], lerp[1], lerp[2]


def noise(seed, t):
    s = seed ^ 0x48414E44
    freq = (1.0, 1.7, 2.89)
    weight = (1.0, 0.5, f32(1.0 / 3.0))
    out = []
    for i in range(3):
        total = 0.0
        for j in (1, 2, 3):
            rate = add(0.15, mul(0.25, unit_float(draw(s, 6 * i + 2 * j - 1))))
            phase = unit_float(draw(s, 6 * i + 2 * j))
            total = add(total, mul(weight[j - 1], sin(mul(2.0, PI, add(mul(rate, freq[j - 1], t), phase)))))
        out.append(f32(total / f32(1.8)))
    return out


def pose(cam, seed, time, beat):
    tx, ty, tz = cam["target"]
    h, g, h0, h1 = drivers(cam, seed, time, beat)
    cut = cam["move_beats"] > 0
    mode = cam["mode"]
    if mode == "orbit":
        angle = mul(h, cam["speed"], cam["move_beats"], 0.5) if cut else mul(cam["speed"], time)
        c = 1.0 if cut else 0.0
        r = mul(add(1.0, mul(0.08, h0, c)), cam["distance"])
        return ([add(tx, mul(sin(angle), r)), add(ty, cam["height"], mul(0.3, h1, c)), add(tz, mul(cos(angle), r))],
                [tx, ty, tz])
    if mode == "static":
        return [tx, add(ty, cam["height"]), add(tz, cam["distance"])], [tx, ty, tz]
    if mode == "crane":
        d = mul(cam["distance"], add(1.0, mul(0.15, h1)))
        up = mul(cam["travel"], add(0.5, mul(0.5, h0)))
        return ([add(tx, mul(d, sin(mul(0.6, g)))), add(ty, cam["height"], up), add(tz, mul(d, cos(mul(0.6, g))))],
                [tx, add(ty, mul(0.25, up)), tz])
    if mode == "dolly":
        side = mul(0.5, cam["travel"], g)
        return ([add(tx, side), add(ty, cam["height"], mul(0.1, cam["travel"], h1)),
                 add(tz, mul(add(0.85, mul(0.2, h0)), cam["distance"]))], [add(tx, mul(0.35, side)), ty, tz])
    if mode == "handheld":
        nx, ny, nz = noise(seed, time)
        r = mul(add(1.0, mul(0.1, h0)), cam["distance"])
        a = mul(0.03, max(cam["distance"], 1.0))
        return ([add(tx, mul(sin(mul(0.25, g)), r), mul(a, nx)), add(ty, cam["height"], mul(0.15, h1), mul(a, ny)),
                 add(tz, mul(cos(mul(0.25, g)), r), mul(a, nz))],
                [add(tx, mul(0.4, a, ny)), add(ty, mul(0.4, a, nz)), tz])
    length = max(cam["distance"], 0.1)
    tp = mul(f32(math.tan(mul(min(max(cam["pitch"], -80.0), 80.0), DEGREE))), length)
    if cam["forward"] == 0 and cam["push"] == 0:
        nx, ny, nz = noise(seed, mul(time, max(cam["speed"], 0.01), 4.0))
        return ([add(tx, mul(0.3, nx)), add(ty, cam["height"], mul(0.15, ny)), tz],
                [add(tx, mul(1.2, nx)), add(ty, cam["height"], mul(0.4, ny), tp), sub(tz, cam["distance"])])
    b = max(beat, 0.0)
    whole = float(math.floor(b))
    ease_out = sub(1.0, f32(2.0 ** mul(-10.0, min(f32(sub(b, whole) / f32(0.3)), 1.0))))
    run = add(mul(add(f32(ease_out / 0.9990234375), whole), cam["push"]), mul(cam["forward"], b))
    return ([tx, add(ty, cam["height"]), sub(tz, run)], [tx, add(ty, cam["height"], tp), sub(sub(tz, run), length)])


MODES = ["orbit", "fly", "static", "crane", "dolly", "handheld"]
POINTS = [
    (1, 0.0, 0.0), (1, 2.5, 5.25), (42, 10.0, 17.9), (42, 33.3, 63.99), (7, 100.0, 160.5),
    (0xDEADBEEF, 0.1, 8.0), (0xFFFFFFFFFFFFFFFF, 61.7, 103.3), (3, 5.0, -2.0), (99, 250.25, 417.1),
    (12345, 1.75, 2.9), ((1 << 40) + 5, 18.0, 30.0), (5, 900.0, 1500.5),
]


def camera(mode, cut):
    cam = dict(mode=mode, target=[0.5, 1.0, -2.0], distance=8.0, height=1.5, speed=0.2, travel=3.0, pitch=20.0,
               move_beats=8.0 if cut else 0.0, ease="smooth", forward=0.0, push=0.0)
    if mode == "fly" and cut:
        cam.update(forward=0.5, push=1.0)
    return {k: ([f32(x) for x in v] if isinstance(v, list) else (f32(v) if isinstance(v, float) else v))
            for k, v in cam.items()}


def text(x):
    return repr(f32(x))


def main():
    out = ["# Written by march_rig_reference.py: clock twists (k axis layer turn) on a 4-cube and the cube codes",
           "# after them; rig poses (mode cut seed time beat position target); rig noise (seed time nx ny nz)."]
    for seed in (1, 42):
        twists, codes = clock_twists(seed, 4, 32)
        out.append(f"case clock-seed-{seed} ")
        out += [f"twist {k} {axis} {lo} {turn}" for k, axis, lo, hi, turn in twists]
        out.append("codes " + " ".join(str(c) for c in codes))
    out.append("case poses ")
    for mode in MODES:
        for cut in (0, 1):
            cam = camera(mode, cut)
            for seed, time, beat in POINTS:
                p, t = pose(cam, seed, f32(time), f32(beat))
                out.append(f"pose {mode} {cut} {seed:x} {text(time)} {text(beat)} " + " ".join(text(v) for v in p + t))
    out.append("case noise ")
    for seed, time, _ in POINTS:
        out.append(f"noise {seed:x} {text(time)} " + " ".join(text(v) for v in noise(seed, f32(time))))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "march_rig_golden.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
