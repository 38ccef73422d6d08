// Generated 3D text: word placement in front of the camera, per-letter poses, shards.
// Group 2 "text": the word's uniform and one storage array of letter rows
// (seven vectors each) followed by the surface samples. One buffer for both
// keeps the compute stage within eight storage bindings.

layout(set = 2, binding = 0, std140) uniform TextBlock {
  vec4 place;  // width share, height, distance, maximum height share
  vec4 word;   // width, cap height, depth (em), letters
  vec4 col;    // main colour, material
  vec4 col2;   // accent colour, noise seed
  vec4 mode;   // dissolve field, cloud mode, visibility, samples
  vec4 part;   // particle size, particle brightness
} txt;
layout(set = 2, binding = 1, std430) readonly buffer TextData { vec4 v[]; } tdata;

const uint GLYPH_ROWS = 64u;

struct GlyphU {
  mat4 m;      // word em space to posed word em space
  vec4 a;      // solid, shatter, glow, form
  vec4 b;      // particles, light-up, melt
  vec4 pivot;  // centre, half height
};

// Rows past the last read the last one.
GlyphU glyph(uint i) {
  uint j = min(i, GLYPH_ROWS - 1u) * 7u;
  return GlyphU(mat4(tdata.v[j], tdata.v[j + 1u], tdata.v[j + 2u], tdata.v[j + 3u]), tdata.v[j + 4u],
                tdata.v[j + 5u], tdata.v[j + 6u]);
}

vec4 sample_at(uint i) { return tdata.v[GLYPH_ROWS * 7u + i]; }

// ---- Placement ----
struct Basis {
  vec3 f, right, up;
};

Basis camera_basis() {
  vec3 f = normalize(frame.fwd.xyz);
  vec3 up0 = abs(f.y) > 0.99 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
  vec3 right = normalize(cross(f, up0));
  return Basis(f, right, cross(right, f));
}

// Em to world: the word fills its width share, short words stop growing at
// the maximum height share.
float word_scale() {
  float half_h = txt.place.z * frame.cam.z;
  float half_w = half_h * frame.cam.w;
  float by_width = txt.place.x * 2.0 * half_w / max(txt.word.x, 0.05);
  float by_height = txt.place.w * 2.0 * half_h / max(txt.word.y, 0.05);
  return min(by_width, by_height);
}

// Em-space z points away from the camera.
vec3 word_to_world(vec3 p) {
  Basis b = camera_basis();
  float d = txt.place.z, s = word_scale();
  vec3 c = vec3(p.x * s, p.y * s + txt.place.y * d * frame.cam.z * 0.62, d + p.z * s);
  return frame.eye.xyz + b.right * c.x + b.up * c.y + b.f * c.z;
}

vec3 word_dir_to_world(vec3 d) {
  Basis b = camera_basis();
  return normalize(b.right * d.x + b.up * d.y + b.f * d.z);
}

// Rodrigues' rotation of v about the unit axis k.
vec3 rotate_axis(vec3 v, vec3 k, float angle) {
  float c = cos(angle), s = sin(angle);
  return v * c + cross(k, v) * s + k * dot(k, v) * (1.0 - c);
}

// ---- Shards and melt ----
// Each triangle spins about its centroid, shrinks, flies from the letter's
// centre (a little toward the camera) and falls.
void shard(inout vec3 p, inout vec3 n, vec3 mid, float r, GlyphU g) {
  float s = g.a.y;
  if (s <= 0.0) return;
  uint bits = floatBitsToUint(r);
  vec3 h = vec3(hash1(bits ^ 0x1234u), hash1(bits ^ 0x5678u), hash1(bits ^ 0x9abcu)) - 0.5;
  vec3 axis = normalize(h + vec3(0.01, 0.0, 0.0));
  float angle = s * (2.0 + 7.0 * r);
  vec3 away = normalize(mid - g.pivot.xyz + 0.8 * h + vec3(0.0, 0.0, -0.3));
  n = rotate_axis(n, axis, angle);
  p = mid + rotate_axis(p - mid, axis, angle) * (1.0 - 0.4 * s) + away * s * (0.5 + 1.6 * r) +
      vec3(0.0, -1.4 * s * s, 0.0);
}

// Higher points sink further, the letter widens, columns drip by noise.
vec3 melt(vec3 p, GlyphU g) {
  float m = g.b.z;
  if (m <= 0.0) return p;
  float bottom = g.pivot.y - g.pivot.w;
  float t = max(p.y - bottom, 0.0);
  float drip = pow(m, 1.5) * (0.3 + 0.9 * noise3(vec3(p.x * 9.0, 0.0, txt.col2.w))) * 1.2;
  return vec3(g.pivot.x + (p.x - g.pivot.x) * (1.0 + 0.35 * m), p.y - 0.8 * t * m - drip, p.z);
}

// ---- Particles ----
struct TPart {
  vec3 p;       // world position
  float f;      // 0 in the cloud .. 1 on the letter
  float bright;
  GlyphU g;
};

// Where particle i waits off its letter: dripping below it, or drifting in
// the world in front of the camera.
vec3 cloud_pos(uint i, vec3 goal) {
  Basis b = camera_basis();
  vec3 h = vec3(hash1(hash2u(i, 1u)), hash1(hash2u(i, 2u)), hash1(hash2u(i, 3u)));
  if (txt.mode.y > 0.5) {
    return goal - b.up * (1.5 + 3.5 * h.x) + (b.right * (h.y - 0.5) + b.f * (h.z - 0.5)) * 0.5;
  }
  float z = mix(2.5, 30.0, h.z * h.z);
  float half_h = z * frame.cam.z;
  vec3 c = vec3((2.0 * h.x - 1.0) * half_h * frame.cam.w * 1.3, (2.0 * h.y - 1.0) * half_h * 1.3, z);
  vec3 w = frame.eye.xyz + b.right * c.x + b.up * c.y + b.f * c.z;
  return w + curl(w * 0.15, frame.eye.w * 0.2 + txt.col2.w) * (0.6 + 0.05 * z);
}

TPart text_particle(uint i) {
  vec4 s = sample_at(i);
  GlyphU g = glyph(uint(max(roundEven(s.w), 0.0)));
  float bright = g.b.x * txt.part.y;
  if (bright <= 0.001) return TPart(vec3(0.0), 0.0, 0.0, g);
  float r = hash1(hash2u(i, 7u));
  vec3 on = word_to_world((g.m * vec4(melt(s.xyz, g), 1.0)).xyz);
  vec3 off = cloud_pos(i, on);
  // Each particle leaves or arrives at its own moment.
  float f = smoothstep(0.0, 1.0, clamp(g.a.w * 1.35 - 0.35 * r, 0.0, 1.0));
  vec3 p = mix(off, on, f);
  p += curl(p * 0.6 + 9.0 * r, frame.eye.w * 0.5) * f * (1.0 - f) * 1.6;
  return TPart(p, f, bright, g);
}

// Brighter in the cloud.
vec3 particle_colour(uint i, TPart q) {
  return mix(txt.col.rgb, txt.col2.rgb, 0.35 + 0.65 * hash1(hash2u(i, 9u))) * q.bright *
         (0.6 + 0.8 * (1.0 - q.f) + 0.3 * q.g.a.z);
}
