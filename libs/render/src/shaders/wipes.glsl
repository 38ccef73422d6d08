// The seven scene-change wipes. Each is one screen-space pass over the two
// finished images: a = outgoing (tex_a), b = incoming (tex_b), w = progress.
#include "present_common.glsl"

float aspect() { return params.v.w; }

float hash(vec2 q) {
  float seed = params.v.z;
  return fract(sin(dot(q + vec2(seed * 117.3, seed * 41.9), vec2(127.1, 311.7))) * 43758.547);
}
vec2 hash2(vec2 q) { return vec2(hash(q), hash(q + vec2(19.19, 7.31))); }

float vnoise(vec2 q) {
  vec2 i = floor(q);
  vec2 f = fract(q);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}

float ease(float t) { return t * t * (3.0 - 2.0 * t); }
vec2 to_square(vec2 uv) { return vec2((2.0 * uv.x - 1.0) * aspect(), 2.0 * uv.y - 1.0); }
vec2 from_square(vec2 q) { return vec2((q.x / aspect() + 1.0) * 0.5, (q.y + 1.0) * 0.5); }
// Light a wipe emits takes the hue of the worlds it joins, never plain white.
vec3 glow(vec3 c) { return mix(vec3(1.0), c / max(max(max(c.r, c.g), c.b), 0.05), 0.6); }

vec3 portal(vec2 uv, float w) {
  vec2 centre = (hash2(vec2(3, 5)) - 0.5) * vec2(0.5, 0.3);
  vec2 q = to_square(uv) - centre;
  float d = length(q);
  float e = ease(w);
  float r = e * (aspect() + 1.6);
  vec3 old = vec3(0.0);
  for (int i = 0; i < 5; ++i) old += sa(from_square(centre + q / (1.0 + e * (0.8 + 0.08 * float(i)))));
  old = old / 5.0 * (1.0 - 0.5 * e);
  float zoom = mix(0.6, 1.0, e);
  vec3 inside = sb(from_square(centre + q * zoom)) * zoom;
  vec3 c = mix(inside, old, smoothstep(r - 0.05, r, d));
  return c + glow(sb(from_square(centre + 0.5 * q))) * exp(-28.0 * abs(d - r)) * (1.0 - 0.6 * e) * 0.9;
}

vec3 dissolve(vec2 uv, float w) {
  vec2 q = to_square(uv);
  float n = 0.65 * vnoise(3.0 * q) + 0.35 * vnoise(11.0 * q);
  float front = 1.3 * w - 0.15;
  float grain = hash(floor(uv * vec2(180.0 * aspect(), 180.0)));
  float lift = clamp(3.0 * (front - n), 0.0, 1.0);
  vec3 old = sa(uv + vec2((grain - 0.5) * 0.02, -0.08 * lift) * lift);
  float gone = n + 0.12 * grain <= front ? 1.0 : 0.0;
  float spark = grain >= 0.55 ? sstep(0.06, 0.0, abs(n - front)) : 0.0;
  vec3 nw = sb(uv + vec2(0.0, (1.0 - ease(w)) * 0.01 * (grain - 0.5)));
  return mix(old, nw, gone) + glow(old + nw) * spark * 0.8;
}

vec3 morph(vec2 uv, float w) {
  vec2 q = 1.6 * to_square(uv);
  float n0 = vnoise(q);
  vec2 g = vec2(vnoise(q + vec2(0.05, 0.0)) - n0, vnoise(q + vec2(0.0, 0.05)) - n0) / 0.05;
  vec2 flow = vec2(-g.y, g.x) * 0.06 + g * 0.03;
  float e = ease(w);
  vec3 A = sa(uv + flow * 1.5 * e);
  vec3 B = sb(uv - flow * 1.5 * (1.0 - e));
  vec3 weights = vec3(0.3, 0.6, 0.1);
  // Bright parts of the new world come first.
  float k = clamp(e + (dot(B, weights) - dot(A, weights)) * 0.6 * sin(3.14159 * e), 0.0, 1.0);
  return mix(A, B, k);
}

vec3 whip(vec2 uv, float w) {
  float angle = hash(vec2(9, 1)) * 6.2832;
  vec2 dir = vec2(cos(angle), 0.35 * sin(angle));
  float e = ease(w);
  float blur = 0.12 * sin(3.14159 * w);
  vec3 A = vec3(0.0), B = vec3(0.0);
  for (int i = 0; i < 8; ++i) {
    vec2 o = dir * (float(i) / 7.0 - 0.5) * blur;
    A += sa(uv + dir * 0.6 * e + o);
    B += sb(uv - dir * 0.6 * (1.0 - e) + o);
  }
  return mix(A / 8.0, B / 8.0, smoothstep(0.35, 0.65, w)) * (1.0 + 0.15 * sin(3.14159 * w));
}

vec3 light_wipe(vec2 uv, float w) {
  float angle = (hash(vec2(2, 8)) - 0.5) * 1.2;
  float x = dot(to_square(uv), vec2(cos(angle), sin(angle))) / (aspect() + 1.0);
  float pos = mix(-1.25, 1.25, ease(w));
  float behind = sstep(pos + 0.02, pos - 0.02, x);
  float d = x - pos;
  float core = exp(-900.0 * d * d);
  float halo = 0.18 * exp(-16.0 * abs(d));
  vec3 a = sa(uv), b = sb(uv);
  vec3 lit = b * (1.0 + sstep(0.25, 0.0, -d) * behind * 0.6);
  return mix(a, lit, behind) + glow(a + b) * (core + halo);
}

vec3 fold(vec2 uv, float w) {
  float e = ease(w);
  float theta = 1.5 * e;
  float c = cos(theta), s = sin(theta);
  const float f = 2.2;
  bool left = uv.x < 0.5;
  float xs = left ? uv.x : 1.0 - uv.x;  // distance from the door's hinge
  float den = c * f - xs * s;
  float u = xs * f / max(den, 0.0001);
  float yd = (uv.y - 0.5) * (f + u * s) / f + 0.5;
  vec3 behind = sb((uv - 0.5) * mix(0.88, 1.0, e) + 0.5) * mix(0.45, 1.0, e);
  if (den <= 0.0 || u > 0.5 || yd < 0.0 || yd > 1.0) return behind;
  vec2 src = vec2(left ? u : 1.0 - u, yd);
  return sa(src) * mix(1.0, 0.35, e) * (0.75 + 0.25 * c) + glow(behind) * exp(-40.0 * (0.5 - u)) * s * 0.5;
}

vec2 shard_site(vec2 cell) { return cell + 0.15 + hash2(cell) * 0.7; }

vec3 shatter(vec2 uv, float w) {
  vec2 cells = vec2(5.0 * aspect(), 9.0);
  vec2 p = uv * cells;
  vec2 home = floor(p);
  // Shards fall up to about two and a half cells, so look further up than down.
  for (int dy = -3; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      vec2 cell = home + vec2(dx, dy);
      float t = clamp((w - 0.45 * hash(cell + 3.7)) / 0.55, 0.0, 1.0);
      float te = t * t;
      float k = 1.0 - te;
      if (k <= 0.02) continue;
      float spin = (hash(cell + 1.3) - 0.5) * 4.0 * te;
      vec2 fall = vec2((hash(cell + 5.1) - 0.5) * 1.5, 2.5) * te;
      vec2 site = shard_site(cell);
      vec2 rel = p - site - fall;
      vec2 src = site + vec2(rel.x * cos(spin) + rel.y * sin(spin), -rel.x * sin(spin) + rel.y * cos(spin)) / k;
      vec2 around = floor(src);
      float nearest = 1e9, second = 1e9;
      vec2 owner = around;
      for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
          vec2 other = around + vec2(i, j);
          float dist = length(src - shard_site(other));
          if (dist < nearest) {
            second = nearest;
            nearest = dist;
            owner = other;
          } else if (dist < second) {
            second = dist;
          }
        }
      }
      if (owner != cell) continue;
      vec3 color = sa(src / cells) * (1.0 - 0.6 * te);
      if (t > 0.001) color += glow(sb(src / cells)) * sstep(0.08, 0.0, second - nearest) * 1.2;
      return color;
    }
  }
  return sb(uv) * mix(0.5, 1.0, ease(w));
}
