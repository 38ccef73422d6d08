#!/usr/bin/env python3
"""Golden tables of the world director's schedule and travel and of the face
worlds' palette blocks, palettes and breaks.

A second writing of these walks, kept beside the tables it made and not run
by the test suite: `python3 world_director_reference.py` writes
world_director_golden.txt in this folder. The hash helpers are those of
scene_logic_reference.py beside it. Float work is rounded to 32 bits
after every operation, as the stage logic computes it.
"""
import math
import os

from scene_logic_reference import M64, STEP, f32, keyed_hash, rotl32, splitmix64, unit_float

NEVER = 0xFFFFFFFF
NO_LOOK = M64
WORLD, FACE = 0, 1
CUT, VARIATION, TRANSFORM, FACE_ENTRY = 0, 1, 2, 3


def smoothstep(x):
    c = min(max(x, 0.0), 1.0)
    return f32(f32(c * c) * f32(3.0 - f32(2.0 * c)))


def bar(x):
    if x > 4294967040.0:
        return 4294967295
    return int(x)


class Draws:
    def __init__(self, s0):
        self.s0 = s0
        self.n = 0

    def take(self):
        value = splitmix64((self.s0 + self.n * STEP) & M64)
        self.n += 1
        return value


def phrase_draw(pair, draws):
    low = -(-pair[0] // 4)
    lo = max(1, low)
    hi = max(1, pair[1] // 4)
    if low <= hi:
        return lo + draws.take() % (hi - lo + 1)
    return lo


class Schedule:
    def __init__(self, d, seed, looks):
        self.d, self.seed, self.looks = d, seed, looks
        draws = Draws(splitmix64(seed ^ 0x83517D5A697991B6))
        count = len(looks)
        index = draws.take() % count if count else 0
        look = draws.take() % (max(1, looks[index]) if count else 1)
        phrases = phrase_draw(d["change_bars"], draws)
        face = phrase_draw(d["face_every"], draws)
        self.ended_at = [NEVER] * 16
        self.last_look = [NO_LOOK] * 16
        self.next_face = face * 4
        if count:
            self.seg = [WORLD, index, look, 0, phrases * 4, CUT]
            self.has_last, self.last_world = True, index
            self.last_look[index] = look
        else:
            self.seg = [FACE, 0, 0, 0, 0x7FFFFFFF, FACE_ENTRY]
            self.has_last, self.last_world = False, 0

    def copy(self):
        other = Schedule.__new__(Schedule)
        other.__dict__ = dict(self.__dict__)
        other.seg = list(self.seg)
        other.ended_at = list(self.ended_at)
        other.last_look = list(self.last_look)
        return other

    def n_looks(self, i):
        return max(1, self.looks[i])

    def new_look(self, w, draws):
        n = self.n_looks(w)
        if n < 2:
            return 0
        r = draws.take()
        last = self.last_look[w]
        return (last + 1 + r % (n - 1)) % n if last < n else r % n

    def pick(self, x, after_face, end, draws):
        count = len(self.looks)
        cool = self.d["cooldown"]
        eligible = [i for i in range(count) if i != x and (
            self.ended_at[i] == NEVER or self.ended_at[i] + cool > NEVER or self.ended_at[i] + cool <= end)]
        if eligible:
            return eligible[draws.take() % len(eligible)]
        if after_face and count == 1:
            return 0
        candidates = [i for i in range(count) if i != x]
        k = draws.take() % max(1, len(candidates))
        return candidates[k] if k < len(candidates) else 0

    def advance(self):
        d = self.d
        kind, index, look, start, length, entry = self.seg
        end = start + length
        if kind == WORLD:
            self.ended_at[index] = end
        draws = Draws(splitmix64(rotl32(keyed_hash(0x5EEDD1EC, end)) ^ self.seed))
        if d["face"] and not d["backdrop"] and kind != FACE and end >= self.next_face:
            hold = phrase_draw(d["face_hold"], draws)
            every = phrase_draw(d["face_every"], draws)
            self.seg = [FACE, 0, 0, end, hold * 4, FACE_ENTRY]
            self.next_face = end + 4 * hold + 4 * every
            return
        phrases = phrase_draw(d["change_bars"], draws)
        u = unit_float(draws.take())
        count = len(self.looks)
        if kind == WORLD:
            c = index
            if count == 1 or (self.n_looks(c) >= 2 and u < f32(d["variation"] + d["transform"])):
                w = c
                new = self.new_look(c, draws)
                entry = TRANSFORM if u < d["transform"] else VARIATION
            else:
                w = self.pick(c, False, end, draws)
                new = self.new_look(w, draws)
                entry = CUT
        else:
            w = self.pick(self.last_world if self.has_last else -1, True, end, draws)
            new = self.new_look(w, draws)
            entry = CUT
        self.last_look[w] = new
        self.has_last, self.last_world = True, w
        self.seg = [WORLD, w, new, end, phrases * 4, entry]


def auto_at(d, seed, looks, t):
    bars = max(0.0, f32(t / 4.0))
    b = bar(bars)
    state = Schedule(d, seed, looks)
    if looks:
        while state.seg[3] + state.seg[4] <= b:
            state.advance()
        nxt = state.copy()
        nxt.advance()
    else:
        nxt = state
    kind, index, look, start, length, entry = state.seg
    fade = min(max(d["transition_bars"], 0.001), f32(length / 2.0))
    rise = 1.0 if entry == TRANSFORM else smoothstep(f32(f32(bars - start) / fade))
    fall = 1.0 if nxt.seg[5] == TRANSFORM else smoothstep(f32(f32(f32(start + length) - bars) / fade))
    return kind, index, look, min(rise, fall), f32(start)


def travel_share(x):
    c = min(max(x, 0.0), 1.0)
    turn = f32(2.0 * math.pi)
    return f32(c - f32(f32(math.sin(f32(turn * c))) / turn))


def travel_at(d, seed, looks, t):
    zero = (0.0, 0.0, 0.0, 0.0, False)
    if not d["travel"] or d["backdrop"] or not d["face"] or not looks:
        return zero
    bars = max(0.0, f32(t / 4.0))
    half = f32(min(2.0, max(1.0, d["travel_bars"])) / 2.0)
    state = Schedule(d, seed, looks)
    n = 0
    while True:
        before = state.seg[0]
        state.advance()
        if (before == FACE) == (state.seg[0] == FACE):
            continue
        e = f32(state.seg[3])
        lo = f32(e - half)
        if lo > bars:
            return (0.0, 0.0, 0.0, f32(n * d["travel_distance"]), False)
        if f32(e + half) > bars:
            x = f32(f32(bars - lo) / f32(2.0 * half))
            wave = f32(math.sin(f32(f32(math.pi) * x)))
            distance = f32(f32(travel_share(x) + n) * d["travel_distance"])
            return (f32(wave * wave), max(x, f32(0.000001)), f32(4.0 * lo), distance, before == FACE)
        n += 1


def block_walk(bars_pair, seed, b):
    lo = max(1, bars_pair[0] // 4)
    span = max(bars_pair[1] // 4 - lo, 0) + 1
    start = 0
    while True:
        phrases = lo + splitmix64(splitmix64(rotl32(keyed_hash(0xBAC0D0E5, start)) ^ seed)) % span
        if b < start + 4 * phrases:
            return start, 4 * phrases
        start += 4 * phrases


def hex_colour(text):
    def channel(byte):
        c = f32(byte / 255.0)
        return f32(c / 12.92) if c <= f32(0.04045) else f32(math.pow(f32(f32(c + 0.055) / 1.055), 2.4))
    return [channel(int(text[i:i + 2], 16)) for i in (1, 3, 5)]


def set_palette(sets, seed, start):
    if not sets:
        return None
    chosen = sets[splitmix64(keyed_hash(seed ^ 0x5E75, start)) % len(sets)]
    colours = [hex_colour(text) for text in chosen]
    return [colours[k % len(colours)] for k in range(4)] if colours else [[1.0] * 3] * 4


def palette_at(p, seed, t):
    beats = max(0.0, t)
    start, _ = block_walk(p["bars"], seed, bar(f32(beats / 4.0)))
    base = set_palette(p["sets"], seed, start)
    if base is None or start == 0:
        return base
    s = smoothstep(f32(f32(beats - f32(4.0 * start)) / max(p["fade_beats"], 0.0001)))
    if s >= 1.0:
        return base
    previous, _ = block_walk(p["bars"], seed, start - 1)
    prev = set_palette(p["sets"], seed, previous)
    return [[f32(a + f32(f32(b - a) * s)) for a, b in zip(pc, bc)] for pc, bc in zip(prev, base)]


def break_at(brk, seed, t):
    if not brk["enabled"]:
        return 0.0
    beats = max(0.0, t)
    b = bar(f32(beats / 4.0))
    e_lo = max(1, brk["every"][0] // 4)
    e_span = max(brk["every"][1] // 4 - e_lo, 0) + 1
    h_lo = max(1, brk["hold"][0] // 4)
    h_span = max(brk["hold"][1] // 4 - h_lo, 0) + 1
    m = 0
    while True:
        h = splitmix64(seed ^ 0xB4EAC0DE ^ ((m << 32) & M64))
        s = m + 4 * (e_lo + splitmix64(h) % e_span)
        e = s + 4 * (h_lo + splitmix64((h + STEP) & M64) % h_span)
        if b < e:
            break
        m = e
    ease = max(brk["ease_beats"], 0.0001)
    rise = smoothstep(f32(f32(beats - f32(4.0 * s)) / ease))
    fall = smoothstep(f32(f32(f32(4.0 * e) - beats) / ease))
    return min(rise, fall)


# The override chain: ("auto",), or (kind, at, previous[, name]) for the
# commands "hold", "next", "face", "world" and "release".
def parse(text, previous, beat):
    at = max(0.0, f32(beat / 4.0))
    if text == "auto":
        return ("auto",) if previous[0] in ("auto", "release") else ("release", at, previous)
    if text in ("hold", "next", "face"):
        return (text, at, previous)
    return ("world", at, previous, text)


def same_shown(a, b):
    return a[0] == b[0] and (a[0] == FACE or (a[1] == b[1] and a[2] == b[2]))


def jump_of(d, seed, names, looks, link):
    kind, at, previous = link[0], link[1], link[2]
    frm = now(d, seed, names, looks, previous, f32(4.0 * at))
    flies = d["travel"] and not d["backdrop"]
    if kind == "face" or (kind == "world" and link[3] == "face"):
        target, travel = (FACE, 0, 0), flies and frm[0] == WORLD
    elif kind == "world":
        if link[3] not in names:
            return None
        i = names.index(link[3])
        n = max(1, looks[i])
        if n >= 2 and frm[0] == WORLD and frm[1] == i:
            look = (frm[2] + 1) % n
        else:
            look = splitmix64(splitmix64(rotl32(keyed_hash(0x5EEDD1EC, bar(at))) ^ seed ^ 0x77)) % n
        target, travel = (WORLD, i, look), flies and frm[0] == FACE
    else:
        state = Schedule(d, seed, looks)
        while state.seg[3] + state.seg[4] <= bar(at):
            state.advance()
        state.advance()
        target = (state.seg[0], state.seg[1], state.seg[2])
        travel = flies and (frm[0] == FACE) != (target[0] == FACE)
    return frm, target, travel, f32(math.ceil(at))


def now(d, seed, names, looks, link, t):
    bars = max(0.0, f32(t / 4.0))
    fade = max(d["transition_bars"], f32(0.001))
    if link[0] == "auto":
        return auto_at(d, seed, looks, t)
    kind, at, previous = link[0], link[1], link[2]
    if kind == "hold":
        r = now(d, seed, names, looks, previous, f32(4.0 * at))
        return r[:3] + (f32(r[3] + f32(f32(1.0 - r[3]) * smoothstep(f32(f32(bars - at) / fade)))), r[4])
    if kind == "release":
        a = now(d, seed, names, looks, previous, f32(4.0 * at))
        b = auto_at(d, seed, looks, t)
        if same_shown(a, b):
            return b[:3] + (f32(a[3] + f32(f32(b[3] - a[3]) * smoothstep(f32(f32(bars - at) / fade)))), b[4])
        if bars < f32(at + fade):
            return a[:3] + (f32(a[3] * f32(1.0 - smoothstep(f32(f32(bars - at) / fade)))), a[4])
        return b[:3] + (min(b[3], smoothstep(f32(f32(f32(bars - at) - fade) / fade))), b[4])
    jump = jump_of(d, seed, names, looks, link)
    if jump is None:
        return now(d, seed, names, looks, previous, t)
    frm, target, travel, travel_bar = jump
    switch = f32(travel_bar + f32(min(2.0, max(1.0, d["travel_bars"])) / 2.0)) if travel else f32(at + fade)
    if same_shown(target, frm):
        return frm[:3] + (f32(frm[3] + f32(f32(1.0 - frm[3]) * smoothstep(f32(f32(bars - at) / fade)))), frm[4])
    if bars < switch:
        return frm[:3] + (f32(frm[3] * f32(1.0 - smoothstep(f32(f32(bars - at) / f32(switch - at))))), frm[4])
    return target + (smoothstep(f32(f32(bars - switch) / fade)), switch)


def travel(d, seed, names, looks, link, t):
    bars = max(0.0, f32(t / 4.0))
    while link[0] != "auto" and link[1] > bars:
        link = link[2]
    if link[0] == "auto":
        return travel_at(d, seed, looks, t)
    kind, at, previous = link[0], link[1], link[2]
    base = travel(d, seed, names, looks, previous, f32(4.0 * at))[3]
    if kind == "release":
        a = travel_at(d, seed, looks, f32(4.0 * at))
        b = travel_at(d, seed, looks, t)
        return b[:3] + (f32(f32(base - a[3]) + b[3]), b[4])
    jump = None if kind == "hold" else jump_of(d, seed, names, looks, link)
    if jump is None or not jump[2]:
        return (0.0, 0.0, 0.0, base, False)
    c = jump[3]
    length = min(2.0, max(1.0, d["travel_bars"]))
    if bars < c:
        return (0.0, 0.0, 0.0, base, False)
    if bars < f32(c + length):
        x = f32(f32(bars - c) / length)
        wave = f32(math.sin(f32(f32(math.pi) * x)))
        return (f32(wave * wave), max(x, f32(0.000001)), f32(4.0 * c),
                f32(base + f32(travel_share(x) * d["travel_distance"])), jump[0][0] == FACE)
    return (0.0, 0.0, 0.0, f32(base + d["travel_distance"]), False)


# The show director's script over the whole show: (beat, argument).
SCRIPT = [(40.0, "hold"), (70.0, "auto"), (150.0, "next"), (230.0, "face"), (330.0, "prism_field"),
          (390.0, "prism_field"), (470.0, "auto"), (471.0, "auto"), (700.0, "fractal_tunnel"), (780.0, "face"),
          (900.0, "nowhere"), (1000.0, "auto"), (1300.0, "break"), (1500.0, "hold"), (1600.0, "auto")]
NAMES = ["prism_field", "fractal_tunnel", "march_world", "break"]


DEFAULTS = dict(change_bars=(4, 8), face=True, face_every=(32, 64), face_hold=(8, 16), transition_bars=1.5,
                cooldown=8, variation=f32(0.35), transform=f32(0.25), travel=True, travel_bars=2.0,
                travel_distance=90.0, backdrop=False)
FACELESS = dict(DEFAULTS, face=False, variation=f32(0.6))
# A prism field, a held tunnel, a march world and one backdrop set.
LOOKS = [4, 3, 1, 1]
PALETTE = dict(bars=(8, 16), fade_beats=2.0, sets=[["#ff2bd6"], ["#00e5ff", "#1b1b3a"],
                                                   ["#ffd400", "#ff6a00", "#7a00ff"]])
BREAK = dict(enabled=True, every=(16, 32), hold=(4, 8), ease_beats=2.0)
LAST_BAR = 512


def sample_bars(d, seed):
    """Every whole bar to LAST_BAR and the quarter bars around each boundary."""
    bars = set(float(b) for b in range(LAST_BAR + 1))
    state = Schedule(d, seed, LOOKS)
    while state.seg[3] <= LAST_BAR:
        for offset in (-0.5, -0.25, 0.25, 0.5):
            if 0 <= state.seg[3] + offset:
                bars.add(state.seg[3] + offset)
        state.advance()
    return sorted(bars)


def g(x):
    return repr(f32(x))


def pick_words(pick):
    kind, index, look, weight, start = pick
    return f"{kind} {index} {look} {g(weight)} {g(start)}"


def travel_words(state):
    amount, progress, start_beat, distance, from_face = state
    return f"{g(amount)} {g(progress)} {g(start_beat)} {g(distance)} {int(from_face)}"


def main():
    out = []
    for name, record in (("defaults", DEFAULTS), ("faceless", FACELESS)):
        for seed in (0, 7):
            lines = []
            for bars in sample_bars(record, seed):
                lines.append(f"pick {g(bars)} " + pick_words(auto_at(record, seed, LOOKS, 4.0 * bars)))
                lines.append(f"travel {g(bars)} " + travel_words(travel_at(record, seed, LOOKS, 4.0 * bars)))
            out.append(f"case director-{name}-seed-{seed} {len(lines)}")
            out.extend(lines)
    for seed in (0, 7):
        lines = []
        chain = ("auto",)
        commands = list(SCRIPT)
        for whole in range(4 * LAST_BAR):
            beat = float(whole)
            while commands and commands[0][0] <= beat:
                chain = parse(commands[0][1], chain, commands[0][0])
                commands.pop(0)
            lines.append(f"show {g(beat)} " + pick_words(now(DEFAULTS, seed, NAMES, LOOKS, chain, beat)) + " " +
                         travel_words(travel(DEFAULTS, seed, NAMES, LOOKS, chain, beat)))
        out.append(f"case script-seed-{seed} {len(lines)}")
        out.extend(lines)
    for seed in (0, 7):
        lines = []
        for b in range(LAST_BAR):
            start, length = block_walk(PALETTE["bars"], seed, b)
            lines.append(f"block {b} {start} {length}")
            if b == start:
                for beat in (4.0 * b - 1.0, 4.0 * b, 4.0 * b + 0.5, 4.0 * b + 1.0, 4.0 * b + 1.5, 4.0 * b + 2.0):
                    if beat >= 0:
                        colours = palette_at(PALETTE, seed, beat)
                        lines.append(f"palette {g(beat)} " + " ".join(g(v) for c in colours for v in c))
        for beat in range(4 * LAST_BAR):
            lines.append(f"break {g(beat)} {g(break_at(BREAK, seed, float(beat)))}")
        out.append(f"case face-worlds-seed-{seed} {len(lines)}")
        out.extend(lines)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "world_director_golden.txt")
    with open(path, "w") as f:
        f.write("# Written by world_director_reference.py: the world director's picks and flights, the face\n"
                "# worlds' blocks, palettes and breaks, over 512 bars.\n")
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
