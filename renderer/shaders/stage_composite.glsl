#version 450
// The stage composite: each layer is one triangle over the whole target that
// samples the layer's picture, forms its alpha and blends it premultiplied
// over what lies below. Built twice: with VERTEX defined for the vertex stage.

#ifdef VERTEX
#pragma shader_stage(vertex)

layout(location = 0) out vec2 out_uv;

void main() {
  const int i = gl_VertexIndex;
  const vec2 p = vec2(float((i * 2) & 2), float(i & 2));
  gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
  out_uv = vec2(p.x, 1.0 - p.y);  // the top of the picture is texture row 0
}

#else
#pragma shader_stage(fragment)

layout(std140, set = 0, binding = 0) uniform Layer {
  float mirror;  // above 0.5: flipped horizontally
  float alpha;   // 0 opaque, 1 brightest channel, 2 premultiplied, 3 green key
  float glitch;  // above 0.5: torn bands and split colours
  float time;    // stage seconds
  vec2 scale;    // around the centre; 2 shows the picture at half size
  vec2 pad;      // x above 0.5: transparent outside the picture
} layer;
layout(set = 0, binding = 1) uniform texture2D picture;
layout(set = 0, binding = 2) uniform sampler picture_sampler;

layout(location = 0) in vec2 in_uv;
layout(location = 0) out vec4 out_colour;

vec4 sample_at(vec2 uv) { return texture(sampler2D(picture, picture_sampler), uv); }

float hash(float n) { return fract(sin(n * 127.1) * 43758.5453); }

vec2 chroma(vec3 c) { return vec2(dot(c, vec3(-0.169, -0.331, 0.5)), dot(c, vec3(0.5, -0.419, -0.081))); }

// Keys out the screen green, and pulls the green spill of the edges toward
// the other channels.
vec4 green_key(vec3 c) {
  const float lead = c.g - max(c.r, c.b);
  if (lead <= 3.5 / 255.0) return vec4(c, 1.0);
  const float keyed = smoothstep(0.3, 0.4, distance(chroma(c), chroma(vec3(0.0, 0.85, 0.2))));
  const float gl = smoothstep(0.015, 0.05, lead) * smoothstep(0.04, 0.075, length(chroma(c)));
  const float alpha = max(keyed, 1.0 - gl);
  const float g = c.g + (min(c.g, max(c.r, c.b)) - c.g) * gl;
  return vec4(vec3(c.r, g, c.b) * alpha, alpha);
}

void main() {
  vec2 uv = in_uv;
  if (layer.mirror > 0.5) uv.x = 1.0 - uv.x;
  uv = (uv - 0.5) * layer.scale + 0.5;

  vec4 c;
  if (layer.glitch > 0.5) {
    const float tick = floor(layer.time * 12.0);
    const float band = floor(uv.y * 24.0);
    vec2 shifted = uv;
    if (hash(tick * 3.7 + band) >= 0.8) shifted.x += (hash(band + tick) - 0.5) * 0.06;
    const float split = 0.003 + 0.007 * hash(tick);
    const vec4 middle = sample_at(shifted);
    c = vec4(sample_at(shifted + vec2(split, 0.0)).r, middle.g, sample_at(shifted - vec2(split, 0.0)).b, middle.a);
  } else {
    c = sample_at(uv);
  }

  if (layer.alpha < 0.5) {
    c.a = 1.0;
  } else if (layer.alpha < 1.5) {
    c.a = max(c.r, max(c.g, c.b));
  } else if (layer.alpha > 2.5) {
    c = green_key(c.rgb);
  }

  if (layer.pad.x > 0.5 && (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0))))) c = vec4(0.0);
  out_colour = c;
}
#endif
