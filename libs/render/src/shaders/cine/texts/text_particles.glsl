// Text particles: samples on the letter surfaces travel between their place on the letter and
// a cloud, splatted into the same accumulators as every other particle system.

#ifdef cs_text
layout(local_size_x = 256) in;

void cs_text() {
  uint i = gl_GlobalInvocationID.x + gl_GlobalInvocationID.y * gl_NumWorkGroups.x * 256u;
  if (float(i) >= txt.mode.w) return;
  TPart q = text_particle(i);
  if (q.bright <= 0.001) return;
  vec3 s1 = to_screen(q.p);
  if (s1.z <= frame.cam.x) return;
  vec2 pixel = floor(s1.xy);
  vec2 size = vec2(textureSize(scene_depth, 0));
  if (any(lessThan(pixel, vec2(-4.0))) || any(greaterThanEqual(pixel, size + 4.0))) return;
  ivec2 at = ivec2(clamp(pixel, vec2(0.0), size - 1.0));
  float zs = texelFetch(scene_depth, at, 0).x;
  if (zs < 1.0 && s1.z > linear_depth(zs) * 1.01 + 0.03) return;  // behind the scene
  float radius = clamp(txt.part.x * 0.5 * frame.res.y / (frame.cam.z * s1.z), 0.5, 2.5);
  splat_point(s1.xy, radius, particle_colour(i, q), s1.z, hash1(i ^ hash_u(to_u32(frame.jit.z))));
}
#endif
