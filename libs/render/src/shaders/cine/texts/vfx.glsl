// Face-scene VFX (visuals/vfx): a module of its own, with its own groups and
// none of the cinematic frame. Every instance is one screen quad; the
// effects write premultiplied colour over the HDR frame and a view depth for
// the depth of field, whose Min blend keeps the nearest claim.
#version 450
#extension GL_EXT_samplerless_texture_functions : require

// Group 0 "vfx frame", group 1 "vfx atlas".
layout(set = 0, binding = 0, std140) uniform VFrame {
  mat4 vp;
  vec4 eye;    // xyz
  vec4 right;  // xyz; w the beat phase
  vec4 up;     // xyz
  vec4 fwd;    // xyz; w the cinematic quality (at or below 0 counts as 1)
  vec4 res;    // size in pixels, then its reciprocals
  vec4 au;
  vec4 env;    // smoothed high, smoothed kick peak, world size of a pixel at depth 1
} fr;
struct Inst {
  vec4 pos, col, col2, a, b, c, d;
};
layout(set = 0, binding = 1, std430) readonly buffer Insts { Inst insts[]; };
layout(set = 0, binding = 2) uniform texture2D scene_tex;  // the frame behind the effects
layout(set = 0, binding = 3) uniform texture2D depth_tex;  // the scene's linear view depth in red, sky 1e4
layout(set = 0, binding = 4) uniform sampler samp;
layout(set = 1, binding = 0) uniform texture2D atlas;      // the draw's flipbook atlas (sRGB), or the dummy

const vec3 kLuma = vec3(0.3, 0.59, 0.11);
const float kFractalDepth = 2.6;  // metres: the fractal's glass edges stay near the focus plane
const float kHalfMax = 65504.0;   // the largest depth the R16Float image holds

// ---- Shared helpers ----

float hash1(float n) { return fract(sin(n * 127.1 + 311.7) * 43758.5453); }

float hash3(vec3 p) {
  vec3 q = fract(p * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

// Value noise: hash3 at the lattice corners, trilinear with the smoothstep fade.
float noise3(vec3 p) {
  vec3 i = floor(p);
  vec3 f = fract(p);
  vec3 w = f * f * (3.0 - 2.0 * f);
  float x00 = mix(hash3(i), hash3(i + vec3(1, 0, 0)), w.x);
  float x10 = mix(hash3(i + vec3(0, 1, 0)), hash3(i + vec3(1, 1, 0)), w.x);
  float x01 = mix(hash3(i + vec3(0, 0, 1)), hash3(i + vec3(1, 0, 1)), w.x);
  float x11 = mix(hash3(i + vec3(0, 1, 1)), hash3(i + vec3(1, 1, 1)), w.x);
  return mix(mix(x00, x10, w.y), mix(x01, x11, w.y), w.z);
}

float fbm3(vec3 p) {
  return noise3(p) * 0.55 + noise3(p * 2.03 + 17.0) * 0.28 + noise3(p * 4.11 + 31.0) * 0.17;
}

float fbm2(vec2 p) { return fbm3(vec3(p, 0.5)); }

// 1 at 0, exactly 0 with zero slope at ±1.
float win(float t) {
  float w = clamp(1.0 - t * t, 0.0, 1.0);
  return w * w * w;
}

// Interleaved gradient noise around 1, against 8-bit banding.
float dither(vec2 px) {
  return 1.0 + (fract(52.9829189 * fract(dot(px, vec2(0.06711056, 0.00583715)))) - 0.5) * 0.06;
}

vec3 rainbow(float t) { return 0.5 + 0.5 * cos(6.2832 * (t + vec3(0.0, 0.33, 0.67))); }

float srgb_encode(float c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * pow(c, 1.0 / 2.4) - 0.055; }
vec2 srgb_encode(vec2 c) { return vec2(srgb_encode(c.x), srgb_encode(c.y)); }

// Rodrigues rotation of v about the unit axis k by a.
vec3 rot3(vec3 v, vec3 k, float a) {
  float c = cos(a);
  float s = sin(a);
  return v * c + cross(k, v) * s + k * dot(k, v) * (1.0 - c);
}

float scene_depth(vec2 px) { return texelFetch(depth_tex, ivec2(px), 0).r; }

// Fades an effect out where it reaches the scene surface in front of it. A
// distance of 0 gives the hard cut it tends to.
float soft_fade(vec3 world, vec2 px, float distance) {
  float mine = dot(world - fr.eye.xyz, fr.fwd.xyz);
  return clamp((scene_depth(px) - mine) / max(distance, 1e-6), 0.0, 1.0);
}

bool is_kind(float kind, float k) { return abs(kind - k) < 0.5; }

// The view depth the depth of field sees: the scene's, eased in inverse
// depth toward the effect's own (`view_depth`) by its coverage, so that a
// faint glow pulls the focus only a little. Lens leaks claim none.
float focus_depth(float kind, vec4 colour, float view_depth, float scene) {
  float coverage = is_kind(kind, 14.0) ? 0.0 : clamp(max(colour.a, dot(colour.rgb, kLuma)), 0.0, 1.0);
  float mine = is_kind(kind, 6.0) ? kFractalDepth : max(view_depth, 0.05);
  float inv = mix(1.0 / max(scene, 0.05), 1.0 / mine, coverage);
  return min(1.0 / max(inv, 1.0 / kHalfMax), kHalfMax);
}

// ---- Vertex stages ----

#ifdef vs_quad
layout(location = 0) out vec2 v_uv;
layout(location = 1) flat out uint v_inst;
layout(location = 2) out vec3 v_world;

const vec2 kCorners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(-1, 1), vec2(1, -1), vec2(1, 1));

// A lens leak lies along one frame edge, in clip space.
vec4 leak_position(Inst inst, vec2 corner) {
  float e = floor(hash1(inst.a.y) * 4.0);
  float t = hash1(inst.a.y + 1.0) * 1.2 - 0.6;
  vec2 mid = vec2(-1.0, t), along = vec2(0.0, 1.0), inward = vec2(1.0, 0.0);
  if (e == 1.0) {
    mid = vec2(1.0, t);
    inward = vec2(-1.0, 0.0);
  } else if (e == 2.0) {
    mid = vec2(t, 1.0);
    along = vec2(1.0, 0.0);
    inward = vec2(0.0, -1.0);
  } else if (e == 3.0) {
    mid = vec2(t, -1.0);
    along = vec2(1.0, 0.0);
    inward = vec2(0.0, 1.0);
  }
  return vec4(mid + along * corner.x * 0.75 + inward * (corner.y * 0.5 + 0.5) * 0.55, 0.0, 1.0);
}

void vs_quad() {
  Inst inst = insts[gl_InstanceIndex];
  vec2 corner = kCorners[gl_VertexIndex % 6];
  v_uv = corner;
  v_inst = uint(gl_InstanceIndex);
  if (is_kind(inst.a.x, 14.0)) {
    v_world = fr.eye.xyz + fr.fwd.xyz;
    gl_Position = leak_position(inst, corner);
    return;
  }
  if (is_kind(inst.a.x, 5.0)) {
    // The crown laser: a camera-facing strip 3 units tall from its root straight up.
    vec3 side = normalize(cross(vec3(0.0, 1.0, 0.0), inst.pos.xyz - fr.eye.xyz));
    v_world = inst.pos.xyz + vec3(0.0, 1.0, 0.0) * (corner.y * 0.5 + 0.5) * 3.0 + side * corner.x * inst.pos.w;
  } else {
    float c = cos(inst.a.w);
    float s = sin(inst.a.w);
    vec2 turned = vec2(corner.x * c - corner.y * s, corner.x * s + corner.y * c);
    float half_size = inst.pos.w * 0.5 * inst.d.w;
    v_world = inst.pos.xyz + (fr.right.xyz * turned.x + fr.up.xyz * turned.y) * half_size;
  }
  gl_Position = fr.vp * vec4(v_world, 1.0);
}
#endif

#ifdef vs_full
void vs_full() {
  uint i = uint(gl_VertexIndex);
  vec2 p = vec2(float((i << 1u) & 2u), float(i & 2u));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
#endif

// ---- The scene copy ----

#ifdef fs_copy
layout(location = 0) out vec4 out_color;

void fs_copy() { out_color = texelFetch(scene_tex, ivec2(gl_FragCoord.xy), 0); }
#endif

// ---- The effects ----

#ifdef fs_vfx
layout(location = 0) in vec2 v_uv;
layout(location = 1) flat in uint v_inst;
layout(location = 2) in vec3 v_world;
layout(location = 0) out vec4 out_color;
layout(location = 1) out float out_depth;

// The tile origin of frame f in a grid of `cols` columns.
vec2 tile_origin(float f, float cols, vec2 cell) {
  float row = floor(f / cols);
  return vec2(f - row * cols, row) * cell;
}

vec4 atlas_at(vec2 at) { return textureLod(sampler2D(atlas, samp), at, 0.0); }

vec4 flipbook(Inst inst, vec2 uv, vec3 world, vec2 px) {
  vec2 t = vec2(uv.x * 0.5 + 0.5, 0.5 - uv.y * 0.5);
  vec2 cell = 1.0 / inst.c.xy;
  // Half a texel inside the tile, so that filtering never reads a neighbouring frame.
  vec2 inset = 0.5 / vec2(textureSize(atlas, 0));
  vec2 tc = clamp(t * cell, inset, cell - inset);
  float f0 = inst.b.y;
  float f1 = min(f0 + 1.0, inst.c.x * inst.c.y - 1.0);
  vec2 o0 = tile_origin(f0, inst.c.x, cell);
  vec2 o1 = tile_origin(f1, inst.c.x, cell);
  float blend = inst.b.z;
  vec4 s;
  float lum;
  if (inst.d.y <= 0.0) {
    s = mix(atlas_at(o0 + tc), atlas_at(o1 + tc), blend);
    lum = dot(s.rgb, kLuma);
  } else {
    // Grey emission in red, motion in green and blue (0.5 still). The atlas
    // reads through an sRGB view, so the motion is encoded back first. Each
    // frame is pushed along its own motion toward the in-between time.
    vec2 m0 = (srgb_encode(atlas_at(o0 + tc).gb) - 0.5) * vec2(2.0, -2.0) * inst.d.y;
    vec2 m1 = (srgb_encode(atlas_at(o1 + tc).gb) - 0.5) * vec2(2.0, -2.0) * inst.d.y;
    vec4 s0 = atlas_at(o0 + clamp(tc - m0 * cell * blend, inset, cell - inset));
    vec4 s1 = atlas_at(o1 + clamp(tc + m1 * cell * (1.0 - blend), inset, cell - inset));
    s = mix(s0, s1, blend);
    lum = s.r;
    s.rgb = vec3(s.r);
  }
  vec3 graded = mix(s.rgb, inst.col.rgb * lum * 1.6, inst.c.z);
  float fade = soft_fade(world, px, inst.c.w) * inst.col2.a;
  return vec4(graded * s.a * inst.col.a * fade, s.a * fade);
}

// ---- The procedural effects ----

// smoothstep written out, so that a falling edge (edge0 above edge1) is
// defined: the effects fade both ways with it.
float sstep(float e0, float e1, float x) {
  float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// The cinematic quality; at or below 0 counts as high.
float quality() { return fr.fwd.w > 0.0 ? fr.fwd.w : 1.0; }
// The world size of a pixel at depth 1; 0 counts as 0.0005.
float pixel_width() { return fr.env.z > 0.0 ? fr.env.z : 0.0005; }

// The slab entry and exit of the ray through the box of half size h.
vec2 box_range(vec3 ro, vec3 rd, vec3 centre, float h) {
  vec3 inv = 1.0 / mix(vec3(1e-6), rd, greaterThan(abs(rd), vec3(1e-6)));
  vec3 a = (centre - h - ro) * inv;
  vec3 b = (centre + h - ro) * inv;
  vec3 lo = min(a, b);
  vec3 hi = max(a, b);
  return vec2(max(max(lo.x, lo.y), lo.z), min(min(hi.x, hi.y), hi.z));
}

// Atlas point of tile point t (0..1 in the tile) of frame f, half a texel
// inside the tile.
vec2 tile_point(vec2 t, float f, vec2 grid) {
  vec2 cell = 1.0 / grid;
  vec2 inset = 0.5 / vec2(textureSize(atlas, 0));
  return tile_origin(f, grid.x, cell) + clamp(t * cell, inset, cell - inset);
}

// The plasma bottom band: two glows rising from the lower frame corners,
// optionally shaped by a flame flipbook standing on the nearer corner.
vec4 corner_glow(Inst inst, vec2 px) {
  vec2 q = px * fr.res.zw;
  float up = 1.0 - q.y;
  float music = inst.b.w;
  float rx = 0.42 + 0.02 * music;
  float ry = 0.36 + 0.02 * music;
  float left = win(clamp(length(vec2(q.x / rx, up / ry)), 0.0, 1.0));
  float right = win(clamp(length(vec2((1.0 - q.x) / rx, up / ry)), 0.0, 1.0));
  float g = left * left + right * right;
  if (g <= 0.0) return vec4(0.0);
  float time = inst.b.x * inst.d.x;
  float drift = 0.8 + 0.4 * fbm2(vec2(q.x * 3.0 + time * 0.15, up * 2.5 - time * 0.25));
  float flame = 1.0;
  if (inst.a.z > 0.0) {
    float lx = (q.x < 0.5 ? q.x : 1.0 - q.x) / rx;
    vec2 t = clamp(vec2(0.5 + 0.5 * lx, 1.0 - up / ry), 0.0, 1.0);
    float f1 = min(inst.b.y + 1.0, inst.c.x * inst.c.y - 1.0);
    float red = mix(atlas_at(tile_point(t, inst.b.y, inst.c.xy)).r, atlas_at(tile_point(t, f1, inst.c.xy)).r, inst.b.z);
    flame = mix(1.0, clamp(red * 2.0, 0.0, 1.5), inst.a.z);
  }
  return vec4(inst.col.rgb * 0.3 * g * drift * flame * inst.col.a * inst.col2.a, 0.0);
}

// The crown laser on its strip: a white-hot core in a coloured glow that
// falls off upward.
vec4 crown_laser(Inst inst, vec2 uv, vec3 world, vec2 px) {
  float x = uv.x;
  float y01 = uv.y * 0.5 + 0.5;
  float flick = 0.85 + 0.15 * inst.b.z * noise3(vec3(y01 * 9.0, inst.b.x * 4.0, 0.0));
  float core = exp(-x * x * 420.0);
  float glow = exp(-x * x * 18.0) * win(x) * 0.12;
  float fall = exp(-y01 * 0.9) * smoothstep(0.0, 0.04, y01) * win(y01);
  vec3 rgb = (vec3(0.8, 0.96, 1.0) * core * 1.6 + inst.col.rgb * glow) * inst.col.a * fall * flick * inst.col2.a *
             soft_fade(world, px, inst.c.w);
  return vec4(rgb, 0.0);
}

// A glass line at distance d and ray depth t: about three pixels wide.
float glass_line(float d, float t, float h) {
  float w = max(t * pixel_width() * 3.0, 0.004 * h);
  return exp(-d / w) + 0.06 * exp(-d / (w * 4.0));
}

// The structures behind the head keep the frame corners black and only
// sway with the music.
vec4 structure_finish(Inst inst, vec3 acc, vec2 px) {
  vec2 sv = (px / max(fr.res.xy, vec2(1.0)) - 0.5) * vec2(1.0, 0.9) * 2.0;
  float vignette = 1.0 - smoothstep(0.55, 1.05, length(sv));
  return vec4(acc * vignette * (0.85 + 0.15 * inst.b.w) * 0.6 * inst.col.a, 0.0);
}

mat3 rotation(vec3 axis, float angle) {
  vec3 k = normalize(axis);
  return mat3(rot3(vec3(1, 0, 0), k, angle), rot3(vec3(0, 1, 0), k, angle), rot3(vec3(0, 0, 1), k, angle));
}

// The ray depth at which the ray meets the plane z = centre.z + zk·h.
float slice_depth(vec3 ro, vec3 rd, Inst inst, float zk, float h) {
  float rz = abs(rd.z) < 0.0001 ? -0.0001 : rd.z;
  return (inst.pos.z + zk * h - ro.z) / rz;
}

// Distance estimate of the folded plates and their orbit trap.
vec2 fractal_estimate(vec3 p, mat3 m) {
  float scale = 1.0;
  float trap = 1000.0;
  for (int i = 0; i < 4; ++i) {
    p = m * (abs(p) - vec3(1.05, 0.62, 0.83));
    scale *= 1.8;
    trap = min(trap, length(p.xz));
  }
  return vec2(length(max(abs(p) - vec3(1.4, 0.06, 1.1), 0.0)) / scale, trap);
}

vec3 fractal_bg(Inst inst, vec3 ro, vec3 rd, float t0, float t1, float h) {
  float slices = max(2.0, round(4.0 * quality()));
  float k = 2.4 * inst.c.x;
  float tm = inst.b.x;
  float morph = inst.c.y * sin(tm * 0.11);
  float turn_a = 0.55 + 0.25 * sin(tm * 0.21) + 0.35 * morph;
  float turn_b = 0.35 + 0.2 * cos(tm * 0.17) - 0.25 * morph;
  mat3 m = rotation(vec3(0.9, 0.1, -0.42), turn_b) * rotation(vec3(0.3, 0.82, 0.48), turn_a) * 1.8;
  mat3 spin = rotation(vec3(0.0, 1.0, 0.0), tm * 0.04);
  vec3 drift = vec3(0.0, tm * 0.06, tm * 0.03);
  vec3 acc = vec3(0.0);
  for (float i = 0.0; i < slices; i += 1.0) {
    float t = slice_depth(ro, rd, inst, mix(0.75, -0.85, (i + 0.5) / slices), h);
    if (t < t0 || t > t1) continue;
    vec3 l = (ro + rd * t - inst.pos.xyz) / h;
    float wall = sstep(1.0, 0.75, max(abs(l.x), abs(l.y)));
    if (wall <= 0.0) continue;
    vec2 e = fractal_estimate(spin * l * k + drift + vec3(0.0, 0.0, i * 0.37), m);
    float d = abs(e.x / k * h);
    vec3 colour = mix(inst.col.rgb, inst.col2.rgb, fract(e.y * 1.7 + tm * 0.03 + i * 0.13));
    float keep = sstep(0.62, 0.42, fract(e.y * 0.9 + i * 0.31));
    acc += colour * glass_line(d, t, h) * wall * (1.0 - 0.45 * i / slices) * keep;
  }
  return acc;
}

vec3 lattice_bg(Inst inst, vec3 ro, vec3 rd, float t0, float t1, float h) {
  float n = floor(clamp(inst.c.x, 2.0, 8.0));
  float arc = clamp(inst.c.y, 0.2, 1.0);
  float tilt = inst.c.z;
  float tm = inst.b.x;
  vec3 acc = vec3(0.0);
  for (float i = 0.0; i < n; i += 1.0) {
    float dir = mod(i, 2.0) < 0.5 ? 1.0 : -1.0;
    float phi = i * 2.39996 + tm * 0.015 * dir;
    vec3 normal = rot3(vec3(0.0, 0.0, 1.0), vec3(cos(phi), sin(phi), 0.0),
                       tilt * (0.55 + 0.45 * fract(i * 0.618)) + 0.08 * sin(tm * 0.05 + i));
    float dn = dot(rd, normal);
    if (abs(dn) < 0.001) continue;
    float t = dot(inst.pos.xyz - ro, normal) / dn;
    if (t < t0 || t > t1) continue;
    vec3 p = ro + rd * t - inst.pos.xyz;
    float rr = h * mix(0.38, 0.95, (i + 0.5) / n);
    float d = abs(length(p) - rr);
    vec3 u = normalize(cross(normal, abs(normal.y) > 0.9 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0)));
    vec3 w = cross(normal, u);
    float segments = 3.0 + mod(i, 3.0);
    float share = atan(dot(p, w), dot(p, u)) / 6.2831853 + 0.5;
    float fpos = fract(share * segments + tm * 0.02 * dir * (1.0 + 0.3 * i));
    float on = smoothstep(0.0, 0.02, fpos) * sstep(arc, arc - 0.02, fpos);
    float end = min(fpos, abs(arc - fpos)) * 6.2831853 * rr / segments;
    float node = exp(-length(vec2(d, end)) / max(t * pixel_width() * 6.0, 0.008 * h));
    vec3 colour = mix(inst.col.rgb, inst.col2.rgb, fract(i * 0.37 + tm * 0.01));
    acc += (colour * glass_line(d, t, h) * on + inst.col2.rgb * node * 0.8) * (1.0 - 0.4 * i / n);
  }
  return acc;
}

vec3 chains_bg(Inst inst, vec3 ro, vec3 rd, float t0, float t1, float h) {
  float n = floor(clamp(inst.c.x, 1.0, 8.0));
  float ll = clamp(inst.c.y, 0.03, 0.3) * 2.0;
  float sway = inst.c.z;
  float tm = inst.b.x;
  vec3 acc = vec3(0.0);
  for (float j = 0.0; j < n; j += 1.0) {
    float hj = hash1(j * 7.31 + 1.7);
    float t = slice_depth(ro, rd, inst, mix(0.6, -0.8, hj), h);
    if (t < t0 || t > t1) continue;
    vec3 l = (ro + rd * t - inst.pos.xyz) / h;
    float wall = sstep(1.0, 0.7, abs(l.y)) * sstep(1.0, 0.9, abs(l.x));
    if (wall <= 0.0) continue;
    float xj = mix(-0.85, 0.85, (j + 0.5) / n) + (hj - 0.5) * 0.15 + sway * sin(tm * 0.05 + j * 1.7 + l.y * 1.3);
    float dx = l.x - xj;
    if (abs(dx) > ll) continue;
    float dir = mod(j, 2.0) < 0.5 ? 1.0 : -1.0;
    float y = l.y / ll + dir * tm * (0.04 + 0.02 * hj);
    float ye = (fract(y) - 0.5) * ll;
    float yo = (fract(y + 0.5) - 0.5) * ll;
    float a = 0.22 * ll;
    float r = 0.2 * ll;
    float ring = abs(length(vec2(dx, max(abs(ye) - a, 0.0))) - r);  // a face-on stadium link
    float bar = length(vec2(dx, max(abs(yo) - (a + r) * 0.95, 0.0)));  // the edge-on link between
    float d = min(ring, bar) * h;
    vec3 colour = mix(inst.col.rgb, inst.col2.rgb, fract(hj * 1.9 + floor(y) * 0.11 + tm * 0.01));
    acc += colour * glass_line(d, t, h) * wall * (1.0 - 0.4 * hj);
  }
  return acc;
}

// One march sample of each volume kind: density and colour into acc and trans.
void plasma_sample(Inst inst, vec3 l, float w, float time, float music, inout vec3 acc, inout float trans) {
  bool shoulder = abs(inst.c.z) > 0.5;
  float hgt = 0.32 + 0.3 * music;
  float ph = time * 1.4;
  vec3 rel;
  float s, cap, walls;
  if (shoulder) {
    // A capsule along the shoulder line from beside the neck down and out.
    vec3 hin = normalize(vec3(inst.d.y, 0.0, inst.d.z) + vec3(0.0001, 0.0, 0.0));
    vec3 a = hin * 0.3 + vec3(0.0, 0.1, 0.0);
    vec3 ba = -hin * 1.15 + vec3(0.0, -0.62, 0.0);
    float u = clamp(dot(l - a, ba) / dot(ba, ba), 0.0, 1.0);
    rel = l - a - ba * u;
    s = length(rel) - 0.15;
    if (s < -0.03) return;
    vec3 nrm = rel / max(length(rel), 0.0001);
    cap = smoothstep(-0.45, 0.35, nrm.y) * smoothstep(0.0, 0.3, u);
    walls = win(clamp((max(max(abs(l.x), abs(l.y)), abs(l.z)) - 0.55) / 0.45, 0.0, 1.0));
  } else {
    // The skull sphere, in box units.
    rel = l - vec3(inst.d.y, inst.c.x, inst.d.z);
    s = length(rel) - inst.c.y;
    if (s < -0.03) return;
    vec3 nrm = rel / max(length(rel), 0.0001);
    cap = smoothstep(0.05, 0.55, nrm.y);
    walls = win(max(abs(l.x), abs(l.z))) * win(max(l.y, 0.0));
  }
  float above = max(s, 0.0);
  if (cap * walls * exp(-above / hgt) < 0.012) return;
  vec3 fp = vec3(l.x * 3.0, s * 2.0 - ph, l.z * 3.0);
  vec2 warp = shoulder ? vec2(noise3(fp * 0.6 + 3.1), noise3(fp * 0.6 + 9.7)) - 0.5
                       : vec2(fbm3(fp * 0.6 + 3.1), fbm3(fp * 0.6 + 9.7)) - 0.5;
  float fil_n = fbm3(vec3(fp.x + warp.x * 2.6, fp.y * 0.55, fp.z + warp.y * 2.6));
  float fil = pow(1.0 - abs(2.0 * fil_n - 1.0), 10.0);
  float flick = 0.7 + 0.6 * inst.b.z * noise3(fp * 3.0 + vec3(0.0, -ph * 2.0, 0.0));
  float prof = exp(-above / hgt) * smoothstep(-0.03, 0.04, s);
  float wisp = sstep(0.2 + above / hgt * 0.3, 0.7, fbm3(fp * 1.3 + vec3(0.0, -ph * 1.5, 0.0)));
  float dens = cap * prof * walls * (fil * 14.0 * wisp * flick + 0.04 * wisp);
  float heat = clamp(fil * prof * 1.5, 0.0, 1.0);
  vec3 colour = mix(inst.col.rgb * 0.7, vec3(0.78, 0.96, 1.0), heat) * (0.5 + 3.0 * heat * flick);
  acc += trans * inst.col.rgb * cap * walls * exp(-above / (hgt * 0.25)) * 0.09 * (0.6 + music) * w;
  trans *= exp(-dens * w * 0.04);
  acc += trans * colour * dens * w;
}

void fire_sample(Inst inst, vec3 l, float y01, float r, float w, float time, inout vec3 acc, inout float trans) {
  float n = fbm3(vec3(l.x * 2.2, l.y * 1.6 - time * 1.8, l.z * 2.2));
  float shape = sstep(0.8, 0.1, r + (n - 0.5) * 0.8 + y01 * 0.6);
  float dens = shape * pow(max(1.0 - y01, 0.0), 1.1) * smoothstep(0.3, 0.65, n) * 8.0;
  float heat = clamp(dens * 0.18 + (1.0 - y01) * 0.5, 0.0, 1.0);
  vec3 colour = mix(inst.col2.rgb * 0.4, mix(inst.col.rgb, vec3(1.0, 0.9, 0.6), heat), heat) * (0.4 + 2.8 * heat * heat);
  trans *= exp(-dens * w * 0.2);
  acc += trans * colour * dens * w;
}

void smoke_sample(Inst inst, vec3 l, float y01, float r, float w, float time, float music, inout vec3 acc,
                  inout float trans) {
  float n = fbm3(vec3(l.x * 1.6 + time * 0.15, l.y * 1.3 - time * 0.45, l.z * 1.6));
  float shape = sstep(0.95, 0.3, r + (n - 0.5) * 0.9) * sstep(1.0, 0.6, y01) * smoothstep(0.0, 0.15, y01);
  float dens = shape * smoothstep(0.35, 0.75, n) * 4.0;
  // Stage light scattered from below and the side.
  vec3 colour = inst.col.rgb * (0.35 + 0.65 * music) * (1.2 - y01 * 0.6) * (0.6 + 0.8 * n);
  float a = 1.0 - exp(-dens * w * 2.2);
  acc += trans * colour * a;
  trans *= 1.0 - a;
}

// Black billows in a band, lit only from inside by the beat flash.
void storm_sample(Inst inst, vec3 l, float w, inout vec3 acc, inout float trans) {
  vec3 drift = vec3(inst.b.x * 0.06, 0.0, inst.b.x * 0.03);
  float n = fbm3(l * 1.7 + drift);
  float fine = noise3(l * 4.3 + drift * 2.0 + 7.1);
  float band = sstep(0.75, 0.15, abs(l.y + (n - 0.5) * 0.6));
  float dens = band * win(max(abs(l.x), abs(l.z))) * smoothstep(0.36, 0.62, n + 0.15 * fine) * 3.0;
  if (dens < 0.002) return;
  float fd = length(l - inst.c.xyz) / max(inst.d.y, 0.01);
  float glow = inst.d.x * exp(-fd * fd) * (0.5 + fine);
  float rim = 1.0 - smoothstep(0.0, 1.2, dens);
  vec3 ambient = inst.col.rgb * 1.2 * rim * rim * (0.4 + 0.6 * fine);
  vec3 colour = inst.col2.rgb * glow * (0.4 + 1.6 * rim) + ambient;
  float a = 1.0 - exp(-dens * w * 2.0);
  acc += trans * colour * a;
  trans *= 1.0 - a;
}

// The volume family: a box around the instance, cut at the scene surface so
// the head hides what lies behind it.
vec4 volume(Inst inst, vec2 uv, vec3 world, vec2 px) {
  float kind = inst.a.x;
  if (is_kind(kind, 1.0) && inst.c.z > 1.5) return corner_glow(inst, px);
  float h = inst.pos.w * 0.5;
  vec3 ro = fr.eye.xyz;
  vec3 rd = normalize(world - ro);
  vec2 range = box_range(ro, rd, inst.pos.xyz, h);
  float t0 = max(range.x, 0.0);
  float t1 = min(range.y, scene_depth(px) / max(dot(rd, fr.fwd.xyz), 0.001));
  if (t1 <= t0) return vec4(0.0);
  if (is_kind(kind, 6.0)) return structure_finish(inst, fractal_bg(inst, ro, rd, t0, t1, h), px);
  if (is_kind(kind, 7.0)) return structure_finish(inst, lattice_bg(inst, ro, rd, t0, t1, h), px);
  if (is_kind(kind, 8.0)) return structure_finish(inst, chains_bg(inst, ro, rd, t0, t1, h), px);

  bool shoulder = is_kind(kind, 1.0) && abs(inst.c.z) > 0.5;
  float base = kind > 3.5 ? 12.0 : (shoulder ? 20.0 : 28.0);
  int steps = int(max(6.0, round(base * quality())));
  float dt = (t1 - t0) / float(steps);
  float w = dt / h;
  float jitter = fract(52.9829189 * fract(dot(px, vec2(0.06711056, 0.00583715))));
  float time = inst.b.x * inst.d.x;
  float music = inst.b.w;
  vec3 acc = vec3(0.0);
  float trans = 1.0;
  for (int i = 0; i < steps; ++i) {
    vec3 l = (ro + rd * (t0 + (float(i) + jitter) * dt) - inst.pos.xyz) / h;
    float y01 = l.y * 0.5 + 0.5;
    if (kind > 1.5 && (y01 < 0.0 || y01 > 1.0)) continue;
    float r = length(l.xz);
    if (kind < 1.5) {
      plasma_sample(inst, l, w, time, music, acc, trans);
    } else if (kind < 2.5) {
      fire_sample(inst, l, y01, r, w, time, acc, trans);
    } else if (kind < 3.5) {
      smoke_sample(inst, l, y01, r, w, time, music, acc, trans);
    } else {
      storm_sample(inst, l, w, acc, trans);
      if (trans < 0.02) break;  // the bank is opaque
    }
  }
  return vec4(acc * inst.col.a * inst.col2.a, (1.0 - trans) * inst.col2.a);
}

// ---- Orbit members ----

// Signed distances of the glass solids inside the unit sphere.
float glass_distance(vec3 p, float shape) {
  if (is_kind(shape, 0.0)) {
    vec3 q = abs(p);
    return max(q.z - 0.62, max(q.x * 0.866025 + p.y * 0.5, -p.y) - 0.36) - 0.025;
  }
  if (is_kind(shape, 1.0)) {
    vec3 k = vec3(p.x + p.y * 0.22, p.y, p.z) / vec3(0.36, 0.95, 0.2);
    return (abs(k.x) + abs(k.y) + abs(k.z) - 1.0) * 0.57735 * 0.2;
  }
  if (is_kind(shape, 2.0)) return length(vec2(length(p.xz) - 0.66, p.y)) - 0.17;
  return max(length(p - vec3(0.0, 0.0, 0.95)) - 1.25, length(p + vec3(0.0, 0.0, 0.95)) - 1.25);
}

vec3 glass_normal(vec3 p, float shape, float e) {
  const vec2 k = vec2(1.0, -1.0);
  return normalize(k.xyy * glass_distance(p + k.xyy * e, shape) + k.yyx * glass_distance(p + k.yyx * e, shape) +
                   k.yxy * glass_distance(p + k.yxy * e, shape) + k.xxx * glass_distance(p + k.xxx * e, shape));
}

// The frame behind the effects, blurred over a small circle of taps.
vec3 scene_blur(vec2 uv, float radius) {
  float taps = fr.fwd.w > 0.0 && fr.fwd.w < 0.95 ? 2.0 : 4.0;
  vec3 sum = vec3(0.0);
  for (float i = 0.0; i < taps; i += 1.0) {
    float a = i * 6.2832 / taps + 0.785;
    sum += textureLod(sampler2D(scene_tex, samp), uv + vec2(cos(a), sin(a)) * radius, 0.0).rgb;
  }
  return sum / taps;
}

vec4 glass(Inst inst, vec3 world, vec2 px, float shape) {
  float seed = inst.a.y;
  float sc = inst.pos.w * 0.5;
  vec3 axis = normalize(vec3(hash1(seed), hash1(seed + 1.7), hash1(seed + 3.1)) - 0.5 + vec3(0.0, 0.001, 0.0));
  float angle = inst.b.x * 6.2832 + seed + inst.a.w * 0.25;
  vec3 eye = fr.eye.xyz;
  vec3 rdw = normalize(world - eye);
  vec3 ro = rot3(eye - inst.pos.xyz, axis, -angle) / sc;
  vec3 rd = rot3(rdw, axis, -angle);
  // The bound: the unit sphere grown by the halo.
  float b = dot(ro, rd);
  float disc = b * b - (dot(ro, ro) - 1.012 * 1.012);
  if (disc < 0.0) return vec4(0.0);
  float tf = -b + sqrt(disc);
  float t = max(-b - sqrt(disc), 0.0);
  if (tf <= t) return vec4(0.0);
  float dmin = 1e9;
  float tmin = t;
  bool hit = false;
  for (int i = 0; i < 44; ++i) {
    float d = glass_distance(ro + rd * t, shape);
    if (d < dmin) {
      dmin = d;
      tmin = t;
    }
    if (d < 0.003) {
      hit = true;
      break;
    }
    t += d;
    if (t > tf) break;
  }
  float coverage = hit ? 1.0 : win(clamp(dmin / 0.012, 0.0, 1.0));
  if (coverage <= 0.002) return vec4(0.0);
  t = hit ? t : tmin;
  vec3 front = ro + rd * t;
  vec3 nf = glass_normal(front, shape, 0.002);
  float edge = clamp(length(glass_normal(front, shape, 0.014) - nf) * 2.2, 0.0, 1.0);
  edge *= edge;
  float tb = tf;
  for (int i = 0; i < 20; ++i) {
    float d = glass_distance(ro + rd * tb, shape);
    if (d < 0.002 || tb <= t) break;
    tb -= d;
  }
  float thickness = max(tb - t, 0.0);
  vec3 nb = glass_normal(ro + rd * tb, shape, 0.002);
  vec3 wf = rot3(nf, axis, angle);
  vec3 wb = rot3(nb, axis, angle);
  float fresnel = 0.04 + 0.96 * pow(1.0 - clamp(dot(-rdw, wf), 0.0, 1.0), 5.0);

  vec3 right = fr.right.xyz;
  vec3 up = fr.up.xyz;
  float disp = inst.d.z;
  float amount = inst.d.y * 4.0 * (0.4 + thickness);
  vec2 suv = px * fr.res.zw;
  vec3 refraction;
  for (int c = 0; c < 3; ++c) {
    float ior = 1.5 + (float(c) - 1.0) * 0.07 * disp;
    vec3 r1 = refract(rdw, wf, 1.0 / ior);
    vec3 r2 = refract(r1, -wb, ior);
    if (dot(r2, r2) < 0.0001) r2 = reflect(r1, -wb);
    vec3 bend = r2 - rdw;
    refraction[c] = scene_blur(suv + vec2(dot(bend, right), -dot(bend, up)) * amount, 0.0015)[c];
  }
  vec3 absorb = exp(-thickness * (1.0 - inst.col.rgb) * 0.2);
  vec3 r = reflect(rdw, wf);
  float ru = dot(r, up);
  float rr = dot(r, right);
  vec3 sref = scene_blur(suv + vec2(rr, -ru) * 0.35, 0.02);
  float side = (abs(rr) - 0.75) * 7.0;
  vec3 studio = smoothstep(0.45, 0.95, ru) * vec3(0.9, 0.95, 1.0) * 1.3 +
                exp(-side * side) * smoothstep(-0.4, 0.3, ru) * mix(inst.col2.rgb, vec3(1.0), 0.4) * 0.9 +
                rainbow(rr * 0.7 + ru * 0.4 + inst.b.y * 0.05) * 0.1;
  vec3 environment = sref * 2.2 + studio * 0.25;
  vec3 key = normalize(up * 0.8 + right * 0.5 - fr.fwd.xyz * 0.3);
  float spec = pow(max(dot(r, key), 0.0), 140.0) * 5.0 * (0.5 + 1.5 * inst.b.z);
  float back = 1.0 - abs(dot(wb, rdw));
  float lum = dot(refraction, kLuma);
  vec3 inner = rainbow(dot(nb, vec3(0.6, 0.8, 0.3)) * 1.5 + seed * 0.05) * back * back * back * (0.04 + lum * 1.5) * disp;
  vec3 fringe = rainbow(thickness * 1.3 + dot(wf, right) * 0.8 + seed * 0.1 + inst.b.y * 0.05);
  vec3 neon = max(fringe - min(fringe.r, min(fringe.g, fringe.b)) * 0.85, 0.0) * 1.9;
  vec3 edge_light = edge * mix(0.55 + fringe * 0.7 * disp, neon, inst.c.x) * (0.6 + 0.8 * inst.b.z);
  vec3 colour = refraction * absorb * (1.0 - fresnel) + environment * fresnel + (edge_light * 1.2 + spec) * inst.col.a + inner;
  float fade = soft_fade(world, px, inst.c.w);
  return vec4(max(colour, 0.0) * coverage * fade, coverage * fade);
}

vec2 curl(vec2 p, float f) {
  const float e = 0.08;
  float z = f * 0.35;
  float a = fbm3(vec3(p + vec2(0.0, e), z));
  float b = fbm3(vec3(p - vec2(0.0, e), z));
  float c = fbm3(vec3(p + vec2(e, 0.0), z));
  float d = fbm3(vec3(p - vec2(e, 0.0), z));
  return vec2(a - b, d - c) / (2.0 * e);
}

// Glitter in curl-noise streams (the swirl) or glitter with bokeh discs (the cloud).
vec4 fluid(Inst inst, vec2 uv, vec3 world, vec2 px, bool cloud) {
  float seed = inst.a.y;
  float flow = inst.b.y;
  float hi = inst.b.z;
  vec2 p = uv * 1.4 + vec2(seed * 0.37, seed * 0.11);
  p += curl(p, flow + seed) * 0.16;
  p += curl(p, flow + seed) * 0.16;
  float envelope = length(uv * vec2(1.0, 1.5)) + (fbm2(uv * 1.6 + seed) - 0.5) * 1.1;
  float mask = sstep(1.05, 0.25, envelope) * win(uv.x) * win(uv.y);
  if (mask <= 0.0) return vec4(0.0);
  float streams = smoothstep(0.42, 0.78, fbm2(p * 2.2 + 4.0));
  vec2 g = p * (cloud ? 11.0 : 16.0);
  vec2 cell = floor(g);
  float hc = hash3(vec3(cell, seed));
  vec2 offset = vec2(hash3(vec3(cell, seed + 1.0)), hash3(vec3(cell, seed + 2.0))) - 0.5;
  float d = length(fract(g) - 0.5 - offset * 0.6);
  float twinkle = 0.5 + 0.5 * sin(flow * 6.2832 + hc * 40.0);
  float sparkle = exp(-d * d * 450.0) * step(0.45, hc) * (0.3 + 0.7 * twinkle) * (0.4 + 1.6 * hi);
  vec3 irid = rainbow(hc * 1.7 + dot(p, vec2(0.3, 0.5)) + flow * 0.1);
  vec3 base = mix(inst.col.rgb, inst.col2.rgb, hc);
  vec3 colour = mix(base, irid, 0.35 + 0.4 * hi) * sparkle * 6.0 * (cloud ? 1.0 : 0.25 + streams);
  if (cloud) {
    float bd = sstep(0.34, 0.3, d) * step(0.88, hc);
    float rim = smoothstep(0.26, 0.33, d) * bd;
    colour += (base * 0.12 + irid * rim * 0.25) * bd;
  } else {
    colour += mix(base, irid, 0.3) * streams * 0.04;  // a faint milky body
  }
  return vec4(max(colour, 0.0) * mask * inst.col.a * soft_fade(world, px, inst.c.w) * dither(px), 0.0);
}

// A soft light streak along its frame edge.
vec4 leak(Inst inst, vec2 uv, vec2 px) {
  float inward = uv.y * 0.5 + 0.5;
  float streak = win(inward) * win(inward * 1.6) * win(uv.x);
  vec3 fringe = rainbow(uv.x * 0.45 + inward * 0.8 + inst.a.y * 0.07);
  return vec4(mix(inst.col.rgb, fringe, 0.6) * streak * inst.col.a * 0.16 * dither(px), 0.0);
}

vec4 orbit(Inst inst, vec2 uv, vec3 world, vec2 px) {
  float o = inst.a.x - 10.0;
  if (is_kind(o, 4.0)) return leak(inst, uv, px);
  // Glitch: nine slices jump sideways on quarter beats, mirrored about the centre.
  float glitch = inst.a.z;
  float seed = inst.a.y;
  float slice = floor((uv.y * 0.5 + 0.5) * 9.0);
  float tick = floor(fr.right.w * 4.0);
  float jump = (hash1(slice + tick * 13.0 + seed) - 0.5) * glitch * 0.3 *
               step(0.6, hash1(slice * 3.1 + tick + seed));
  uv.x += jump * sign(uv.x + 0.0001);
  vec4 c = is_kind(o, 3.0) || is_kind(o, 5.0)
               ? fluid(inst, uv, world, px, is_kind(o, 5.0))
               : glass(inst, world + fr.right.xyz * jump * inst.pos.w * 0.5 * inst.d.w, px, o);
  float split = glitch * 0.05;
  c.r *= 1.0 + split * uv.x * 4.0;
  c.b *= 1.0 - split * uv.x * 4.0;
  return c;
}

vec4 shade(Inst inst, vec2 uv, vec3 world, vec2 px) {
  float kind = inst.a.x;
  if (kind < 0.5) return flipbook(inst, uv, world, px);
  if (kind >= 4.5 && kind <= 5.5) return crown_laser(inst, uv, world, px);
  if (kind < 9.5) return volume(inst, uv, world, px);
  return orbit(inst, uv, world, px);
}

void fs_vfx() {
  Inst inst = insts[v_inst];
  vec2 px = gl_FragCoord.xy;
  out_color = shade(inst, v_uv, v_world, px);
  out_depth = focus_depth(inst.a.x, out_color, dot(v_world - fr.eye.xyz, fr.fwd.xyz), scene_depth(px));
}
#endif
