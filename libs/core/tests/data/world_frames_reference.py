#!/usr/bin/env python3
"""Golden tables of the world effect scheduler and the prism and tunnel frames.

An independent second writing of the scheduler, `fx_gain`, `stepped` and the
two frame functions, kept beside the tables it made and not run by the test
suite: `python3 world_frames_reference.py` writes world_frames_golden.txt in
this folder. Float work is rounded to 32 bits after every operation.
"""
import math
import os

from scene_logic_reference import M64, STEP, f32, keyed_hash, splitmix64, unit_float

PRISM = ["shatter", "wave", "lens", "steps", "mirror", "depth_flip"]
TUNNEL = ["fold", "twist", "scale", "kaleid", "zoom", "reverse", "depth_flip"]
TWO_PI = f32(2.0 * f32(math.pi))


def clamp(x, lo, hi):
    return min(max(x, lo), hi)


def unit(x):
    """0..1, NaN as 0."""
    return 0.0 if x != x else min(max(x, 0.0), 1.0)


def smooth(x):
    c = unit(x)
    return f32(f32(c * c) * f32(3.0 - f32(2.0 * c)))


def fmax(a, b):
    if a != a:
        return b
    if b != b:
        return a
    return max(a, b)


def fmin(a, b):
    if a != a:
        return b
    if b != b:
        return a
    return min(a, b)


def round_away(x):
    return float(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)


def schedule(**changes):
    fx = dict(enabled=True, first=4.0, long=0.4, rest=0.25, pair=0.35, cooldown=[8.0, 16.0], ease_beats=1.5, off=[],
              seed=0)
    fx.update(changes)
    return fx


class Scheduler:
    def __init__(self, pass_seed, fx):
        self.seed = keyed_hash(pass_seed, keyed_hash(fx["seed"], 0x5EEDF00D))
        self.reset(fx)

    def reset(self, fx):
        self.active = [None, None]
        self.rng = self.seed
        self.ready = [0.0] * 16
        self.start = 0.0
        self.end = f32(math.ceil(f32(fmax(fx["first"], 0.0) / 4.0)) * 4.0)

    def advance(self, fx, names, t):
        if t < self.start:
            self.reset(fx)
        if t < 0 or not fx["enabled"]:
            return [None, None]
        long_ = unit(fx["long"])
        rest = unit(fx["rest"])
        pair = unit(fx["pair"])
        lo = fmax(fx["cooldown"][0], 4.0)
        hi = fmax(fx["cooldown"][1], 4.0)
        cmin = min(lo, hi)
        cspan = f32(max(lo, hi) - cmin)
        n = min(len(names), 16)
        laid = 0
        while t >= self.end and laid < 100000:
            laid += 1
            s = self.rng

            def draw(k):
                return splitmix64((s + (k - 1) * STEP) & M64)

            c = self.end
            length = 8.0 if long_ > unit_float(draw(1)) else 4.0
            self.start = c
            self.end = f32(c + length)
            self.active = [None, None]
            if rest > unit_float(draw(2)):
                self.rng = (s + 2 * STEP) & M64
                continue
            wanted_pair = pair > unit_float(draw(3))
            taken = 3
            for slot, (pick_k, cool_k) in enumerate([(4, 5), (6, 7)]):
                if slot == 1 and not wanted_pair:
                    break
                eligible = [j for j in range(n)
                            if c >= self.ready[j] and names[j] not in fx["off"]
                            and all(a is None or a[0] != j for a in self.active)]
                if not eligible:
                    break
                effect = eligible[draw(pick_k) % len(eligible)]
                self.active[slot] = (effect, c, length)
                x = round_away(f32(f32(f32(unit_float(draw(cool_k)) * cspan) + cmin) / 4.0))
                self.ready[effect] = f32(self.end + f32(4.0 * max(x, 1.0)))
                taken = cool_k
            self.rng = (s + taken * STEP) & M64
        if t >= self.start:
            return list(self.active)
        return [None, None]


def fx_gain(active, effect, beat, ease):
    e = fmax(ease, f32(0.0001))
    g = 0.0
    for a in active:
        if a is None or a[0] != effect:
            continue
        start, bars = a[1], a[2]
        frm = f32(beat - f32(4.0 * start))
        to = f32(f32(4.0 * f32(start + bars)) - beat)
        g = max(g, min(smooth(f32(frm / e)), smooth(f32(to / e))))
    return g


def step_number(x):
    if x != x:
        return 0
    if x < -1e9:
        return -1000000000
    if x >= 2.0 ** 63:
        return 2 ** 63 - 1
    return int(x)


def step_draw(seed, salt, step):
    m = step_number(step) & M64
    return unit_float(keyed_hash(keyed_hash(seed, keyed_hash(salt, m)), 0))


def stepped(seed, salt, t, step, ease):
    x = f32(t / fmax(step, 0.25))
    k = float(math.floor(x))
    w = smooth(f32(f32(x - k) / min(fmax(ease, 0.05), 1.0)))
    before = f32(f32(2.0 * step_draw(seed, salt, f32(k - 1.0))) - 1.0)
    now = f32(f32(2.0 * step_draw(seed, salt, k)) - 1.0)
    return f32(before + f32(f32(now - before) * w))


def two_beat(seed, salt, choices, beat):
    q = f32(beat / 2.0)
    k = float(math.floor(q))

    def option(step):
        return min(int(math.floor(f32(choices * step_draw(seed, salt, step)))), choices - 1)

    return option(f32(k - 1.0)), option(k), smooth(f32(4.0 * f32(q - k)))


def intro(bars, beat):
    return smooth(f32(beat / f32(fmax(bars, 2.0) * 4.0)))


PRISM_SHAPES = [[7.0, 0.35, 0.35, 3.0], [2.6, 0.45, 0.8, 2.0], [0.25, 0.5, 0.15, 5.0], [5.0, 0.6, 0.05, 1.5]]
FOLDS = [2, 4, 6, 8]


def prism_frame(field, seed, active, beat):
    m = keyed_hash(seed, keyed_hash(field["seed"], 0x9E15A1))
    e = field["ease_beats"]

    def g(k):
        return fx_gain(active, k, beat, e)

    shape = [f32(v) for v in PRISM_SHAPES[min(field["look"], 3)]]
    if g(4) > 0:
        a, b, blend = two_beat(m, 71, 4, beat)
        mirror = (FOLDS[a], FOLDS[b], blend, g(4))
    else:
        mirror = (2, 2, 0.0, 0.0)
    shatter = f32(abs(stepped(m, 51, beat, 1.0, 0.25)) * g(0))
    steps = f32(f32(f32(g(3) * f32(0.45)) * stepped(m, 61, beat, 1.0, 0.2)))
    return (shape + list(mirror) +
            [shatter, g(1), g(2), steps, g(5), f32(f32(field["spin"]) * beat), f32(f32(field["speed"]) * beat),
             unit(field["presence"]), intro(field["intro_bars"], beat)])


TUNNEL_LOOKS = [(6, 0.45, 1.7, 0.06), (8, 0.75, 1.55, 0.12), (16, 0.3, 1.9, 0.0), (12, 1.05, 1.6, -0.09)]
SIDES = [4, 6, 8, 12, 16]


def tunnel_frame(tunnel, seed, active, beat):
    m = keyed_hash(seed, keyed_hash(tunnel["seed"], 0x7A7E11))
    r = f32(beat / 4.0)
    e = tunnel["ease_beats"]

    def g(k):
        return fx_gain(active, k, beat, e)

    sides, fold, ratio, twist = TUNNEL_LOOKS[min(tunnel["look"], 3)]
    fold, ratio, twist = f32(fold), f32(ratio), f32(twist)
    if g(3) > 0.5:
        a, b, blend = two_beat(m, 11, 5, beat)
        s_from, s_to = SIDES[a], SIDES[b]
    else:
        s_from = s_to = sides
        blend = 0.0
    spin_rate = f32(tunnel["spin"])
    spin = f32(spin_rate * beat)
    zoom = 0.0
    for a in active:
        if a is None:
            continue
        effect, start, bars = a
        p = unit(f32(f32(r - start) / bars))
        if effect == 5:
            gain = f32(f32(f32(f32(f32(4.0 * bars) * f32(2.5 * spin_rate)) / TWO_PI)
                           * f32(f32(math.cos(f32(TWO_PI * p))) - 1.0)))
            spin = f32(spin + gain)
        if effect == 4:
            z = f32(f32(f32(p - f32(f32(math.sin(f32(TWO_PI * p))) / TWO_PI)) * 2.0) * f32(math.log(ratio)))
            zoom = max(zoom, z)
    n = max(min(s_from, s_to), 4)
    counter = unit(f32(tunnel["counter"])) if n > 4 else 0.0
    limit = f32(f32(1.0995574) / n)
    twist = clamp(f32(twist + f32(f32(g(1) * 0.25) * stepped(m, 31, beat, 2.0, 0.3))), -limit, limit)
    fold = f32(fold + f32(f32(g(0) * f32(0.6)) * stepped(m, 21, beat, 1.0, 0.25)))
    scale = f32(f32(g(2) * f32(0.22)) * stepped(m, 41, beat, 1.0, 0.2))
    return [s_from, s_to, blend, fold, ratio, twist, counter, scale, spin, zoom, g(6),
            f32(f32(tunnel["speed"]) * beat), unit(tunnel["presence"]), intro(tunnel["intro_bars"], beat)]


def slot_text(a):
    return "-" if a is None else "%d:%s:%s" % (a[0], fmt(a[1]), fmt(a[2]))


def fmt(x):
    return repr(x) if isinstance(x, int) else "%.9g" % x


SCHEDULES = {
    "default": schedule(),
    "changed": schedule(first=6.0, long=0.7, rest=0.1, pair=0.6, cooldown=[12.0, 5.0], off=["wave", "zoom"],
                        seed=7),
}

# Slots for the frame tables: each effect alone over bars 4..12, a pair over
# bars 2..6 and nothing.
def frame_slots(count):
    slots = [("none", [None, None])]
    for effect in range(count):
        slots.append(("fx%d" % effect, [(effect, 4.0, 8.0), None]))
    slots.append(("pair", [(count - 1, 2.0, 4.0), (1, 2.0, 4.0)]))
    return slots


BEATS = [0.0, 3.7, 8.0, 12.5, 16.0, 16.75, 17.3, 20.0, 22.1, 24.0, 25.99, 31.25, 32.0, 37.5, 40.0, 45.2, 47.9, 48.0,
         61.0, 1000.3]


def main():
    out = []
    for names_key, names in (("prism", PRISM), ("tunnel", TUNNEL)):
        for seed in (1, 99):
            for fx_key, fx in SCHEDULES.items():
                out.append("case sched-%s-%d-%s scheduler, one call a bar" % (names_key, seed, fx_key))
                sch = Scheduler(seed, fx)
                for bar in range(257):
                    a = sch.advance(fx, names, float(bar))
                    out.append("%d %s %s" % (bar, slot_text(a[0]), slot_text(a[1])))
    field = dict(seed=3, look=1, ease_beats=1.5, spin=0.04, speed=0.5, presence=1.0, intro_bars=2.0)
    tunnel = dict(seed=3, look=0, ease_beats=1.5, spin=0.05, speed=0.6, counter=0.6, presence=1.0, intro_bars=2.0)
    for seed in (1, 7777):
        for slots_key, slots in frame_slots(6):
            out.append("case prism-%d-%s prism frames" % (seed, slots_key))
            for beat in BEATS:
                out.append(fmt(beat) + " " + " ".join(fmt(v) for v in prism_frame(field, seed, slots, beat)))
        for slots_key, slots in frame_slots(7):
            out.append("case tunnel-%d-%s tunnel frames" % (seed, slots_key))
            for beat in BEATS:
                out.append(fmt(beat) + " " + " ".join(fmt(v) for v in tunnel_frame(tunnel, seed, slots, beat)))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "world_frames_golden.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
