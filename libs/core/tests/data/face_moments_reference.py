#!/usr/bin/env python3
"""Golden tables of the face effect director in schedule mode and in channel
mode, the face deformation and the facial elements' beat pulse.

An independent second writing, kept beside the table it made and not run by
the test suite: `python3 face_moments_reference.py` writes
face_moments_golden.txt in this folder. Float work is rounded to 32 bits
after every operation, as the stage logic computes it. Channel mode reads
the channel states of channel_states_reference.py beside it.
"""
import math
import os

import channel_states_reference as states
from scene_logic_reference import C, M64, NAMES, default_record, f32, keyed_hash, plan, splitmix64, unit_float

F = f32
EXPLODE, IMPLODE, EXTRUDE, DECONSTRUCT, SWEEP, RIPPLE, TWIST, BREATHE, GRID, GLITCH, SKIN, LASERS, BURSTS, \
    TRANSITION = range(14)
HEAVY = {EXPLODE, IMPLODE, DECONSTRUCT, SKIN, TRANSITION}
KIND_NAMES = ["explode", "implode", "extrude", "deconstruct", "sweep", "ripple", "twist", "breathe", "grid", "glitch",
              "skin", "lasers", "bursts", "transition"]
CHANNEL_MOMENT = {C["grid"]: GRID, C["glitch"]: GLITCH, C["skin"]: SKIN, C["lasers"]: LASERS, C["bursts"]: BURSTS}
MODEL_OFF = C["model_off"]
DEFORM_WORDS = ("explode", "extrude", "shatter", "breathe", "ripple", "twist", "phase", "dir", "sweep", "high", "te",
                "ta", "model_off", "model_off_dir")


def clamp01(x):
    return 0.0 if x != x else min(max(x, 0.0), 1.0)


def S(x):
    c = clamp01(x)
    return F(F(c * c) * F(3.0 - F(2.0 * c)))


def limited(x, lo, hi):
    return lo if x != x else min(max(x, lo), hi)


def nearest(x):
    sign = 1.0 if x > 0 else (-1.0 if x < 0 else 0.0)
    return float(math.trunc(F(x + F(F(0.49999997) * sign))))


def lerp(r, u):
    return F(r[0] + F(u * F(r[1] - r[0])))


def envelope(p, d):
    if not (0.0 <= p < 1.0):
        return 0.0
    return F(S(F(p / min(F(0.5 / d), 0.5))) * F(1.0 - S(F(F(p - F(0.6)) / F(0.39999998)))))


def amount(p):
    return F(S(F(F(p - F(0.1)) * 4.0)) * F(1.0 - S(F(F(p - F(0.85)) / F(0.14999998)))))


def director(**kw):
    d = dict(bars=[4, 8, 16, 32], moments=[EXPLODE, IMPLODE, EXTRUDE, DECONSTRUCT, SWEEP], length=(1.0, 4.0),
             intensity=1.0, seed=0, cycle=False, exclusive=False, pair=F(0.4), blend=F(0.15), size=(F(0.6), F(1.2)),
             speed=(F(0.75), F(1.5)), tbars=0, tbeats=4.0)
    d.update(kw)
    return d


DIRECTORS = {
    "default": (director(), 0.0),
    "changed": (director(bars=[4, 8], moments=[EXPLODE, SWEEP, RIPPLE, TWIST, GRID], tbars=16, tbeats=6.0,
                         pair=F(0.6), blend=F(0.3), length=(2.0, 4.0), seed=9), 16.0),
    "cycled": (director(cycle=True, moments=[IMPLODE, EXTRUDE, SKIN, BREATHE], bars=[2, 3, 0, 5],
                        seed=0xFFFFFFFFFFFF, size=(F(1.2), F(0.2)), speed=(2.0, 0.5)), 8.0),
}


def schedule(d, scene_seed, last_bar, gap):
    B = [b for b in d["bars"] if b != 0]
    if not B or not d["moments"]:
        return []
    kinds = []
    for k in d["moments"]:
        if k != TRANSITION and k not in kinds:
            kinds.append(k)
    s0 = keyed_hash(scene_seed, d["seed"])
    lmin = limited(F(d["length"][0]), 1.0, 4.0)
    lmax = limited(F(d["length"][1]), 1.0, 4.0)
    lspan = F(max(lmax, lmin) - lmin)
    tb = limited(F(d["tbeats"]), 1.0, 16.0)
    steps, cursor, last_heavy, prev, n = [], 0, None, [], 0
    while True:
        u = keyed_hash(s0, n)
        length = B[keyed_hash(u, 1) % len(B)]
        cursor = (cursor // length + 1) * length
        if cursor > last_bar:
            return steps
        if d["tbars"] and cursor % d["tbars"] == 0:
            picks, beats = [[TRANSITION, 1.0, 1.0]], tb
        else:
            beats = limited(nearest(F(F(unit_float(keyed_hash(u, 3)) * lspan) + lmin)), 1.0, 4.0)
            D = list(kinds)
            if last_heavy is not None and (cursor - last_heavy) * 4 < gap:
                D = [k for k in D if k not in HEAVY]
            picks = []
            if D:
                if d["cycle"]:
                    picks = [[D[n % len(D)]]]
                else:
                    r = unit_float(keyed_hash(u, 4))
                    wanted = 3 if r < d["blend"] else (2 if r < F(d["pair"] + d["blend"]) else 1)
                    count = min(wanted, max(1, len(D) - 1))
                    idx = list(range(len(D)))
                    for k in range(count):
                        j = k + keyed_hash(u, k + 10) % (len(D) - k)
                        idx[k], idx[j] = idx[j], idx[k]
                        picks.append([D[idx[k]]])
                    if sorted(p[0] for p in picks) == prev and len(D) > count:
                        x = picks[-1][0]
                        start = D.index(x) + 1
                        taken = [p[0] for p in picks]
                        for i in range(len(D)):
                            cand = D[(start + i) % len(D)]
                            if cand not in taken:
                                picks[-1][0] = cand
                                break
                for i, p in enumerate(picks):
                    p.append(max(0.0, lerp(d["size"], unit_float(keyed_hash(u, 20 + i)))))
                    p.append(max(F(0.1), lerp((F(d["speed"][0]), F(d["speed"][1])), unit_float(keyed_hash(u, 30 + i)))))
        prev = sorted(p[0] for p in picks)
        if any(p[0] in HEAVY for p in picks):
            last_heavy = cursor
        steps.append((cursor, beats, picks))
        n += 1


def active(d, scene_seed, beat, gap):
    if not beat >= 0:
        return None
    bar = int(math.floor(F(beat / 4.0)))
    steps = schedule(d, scene_seed, bar + 33, gap)
    cur = [i for i, s in enumerate(steps) if s[0] <= bar]
    if not cur:
        return None
    i = cur[-1]
    sbar, beats, picks = steps[i]
    nxt = steps[i + 1][0] if i + 1 < len(steps) else sbar + 32
    local = F(beat - F(4.0 * sbar))
    span = F(4.0 * (nxt - sbar))
    out, trans = [], None
    for kind, size, speed in picks:
        if kind == TRANSITION:
            dur = beats
            prog = F(local / dur)
            env = envelope(prog, dur)
            if 0.0 <= prog < 1.0:
                start = F(4.0 * sbar)
                trans = (prog, env, amount(prog), F(start + F(F(0.1) * dur)), F(start + F(0.5 * dur)), F(start + dur))
        else:
            dur = limited(F(beats / speed), 1.0, 4.0)
            if GRID <= kind <= BURSTS:
                prog = F(local / span)
                env = F(S(F(2.0 * local)) * F(1.0 - S(F(F(local - span) + 1.0))))
            else:
                prog = F(local / dur)
                env = envelope(prog, dur)
        out.append((size, speed, dur, prog, env, kind))
    return dict(picks=out, transition=trans, start=sbar, end=nxt)


class Forced(states.Forced):
    """The director's record with its fired moments as well."""

    def __init__(self):
        super().__init__()
        self.moments = []

    def apply(self, script, beat):
        for line in script.split("\n"):
            words = line.split()
            if words[0] != "fire":
                super().apply(line, beat)
                continue
            size = min(max(float(words[2]), 0.0), 2.0) if len(words) > 2 else 1.0
            kept = [m for m in self.moments if not (beat < m[0] or beat - m[0] >= 16)]
            if len(kept) >= 8:
                kept.pop(0)
            self.moments = kept + [(beat, KIND_NAMES.index(words[1]), F(size))]


def smoother(x):
    c = clamp01(x)
    return F(F(F(c * c) * c) * F(F(10.0 - F(15.0 * c)) + F(6.0 * F(c * c))))


def eyes_take(state, beat):
    if state["start"] >= state["end"] or state["status"] == 0:
        return 0.0, 0.0
    sb, eb = F(4.0 * state["start"]), F(4.0 * state["end"])
    a = smoother(F(F(beat - sb) / 2.0))
    o = smoother(F(F(beat - F(eb - 3.0)) / 8.0))
    q = smoother(F(F(beat - F(eb + 3.0)) / 16.0))
    model = F(F(1.0 - o) * a)
    return model, max(F(F(1.0 - q) * a), model)


def grid_visibility(seed, start, end, beat):
    if start == 0:
        return 1.0, 0.0
    env = F(S(F(beat - F(4.0 * start))) * F(1.0 - S(F(beat - F(F(4.0 * end) - 1.0)))))
    u = unit_float(splitmix64(keyed_hash(keyed_hash(seed, 0x6A1D), start)))
    if u < F(0.65):
        return 1.0, 0.0
    if u < F(0.8):
        return F(1.0 - env), 0.0
    if u < F(0.95):
        return F(1.0 - env), env
    return 1.0, env


def face_kinds(d):
    kinds = []
    for k in [k for k in d["moments"] if k < GRID]:
        if not kinds or kinds[-1] != k:
            kinds.append(k)
    return kinds or list(range(GRID))


def cycle_picks(d, kinds, s, k):
    r = unit_float(keyed_hash(keyed_hash(s, 2), k))
    wanted = 3 if r < d["blend"] else (2 if r < F(d["pair"] + d["blend"]) else 1)
    count = min(wanted, max(1, len(kinds) - 1))
    idx = list(range(len(kinds)))
    picked = []
    for i in range(count):
        j = i + keyed_hash(keyed_hash(s, i + 3), k) % (len(kinds) - i)
        idx[i], idx[j] = idx[j], idx[i]
        picked.append(kinds[idx[i]])
    return sorted(picked), count


def moments_channel(d, state, beat):
    kinds = face_kinds(d)
    s = state["hash"]
    X = 1 if unit_float(keyed_hash(keyed_hash(s, 1), 0)) < 0.5 else 2
    local = F(beat - F(4.0 * state["start"]))
    k = math.floor(max(0.0, F(local / F(4.0 * X))))
    picked, count = cycle_picks(d, kinds, s, k)
    if k > 0 and picked == cycle_picks(d, kinds, s, k - 1)[0] and len(kinds) > count:
        x = picked[0]
        start = kinds.index(x) + 1 if x in kinds else 0
        for i in range(len(kinds)):
            cand = kinds[(start + i) % len(kinds)]
            if cand not in picked:
                picked[0] = cand
                break
    lmin = limited(F(d["length"][0]), 1.0, 4.0)
    lspan = F(max(limited(F(d["length"][1]), 1.0, 4.0), lmin) - lmin)
    here = F(local - F(F(4.0 * X) * k))
    length = nearest(F(F(unit_float(keyed_hash(keyed_hash(s, 9), k)) * lspan) + lmin))
    out = []
    for i, kind in enumerate(picked):
        speed = max(F(0.1), F(lerp(d["speed"], unit_float(keyed_hash(keyed_hash(s, 30 + i), k))) * state["speed"]))
        dur = limited(F(length / speed), 1.0, 4.0)
        prog = F(here / dur)
        env = F(envelope(prog, dur) * F(math.sqrt(max(state["level"], 0.0))))
        size = max(0.0, F(F(lerp(d["size"], unit_float(keyed_hash(keyed_hash(s, 20 + i), k))) * state["size"]) *
                          state["intensity"]))
        out.append((size, speed, dur, prog, env, kind))
    return out


def channel_active(d, scene_seed, forced, beat, damping):
    """`active_with` in channel mode, for the director `d` whose `channels` record is switched on."""
    if not beat >= 0:
        return None
    record = d["channels"]
    s0 = keyed_hash(scene_seed, d["seed"])
    bar = int(math.floor(F(beat / 4.0)))
    found = states.channels_at(record, s0, forced, beat, damping)
    model, take = eyes_take(found[C["eyes"]], beat)
    if take > 0:
        for n, state in enumerate(found):
            if n == C["eyes"]:
                continue
            if n != MODEL_OFF:
                state["level"] = F(state["level"] * F(1.0 - take))
            elif model > state["level"]:
                state["level"] = model
                state["intensity"] = max(state["intensity"], 1.0)
                if state["status"] not in (1, 3):
                    state["status"] = 1
    start, end, kind = 0, 4, 1
    for phrase in plan(record, s0, bar)[0]:
        if phrase["start"] <= bar:
            start, end, kind = phrase["start"], phrase["end"], phrase["kind"]
    picks = []
    for n, state in enumerate(found):
        if not state["level"] > 0:
            continue
        if n == C["moments"]:
            picks += moments_channel(d, state, beat)
        elif n in CHANNEL_MOMENT:
            picks.append((F(state["size"] * state["intensity"]), state["speed"],
                          F(4.0 * max(1, state["end"] - state["start"])), state["progress"], state["level"],
                          CHANNEL_MOMENT[n]))
    tb = limited(F(d["tbeats"]), 1.0, 16.0)
    for fired_beat, fired_kind, fired_size in forced.moments:
        dur = tb if fired_kind == TRANSITION else 2.0
        u = F(F(beat - fired_beat) / dur)
        if 0 <= u < 1:
            picks.append((fired_size, 1.0, dur, u, envelope(u, dur), fired_kind))
    trans = None
    if d["tbars"] and damping < 0.5:
        m = bar - bar % d["tbars"]
        into = F(beat - F(4.0 * m))
        if m != 0 and 0 <= into < tb:
            p = F(into / tb)
            env = envelope(p, tb)
            picks.append((1.0, 1.0, tb, p, env, TRANSITION))
            at = F(4.0 * m)
            trans = (p, env, amount(p), F(at + F(F(0.1) * tb)), F(at + F(0.5 * tb)), F(at + tb))
    return dict(picks=picks, transition=trans, start=start, end=end, kind=kind, channels=found,
                grid=grid_visibility(s0, start, end, beat))


def inner_leak(a):
    leak = 0.0
    for p in a["picks"]:
        if p[5] in (DECONSTRUCT, SWEEP, TRANSITION):
            leak = max(leak, p[4])
    rays = a["channels"][C["inner_rays"]]
    leak = max(leak, F(rays["level"] * rays["intensity"]), a["channels"][MODEL_OFF]["level"])
    return min(leak, 1.0)


def level(band, m):
    if band == "lowmid":
        return clamp01(F(F(m["bass"] + m["mid"]) * 0.5))
    return clamp01(m[band])


def deform(dd, d, seed, m, a):
    I = max(F(d["intensity"]), 0.0)
    out = dict(explode=dd["explode"], extrude=max(dd["extrude"], 0.0), shatter=clamp01(dd["shatter"]),
               breathe=F(dd["breathe"] * level(dd["breathe_band"], m)), ripple=max(dd["ripple"], 0.0),
               twist=dd["twist"], phase=-1.0, dir=1.0,
               sweep=F(max(dd["sweep"], 0.0) * F(F(0.4) + F(F(0.6) * level(dd["sweep_band"], m)))), high=0.0, te=0.0,
               ta=0.0)
    if not (d.get("enabled") and (d["exclusive"] or d.get("channels"))) and dd["sweep"] > 0 and dd["sweep_bars"] > 0:
        u = F(m["beat"] / F(4.0 * dd["sweep_bars"]))
        h = keyed_hash(seed, math.floor(u) & M64)
        if unit_float(keyed_hash(h, 0x5357)) < dd["sweep_chance"]:
            out["phase"] = F(u - math.trunc(u))
            out["dir"] = -1.0 if unit_float(keyed_hash(h, 0x4449)) < 0.5 else 1.0
    out["model_off"], out["model_off_dir"] = 0.0, 1.0
    if a is None:
        return out
    off = a.get("channels", [None] * 19)[MODEL_OFF]
    if off and off["level"] > 0:
        out["model_off"] = min(1.0, off["level"])
        out["model_off_dir"] = 1.0 if off["index"] % 2 == 0 else -1.0
    punch = F(1.0 + F(F(0.15) * max(clamp01(m["kick"]), clamp01(m["onset"]))))
    high = clamp01(m["high"])
    q = 1.0 if a["start"] % 8 == 0 else -1.0
    for z, _, dur, p, e, kind in a["picks"]:
        if GRID <= kind <= BURSTS or not e > 0:
            continue
        s = F(F(I * e) * z)
        shape = F(S(F(p / min(F(1.0 / dur), F(0.6)))) * F(1.0 - S(F(F(p - F(0.6)) / F(0.39999998)))))
        v = F(F(z * shape) * I)
        out["high"] = max(out["high"], F(high * s))
        if kind == EXPLODE:
            out["explode"] = F(out["explode"] + F(s * punch))
            out["extrude"] = max(out["extrude"], F(F(0.35) * v))
        elif kind == IMPLODE:
            out["explode"] = F(out["explode"] - F(F(F(0.35) * s) * punch))
            out["extrude"] = max(out["extrude"], F(F(0.2) * v))
        elif kind == EXTRUDE:
            out["extrude"] = max(out["extrude"], F(v * F(F(0.85) + F(F(0.15) * punch))))
        elif kind == DECONSTRUCT:
            out["shatter"] = max(out["shatter"], F(F(0.85) * s))
        elif kind == SWEEP:
            out["sweep"] = max(out["sweep"], F(F(F(0.6) + F(F(0.4) * level(dd["sweep_band"], m))) * max(s, F(0.3))))
            out["phase"], out["dir"] = p, -q
        elif kind == RIPPLE:
            out["ripple"] = max(out["ripple"], F(F(0.04) * s))
        elif kind == TWIST:
            out["twist"] = F(out["twist"] + F(F(0.25 * q) * s))
        elif kind == BREATHE:
            out["breathe"] = F(out["breathe"] + F(F(F(level(dd["breathe_band"], m) + 0.5) * F(0.05)) * s))
        elif kind == TRANSITION:
            out["explode"] = F(out["explode"] + F(F(F(F(1.2) * e) * I) * punch))
            out["extrude"] = max(out["extrude"], F(F(0.3) * v))
            out["te"] = e
    if a["transition"]:
        out["ta"] = a["transition"][2]
    return out


def beat_scale(bs, seed, index, bar, lvl):
    beats = F(4.0 * bar)
    whole = math.floor(beats)
    e = F(beats - whole)
    env = F(F(math.exp(F(-e / max(bs["decay"], F(0.05))))) * S(F(e / F(0.17))))
    L = clamp01(lvl)
    sign = -0.6 if bs["shrink"] > unit_float(keyed_hash(seed ^ 0x5CA1E, index * 16)) else 1.0
    kick = F(F(F(max(bs["kick"], 0.0) * F(sign)) * L) * env)
    pop = 0.0
    if whole % 4 == 0:
        n = (math.floor(max(bar, 0.0)) + index * 131071) & M64
        if bs["pop_share"] > unit_float(keyed_hash(seed ^ 0x9095, n)):
            pop = F(F(max(L, 0.5) * max(bs["pop"], 0.0)) * env)
    phase = unit_float(keyed_hash(seed ^ 0x5CA1E, index * 16 + 1))
    wave = F(math.sin(F(F(6.2831855) * F(phase + F(bar / max(bs["phrase"], 1.0))))))
    lo, hi = bs["drift"]
    drift = F(lo + F(F(hi - lo) * S(F(F(0.5 * wave) + 0.5))))
    return max(F(F(F(1.0 + kick) + pop) * drift), F(0.05))


def g(x):
    return "%.9g" % x


def varied_music(n, beat):
    return dict(beat=beat, bass=F((n % 7) / 7.0), mid=F((n % 5) / 4.0), high=F((n % 3) / 2.0), kick=F((n % 4) / 3.0),
                onset=0.0, sub=0.0)


def channel_record(**kw):
    record = default_record()
    record.update(enabled=True, **kw)
    return record


# Channel mode: (director, scene seed, damping of a bar).
CHANNEL_DIRECTORS = {
    "all": (director(tbars=8, tbeats=6.0, channels=channel_record(list=list(NAMES))), 5, lambda bar: 0.0),
    "changed": (director(moments=[EXPLODE, EXPLODE, GRID, TWIST, SWEEP, GLITCH], blend=F(0.3),
                         pair=F(0.5), size=(F(1.4), F(0.3)), speed=(0.5, 2.0), length=(1.0, 3.0), tbars=4,
                         tbeats=3.0, seed=0xABCDEF12345,
                         channels=channel_record(list=["moments", "eyes", "model_off", "grid", "glitch", "lasers",
                                                       "skin", "bursts", "inner_rays", "inner_burst", "space_glitch",
                                                       "moments"],
                                                 keys={"moments": {"max_run_bars": [2, 6], "speed": [0.5, 2.0]},
                                                       "model_off": {"cooldown_bars": [2, 6], "weight": 2.0}},
                                                 density=[0.6, 0.3], big_bars=[8, 16], big_chance=0.9, seed=3)),
                7, lambda bar: (0.0, 0.5, 0.2, 0.75)[bar // 16 % 4]),
}

# The director's commands: (beat, script), applied at that beat before it is asked.
CHANNEL_SCRIPT = [
    (6.0, "fire explode 1.5"),
    (18.5, "fire transition\nfire sweep 0.4"),
    (30.0, "on moments 1.6\noff grid"),
    (44.0, "fire twist 3"),
    (45.0, "fire implode"),
    (64.0, "on model_off 0.7"),
    (80.0, "off moments\non lasers 1.2\non glitch"),
    (100.0, "fire deconstruct 2"),
    (120.0, "auto all"),
    (150.0, "eyes look"),
    (170.5, "fire grid 0.8\nfire ripple"),
    (200.0, "off eyes"),
    (210.0, "on skin 2"),
    (230.0, "on eyes"),
    (236.0, "fire transition 1\nauto skin"),
    (250.0, "fire breathe"),
]


def channel_run(name):
    """Every half beat of 64 bars in channel mode, the script applied: (beat, result)."""
    d, seed, damping_of = CHANNEL_DIRECTORS[name]
    forced = Forced()
    for i in range(513):
        beat = i * 0.5
        for at, script in CHANNEL_SCRIPT:
            if at == beat:
                forced.apply(script, beat)
        damping = damping_of(i // 8)
        yield beat, channel_active(d, seed, forced, beat, damping)


def channel_line(beat, a):
    words = [g(beat), str(a["start"]), str(a["end"]), str(a["kind"]), g(a["grid"][0]), g(a["grid"][1]),
             g(inner_leak(a))]
    t = a["transition"]
    words += ["on"] + [g(x) for x in t] if t else ["off"]
    for p in a["picks"]:
        words.append("%d:%s" % (p[5], ":".join(g(x) for x in p[:5])))
    words.append("|")
    for n, state in enumerate(a["channels"]):
        if state["level"] > 0:
            words.append("%d:%d:%s:%s" % (n, state["status"], g(state["level"]), g(state["intensity"])))
    return " ".join(words)


def main():
    lines = []
    for name, (d, gap) in DIRECTORS.items():
        for seed in (0, 5):
            lines.append("case schedule_%s_%d ..." % (name, seed))
            for bar, beats, picks in schedule(d, seed, 512, gap):
                lines.append(" ".join([str(bar), g(beats)] + ["%d:%s:%s" % (k, g(z), g(v)) for k, z, v in picks]))
        lines.append("case active_%s ..." % name)
        for i in range(0, 342):
            beat = F(i * 0.75)
            a = active(d, 5, beat, gap)
            if a is None:
                lines.append(g(beat) + " none")
                continue
            words = [g(beat), str(a["start"]), str(a["end"])]
            t = a["transition"]
            words += ["on"] + [g(x) for x in t] if t else ["off"]
            for p in a["picks"]:
                words.append("%d:%s" % (p[5], ":".join(g(x) for x in p[:5])))
            lines.append(" ".join(words))
    dd = dict(explode=0.0, extrude=0.0, shatter=0.0, breathe=F(0.5), breathe_band="lowmid", ripple=0.0, twist=0.0,
              sweep=1.0, sweep_bars=4.0, sweep_chance=F(0.5), sweep_band="bass")
    d, gap = DIRECTORS["changed"]
    d = dict(d, enabled=True)
    lines.append("case deform_changed ...")
    for b in range(257):
        m = varied_music(b, F(b * 0.25))
        out = deform(dd, d, 5, m, active(d, 5, m["beat"], gap))
        lines.append(" ".join([g(m["beat"])] + [g(out[k]) for k in DEFORM_WORDS[:12]]))
    for name in CHANNEL_DIRECTORS:
        lines.append("case channel_%s ..." % name)
        lines += [channel_line(beat, a) for beat, a in channel_run(name)]
    d = dict(CHANNEL_DIRECTORS["changed"][0], enabled=True)
    lines.append("case deform_channel ...")
    for i, (beat, a) in enumerate(channel_run("changed")):
        m = dict(varied_music(i, beat), onset=F((i % 9) / 8.0))
        out = deform(dd, d, 7, m, a)
        lines.append(" ".join([g(beat)] + [g(out[k]) for k in DEFORM_WORDS]))
    bs = dict(kick=F(0.3), shrink=F(0.35), pop=F(0.45), pop_share=F(0.3), drift=(F(0.7), F(1.35)), phrase=8.0,
              decay=F(0.45))
    lines.append("case beat_scale ...")
    for b in range(257):
        bar = F(b / 16.0)
        lvl = F((b % 5) / 4.0)
        lines.append(" ".join([g(bar), g(lvl)] + [g(beat_scale(bs, 7, i, bar, lvl)) for i in range(4)]))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "face_moments_golden.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
