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

// The procedural effects. Until they are written these kinds draw nothing:
// no colour and, with it, no depth claim.
vec4 crown_laser(Inst inst, vec2 uv, vec3 world, vec2 px) { return vec4(0.0); }
vec4 volume(Inst inst, vec2 uv, vec3 world, vec2 px) { return vec4(0.0); }
vec4 orbit(Inst inst, vec2 uv, vec3 world, vec2 px) { return vec4(0.0); }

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
