// The grid program: level meters on the face, driven by the song's bands. The wire, the
// runway kit and the background grid read it.

// (visibility, accent) of meter `mode` at mirrored head coordinates (x, y) and
// surface distance g, on levels (kick, bass, energy, high) and mid.
vec2 grid_meter_at(int mode, float x, float y, float g, vec4 levels, float mid) {
  if (mode == 2) {
    bool shown = (y + 0.5) <= levels.z || (0.5 - y) / 0.8 <= levels.w;
    return vec2(shown ? 1.0 : 0.0, smoothstep(0.65, 0.9, max(levels.z, levels.w)));
  }
  float level = levels.z, fill = 0.0;
  if (mode == 0) {
    level = y < -0.08 ? levels.y : (y < 0.1 ? mid : levels.w);
    fill = 1.0 - x / 0.55;
  } else if (mode == 1) {
    level = max(levels.x, levels.y);
    fill = 1.0 - g / 1.4;
  }
  return vec2(1.0 - smoothstep(level - 0.015, level + 0.015, fill), smoothstep(0.65, 0.9, level));
}

uint grid_cell(vec2 p, float size) {
  vec2 c = floor(p / size) + 4096.0;
  return hash_u(uint(to_i32(c.x)) ^ hash_u(uint(to_i32(c.y)) + 0x9e3779b9u));
}

// The step's mode: -1 no meter, 3 the full cage, else 0..2.
int grid_step_mode(float si, float n, bool accent_mode) {
  if (accent_mode) {
    float cycle = floor(si / n);
    float at = floor(hash1(to_u32(cycle * 13.0 + 5.0)) * max(n / 3.0, 1.0));
    return si - cycle * n == at ? 3 : -1;
  }
  if (trem(si, n) == 0.0) return 3;
  return int(floor(hash1(to_u32(7.0 * si + 3.0)) * 3.0));
}

// One step's (visible, accent) at phase `phase` of the step (0..1).
vec2 grid_step(float si, float phase, vec2 sp, float g, vec4 levels, float mid, float n, bool accent_mode,
               float beat) {
  int mode = grid_step_mode(si, n, accent_mode);
  if (mode < 0) return vec2(0.0);
  vec2 m = grid_meter_at(mode, abs(sp.x), sp.y, g, levels, mid);
  if (mode == 3) {
    float front = mix(-0.8, 1.1, clamp(2.0 * phase, 0.0, 1.0));
    float band = (sp.y + 0.35 * sp.x - front) / 0.14;
    return vec2(m.x * exp(-band * band), m.y);
  }
  uint cell = grid_cell(sp, 0.16);
  float offset = 2.0 * hash1(cell);
  float slot = floor((beat - offset) / 2.0);
  float into = beat - offset - 2.0 * slot;
  float dens = 0.55 * smoothstep(0.05, 0.7, levels.z);
  uint key = hash2u(cell ^ 0x51u, uint(to_i32(slot)));
  float hold = 1.0 + 0.9 * hash1(key);
  float shown = hash1(hash_u(key ^ 0xa5u)) < dens ? 1.0 : 0.0;
  float patch_in = smoothstep(0.0, 0.35, into) * (1.0 - smoothstep(hold - 0.35, hold, into));
  return vec2(m.x * shown * patch_in, m.y);
}

// The face effects program at model point loc with surface distance dist, at
// beat `beat` with levels (kick, bass, energy, high) and mid: (visible, accent).
vec2 grid_program(uint row, vec3 loc, float dist, float beat, vec4 levels, float mid) {
  vec4 q = elems.rows[row].q;
  if (q.x <= 0.0) return vec2(1.0, 0.0);
  float h = wire_h(row);
  vec3 nose = wire_nose(row);
  vec2 sp = vec2(loc.x - nose.x, loc.y - nose.y) / h;
  float g = dist / h;
  float bars = max(q.y, 0.25);
  float t = beat / 4.0 / bars, si = floor(t) + 100000.0;
  float n = max(abs(q.z), 1.0);
  bool accent_mode = q.z < 0.0;
  vec2 now = grid_step(si, fract(t), sp, g, levels, mid, n, accent_mode, beat);
  vec2 before = grid_step(si - 1.0, 1.0, sp, g, levels, mid, n, accent_mode, beat);
  vec2 mixed = mix(before, now, smoothstep(0.0, 0.25 / bars, fract(t)));
  uint cell = grid_cell(sp + vec2(0.05, 0.03), 0.11);
  float k = floor(beat);
  float fade = smoothstep(0.0, 0.25, fract(beat));
  float alpha = 0.15 + 0.85 * mix(hash1(hash2u(cell, uint(to_i32(k - 1.0)))), hash1(hash2u(cell, uint(to_i32(k)))), fade);
  float visible = mixed.x * smoothstep(q.w, q.w + 0.08, levels.z) * alpha;
  float amt = min(q.x, 1.0);
  return vec2(mix(1.0, visible, amt), mixed.y * amt);
}
