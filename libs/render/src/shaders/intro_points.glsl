// The morph sparks of the intro layer: each instance is one square spark that
// flies from its start point (a) to its landing point (b) as the morph runs.
// Stands in for the intro layer's full shader until it is built: it frames
// both clouds by the head fit alone.
layout(set = 0, binding = 0) uniform U {
  vec4 res;    // w, h, 1/w, 1/h
  vec4 clock;  // song t, beats, kick, energy
  vec4 space;
  vec4 morph;  // progress, alpha, beat light, point size in pixels
  vec4 mcam;
  vec4 hand;
  vec4 ink;
  vec4 star;
  vec4 neb;
  vec4 sky;
  mat4 pose_vp;
  mat4 pose_m;
  vec4 pose_rig[4];
  vec4 pose_norm;
  vec4 hframe;  // head fit: centre xyz, scale
} u;

layout(location = 0) in vec4 a;  // start xyz, seed
layout(location = 1) in vec4 b;  // landing xyz, brightness at landing

layout(location = 0) out vec2 v_corner;
layout(location = 1) out vec4 v_color;

const vec2 kCorners[4] = vec2[4](vec2(-1, -1), vec2(1, -1), vec2(-1, 1), vec2(1, 1));

vec2 framed(vec3 p) {
  float scale = max(u.hframe.w, 1e-6);
  return (p.xy - u.hframe.xy) / scale * 0.8;
}

void spark(float swirl) {
  if (u.morph.y <= 0.0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // outside the view: nothing drawn
    v_corner = vec2(0.0);
    v_color = vec4(0.0);
    return;
  }
  float s = a.w;
  float lt = clamp((u.morph.x - 0.35 * s) / 0.65, 0.0, 1.0);
  float e = lt * lt * (2.0 * lt - lt * lt);
  float flight = sin(3.14159265 * e);
  vec2 centre = mix(framed(a.xyz), framed(b.xyz), e) + vec2(swirl * flight * (s - 0.5), 0.0);
  float size = u.morph.w / 2.6 * (1.0 + 2.2 * flight) * mix(0.7, 1.3, s) * (u.res.y / 1080.0);
  vec2 corner = kCorners[gl_VertexIndex & 3];
  gl_Position = vec4(centre + corner * size * u.res.zw, 0.5, 1.0);
  v_corner = corner;
  float heat = 1.0 + flight;
  v_color = vec4(vec3(mix(1.0, b.w, e) * heat * u.morph.y), 0.0);
}
