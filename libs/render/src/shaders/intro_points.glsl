// The morph point pass of the intro layer: each instance is one square spark
// that flies from a start point (a) to a landing point (b). The swap morph
// and the travel sparks share the uniform, the framings and the spark quad.
layout(set = 0, binding = 0) uniform U {
  vec4 res;    // w, h, 1/w, 1/h
  vec4 clock;  // song t, beats, kick, energy
  vec4 space;
  vec4 morph;  // progress, alpha (travel: strength), beat light, point size in pixels
  vec4 mcam;   // swap: layer shift xy, face-pose flag z, layer zoom w; travel: kind, palette count, face-pose flag
  vec4 hand;
  vec4 ink;
  vec4 star;
  vec4 neb;
  vec4 sky;
  mat4 pose_vp;
  mat4 pose_m;
  vec4 pose_rig[4];
  vec4 pose_norm;  // centre xyz and scale that bring a head point into the posed model, when w > 0
  vec4 hframe;     // head points fit: centre xyz, scale
  vec4 lines[64];
  vec4 props[64];
  vec4 anims[32];  // travel: the palette, rgb per entry
  vec4 xfer[4];
  mat4 apose_vp;
  mat4 apose_m;
  vec4 apose_norm;  // as pose_norm, for the frozen pose of the word the points came from; set when w > 0
  vec4 aframe;
  vec4 trail[16];
  vec4 text;
  vec4 face_rgb;
  vec4 glitch;
  vec4 accent;
} u;

layout(location = 0) in vec4 a;
layout(location = 1) in vec4 b;

layout(location = 0) out vec2 v_corner;
layout(location = 1) out vec4 v_color;

const float kPi = 3.14159265;
const vec2 kCorners[4] = vec2[4](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(1, 1));
// A normalised cloud (height -0.5 .. 0.5) fills this much of the frame's height.
const float kFraming = 1.4;

float ease(float t) { return t * t * (2.0 * t - t * t); }

// A cloud point already normalised to its frame, centred on screen with
// square pixels (clip-space y points up here, as in every pass).
vec2 fixed_framing(vec3 n) { return vec2(n.x * u.res.y * u.res.z, n.y) * kFraming; }

// A head point framed by the head points' own fit.
vec2 head_framing(vec3 p) {
  float scale = u.hframe.w > 0.0 ? u.hframe.w : 1.0;
  return fixed_framing((p - u.hframe.xyz) * scale);
}

vec2 posed(mat4 vp, mat4 m, vec4 norm, vec3 p) {
  vec3 q = norm.w > 0.0 ? (p - norm.xyz) * norm.w : p;
  vec4 clip = vp * m * vec4(q, 1.0);
  return clip.xy / max(clip.w, 1e-4);
}

// A head point on screen: through the tracked face's pose when there is one.
vec2 head_on_screen(vec3 p) {
  return u.mcam.z > 0.5 ? posed(u.pose_vp, u.pose_m, u.pose_norm, p) : head_framing(p);
}

vec3 hue(float h) {
  vec3 k = clamp(abs(fract(h + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0) - 1.0, 0.0, 1.0);
  return k;
}

// A saturated neon band that drifts across the screen and turns with the song.
vec3 prism(vec2 at, float s) { return hue(0.18 * (at.x + 0.6 * at.y) + 0.04 * u.clock.x + 0.3 * s); }

void nothing() {
  gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // outside the view: the quad is clipped away
  v_corner = vec2(0.0);
  v_color = vec4(0.0);
}

// The spark's quad at `centre` (NDC), `size` pixels across, spinning by
// `turn` and flipping by `flip` (-1 .. 1) about itself.
void spark_quad(vec2 centre, float size, float turn, float flip, vec3 light) {
  vec2 corner = kCorners[gl_VertexIndex & 3];
  vec2 local = vec2(corner.x * flip, corner.y);
  vec2 spun = vec2(cos(turn) * local.x - sin(turn) * local.y, sin(turn) * local.x + cos(turn) * local.y);
  gl_Position = vec4(centre + spun * size * u.res.zw, 0.0, 1.0);
  v_corner = corner;
  v_color = vec4(light, 0.0);
}
