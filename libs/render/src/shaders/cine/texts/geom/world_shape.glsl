// World shapes: the world kinds and their keep-out distance, the displacement of the
// GPU-displaced worlds, the streaming and growth of the instanced ones, and where a world
// vertex lands.

const float CLEAR = 2.5;  // keep-out distance in front of the lens

const int K_TERRAIN = 0, K_CRYSTALS = 1, K_GROWTH = 2, K_TUNNEL = 3, K_CITY = 4, K_BLOB = 5, K_PILLARS = 6,
          K_FLOOR = 7, K_OCEAN = 8, K_RIBBONS = 9, K_LATTICE = 10, K_MONOLITHS = 11, K_RINGS = 12;

int world_kind(uint row) { return to_i32(roundEven(elems.rows[row].a.x)); }

float terrain_height(uint row, float x, float z) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  float size = a.z, height = a.w, detail = b.x, flow = b.y, lift = b.z;
  float s = 0.1 * (0.4 + 1.6 * detail) * 20.0 / max(size, 1.0);
  float ridge = 1.0 - abs(fbm(vec3(x * s, 0.37 * a.y, (z - flow) * s), 5));
  float valley = 0.3 + 0.7 * sstep(0.02 * size, 0.3 * size, abs(x));
  return height * ridge * ridge * 1.3 * valley +
         lift * ridge * (0.5 + 0.5 * sin(0.35 * length(vec2(x, z)) - 3.0 * frame.eye.w));
}

float swell_wave(float d) {
  float s = 0.5 + 0.5 * sin(d);
  return 2.0 * s * s - 1.0;
}

float ocean_height(uint row, float x, float z) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  float size = a.z, seed = a.y, t = frame.eye.w;
  float k = 6.2832 / max(0.18 * size, 0.5);
  vec2 q = vec2(x, z - b.y);
  float h = swell_wave(dot(q, vec2(0.2, 0.98)) * k + 0.8 * t) +
            0.45 * swell_wave(dot(q, vec2(-0.55, 0.83)) * 1.7 * k + 1.1 * t + seed) +
            0.22 * swell_wave(dot(q, vec2(0.9, 0.43)) * 3.1 * k + 1.9 * t + 2.0 * seed);
  float s = 0.12 * (0.5 + b.x) * 20.0 / max(size, 1.0);
  h += 0.7 * fbm(vec3(q.x * s, 0.05 * t, q.y * s), 4);
  float swell = 1.0 + b.z * (0.6 + 0.4 * sin(0.2 * length(vec2(x, z)) - 2.0 * t));
  return a.w * 0.4 * h * swell;
}

vec3 tunnel_point(uint row, vec3 pos) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  float z = 20.0 - 220.0 * pos.z;
  float angle = atan(pos.y, pos.x) + b.w * z * 0.02;
  float n = fbm(vec3(1.5 * cos(angle), 1.5 * sin(angle), (z - b.y) * 0.08 * (0.5 + b.x)), 4);
  float r = a.z * (1.0 + 0.3 * a.w * n) * (1.0 - 0.05 * b.z * sin(0.3 * z + 4.0 * frame.eye.w));
  return vec3(r * cos(angle), r * sin(angle), z);
}

vec3 ring_point(uint row, vec3 pos, float seed) {
  vec4 a = elems.rows[row].a;
  if (a.w == 0.0) return pos;
  float angle = atan(pos.y, pos.x);
  vec3 c = vec3(cos(angle), sin(angle), 0.0);
  return c * (1.0 + a.w * fbm(vec3(1.5 * c.xy, 0.37 * seed + a.y), 3)) + (pos - c);
}

vec3 ribbon_centre(uint row, float u, float s) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  float len = a.z, height = a.w;
  float ph = 0.15 * b.y + 37.0 * s;
  float f1 = 1.5 + 2.5 * fract(13.7 * s), f2 = 1.0 + 2.0 * fract(7.31 * s);
  float amp = len * (0.12 + 0.12 * fract(3.9 * s));
  return vec3(sin(u * f1 * PI + ph) * amp,
              height * (0.25 + 0.75 * fract(5.3 * s)) + sin(u * f2 * PI + 1.3 * ph) * height * 0.35 * (1.0 + b.z),
              -u * len - 0.15 * len);
}

vec3 ribbon_point(uint row, vec3 pos, float s) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  float u = pos.x;
  vec3 c = ribbon_centre(row, u, s);
  vec3 tangent = normalize(ribbon_centre(row, u + 0.01, s) - c);
  vec3 up = abs(tangent.y) > 0.99 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
  vec3 side = normalize(cross(tangent, up));
  float turn = u * (2.0 + 3.0 * fract(2.7 * s)) + 0.5 * (0.15 * b.y + 37.0 * s) + b.w;
  side = side * cos(turn) + cross(tangent, side) * sin(turn);
  float width = 0.035 * a.z * (0.6 + 0.8 * fract(11.3 * s)) * (0.5 + b.x);
  return c + side * pos.z * width;
}

vec3 blob_point(uint row, vec3 pos) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  vec3 n = normalize(pos);
  float w = fbm(n * (1.0 + 3.0 * b.x) + vec3(0.0, 0.3 * b.y, 0.21 * b.y), 4);
  return n * 0.4 * a.z * (1.0 + 0.6 * a.w * w) * (1.0 + 0.12 * b.z * frame.au.y);
}

vec3 deform(int kind, uint row, vec3 pos, float seed) {
  float size = elems.rows[row].a.z;
  if (kind == K_TERRAIN) {
    vec2 xz = pos.xz * size;
    return vec3(xz.x, terrain_height(row, xz.x, xz.y), xz.y);
  }
  if (kind == K_OCEAN) {
    vec2 xz = pos.xz * size;
    return vec3(xz.x, ocean_height(row, xz.x, xz.y), xz.y);
  }
  if (kind == K_TUNNEL) return tunnel_point(row, pos);
  if (kind == K_RINGS) return ring_point(row, pos, seed);
  if (kind == K_RIBBONS) return ribbon_point(row, pos, seed);
  if (kind == K_BLOB) return blob_point(row, pos);
  return pos;
}

bool displaced(int kind) {
  return kind == K_TERRAIN || kind == K_TUNNEL || kind == K_BLOB || kind == K_OCEAN || kind == K_RIBBONS;
}

// The instance matrix after streaming: city, lattice and monoliths move
// toward the camera and wrap within one period of the element's size.
mat4 streamed(int kind, uint row, mat4 m) {
  if (kind != K_CITY && kind != K_LATTICE && kind != K_MONOLITHS) return m;
  float size = elems.rows[row].a.z;
  if (size <= 0.0) return m;
  float z = m[3].z + elems.rows[row].b.y;
  m[3].z = z - floor((z + 0.5 * size) / size) * size;
  return m;
}

// A growth instance's mesh point at its build state.
vec3 grown(int kind, uint row, GInst inst, vec3 pos) {
  if (kind != K_GROWTH) return pos;
  float grow = clamp((elems.rows[row].e.y - inst.prm.z) / 0.05, 0.0, 1.0);
  float wide = 0.3 + 0.7 * grow;
  return vec3(pos.x * wide, pos.y * grow, pos.z * wide);
}

// World position of mesh point `pos` of an instance (with `m` already streamed).
vec3 instance_pos(int kind, uint row, GInst inst, vec3 pos) {
  vec3 local = deform(kind, row, grown(kind, row, inst, pos), inst.prm.y);
  return (elems.rows[row].m * (inst.m * vec4(local, 1.0))).xyz;
}

vec3 instance_normal(int kind, uint row, GInst inst, GVertex v, vec3 world) {
  vec3 mesh_normal = normalize(mat3(elems.rows[row].m * inst.m) * v.normal);
  if (!displaced(kind)) return mesh_normal;
  vec3 axis = abs(v.normal.x) > 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
  vec3 t1 = normalize(cross(v.normal, axis));
  vec3 t2 = cross(v.normal, t1);
  float eps = (kind == K_BLOB || kind == K_RIBBONS) ? 0.004 : 0.002;
  vec3 n = normalize(cross(instance_pos(kind, row, inst, v.pos + t1 * eps) - world,
                           instance_pos(kind, row, inst, v.pos + t2 * eps) - world));
  return dot(n, mesh_normal) < 0.0 ? -n : n;
}
