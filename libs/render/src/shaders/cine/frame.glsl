#extension GL_EXT_samplerless_texture_functions : require
// Group 0 of the cinematic modules ("cine frame"), seen by every stage: the
// 1616-byte frame uniform, the element and emitter tables, the linear
// sampler, the environment map with its sampler and the 160-byte
// environment uniform. The stand-in programs read every binding once so
// that pipeline creation checks each against the layout.
layout(set = 0, binding = 0) uniform FrameBlock { vec4 rows[101]; } frame;
layout(set = 0, binding = 1) readonly buffer ElemTable { vec4 rows[]; } elems;
layout(set = 0, binding = 2) uniform sampler lin;
layout(set = 0, binding = 3) readonly buffer EmitTable { vec4 rows[]; } emits;
layout(set = 0, binding = 4) uniform texture2D env_tex;
layout(set = 0, binding = 5) uniform sampler env_s;
layout(set = 0, binding = 6) uniform EnvBlock { vec4 rows[10]; } env_u;

vec4 frame_touch() {
  vec4 env = textureLod(sampler2D(env_tex, env_s), vec2(0.5), 0.0) + textureLod(sampler2D(env_tex, lin), vec2(0.5), 0.0);
  return frame.rows[0] + elems.rows[0] + emits.rows[0] + env_u.rows[0] + env;
}
