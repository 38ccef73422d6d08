#version 450
// The karaoke band. The image's red channel is the line being sung, green
// the next line, and blue the blurred copy of both for the glow and the
// floor reflection. The result is premultiplied light: only the sung
// letters cover what is under them; the glow and the next line add light.
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

layout(set = 0, binding = 0) uniform LyricU {
  vec4 band;    // x0, y0, x1, y1 in target texture coordinates
  vec4 state;   // sweep position in texture u, on, floor reflection switch
  vec4 tint;
  vec4 accent;
  vec4 rows;    // texture rows drawn: lo, hi
} u;
layout(set = 0, binding = 1) uniform sampler samp;
layout(set = 0, binding = 2) uniform texture2D tex;

float glow_at(vec2 at) { return textureLod(sampler2D(tex, samp), at, 0.0).b; }

// A smooth step from 0 at `from` to 1 at `to`, in either direction.
float ramp(float from, float to, float x) {
  float t = clamp((x - from) / (to - from), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

void main() {
  vec2 size = u.band.zw - u.band.xy;
  vec2 tuv = (v_uv - u.band.xy) / size;
  float on = u.state.y;
  vec3 colour = vec3(0.0);
  float coverage = 0.0;

  bool inside = all(greaterThanEqual(tuv, vec2(0.0))) && all(lessThanEqual(tuv, vec2(1.0)));
  if (inside && tuv.y >= u.rows.x && tuv.y <= u.rows.y) {
    vec4 t = textureLod(sampler2D(tex, samp), tuv, 0.0);
    float lit = tuv.x < u.state.x ? 1.0 : 0.32;
    vec3 white = mix(vec3(1.0), u.tint.rgb, 0.18);
    // Only the sung line fills; the next line keeps its accent at the unsung level.
    vec3 ink = white * t.r * lit * 2.2 + u.accent.rgb * t.g * 0.7 * 0.32;
    float halo = 0.0;
    for (int i = -2; i <= 2; ++i) {
      for (int j = -2; j <= 2; ++j) halo += glow_at(tuv + vec2(float(i) * 0.006, float(j) * 0.024));
    }
    float sweep = mix(0.32, 1.0, ramp(u.state.x + 0.03, u.state.x - 0.03, tuv.x));
    // The glow round the next line, near row 86 %, stays dim.
    float glit = mix(sweep, 0.32, ramp(0.74, 0.80, tuv.y));
    vec3 glow = mix(white, u.tint.rgb, 0.5) * (halo / 25.0) * 0.35 * glit;
    coverage = t.r * 0.8 * on;
    colour = (ink + glow) * on;
  }

  if (u.state.z > 0.5) {
    float below = (v_uv.y - u.band.w) / size.y;
    if (below > 0.0 && below < 1.0 && tuv.x >= 0.0 && tuv.x <= 1.0) {
      vec2 c = vec2(tuv.x, 1.0 - below);
      vec2 spread = vec2(0.025, 0.12) * (0.4 + below);
      float g = 0.0;
      for (int i = -2; i <= 2; ++i) {
        for (int j = -1; j <= 1; ++j) g += glow_at(c + spread * vec2(float(i), float(j)) * 0.5);
      }
      colour += mix(vec3(1.0), u.tint.rgb, 0.4) * (g / 15.0) * (1.0 - below) * (1.0 - below) * 0.35 * on;
    }
  }
  out_color = vec4(colour, coverage);
}
