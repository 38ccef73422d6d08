#!/usr/bin/env python3
"""Golden tables of the effect-channel plan and the background grid swaps.

An independent second writing of both walks, kept beside the tables it made
and not run by the test suite: `python3 scene_logic_reference.py` writes
fx_plan_golden.txt and bggrid_swaps_golden.txt in this folder. Float work is
rounded to 32 bits after every operation, as the stage logic computes it.
"""
import os
import struct

M64 = (1 << 64) - 1
STEP = 0x9E3779B97F4A7C15


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def mix(z):
    z &= M64
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & M64
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & M64
    return z ^ (z >> 31)


def splitmix64(x):
    return mix(x + STEP)


def rotl32(k):
    k &= M64
    return ((k << 32) | (k >> 32)) & M64


def keyed_hash(s, k):
    return splitmix64(s ^ rotl32(k))


def unit_float(h):
    return f32((h >> 40) / 16777216.0)


# Channel numbers.
NAMES = ["moments", "grid", "glitch", "skin", "lasers", "glasses", "bursts", "aura", "orbit", "particles",
         "inner_rays", "inner_burst", "gear", "model_off", "space_glitch", "hover_fx", "camera", "prism", "eyes"]
C = {name: i for i, name in enumerate(NAMES)}

BASE = dict(run=(4, 8), cooldown=(4, 16), weight=1.0, intensity=(0.8, 1.0), size=(0.8, 1.2), speed=(0.8, 1.25),
            kick=0.3, fade_beats=1.0, band="bass")
TABLE = {
    "moments": dict(run=(4, 8), cooldown=(4, 16), weight=1.5),
    "grid": dict(run=(2, 6), cooldown=(8, 16), weight=1.0, intensity=(0.5, 0.8)),
    "glitch": dict(run=(2, 4), cooldown=(8, 16), weight=0.6, band="high"),
    "skin": dict(run=(4, 8), cooldown=(8, 16), weight=1.0),
    "glasses": dict(run=(4, 8), cooldown=(8, 16), weight=1.0),
    "lasers": dict(run=(4, 8), cooldown=(8, 16), weight=2.0),
    "gear": dict(run=(4, 8), cooldown=(8, 16), weight=2.0),
    "bursts": dict(run=(4, 8), cooldown=(4, 16), weight=1.0),
    "prism": dict(run=(4, 8), cooldown=(4, 16), weight=1.0),
    "aura": dict(run=(4, 8), cooldown=(4, 16), weight=2.0),
    "orbit": dict(run=(4, 8), cooldown=(4, 16), weight=2.0),
    "inner_rays": dict(run=(4, 8), cooldown=(4, 16), weight=2.0),
    "particles": dict(run=(4, 8), cooldown=(4, 12), weight=2.0, band="high"),
    "inner_burst": dict(run=(1, 2), cooldown=(16, 32), weight=0.5, intensity=(0.4, 0.7), fade_beats=2.0),
    "model_off": dict(run=(1, 4), cooldown=(16, 32), weight=0.5, fade_beats=2.0),
    "space_glitch": dict(run=(1, 2), cooldown=(8, 24), weight=0.7, kick=1.0, band="high"),
    "hover_fx": dict(run=(2, 6), cooldown=(6, 16), weight=1.0, kick=1.0, band="high"),
    "camera": dict(run=(1, 4), cooldown=(8, 24), weight=0.8),
    "eyes": dict(run=(8, 16), cooldown=(32, 64), weight=0.6),
}
FRESH_600 = {"lasers", "aura", "orbit", "particles", "inner_rays", "gear"}


def cfg(record, name):
    s = dict(BASE)
    s.update(TABLE[name])
    keys = record["keys"].get(name, {})
    if "max_run_bars" in keys:
        s["run"] = tuple(keys["max_run_bars"])
    if "cooldown_bars" in keys:
        s["cooldown"] = tuple(keys["cooldown_bars"])
    for field in ("intensity", "size", "speed"):
        if field in keys:
            s[field] = tuple(f32(v) for v in keys[field])
    for field in ("weight", "kick", "fade_beats"):
        if field in keys:
            s[field] = keys[field]
    rmin, rmax = s["run"]
    rmin = 1 if rmin == 0 else min(rmin, 16)
    rmax = rmin if rmax < rmin else min(rmax, 16)
    cmin, cmax = s["cooldown"]
    cmin = 1 if cmin == 0 else cmin
    if name == "eyes" and cmin <= 32:
        cmin = 32
    cmax = cmin if cmax < cmin else cmax
    s["run"], s["cooldown"] = (rmin, rmax), (cmin, cmax)
    s["weight"] = f32(max(s["weight"], 0.0))
    s["intensity"] = tuple(f32(v) for v in s["intensity"])
    s["size"] = tuple(f32(v) for v in s["size"])
    s["speed"] = tuple(f32(v) for v in s["speed"])
    return s


def plan(record, seed, until):
    active = []
    for name in record["list"]:
        if name not in active and cfg(record, name)["weight"] > 0:
            active.append(name)
    lengths = [b for b in record["bars"] if b != 0]
    phrases, runs = [], []
    if not active or not lengths:
        return phrases, runs
    H = splitmix64(seed ^ rotl32(record["seed"] ^ 0xC4A7D1E5))
    ready = {n: 0 for n in NAMES}
    count = {n: 0 for n in NAMES}
    last_end = {n: None for n in NAMES}
    K0 = K2 = 0
    prev_kind, prev_list = 1, []
    bmin = max(record["big_bars"][0], 8)
    span = max(record["big_bars"][1] - bmin, 0) + 1
    next_big = bmin + keyed_hash(H, 0xB16) % span
    d0 = min(max(f32(record["density"][0]), 0.0), 1.0)
    d1 = min(max(f32(record["density"][1]), 0.0), 1.0)
    fill_chance = f32(record["fill_chance"])
    big_chance = f32(record["big_chance"])

    def freshness(name, x):
        if last_end[name] is None:
            return 600.0 if name in FRESH_600 else 60.0
        return min(f32(f32(max(x - last_end[name], 0)) / 32.0), 2.0)

    def weight(name, x):
        return f32(f32(freshness(name, x) + 1.0) * cfg(record, name)["weight"])

    def choose(candidates, x, draw):
        S = 0.0
        for name in candidates:
            S = f32(S + weight(name, x))
        if not S > 0:
            return None
        a = f32(unit_float(draw) * S)
        for name in candidates:
            a = f32(a - weight(name, x))
            if a < 0:
                return name
        return candidates[-1]

    def place_run(name, start, end):
        s = cfg(record, name)
        n = count[name]
        count[name] += 1
        h = keyed_hash(keyed_hash(H, C[name] + 1000), n)
        length = s["run"][0] + h % (s["run"][1] - s["run"][0] + 1)
        length = min(length, end - start)
        if length == 0:
            length = 1
        run_end = start + length
        r = run_end + s["cooldown"][0] + (h >> 7) % (s["cooldown"][1] - s["cooldown"][0] + 1)
        ready[name] = r

        def ranged(key, lo_hi):
            lo, hi = lo_hi
            return f32(lo + f32(unit_float(splitmix64(keyed_hash(h, key))) * f32(hi - lo)))

        runs.append(dict(hash=h, index=n, start=start, end=run_end, ready=r,
                         intensity=max(0.0, ranged(1, s["intensity"])), size=max(0.0, ranged(2, s["size"])),
                         speed=max(f32(0.1), ranged(3, s["speed"])), channel=C[name]))
        last_end[name] = run_end

    w, b = 0, 0
    while True:
        J = keyed_hash(H, w)
        L = lengths[keyed_hash(J, 1) % len(lengths)]
        Q = min(b + 16, (b // L + 1) * L)
        Qf = f32(Q)
        eligible = [n for n in active if ready[n] <= b]
        r = unit_float(keyed_hash(J, 2))
        if prev_kind != 2 and b > 3 and f32(d1 * Qf) > f32(K2 + 6.0):
            kind = 2
        elif r < d0:
            kind = 1 if K0 > f32(f32(d0 * Qf) + 4.0) else 0
        elif f32(d0 * Qf) > f32(K0 + 8.0):
            kind = 0
        elif prev_kind == 2 or r < f32(1.0 - d1):
            kind = 1
        else:
            kind = 1 if K2 > f32(f32(d1 * Qf) + 4.0) else 2
        fresh = any(last_end[n] is None for n in eligible)
        if kind == 1:
            wanted, end = 2, Q
        else:
            if kind == 2:
                wanted = 3 + (keyed_hash(J, 3) & 1)
            else:
                wanted = 1 if fresh or unit_float(keyed_hash(J, 3)) < f32(0.6) else 0
            end = min(Q, b + 8)
        wanted = min(wanted, max(len(active) - 1, 1), len(eligible))
        picks = []
        big = ["model_off", "inner_burst", "space_glitch"]
        if (prev_kind != 2 and all(n in eligible for n in big) and b >= next_big
                and unit_float(keyed_hash(J, 5)) < big_chance):
            end = min(Q, b + 8)
            picks = list(big)
            eligible = [n for n in eligible if n not in big]
            next_big = b + bmin + keyed_hash(J, 6) % span
            kind = 2
        elif (kind == 0 and wanted == 1 and not fresh and "grid" in eligible
              and unit_float(keyed_hash(J, 8)) < 0.5):
            picks = ["grid"]
        else:
            for k in range(wanted):
                if not eligible:
                    break
                pick = choose(eligible, b, keyed_hash(J, k + 10))
                if pick is None:
                    continue
                picks.append(pick)
                eligible.remove(pick)
        picks.sort(key=lambda n: C[n])
        if picks and picks == prev_list and eligible:
            other = choose(eligible, b, keyed_hash(J, 40))
            if other is not None:
                picks[-1] = other
                picks.sort(key=lambda n: C[n])
        for name in picks:
            place_run(name, b, end)
        limit = {0: 1, 1: 2, 2: 4}[kind]
        f = b + 4
        while f < end:
            covering = sum(1 for run in runs if run["start"] <= f < run["end"])
            if covering >= limit:
                chance = 0.0
            elif covering == 0:
                chance = fill_chance
            elif covering == 1:
                chance = f32(f32(0.4) * fill_chance)
            else:
                chance = 0.0
            if chance > unit_float(keyed_hash(J, f + 100)):
                running = {NAMES[run["channel"]] for run in runs if f < run["end"]}
                candidates = [n for n in active if ready[n] <= f and n not in running]
                if candidates:
                    pick = choose(candidates, f, keyed_hash(J, f + 200))
                    if pick is not None:
                        place_run(pick, f, end)
            f += 4
        if kind == 0:
            K0 += end - b
        if kind == 2:
            K2 += end - b
        phrases.append(dict(channels=[C[n] for n in picks], start=b, end=end, kind=kind))
        prev_kind, prev_list = kind, picks
        b = end
        w += 1
        if not b <= until:
            return phrases, runs


def swap_segments(seed, swap_bars, swap_share, last_beat):
    """The segments of the swap walk up to the one that holds `last_beat`."""
    lo = max(swap_bars[0], 1)
    hi = max(swap_bars[1], lo)
    lengths = [m for m in range(lo, hi + 1) if m % 8 == 0] or [lo]
    N = len(lengths)

    def length_of(d):
        return lengths[int(f32(d * N) // 1) % N] * 4

    d0 = unit_float(mix(seed))
    segments = [(0, length_of(d0), False)]
    k = 1
    while segments[-1][1] <= last_beat:
        a = unit_float(mix(seed ^ ((2 * k * STEP) & M64)))
        start = segments[-1][1]
        if segments[-1][2]:
            swap = False
        else:
            swap = f32(swap_share) > unit_float(mix(seed ^ (((2 * k + 1) * STEP) & M64)))
        segments.append((start, start + length_of(a), swap))
        k += 1
    return segments


def default_record():
    return dict(bars=[4, 8, 16, 32], density=[0.4, 0.18], fill_chance=0.85, list=NAMES[:17], keys={},
                big_bars=[32, 64], big_chance=0.5, seed=0)


def changed_record():
    record = default_record()
    record.update(
        density=[0.6, 0.3],
        list=["eyes", "prism", "grid", "lasers", "model_off", "inner_burst", "space_glitch", "camera", "moments",
              "grid", "aura"],
        keys={"eyes": {"cooldown_bars": [20, 40], "max_run_bars": [0, 40]},
              "lasers": {"weight": 3.5, "intensity": [0.2, 2.0]},
              "camera": {"weight": 0.0},
              "aura": {"speed": [-1.0, 0.5], "cooldown_bars": [0, 0]}},
        big_bars=[16, 24], big_chance=0.9, seed=99)
    return record


def write_plan(out, name, record, seed, until):
    phrases, runs = plan(record, seed, until)
    out.write(f"case {name} {len(phrases)} {len(runs)}\n")
    for p in phrases:
        channels = ",".join(str(c) for c in p["channels"]) or "-"
        out.write(f"phrase {p['start']} {p['end']} {p['kind']} {channels}\n")
    for r in runs:
        out.write(f"run {r['channel']} {r['index']} {r['start']} {r['end']} {r['ready']} {r['hash']:016x} "
                  f"{r['intensity']:.9g} {r['size']:.9g} {r['speed']:.9g}\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "fx_plan_golden.txt"), "w") as out:
        out.write("# Written by scene_logic_reference.py: phrases (start end kind channels) and runs (channel index\n"
                  "# start end ready hash intensity size speed) up to bar 128.\n")
        write_plan(out, "defaults-seed-0", default_record(), 0, 128)
        write_plan(out, "defaults-seed-deadbeef", default_record(), 0xDEADBEEF, 128)
        write_plan(out, "changed-seed-7", changed_record(), 7, 128)
    with open(os.path.join(here, "bggrid_swaps_golden.txt"), "w") as out:
        out.write("# Written by scene_logic_reference.py: swap segments (start end swap) in beats, through beat 2048.\n")
        for name, seed, bars, share in (("seed-0-defaults", 0, (8, 32), 0.4),
                                        ("seed-c0ffee-short", 0xC0FFEE, (4, 20), 0.7)):
            segments = swap_segments(seed, bars, share, 2048)
            out.write(f"case {name} {len(segments)}\n")
            for start, end, swap in segments:
                out.write(f"segment {start} {end} {int(swap)}\n")


if __name__ == "__main__":
    main()
