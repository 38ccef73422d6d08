#!/usr/bin/env python3
"""Golden tables of the runway's motion: the transformer's weight, the cable
links, the snapping steps and the music drives.

An independent second writing, kept beside the tables it made and not run by
the test suite: `python3 runway_motion_reference.py` writes
runway_motion_golden.txt in this folder. Float work is rounded to 32 bits
after every operation, as the stage logic computes it; sin, cos and exp are
rounded from double, so the test allows their last-place differences.
"""
import math
import os

from scene_logic_reference import M64, STEP, f32, keyed_hash, splitmix64, unit_float


def draw(h, n):
    return unit_float(splitmix64((h + (n - 1) * STEP) & M64))


def fmax(a, b):
    if math.isnan(a):
        return b
    if math.isnan(b):
        return a
    return max(a, b)


def fmin(a, b):
    if math.isnan(a):
        return b
    if math.isnan(b):
        return a
    return min(a, b)


def clamp(x, lo, hi):
    return fmin(fmax(x, lo), hi)


def mul(*xs):
    r = xs[0]
    for x in xs[1:]:
        r = f32(r * x)
    return r


def smoothstep(u):
    return mul(u, u, f32(3.0 - f32(2.0 * u)))


def round_half_away(x):
    return math.floor(x + 0.5) if x >= 0 else -math.floor(-x + 0.5)


def weight(t, key, beat):
    if beat < 0 or not t["enabled"]:
        return 0.0
    x = f32(beat / 4.0)
    phrase = fmax(t["phrase"], 1.0)
    first = fmax(t["first"], 0.0)
    ease = fmax(f32(t["ease_beats"] / 4.0), f32(0.05))
    a = clamp(t["bars"][0], 4.0, 8.0)
    b = clamp(t["bars"][1], 4.0, 8.0)
    lmin = fmin(a, b)
    lspan = f32(fmax(a, b) - lmin)
    c = fmax(t["cooldown"][0], 0.0)
    d = fmax(t["cooldown"][1], 0.0)
    gmin = fmin(c, d)
    gspan = f32(fmax(c, d) - gmin)
    h = keyed_hash(key, keyed_hash(t["seed"], 0x7A115F0E))
    n = 1
    start = f32(math.ceil(f32(first / phrase)) * phrase)
    for _ in range(100000):
        if start > x:
            return 0.0
        length = f32(round_half_away(f32(lmin + f32(draw(h, n) * lspan))))
        n += 1
        end = f32(start + length)
        if end > x:
            rise = smoothstep(clamp(f32(f32(x - start) / ease), 0.0, 1.0))
            fall = smoothstep(clamp(f32(f32(end - x) / ease), 0.0, 1.0))
            return fmin(rise, fall)
        gap = f32(gmin + f32(draw(h, n) * gspan))
        n += 1
        start = f32(math.ceil(f32(f32(end + gap) / phrase)) * phrase)
    return 0.0


def link(c, i, j, beat):
    f = keyed_hash(c["seed"], i + 1)
    ox = mul(f32(f32(2.0 * draw(f, 1)) - 1.0), c["area"][0])
    oy = mul(f32(f32(2.0 * draw(f, 2)) - 1.0), c["area"][1])
    oz = mul(f32(f32(2.0 * draw(f, 3)) - 1.0), c["area"][2])
    kx = f32(0.6 + mul(draw(f, 4), f32(0.79999995)))
    ky = f32(0.5 + mul(draw(f, 5), f32(0.79999995)))
    kz = f32(0.4 + mul(draw(f, 6), f32(0.8000001)))
    phase = mul(draw(f, 7), f32(6.2831855))
    e = f32(mul(f32(j), c["spacing"]) - mul(f32(c["links"]), 0.5, c["spacing"]))
    X = f32(mul(beat, c["speed"]) + phase)
    A = c["amplitude"]

    def point(s):
        x = f32(ox + mul(f32(1.4), A, f32(math.sin(f32(mul(kx, s, f32(0.35)) + X)))))
        y = f32(oy + mul(f32(0.6), A, f32(math.sin(f32(mul(ky, s, 0.5) + mul(f32(1.7), X))))))
        z = f32(f32(oz + s) + mul(0.5, A, f32(math.cos(f32(mul(kz, s, f32(0.3)) + mul(f32(0.8), X))))))
        return [x, y, z]

    p = point(e)
    q = point(f32(e + f32(0.05)))
    return p + [f32(q[k] - p[k]) for k in range(3)]


def step_pose(s, a, b, n):
    n = fmax(n, 0.0)
    n = M64 if n >= 2.0**64 else int(n)
    h = keyed_hash(a, keyed_hash((b + 1) & M64, n))
    if draw(h, 1) < f32(0.33):
        return [0.0, 0.0, 0.0]
    return [mul(f32(mul(draw(h, 2), f32(1.2)) - f32(0.2)), s["slide"]), mul(draw(h, 3), s["lift"]),
            mul(f32(f32(2.0 * draw(h, 4)) - 1.0), s["rotate"])]


def snap_pose(s, a, b, beat, w):
    if w <= 0:
        return [0.0, 0.0, 0.0]
    step = clamp(s["beats"], 0.5, 2.0)
    q = f32(fmax(beat, 0.0) / step)
    k = float(math.floor(q))
    phase = f32(q - math.trunc(q))
    prev = step_pose(s, a, b, f32(k - 1.0))
    cur = step_pose(s, a, b, k)
    u = clamp(f32(phase / f32(0.4)), 0.0, 1.0)
    v = f32(u - 1.0)
    o = fmax(s["overshoot"], 0.0)
    e = f32(f32(1.0 + mul(f32(o + 1.0), v, v, v)) + mul(o, v, v))
    return [mul(f32(prev[k2] + mul(f32(cur[k2] - prev[k2]), e)), w) for k2 in range(3)]


def drive(r, m):
    c01 = lambda x: clamp(x, 0.0, 1.0)
    b = f32(fmax(m["beat"], 0.0) / 4.0)
    p = f32(b - math.trunc(b))
    return [mul(c01(m["kick"]), r[0]), mul(c01(m["kick"]), r[1]), mul(c01(fmax(m["bass"], m["sub"])), r[2]),
            mul(c01(m["bass"]), r[3]), mul(c01(fmax(m["high"], m["air"])), r[4]),
            mul(c01(mul(f32(m["mid"] + f32(0.4)), m["onset"])), r[5]), mul(f32(math.exp(mul(-10.0, p))), r[6]),
            mul(c01(m["onset"]), r[7])]


def F(x):
    return f32(x)


TRANSFORMERS = [
    ("default", {"enabled": True, "phrase": 8.0, "first": 8.0, "bars": [4.0, 8.0], "cooldown": [8.0, 24.0],
                 "ease_beats": 4.0, "seed": 0}, [0, 7]),
    ("changed", {"enabled": True, "phrase": F(4.0), "first": F(3.5), "bars": [F(7.5), F(4.5)],
                 "cooldown": [F(2.0), F(0.0)], "ease_beats": F(1.5), "seed": 0xC0FFEE}, [1, 0xFFFFFFFFFFFFFFFF]),
]
CABLES = [
    ("default", {"links": 48, "spacing": F(0.28), "area": [14.0, 4.0, 40.0], "speed": F(0.05), "amplitude": 1.5,
                 "seed": 0}),
    ("changed", {"links": 47, "spacing": F(0.5), "area": [F(3.0), F(1.0), F(9.5)], "speed": F(0.3),
                 "amplitude": F(2.25), "seed": 42}),
]
SNAPS = [
    ("default", {"slide": F(1.2), "rotate": 14.0, "lift": F(0.6), "beats": 1.0, "overshoot": F(1.7)}, 3, 5),
    ("changed", {"slide": F(0.5), "rotate": F(30.0), "lift": F(2.0), "beats": F(0.75), "overshoot": F(-1.0)},
     0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF),
]
REACT = [F(x) for x in (0.6, 0.8, 0.2, 0.5, 0.7, 1.0, 0.5, 1.0)]
MUSIC = [  # beat, bass, mid, high, onset, kick, sub, air
    (0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0),
    (5.3, 0.4, 0.7, 0.2, 0.9, 0.3, 0.6, 0.8),
    (15.99, 1.3, 2.0, 0.1, 0.5, 1.7, 0.2, 0.05),
    (123.75, 0.05, -0.5, 0.9, 1.2, 0.8, 0.1, 0.95),
]


def words(xs):
    return " ".join(repr(float(x)) for x in xs)


def main():
    out = []
    for name, t, keys in TRANSFORMERS:
        for key in keys:
            out.append(f"case weight_{name}_{key} {key}")
            for q in range(0, 1024 * 4 + 1):
                w = weight(t, key, f32(q / 4.0))
                out.append(repr(float(w)))
    for name, c in CABLES:
        out.append(f"case link_{name} {c['seed']}")
        for beat in (0.0, 1.5):
            for i in range(4):
                for j in range(48):
                    out.append(f"{beat} {i} {j} " + words(link(c, i, j, beat)))
    for name, s, a, b in SNAPS:
        out.append(f"case snap_{name} {a} {b}")
        for q in range(0, 32 * 8):
            beat = f32(q / 8.0)
            out.append(f"{beat} " + words(snap_pose(s, a, b, beat, f32(0.75))))
    out.append("case drive default")
    for m in MUSIC:
        frame = dict(zip(["beat", "bass", "mid", "high", "onset", "kick", "sub", "air"], [f32(x) for x in m]))
        out.append(words(m) + " " + words(drive(REACT, frame)))
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "runway_motion_golden.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
