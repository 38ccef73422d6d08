// The eyes swarm crop, drawn by the model pass.

// A model row with lc[SWARM_ON].x > 0.5 is one floating copy of the face's
// eye region: the crop mesh cut into horizontal plates that slide in from
// alternating sides and from behind as the copy's presence rises, the skin
// fading to black toward the crop's rim, the seams glowing while plates move.
const uint SWARM_ON = 0u;    // (on, presence, plate count, plate seed)
const uint SWARM_EYES = 1u;  // (eye midpoint, first eyeball radius), model space
const uint SWARM_CROP = 2u;  // (half width, half height, feather share, slide in crop widths)
const uint SWARM_EDGE = 3u;  // (edge glow colour, 1)

// A face row firing lasers fills its laser slots from lc[0] on as well, and
// then always carries its crack heal time (above 0) in lc[29]; a copy's lc
// holds only the four rows above.
bool swarm_copy(uint row) {
  return elems.rows[row].lc[SWARM_ON].x > 0.5 && !(elems.rows[row].lc[29].x > 0.0);
}

float swarm_plates(uint row) { return clamp(elems.rows[row].lc[SWARM_ON].z, 1.0, 32.0); }

// The plate of model-space point p (index from the crop's bottom) and how far
// it has come home, 0 away to 1 in place: a plate starts moving when the
// presence passes 0.55 × its random and is home 0.45 later.
vec2 swarm_plate(uint row, vec3 p) {
  vec4 on = elems.rows[row].lc[SWARM_ON];
  float v = clamp((p.y - elems.rows[row].lc[SWARM_EYES].y) / max(elems.rows[row].lc[SWARM_CROP].y, 1e-5) * 0.5 + 0.5,
                  0.0, 0.9999);
  float i = floor(v * swarm_plates(row));
  float r = fract(sin(i * 12.9898 + on.w * 78.233) * 43758.5453);
  return vec2(i, clamp((on.y - r * 0.55) / 0.45, 0.0, 1.0));
}

// Where the plate of p still is: odd plates come from the right, even ones
// from the left, all from four eyeball radii behind.
vec3 swarm_offset(uint row, vec3 p) {
  vec2 plate = swarm_plate(row, p);
  float k = 1.0 - plate.y;
  float ease = k * k * k;
  float side = (to_u32(plate.x) & 1u) == 1u ? 1.0 : -1.0;
  vec4 crop = elems.rows[row].lc[SWARM_CROP];
  return vec3(side * crop.w * crop.x * 2.0 * ease, 0.0, -elems.rows[row].lc[SWARM_EYES].w * 4.0 * ease);
}

// The point within the crop ellipse, in half widths and half heights.
vec2 swarm_crop_at(uint row, vec3 p) {
  vec4 eyes = elems.rows[row].lc[SWARM_EYES];
  vec4 crop = elems.rows[row].lc[SWARM_CROP];
  return vec2((p.x - eyes.x) / max(crop.x, 1e-5), (p.y - eyes.y) / max(crop.y, 1e-5));
}

// Whether the fragment at p is not drawn: its plate not yet moving, outside
// the crop ellipse, or on a piece wall of a fractured mesh.
bool swarm_dropped(uint row, vec3 p, float piece_kind) {
  return swarm_plate(row, p).y <= 0.0 || length(swarm_crop_at(row, p)) > 1.0 || piece_kind > 1.5;
}

// The shaded colour faded toward the rim, with the glow of the seams and
// the rim while the plates move.
vec3 swarm_colour(uint row, vec3 p, vec3 colour) {
  vec2 q = swarm_crop_at(row, p);
  float rho = length(q);
  float fade = clamp((1.0 - rho) / max(elems.rows[row].lc[SWARM_CROP].z, 1e-3), 0.0, 1.0);
  float fy = fract((q.y * 0.5 + 0.5) * swarm_plates(row));
  float seam = 1.0 - smoothstep(0.0, 0.07, min(fy, 1.0 - fy));
  float rim = smoothstep(0.88, 1.0, rho);
  vec3 glow = elems.rows[row].lc[SWARM_EDGE].rgb * (seam + rim) * sin(PI * swarm_plate(row, p).y);
  return colour * fade * fade + glow;
}
