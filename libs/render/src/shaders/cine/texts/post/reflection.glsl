// Floor reflections: a reflected ray marched through the depth, blurred by the roughness.

vec4 to_uv(vec3 q) {
  vec4 c = frame.vp * vec4(q, 1.0);
  return vec4(0.5 + 0.5 * c.x / c.w, 0.5 - 0.5 * c.y / c.w, 0.0, c.w);
}

float view_depth(vec3 x) { return dot(x - frame.eye.xyz, frame.fwd.xyz); }

struct Reflection {
  vec2 uv;
  float t;
  float fade;  // 0: no hit
};

// March, bisect and verify a reflected ray from p along r.
Reflection ssr(vec3 p, vec3 r, vec2 px) {
  float t0 = 0.0;
  float t = 0.15 + 0.2 * ign(px, frame.jit.z);
  float d0 = view_depth(p);
  for (int step = 0; step < 24; ++step) {
    vec3 q = p + r * t;
    vec4 s = to_uv(q);
    if (s.w <= frame.cam.x || any(lessThan(s.xy, vec2(0.0))) || any(greaterThan(s.xy, vec2(1.0)))) break;
    float sd = depth_uv(s.xy);
    float qd = view_depth(q);
    // The thickness follows the ray's own depth advance per step.
    if (qd > sd && qd - sd < abs(qd - d0) + 0.05 + 0.02 * t) {
      float a = t0, b = t;
      for (int k = 0; k < 5; ++k) {
        float m = 0.5 * (a + b);
        vec3 x = p + r * m;
        if (view_depth(x) > depth_uv(to_uv(x).xy)) b = m; else a = m;
      }
      vec3 hit = p + r * b;
      vec2 uv = to_uv(hit).xy;
      // A ray that passed behind an object is no hit: march on.
      if (abs(view_depth(hit) - depth_uv(uv)) < 0.03 + 0.01 * b) {
        float border = min(min(uv.x, 1.0 - uv.x), min(uv.y, 1.0 - uv.y));
        float fade = smoothstep(0.0, 0.08, border) * (1.0 - smoothstep(16.0, 24.0, float(step))) *
                     (1.0 - smoothstep(25.0, 45.0, b));
        return Reflection(uv, b, fade);
      }
    }
    t0 = t;
    d0 = qd;
    t *= 1.25;
  }
  return Reflection(vec2(0.0), 0.0, 0.0);
}

// The reflected scene blurred by the GGX cone footprint of the roughness.
vec3 ssr_blur(vec2 uv, float t, float rough, vec2 px) {
  float hd = depth_uv(uv);
  float radius = min(t * rough * rough / (2.0 * max(hd, frame.cam.x) * frame.cam.z) * frame.res.y, 16.0);
  if (radius < 0.5) return sample_a(uv).rgb;
  float turn = TAU * ign(px, frame.jit.z);
  vec3 sum = vec3(0.0);
  float weights = 0.0;
  for (int k = 0; k < 8; ++k) {
    float fk = float(k) + 0.5;
    float angle = fk * 2.3999632 + turn;
    vec2 at = uv + sqrt(fk / 8.0) * radius * vec2(cos(angle), sin(angle)) * frame.res.zw;
    float w = abs(depth_uv(at) - hd) < 0.05 * hd + 0.1 ? 1.0 : 0.1;
    sum += w * sample_a(at).rgb;
    weights += w;
  }
  return sum / weights;
}

// What the floor at pixel position pos (depth d, on the floor plane) reflects.
vec3 floor_reflection(vec2 uv, vec2 pos, float d) {
  vec3 p = world_at(uv, d);
  vec4 tile = floor_tile(p);
  float rough = frame.flr.y;
  if (frame.pd.y > 0.0) {
    rough = mix(rough, mix(0.7, rough, tile.y), frame.pd.y);
    rough = mix(rough, 0.9, tile.z * (1.0 - tile.y));
  }
  vec3 n = floor_normal(p);
  vec3 v = normalize(p - frame.eye.xyz);
  vec3 r = reflect(v, n);
  vec3 environment = env_on() ? env_spec(r, rough) : sky(r, rough);
  // A floor this rough shows the environment alone: no ray is marched for it.
  float sharp = 1.0 - smoothstep(0.45, 0.75, rough);
  Reflection hit = sharp > 0.0 ? ssr(p, r, pos) : Reflection(vec2(0.0), 0.0, 0.0);
  float fade = hit.fade * sharp;
  vec3 reflection = fade > 0.0 ? mix(environment, ssr_blur(hit.uv, hit.t, rough, pos), fade) : environment;
  float fresnel = 0.04 + 0.96 * pow(1.0 - max(dot(n, -v), 0.0), 5.0);
  float lane = abs(p.x) < frame.flr3.x ? 0.45 : 0.0;
  vec3 tint = mix(frame.flrc.rgb, vec3(1.0), frame.flr3.z);
  // A seam thinner than a pixel fades out instead of flickering.
  float footprint = d * 2.0 * frame.cam.z * frame.res.w / max(abs(v.y), 0.05);
  float seam = tile.x * (1.0 - smoothstep(0.05, 0.15, footprint));
  float wet = mix(1.0, tile.y * (1.0 - seam), frame.pd.y);
  return reflection * frame.flr.z * mix(0.15 + lane, 1.0, fresnel) * tint * wet;
}
