// Depth of field: the circle of confusion from the linear depth and the gather, with the
// glitches' shift and chroma split drawn in the same pass.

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

#ifdef fs_dof_seed
void fs_dof_seed() { out_color = vec4(min(depth_at(frag_pixel()), 65504.0), 0.0, 0.0, 1.0); }
#endif
#ifdef fs_dof
void fs_dof() { out_color = dof(frag_pixel()); }
#endif
