// Volumetric fog: a half-resolution march through the fog cylinder, lit by the key light's
// shadow, blurred along depth and brought back to full resolution.

const float FOG_STEP_M = 1.0;
const float FOG_MIN_STEPS = 24.0;
const float FOG_MAX_STEPS = 32.0;
const float FOG_SHADOW_TEXELS = 1.5;
const float FOG_FAR = 80.0;
const float FOG_DEPTH_TOL = 0.05;
const float FOG_SIGMA = 1.5;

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

#ifdef fs_fog
void fs_fog() { out_color = fog_march(frag_pixel()); }
#endif
#ifdef fs_fog_blur_h
void fs_fog_blur_h() { out_color = fog_blur(frag_pixel(), ivec2(1, 0)); }
#endif
#ifdef fs_fog_blur_v
void fs_fog_blur_v() { out_color = fog_blur(frag_pixel(), ivec2(0, 1)); }
#endif
