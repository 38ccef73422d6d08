#!/usr/bin/env python3
"""Golden tables of the channel states and the palette rotation.

A second writing of `channels_at` (with the eyes runs and the director's
channel entries) and of `palette_at`, kept beside the tables it made and not
run by the test suite: `python3 channel_states_reference.py` writes
channel_states_golden.txt in this folder. The plan, the channel settings and
the hash helpers are those of scene_logic_reference.py beside it. Float work
is rounded to 32 bits after every operation, as the stage logic computes it.
"""
import math
import os
import struct

from scene_logic_reference import C, NAMES, cfg, default_record, f32, keyed_hash, plan, unit_float

LEAST_FADE = f32(0.000001)
DAMPING_WEIGHT = {"grid": 1.0, "lasers": 1.0, "glasses": 1.0, "bursts": 1.0, "orbit": 1.0, "inner_rays": 1.0,
                  "prism": 1.0, "aura": 0.25}
KICK = {"space_glitch": 1.0, "hover_fx": 1.0}


def clamp01(x):
    return min(max(x, 0.0), 1.0)


def smooth(x):
    c = clamp01(x)
    return f32(f32(c * c) * f32(3.0 - f32(2.0 * c)))


def f32_bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def new_state(name):
    return dict(hash=0, level=0.0, intensity=0.0, size=1.0, speed=1.0, progress=0.0, start=0, end=0, ready=0,
                index=0, status=0, name=name)


def run_at(state, beat, start, end, fade_beats):
    fade = min(fade_beats, f32(f32(end - start) / 2.0))
    divisor = max(fade, LEAST_FADE)
    rise = clamp01(f32(f32(beat - start) / divisor))
    fall = clamp01(f32(f32(beat - f32(end - fade)) / divisor))
    state["status"] = 1
    state["progress"] = clamp01(f32(f32(beat - start) / f32(end - start)))
    state["level"] = f32(smooth(rise) * f32(1.0 - smooth(fall)))


def entry_share(beat, start, fade_beats):
    return smooth(f32(f32(beat - start) / max(fade_beats, LEAST_FADE)))


class Forced:
    """The part of the director's record the channel states read."""

    def __init__(self):
        self.channels = {}
        self.cues = []

    def apply(self, script, beat):
        for line in script.split("\n"):
            words = line.split()
            verb, arg = words[0], words[1]
            if (verb == "on" and arg == "eyes") or verb == "eyes":
                self.cues = [c for c in self.cues if not c > beat]
                if len(self.cues) >= 8:
                    self.cues.pop(0)
                self.cues.append(beat)
            elif verb in ("on", "off"):
                level = min(max(float(words[2]), 0.0), 2.0) if len(words) > 2 else 1.0
                seed = {"punch": 0, "push": 4, "dolly": 6, "arc": 9}[words[3]] if len(words) > 3 else None
                self.channels[arg] = dict(seed=seed, level=f32(level), start=beat, on=verb == "on")
            elif verb == "auto" and arg == "all":
                self.channels = {}
            elif verb == "auto":
                self.channels.pop(arg, None)
            else:
                raise ValueError(line)


def eyes_runs(record, runs, cues):
    if not record["enabled"] or "eyes" not in record["list"]:
        return []
    s = cfg(record, "eyes")
    out = []
    for run in runs:
        if run["channel"] != C["eyes"]:
            continue
        length = 1 if run["end"] == run["start"] else min(run["end"] - run["start"], 16)
        end = run["start"] + length
        rest = max(run["ready"] - run["end"], 0)
        if rest <= 32:
            rest = 32
        out.append(dict(hash=run["hash"], start=f32(4.0 * run["start"]), end=f32(4.0 * end),
                        ready=f32(4.0 * f32(end + rest)), index=run["index"], intensity=run["intensity"],
                        size=run["size"], speed=run["speed"], cued=0))
    for k, cue in enumerate(cues):
        start = f32(4.0 * math.ceil(f32(max(cue, 0.0) / 4.0)))
        end = f32(start + f32(4.0 * s["run"][1]))
        out.append(dict(hash=keyed_hash(keyed_hash(0xE7E5, f32_bits(cue)), k), start=start, end=end,
                        ready=f32(end + f32(4.0 * max(s["cooldown"][0], 32))), index=1000 + k,
                        intensity=max(s["intensity"][1], 0.0), size=1.0, speed=1.0, cued=1))
    out.sort(key=lambda r: (r["start"], r["cued"]))
    kept = []
    for run in out:
        if not kept or run["start"] >= kept[-1]["ready"]:
            kept.append(run)
    return kept


def eyes_state(record, runs, forced, beat, damping):
    s = cfg(record, "eyes")
    state = new_state("eyes")
    before = [r for r in eyes_runs(record, runs, forced.cues) if r["start"] <= beat]
    if before:
        run = before[-1]
        state.update(start=math.floor(f32(run["start"] / 4.0)), end=math.ceil(f32(run["end"] / 4.0)),
                     ready=math.ceil(f32(run["ready"] / 4.0)), index=run["index"], hash=run["hash"],
                     intensity=run["intensity"], size=run["size"], speed=run["speed"])
        if beat < run["end"]:
            run_at(state, beat, run["start"], run["end"], s["fade_beats"])
        elif beat < run["ready"]:
            state["status"] = 2
    entry = forced.channels.get("eyes")
    if entry and not entry["on"]:
        state["level"] = f32(state["level"] * f32(1.0 - entry_share(beat, entry["start"], s["fade_beats"])))
        if f32(4.0 * state["start"]) >= entry["start"]:
            state["status"] = 0
        elif f32(4.0 * state["end"]) > entry["start"]:
            state["end"] = max(math.ceil(f32(entry["start"] / 4.0)), state["start"] + 1)
    state["level"] = f32(state["level"] * f32(1.0 - damping))
    return state


def channels_at(record, seed, forced, beat, damping):
    bar = math.floor(f32(max(beat, 0.0) / 4.0))
    damping = clamp01(damping)
    runs = plan(record, seed, bar)[1] if record["enabled"] else []
    states = []
    for name in NAMES:
        if name == "eyes":
            states.append(eyes_state(record, runs, forced, beat, damping))
            continue
        s = cfg(record, name)
        state = new_state(name)
        latest = [r for r in runs if r["channel"] == C[name] and r["start"] <= bar]
        if latest:
            run = latest[-1]
            state.update({key: run[key] for key in ("hash", "intensity", "size", "speed", "start", "end", "ready",
                                                    "index")})
            if beat < f32(4.0 * run["end"]):
                run_at(state, beat, f32(4.0 * run["start"]), f32(4.0 * run["end"]), s["fade_beats"])
            elif bar < run["ready"]:
                state["status"] = 2
        entry = forced.channels.get(name)
        if record["enabled"] and entry:
            share = entry_share(beat, entry["start"], s["fade_beats"])
            if entry["on"]:
                state["status"] = 3
                state["level"] = max(state["level"], share)
                state["intensity"] = entry["level"]
                if entry["seed"] is not None:
                    state["hash"] = entry["seed"]
                if state["end"] <= bar:
                    state["size"] = state["speed"] = 1.0
            else:
                state["level"] = f32(state["level"] * f32(1.0 - share))
        else:
            weight = DAMPING_WEIGHT.get(name, 0.0)
            state["level"] = f32(state["level"] * f32(1.0 - f32(f32(1.0 - weight) * damping)))
        states.append(state)
    return states


def palette_at(palettes, seed, beat):
    lengths = [b for b in palettes["bars"] if b != 0]
    sets = palettes["sets"]
    if not sets or not palettes["enabled"] or beat < 0 or not lengths:
        return None
    p = keyed_hash(seed, 0x9A1E77E)
    current = p % sets
    previous = current
    start = 0
    b = math.floor(f32(beat / 4.0))
    k = 1
    while True:
        h = keyed_hash(p, k)
        end = start + lengths[keyed_hash(h, 1) % len(lengths)]
        if b < end:
            break
        if sets >= 2:
            weights = [(x, 2.0 if x in palettes["prism"] else 1.0) for x in range(sets) if x != current]
            total = 0.0
            for _, w in weights:
                total = f32(total + w)
            a = f32(unit_float(keyed_hash(h, 2)) * total)
            chosen = weights[-1][0]
            for x, w in weights:
                a = f32(a - w)
                if a < 0:
                    chosen = x
                    break
            previous, current = current, chosen
        start = end
        k += 1
    if start == 0:
        return current, current, 1.0
    fade = min(max(palettes["fade_beats"], 0.0), 4.0)
    return previous, current, smooth(f32(f32(beat - f32(4.0 * start)) / max(fade, LEAST_FADE)))


# The director's commands of the forced runs: (beat, script), applied before that beat is asked.
SCRIPT = [
    (20.0, "on lasers 1.5\noff moments"),
    (33.0, "eyes look"),
    (64.5, "on camera 0.8 arc\noff aura"),
    (300.0, "off eyes"),
    (420.0, "auto lasers\non eyes"),
    (600.0, "on glitch 0.3\noff grid"),
    (700.0, "auto all"),
    (800.0, "eyes look"),
    (900.0, "off prism 1 dolly"),
]
HALF_BEATS = 256 * 4 * 2


def level_word(x):
    return "0" if x == 0 else f"{x:.9g}"


def write_states(out, name, seed, scripted):
    record = default_record()
    record.update(enabled=True, list=NAMES[:17] + ["prism", "eyes"])
    forced = Forced()
    damping = 0.5 if scripted else 0.0
    lines = []
    previous = [None] * len(NAMES)
    for step in range(HALF_BEATS):
        beat = step / 2.0
        if scripted:
            for at, script in SCRIPT:
                if at == beat:
                    forced.apply(script, beat)
        states = channels_at(record, seed, forced, beat, damping)
        for n, state in enumerate(states):
            words = (state["status"], state["start"], state["end"], level_word(state["level"]))
            if words != previous[n]:
                lines.append(f"{beat:g} {n} {words[0]} {words[1]} {words[2]} {words[3]}")
                previous[n] = words
    out.write(f"case {name} {len(lines)}\n")
    out.write("".join(line + "\n" for line in lines))


def write_palettes(out, name, seed, fade_beats):
    palettes = dict(enabled=True, bars=[8, 8, 8, 16], fade_beats=fade_beats, sets=11, prism=[8, 9, 10])
    lines = []
    previous = None
    for step in range(HALF_BEATS):
        beat = step / 2.0
        frm, to, blend = palette_at(palettes, seed, beat)
        words = (frm, to, level_word(blend))
        if words != previous:
            lines.append(f"{beat:g} {frm} {to} {words[2]}")
            previous = words
    out.write(f"case {name} {len(lines)}\n")
    out.write("".join(line + "\n" for line in lines))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "channel_states_golden.txt"), "w") as out:
        out.write("# Written by channel_states_reference.py. Channel states: at every half beat to bar 256, a line\n"
                  "# (beat channel status start end level) for each channel whose words changed since the half\n"
                  "# beat before. Palettes: (beat from to blend) whenever it changed.\n")
        for seed in (0, 3):
            write_states(out, f"states-seed-{seed}", seed, False)
            write_states(out, f"states-forced-seed-{seed}", seed, True)
        write_palettes(out, "palette-seed-0", 0, 1.0)
        write_palettes(out, "palette-seed-5eed-fade-2.5", 0x5EED, 2.5)


if __name__ == "__main__":
    main()
