// Post chain: fog, floor reflections, composition, antialiasing, depth of field, motion blur, bloom and tone mapping.

// Group 1 "cine io" as the post programs read it: the pass's inputs a and b,
// the linear depth c (loads only), the key light's shadow map and its
// comparison sampler.
layout(set = 1, binding = 0) uniform texture2D tex_a;
layout(set = 1, binding = 1) uniform texture2D tex_b;
layout(set = 1, binding = 2) uniform texture2D tex_c;
layout(set = 1, binding = 3) uniform texture2D shadow_tex;
layout(set = 1, binding = 4) uniform samplerShadow shadow_cmp;

const float FOG_STEP_M = 1.0;
const float FOG_MIN_STEPS = 24.0;
const float FOG_MAX_STEPS = 32.0;
const float FOG_SHADOW_TEXELS = 1.5;
const float FOG_FAR = 80.0;
const float FOG_DEPTH_TOL = 0.05;
const float FOG_SIGMA = 1.5;

const float BLOOM_THR = 1.5;
const float BLOOM_KNEE = 0.5;
const float BLOOM_CAP = 40.0;
const float ACES_GAIN = 2.0;
const float AGX_GAIN = 2.1;

// ---- Shared helpers ----
ivec2 clamped(ivec2 px, ivec2 size) { return clamp(px, ivec2(0), size - 1); }
ivec2 pixel_of(vec2 p) { return ivec2(clamp(floor(p), -1.0e9, 1.0e9)); }

float depth_at(ivec2 px) { return texelFetch(tex_c, clamped(px, textureSize(tex_c, 0)), 0).r; }
float depth_uv(vec2 uv) { return depth_at(pixel_of(uv * frame.res.xy)); }
vec4 sample_a(vec2 uv) { return textureLod(sampler2D(tex_a, lin), uv, 0.0); }

// Interleaved gradient noise: well spread over every 3x3 block, and a
// stratified walk over 64 frames that the blurs and the antialiasing average.
float ign(vec2 px, float frame_i) {
  vec2 p = px + 5.588238 * mod(max(frame_i, 0.0), 64.0);
  return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715))));
}

// ---- Volumetric fog ----
bool fog_off() { return frame.fog2.z < 0.5 || frame.fog.x <= 0.0; }

float fog_shell(vec3 p) {
  if (frame.fogv2.w < 0.5) return 1.0;
  vec3 q = p - frame.fogv.xyz;
  float r = frame.fogv.w, height = frame.fogv2.x;
  float soft = max(frame.fogv2.z * r, 1e-3);
  float side = 1.0 - smoothstep(r - soft, r, length(q.xz));
  float caps = smoothstep(0.0, soft, q.y) * (1.0 - smoothstep(height - soft, height, q.y));
  return mix(frame.fogv2.y, 1.0, side * caps);
}

float fog_density(vec3 p) {
  float h = max(p.y - frame.flr.x, 0.0);
  float t = frame.eye.w * frame.fog2.x;
  float n = fbm(0.18 * p + vec3(0.6 * t, 0.1 * t, 0.25 * t), 3);
  float shape = max(1.0 + 1.6 * frame.fog.w * n, 0.0);
  return frame.fog.x * exp(-h / max(frame.fog.y, 0.1)) * shape * fog_shell(p);
}

// The span of a ray through the fog cylinder; a miss gives (1, 0).
vec2 fog_span(vec3 ro, vec3 rd) {
  const vec2 miss = vec2(1.0, 0.0);
  vec3 o = ro - frame.fogv.xyz;
  float r = frame.fogv.w, height = frame.fogv2.x;
  float t0 = -3.0e38, t1 = 3.0e38;
  float a = dot(rd.xz, rd.xz);
  float c = dot(o.xz, o.xz) - r * r;
  if (a > 1e-8) {
    float b = dot(o.xz, rd.xz);
    float disc = b * b - a * c;
    if (disc < 0.0) return miss;
    float s = sqrt(disc);
    t0 = (-b - s) / a;
    t1 = (-b + s) / a;
  } else if (c > 0.0) {
    return miss;
  }
  if (abs(rd.y) > 1e-8) {
    float ta = -o.y / rd.y, tb = (height - o.y) / rd.y;
    t0 = max(t0, min(ta, tb));
    t1 = min(t1, max(ta, tb));
  } else if (o.y < 0.0 || o.y > height) {
    return miss;
  }
  return vec2(max(t0, 0.0), t1);
}

// One hardware-compare tap placed in a disk of FOG_SHADOW_TEXELS by the R2
// sequence, so that steps and pixels together cover the penumbra.
float shadow_soft(vec3 p, float s, float jit) {
  vec3 uvz;
  if (!shadow_coord(p, uvz)) return 1.0;
  vec2 r2 = fract(jit + s * vec2(0.7548777, 0.5698403));
  float angle = TAU * r2.y;
  float radius = sqrt(r2.x) * FOG_SHADOW_TEXELS / float(textureSize(shadow_tex, 0).x);
  vec2 at = uvz.xy + radius * vec2(cos(angle), sin(angle));
  return textureLod(sampler2DShadow(shadow_tex, shadow_cmp), vec3(at, uvz.z - 0.002), 0.0);
}

float hg(float c, float g) {
  return (1.0 - g * g) / (4.0 * PI * pow(max(1.0 + g * g - 2.0 * g * c, 1e-4), 1.5));
}

float fog_steps(float tmin, float tmax) {
  return clamp(ceil((tmax - tmin) / FOG_STEP_M), FOG_MIN_STEPS, FOG_MAX_STEPS);
}

// The nearest of the four full-resolution depths under half-resolution texel hp.
float fog_min_depth(ivec2 hp) {
  ivec2 px = 2 * hp;
  return min(min(depth_at(px), depth_at(px + ivec2(1, 0))), min(depth_at(px + ivec2(0, 1)), depth_at(px + ivec2(1, 1))));
}

// The march at half-resolution pixel hp: in-scattered light and transmittance.
vec4 fog_march(ivec2 hp) {
  const vec4 clear_air = vec4(0.0, 0.0, 0.0, 1.0);
  if (fog_off()) return clear_air;
  float d = fog_min_depth(hp);
  vec2 uv = (vec2(2 * hp) + 1.0) * frame.res.zw;
  vec3 rd = ray_dir(uv);
  float tmin = 0.0;
  float tmax = min(d / max(dot(rd, frame.fwd.xyz), 1e-3), FOG_FAR);
  if (frame.fogv2.w > 0.5 && frame.fogv2.y <= 0.0) {
    vec2 span = fog_span(frame.eye.xyz, rd);
    tmin = span.x;
    tmax = min(tmax, span.y);
    if (tmax <= tmin) return clear_air;
  }
  float steps = fog_steps(tmin, tmax);
  float dt = (tmax - tmin) / steps;
  float jit = ign(vec2(hp), frame.jit.z);
  float g = frame.fog.z;
  vec3 ambient = frame.fogc.rgb * (0.04 + 0.25 * frame.fog2.y) * (1.0 + 0.6 * frame.au.z);
  float tr = 1.0;
  vec3 acc = vec3(0.0);
  for (int s = 0; s < int(steps); ++s) {
    float t = tmin + (float(s) + jit) * dt;
    vec3 p = frame.eye.xyz + rd * t;
    float dens = fog_density(p);
    if (dens < 1e-5) continue;
    vec3 scatter = ambient;
    for (uint i = 0u; i < light_count(); ++i) {
      Light light = frame.lights[i];
      if (light.ex.y > 0.5) continue;
      vec3 l;
      vec3 radiance = light_in(i, p, l);
      if (light.ex.x > 0.5) radiance *= shadow_soft(p, float(s), jit);
      // Haze reads as beams: point and sun lights scatter less, so it stays dark between shafts.
      float beam = to_i32(roundEven(light.pos.w)) == 0 ? 1.0 : 0.3;
      scatter += radiance * beam * hg(dot(rd, l), g) * 4.0 * PI * 0.25;
    }
    float ext = dens * dt;
    acc += tr * scatter * frame.fogc.rgb * ext;
    tr *= exp(-ext);
  }
  return vec4(acc, tr);
}

float fog_depth(ivec2 hp) { return min(fog_min_depth(hp), FOG_FAR); }

float fog_depth_w(float d, float dc) {
  float r = (d - dc) / (max(min(d, dc), 1e-3) * FOG_DEPTH_TOL);
  return exp(-r * r);
}

vec4 fog_blur(ivec2 px, ivec2 dir) {
  if (fog_off()) return vec4(0.0, 0.0, 0.0, 1.0);
  ivec2 size = textureSize(tex_a, 0);
  float dc = fog_depth(px);
  vec4 sum = vec4(0.0);
  float weights = 0.0;
  for (int i = -2; i <= 2; ++i) {
    ivec2 q = clamped(px + dir * i, size);
    float w = exp(-float(i * i) / (2.0 * FOG_SIGMA * FOG_SIGMA)) * fog_depth_w(fog_depth(q), dc);
    sum += w * texelFetch(tex_a, q, 0);
    weights += w;
  }
  return sum / max(weights, 1e-6);
}

// The blurred half-resolution fog (tex_b) at full-resolution position pos of
// depth d; it never bleeds across a depth edge.
vec4 fog_up(vec2 pos, float d) {
  ivec2 size = textureSize(tex_b, 0);
  vec2 h = pos * 0.5 - 0.5;
  vec2 b = floor(h), f = h - b;
  float dc = min(d, FOG_FAR);
  vec4 sum = vec4(0.0), closest = vec4(0.0, 0.0, 0.0, 1.0);
  float weights = 0.0, nearest = 3.0e38;
  for (int j = 0; j <= 1; ++j) {
    for (int i = 0; i <= 1; ++i) {
      ivec2 q = clamped(pixel_of(b) + ivec2(i, j), size);
      float qd = fog_depth(q);
      float w = (i == 0 ? 1.0 - f.x : f.x) * (j == 0 ? 1.0 - f.y : f.y) * fog_depth_w(qd, dc);
      vec4 c = texelFetch(tex_b, q, 0);
      sum += w * c;
      weights += w;
      if (abs(qd - dc) < nearest) {
        nearest = abs(qd - dc);
        closest = c;
      }
    }
  }
  return weights < 1e-3 ? closest : sum / weights;
}

// ---- Floor reflections ----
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
  Reflection hit = ssr(p, r, pos);
  float fade = hit.fade * (1.0 - smoothstep(0.45, 0.75, rough));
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

bool on_floor(vec2 uv, float d) {
  if (frame.flr2.y <= 0.5 || frame.flr.z <= 0.0 || d >= 5000.0) return false;
  return abs(world_at(uv, d).y - frame.flr.x) < 0.01 + 0.002 * d;
}

vec4 compose(vec2 uv, vec2 pos) {
  vec3 c = sample_a(uv).rgb;
  float d = depth_at(pixel_of(pos));
  if (on_floor(uv, d)) c += floor_reflection(uv, pos, d);
  vec4 fog = fog_up(pos, d);
  c = c * fog.a + fog.rgb;
  return vec4(max(c, vec3(0.0)), 1.0);
}

// ---- Temporal antialiasing ----
vec3 tw(vec3 c) { return c / (1.0 + lum(c)); }
vec3 utw(vec3 c) { return c / max(1.0 - lum(c), 1e-3); }
vec3 to_ycocg(vec3 c) {
  return vec3(dot(c, vec3(0.25, 0.5, 0.25)), dot(c, vec3(0.5, 0.0, -0.5)), dot(c, vec3(-0.25, 0.5, -0.25)));
}
vec3 from_ycocg(vec3 y) { return vec3(y.x + y.y - y.z, y.x + y.z, y.x - y.y - y.z); }
vec3 history_at(vec2 uv) { return to_ycocg(tw(textureLod(sampler2D(tex_b, lin), uv, 0.0).rgb)); }
float box_distance(vec3 h, vec3 lo, vec3 hi) { return length(h - clamp(h, lo, hi)); }

vec4 taa(ivec2 px, vec2 uv) {
  ivec2 size = textureSize(tex_a, 0);
  vec3 cur = tw(texelFetch(tex_a, clamped(px, size), 0).rgb);
  if (frame.pb.w < 0.5 || frame.pc.w < 0.5) return vec4(utw(cur), 1.0);
  vec3 lo = vec3(3.0e38), hi = vec3(-3.0e38), m = vec3(0.0), m2 = vec3(0.0);
  float dn = 3.0e38;
  ivec2 nearest = px;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      ivec2 q = clamped(px + ivec2(i, j), size);
      vec3 y = to_ycocg(tw(texelFetch(tex_a, q, 0).rgb));
      lo = min(lo, y);
      hi = max(hi, y);
      m += y;
      m2 += y * y;
      float d = depth_at(q);
      if (d < dn) {
        dn = d;
        nearest = q;
      }
    }
  }
  m /= 9.0;
  vec3 sd = sqrt(max(m2 / 9.0 - m * m, vec3(0.0)));
  lo = max(lo, m - sd);
  hi = min(hi, m + sd);
  // Reprojected from the nearest depth, so a foreground edge moves with its object.
  vec3 p = world_at((vec2(nearest) + 0.5) * frame.res.zw, dn);
  vec4 previous = frame.prev_vp * vec4(p, 1.0);
  vec4 current = frame.vp_nj * vec4(p, 1.0);
  vec2 duv = previous.w <= 0.0 ? vec2(0.0) : (current.xy / current.w - previous.xy / previous.w) * vec2(0.5, -0.5);
  // Hero space rides with the fly camera and stays put on screen: the
  // unmoved history is a candidate too.
  vec3 history = history_at(uv);
  vec2 used = vec2(0.0);
  vec2 back = uv - duv;
  if (length(duv * frame.res.xy) > 0.5 && all(greaterThanEqual(back, vec2(0.0))) && all(lessThanEqual(back, vec2(1.0)))) {
    vec3 moved = history_at(back);
    if (box_distance(moved, lo, hi) <= box_distance(history, lo, hi)) {
      history = moved;
      used = duv;
    }
  }
  vec3 clipped = clamp(history, lo, hi);
  float motion = length(used * frame.res.xy);
  float extent = max(length(hi - lo), 1e-3);
  float reject = smoothstep(0.05, 0.5, length(history - clipped) / extent);
  float alpha = max(mix(0.1, 0.35, smoothstep(0.0, 24.0, motion)), 0.6 * reject);
  // The box works tone-weighted but the blend is linear: blending weighted
  // values would keep a one-pixel emissive strip lit at a tenth of its energy.
  return vec4(max(mix(utw(max(from_ycocg(clipped), vec3(0.0))), utw(cur), alpha), vec3(0.0)), 1.0);
}

// ---- Depth of field ----
float coc(float d) {
  float f = max(frame.pc.z, 0.1);
  return clamp(frame.pc.y * max(abs(d - f) - frame.bg.w, 0.0) / max(d, 0.1) * frame.res.y * 0.09, 0.0, 24.0);
}

float dof_depth(ivec2 px) { return texelFetch(tex_b, clamped(px, textureSize(tex_b, 0)), 0).r; }

int dof_taps() {
  float qs = frame.flr2.w > 0.0 ? frame.flr2.w : 1.0;
  return max(12, to_i32(roundEven(40.0 * qs)));
}

vec3 dof_gather(ivec2 px) {
  ivec2 size = textureSize(tex_a, 0);
  float d0 = dof_depth(px), r0 = coc(d0);
  vec3 sum = texelFetch(tex_a, clamped(px, size), 0).rgb;
  float weights = 1.0;
  int n = dof_taps();
  for (int k = 1; k <= n; ++k) {
    float r = 24.0 * sqrt(float(k) / float(n));
    float angle = float(k) * 2.3999632;
    ivec2 q = px + ivec2(roundEven(r * vec2(cos(angle), sin(angle))));
    float dq = dof_depth(q), rq = coc(dq);
    float reach = dq < d0 ? rq : min(rq, r0);
    // A surface well behind this pixel is hidden by it.
    float hidden = smoothstep(0.03, 0.12, (dq - d0) / max(d0, 0.1));
    float w = smoothstep(r - 1.0, r + 1.0, reach) * (1.0 - hidden);
    sum += sample_a((vec2(q) + 0.5) / vec2(size)).rgb * w;
    weights += w;
  }
  return sum / weights;
}

float glitch_hash(float key) { return hash1(to_u32(key)); }

// The horizontal shift and the chroma split of the glitches, in pixels.
vec2 dof_glitch(ivec2 px) {
  float sg = clamp(frame.flrc.w, 0.0, 1.0);
  float gg = max(frame.fwd.w, sg);
  if (gg <= 0.0) return vec2(0.0);
  float blur = max(smoothstep(2.0, 8.0, coc(dof_depth(px))), sg);
  float x = float(px.x), y = float(px.y);
  if (sg > 0.0) {
    // The director's space glitch tears the whole frame, sharp areas too.
    float beat8 = floor(2.0 * frame.jit.w) + 100000.0;
    float row = floor(y / 9.0);
    vec2 block = vec2(floor(x / 48.0), floor(y / 32.0));
    float tear = glitch_hash(row * 389.0 + beat8 * 17.0) < 0.18 ? 1.0 : 0.0;
    float torn = glitch_hash(block.x * 73.0 + block.y * 419.0 + beat8 * 29.0) < 0.12 ? 1.0 : 0.0;
    float kick = 0.35 + 0.65 * frame.au.x;
    float shift = ((glitch_hash(row * 977.0 + beat8 * 13.0) - 0.5) * 90.0 * tear +
                   (glitch_hash(block.x * 31.0 + block.y * 7.0 + beat8) - 0.5) * 70.0 * torn) * kick * sg;
    return vec2(shift, (2.0 + 6.0 * frame.au.w) * sg);
  }
  float beat = floor(frame.jit.w) + 100000.0;
  float slice = floor(y / 24.0);
  float cut = glitch_hash(slice * 131.0 + beat * 7.0) < 0.3 ? 1.0 : 0.0;
  float shift = (glitch_hash(slice * 977.0 + beat * 13.0) - 0.5) * 60.0 * cut * frame.au.x * gg * blur;
  // Only blurred pixels move, so the sharp face never does.
  shift *= smoothstep(2.0, 8.0, coc(dof_depth(px + ivec2(to_i32(roundEven(shift)), 0))));
  return vec2(shift, 4.0 * frame.au.w * gg * blur);
}

vec4 dof(ivec2 px) {
  vec2 g = dof_glitch(px);
  ivec2 c = px + ivec2(to_i32(roundEven(g.x)), 0);
  vec3 colour = dof_gather(c);
  if (g.y > 0.5) {
    ivec2 o = ivec2(to_i32(roundEven(g.y)), 0);
    if (min(coc(dof_depth(c + o)), coc(dof_depth(c - o))) > 2.0) {
      colour = vec3(dof_gather(c + o).r, colour.g, dof_gather(c - o).b);
    }
  }
  return vec4(colour, 1.0);
}

// ---- Motion blur ----
// The camera's screen velocity in uv at a point of depth d, at most 48
// pixels long; w 0 where the pixel stays as it is.
vec3 mblur_velocity(vec2 uv, float d) {
  vec3 p = world_at(uv, d);
  vec4 s = frame.shut_vp * vec4(p, 1.0);
  vec4 c = frame.vp_nj * vec4(p, 1.0);
  if (s.w <= 0.0) return vec3(0.0);
  vec2 velocity = (c.xy / c.w - s.xy / s.w) * vec2(0.5, -0.5) * frame.pc.x;
  float v = length(velocity * frame.res.xy);
  if (v < 0.5) return vec3(0.0);
  return vec3(velocity * min(1.0, 48.0 / v), 1.0);
}

vec4 mblur(ivec2 px, vec2 uv) {
  vec3 velocity = mblur_velocity(uv, depth_at(px));
  if (velocity.z == 0.0) return texelFetch(tex_a, clamped(px, textureSize(tex_a, 0)), 0);
  float jit = hash1(hash2u(uint(px.x) * 31u + uint(px.y), to_u32(frame.jit.z))) - 0.5;
  vec4 sum = vec4(0.0);
  for (int k = 0; k < 8; ++k) sum += sample_a(uv - velocity.xy * ((float(k) + 0.5 + jit) / 8.0 - 0.5));
  return sum / 8.0;
}

// ---- Bloom ----
vec3 tap(vec2 uv, vec2 t, float x, float y) { return sample_a(uv + vec2(x, y) * t).rgb; }

vec3 down13(vec2 uv) {
  vec2 t = 1.0 / vec2(textureSize(tex_a, 0));
  vec3 c = tap(uv, t, 0.0, 0.0) * 0.125;
  c += (tap(uv, t, -2.0, -2.0) + tap(uv, t, 2.0, -2.0) + tap(uv, t, -2.0, 2.0) + tap(uv, t, 2.0, 2.0)) * 0.03125;
  c += (tap(uv, t, 0.0, -2.0) + tap(uv, t, 0.0, 2.0) + tap(uv, t, -2.0, 0.0) + tap(uv, t, 2.0, 0.0)) * 0.0625;
  c += (tap(uv, t, -1.0, -1.0) + tap(uv, t, 1.0, -1.0) + tap(uv, t, -1.0, 1.0) + tap(uv, t, 1.0, 1.0)) * 0.125;
  return c;
}

// The 13 taps as five 2x2 boxes, each weighted down by its brightness: a
// sub-pixel spark landing on another texel each jittered frame no longer
// blinks a whole bloom blob.
vec3 down13_karis(vec2 uv) {
  vec2 t = 1.0 / vec2(textureSize(tex_a, 0));
  vec3 centre = tap(uv, t, 0.0, 0.0);
  vec3 inner = 0.25 * (tap(uv, t, -1.0, -1.0) + tap(uv, t, 1.0, -1.0) + tap(uv, t, -1.0, 1.0) + tap(uv, t, 1.0, 1.0));
  float w = 0.5 / (1.0 + lum(inner));
  vec3 sum = inner * w;
  float weights = w;
  for (int k = 0; k < 4; ++k) {
    float sx = (k & 1) == 0 ? -2.0 : 2.0, sy = (k & 2) == 0 ? -2.0 : 2.0;
    vec3 box = 0.25 * (centre + tap(uv, t, sx, sy) + tap(uv, t, sx, 0.0) + tap(uv, t, 0.0, sy));
    float bw = 0.125 / (1.0 + lum(box));
    sum += box * bw;
    weights += bw;
  }
  return sum / max(weights, 1e-6);
}

// Zero up to 1.0, then a quadratic ramp meeting br - 1.5 with matching slope at 2.0; relative to br.
float bloom_knee(float br) {
  float ramp = clamp(br - BLOOM_THR + BLOOM_KNEE, 0.0, 2.0 * BLOOM_KNEE);
  float soft = ramp * ramp / (4.0 * BLOOM_KNEE);
  return max(soft, br - BLOOM_THR) / max(br, 1e-4);
}

// The whole colour scaled by the knee, its brightest channel at most BLOOM_CAP.
vec3 bloom_prefilter(vec3 c) {
  float br = max(c.r, max(c.g, c.b));
  float k = bloom_knee(br);
  return c * (k * min(1.0, BLOOM_CAP / max(br * k, 1e-4)));
}

vec3 bloom_up(vec2 uv) {
  vec2 t = 1.0 / vec2(textureSize(tex_a, 0));
  vec3 sum = vec3(0.0);
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) sum += tap(uv, t, float(i), float(j)) * float((2 - abs(i)) * (2 - abs(j)));
  }
  return sum / 16.0 * frame.pd.x;
}

// ---- Tone map ----
float srgb_enc1(float x) {
  x = clamp(x, 0.0, 1.0);
  // 1.055·x^(1/2.4) − 0.055, written so that 1 encodes to exactly 1.
  return x <= 0.0031308 ? 12.92 * x : 1.055 * (pow(x, 1.0 / 2.4) - 1.0) + 1.0;
}
float srgb_dec1(float x) {
  x = clamp(x, 0.0, 1.0);
  return x <= 0.04045 ? x / 12.92 : pow((x + 0.055) / 1.055, 2.4);
}
vec3 srgb_enc(vec3 c) { return vec3(srgb_enc1(c.r), srgb_enc1(c.g), srgb_enc1(c.b)); }
vec3 srgb_dec(vec3 c) { return vec3(srgb_dec1(c.r), srgb_dec1(c.g), srgb_dec1(c.b)); }

// The fitted RRT and sRGB output transform.
vec3 aces(vec3 c) {
  const mat3 into = mat3(vec3(0.59719, 0.07600, 0.02840), vec3(0.35458, 0.90834, 0.13383),
                         vec3(0.04823, 0.01566, 0.83777));
  const mat3 out_of = mat3(vec3(1.60475, -0.10208, -0.00327), vec3(-0.53108, 1.10813, -0.07276),
                           vec3(-0.07367, -0.00605, 1.07602));
  vec3 v = into * (max(c, vec3(0.0)) * ACES_GAIN);
  vec3 f = (v * (v + 0.0245786) - 0.000090537) / (v * (0.983729 * v + 0.4329510) + 0.238081);
  return clamp(out_of * f, 0.0, 1.0);
}

// The base curve on sRGB primaries with the punchy look; `saturation` is the look's.
vec3 agx(vec3 c, float saturation) {
  const mat3 inset = mat3(vec3(0.842479062253094, 0.0423282422610123, 0.0423756549057051),
                          vec3(0.0784335999999992, 0.878468636469772, 0.0784336),
                          vec3(0.0792237451477643, 0.0791661274605434, 0.879142973793104));
  const mat3 outset = mat3(vec3(1.19687900512017, -0.0528968517574562, -0.0529716355144438),
                           vec3(-0.0980208811401368, 1.15190312990417, -0.0980434501171241),
                           vec3(-0.0990297440797205, -0.0989611768448433, 1.15107367264116));
  const float lo = -12.47393, hi = 4.026069;
  vec3 v = inset * (max(c, vec3(0.0)) * AGX_GAIN);
  v = (clamp(log2(max(v, vec3(1e-10))), lo, hi) - lo) / (hi - lo);
  vec3 v2 = v * v, v4 = v2 * v2;
  v = 15.5 * v4 * v2 - 40.14 * v4 * v + 31.96 * v4 - 6.868 * v2 * v + 0.4298 * v2 + 0.1191 * v - 0.00232;
  v = pow(max(v, vec3(0.0)), vec3(1.35));
  float l = lum(v);
  v = l + (v - l) * saturation;
  // The curve's output is display-encoded: decoded here, the hardware encode gives it back.
  return srgb_dec(outset * v);
}

vec3 tone_curve(vec3 c) {
  return frame.pb.z > 0.5 ? aces(c) : agx(c, frame.env.w > 0.0 ? frame.env.w : 1.4);
}

vec3 grade_after(vec3 o, float saturation, float contrast) {
  if (saturation > 0.0 && saturation != 1.0) {
    float l = lum(o);
    o = max(l + (o - l) * saturation, vec3(0.0));
  }
  if (contrast > 0.0 && contrast != 1.0) o = 0.18 * pow(max(o, vec3(0.0)) / 0.18, vec3(contrast));
  return clamp(o, 0.0, 1.0);
}

uint pixel_key(ivec2 px) { return uint(px.x) + uint(px.y) * 65537u; }

// Triangular noise in (-1, 1), the same on all channels.
float tpdf(ivec2 px, uint frame_i) {
  uint h = hash2u(pixel_key(px), frame_i ^ 0x5bd1e995u);
  return hash1(h) + hash1(hash_u(h)) - 1.0;
}

// Breaks dark gradients into noise of one output step; black and full white stay exact.
vec3 dither_out(vec3 o, ivec2 px, uint frame_i) {
  vec3 e = srgb_enc(o);
  vec3 amp = clamp(min(e, 1.0 - e) * 255.0, 0.0, 1.0);
  return srgb_dec(e + amp * tpdf(px, frame_i) / 255.0);
}

vec4 tonemap(vec2 uv, ivec2 px) {
  vec2 q = (uv - 0.5) * vec2(frame.cam.w, 1.0);
  float chroma = frame.pa.y * (1.0 + 1.5 * frame.au.x);
  vec3 c;
  if (chroma > 0.0) {
    vec2 off = (uv - 0.5) * chroma * 0.008 * length(q);
    c = vec3(sample_a(uv + off).r, sample_a(uv).g, sample_a(uv - off).b);
  } else {
    c = sample_a(uv).rgb;
  }
  c += textureLod(sampler2D(tex_b, lin), uv, 0.0).rgb * frame.pa.x * 0.2;
  float flash = frame.pb.y;
  c = c * (1.0 + 1.5 * flash) + 0.02 * flash;
  c *= 1.0 - frame.pa.z * smoothstep(0.35, 1.25, 1.25 * length(q));
  c *= frame.pb.x;
  vec3 o = grade_after(tone_curve(c), frame.pe.x, frame.pe.y);
  // Grain is strongest in the mids, none in black and full white.
  float g = (hash1(hash2u(pixel_key(px), to_u32(frame.jit.z))) - 0.5) * frame.pa.w;
  float l = lum(o);
  o = max(o + g * 0.08 * sqrt(max(l, 0.0)) * (1.0 - l), vec3(0.0));
  return vec4(dither_out(o, px, to_u32(frame.jit.z)), 1.0);
}

// ---- Wire glow blur ----
vec4 glow_blur(vec2 uv, vec2 dir) {
  float r = max(frame.cnt.y, 1.0);
  float sigma = r / 2.0;
  vec2 t = dir / vec2(textureSize(tex_a, 0));
  vec3 sum = vec3(0.0);
  float weights = 0.0;
  for (int i = -12; i <= 12; ++i) {
    float x = float(i) / 12.0 * r;
    float w = exp(-x * x / (2.0 * sigma * sigma));
    sum += w * sample_a(uv + x * t).rgb;
    weights += w;
  }
  return vec4(sum / weights, 1.0);
}

// ---- Entry points ----
#ifdef vs_full
layout(location = 0) out vec2 v_uv;
void vs_full() {
  vec2 p = screen_corner(uint(gl_VertexIndex));
  gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
  v_uv = vec2(p.x, 1.0 - p.y);
}
#endif

#if defined(fs_fog) || defined(fs_fog_blur_h) || defined(fs_fog_blur_v) || defined(fs_compose) || \
    defined(fs_taa) || defined(fs_dof_seed) || defined(fs_dof) || defined(fs_mblur) || defined(fs_prefilter) || \
    defined(fs_down) || defined(fs_up) || defined(fs_tonemap) || defined(fs_glow_h) || defined(fs_glow_v)
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;
ivec2 frag_pixel() { return pixel_of(gl_FragCoord.xy); }
#endif

#ifdef fs_fog
void fs_fog() { out_color = fog_march(frag_pixel()); }
#endif
#ifdef fs_fog_blur_h
void fs_fog_blur_h() { out_color = fog_blur(frag_pixel(), ivec2(1, 0)); }
#endif
#ifdef fs_fog_blur_v
void fs_fog_blur_v() { out_color = fog_blur(frag_pixel(), ivec2(0, 1)); }
#endif
#ifdef fs_compose
void fs_compose() { out_color = compose(v_uv, gl_FragCoord.xy); }
#endif
#ifdef fs_taa
void fs_taa() { out_color = taa(frag_pixel(), v_uv); }
#endif
#ifdef fs_dof_seed
void fs_dof_seed() { out_color = vec4(min(depth_at(frag_pixel()), 65504.0), 0.0, 0.0, 1.0); }
#endif
#ifdef fs_dof
void fs_dof() { out_color = dof(frag_pixel()); }
#endif
#ifdef fs_mblur
void fs_mblur() { out_color = mblur(frag_pixel(), v_uv); }
#endif
#ifdef fs_prefilter
void fs_prefilter() { out_color = vec4(bloom_prefilter(down13_karis(v_uv)), 1.0); }
#endif
#ifdef fs_down
void fs_down() { out_color = vec4(down13(v_uv), 1.0); }
#endif
#ifdef fs_up
void fs_up() { out_color = vec4(bloom_up(v_uv), 1.0); }
#endif
#ifdef fs_tonemap
void fs_tonemap() { out_color = tonemap(v_uv, frag_pixel()); }
#endif
#ifdef fs_glow_h
void fs_glow_h() { out_color = glow_blur(v_uv, vec2(1.0, 0.0)); }
#endif
#ifdef fs_glow_v
void fs_glow_v() { out_color = glow_blur(v_uv, vec2(0.0, 1.0)); }
#endif
