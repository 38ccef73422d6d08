// The compositor's shared shader arithmetic. Every fragment entry includes
// it; an entry that reads the person mask defines CUTOUT_GROUP first, one that
// grades defines GRADE_GROUP. The same placement, colour and key arithmetic
// runs on the processor path, so a frame looks the same on both.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 frag;

layout(set = 0, binding = 0) uniform texture2D tex;
layout(set = 0, binding = 1) uniform sampler samp;
layout(set = 0, binding = 2) uniform LayerUniform {
  vec4 fa;     // fit scale x, y; alpha; key mode
  vec4 rect;   // the layer's box on the output
  vec4 m;      // rows (m.x, m.y) and (m.z, m.w)
  vec4 color;  // contrast, brightness, gamma, saturation
  vec4 crop;   // crop window
  vec4 kc;     // key colour, similarity
  vec4 kp;     // smoothness, spill, lead gate low, high
  vec4 ks;     // saturation gate low, high, lead floor, 0
} p;

#ifdef CUTOUT_GROUP
layout(set = 0, binding = 3) uniform texture2D mask;
layout(set = 0, binding = 4) uniform CutUniform { vec4 cut; };
#endif

#ifdef GRADE_GROUP
layout(set = 1, binding = 0) uniform texture3D lut;
layout(set = 1, binding = 1) uniform GradeUniform {
  vec4 lift;   // rgb lift, grade amount
  vec4 gamma;  // rgb gamma, LUT edge size
  vec4 gain;   // rgb gain
  vec4 tint;   // rgb tint, tint mix
} gr;
#endif

vec4 picture(vec2 st) { return texture(sampler2D(tex, samp), st); }
vec4 picture_level0(vec2 st) { return textureLod(sampler2D(tex, samp), st, 0.0); }

vec2 chroma(vec3 c) { return vec2(dot(c, vec3(-0.169, -0.331, 0.5)), dot(c, vec3(0.5, -0.419, -0.081))); }

// Where the fragment at `at` falls: q within the layer's box, r within the
// unrotated box (-0.5..0.5), st on the source texture.
struct Placed {
  vec2 q;
  vec2 r;
  vec2 st;
};

Placed placed(vec2 at) {
  Placed o;
  o.q = (at - p.rect.xy) / p.rect.zw;
  vec2 d = p.crop.xy + o.q * p.crop.zw - 0.5;
  o.r = vec2(dot(d, p.m.xy), dot(d, p.m.zw));
  o.st = 0.5 + o.r * p.fa.xy;
  return o;
}

// 1 inside the layer, 0 outside. Straight placements and quarter turns test
// the box alone, since it is the turned picture's bounding box.
float shown(Placed o) {
  bool inside = all(greaterThanEqual(o.q, vec2(0.0))) && all(lessThanEqual(o.q, vec2(1.0)));
  bool free_angle = p.m.x * p.m.y != 0.0 || p.m.z * p.m.w != 0.0;
  if (free_angle) inside = inside && all(greaterThanEqual(o.r, vec2(-0.5))) && all(lessThanEqual(o.r, vec2(0.5)));
  return inside ? 1.0 : 0.0;
}

vec3 colour_steps(vec3 c) {
  c = clamp((c - 0.5) * p.color.x + 0.5 + p.color.y, 0.0, 1.0);
  c = pow(max(c, vec3(1e-6)), vec3(p.color.z));
  float luma = dot(c, vec3(0.299, 0.587, 0.114));
  return clamp(luma + (c - luma) * p.color.w, 0.0, 1.0);
}

// A layer: placement first, colour next, key last. Straight alpha out.
vec4 layer_function() {
  Placed o = placed(uv);
  float key = p.fa.w;
  bool packed = key > 2.5 && key < 3.5;
  vec4 s = picture(packed ? vec2(o.st.x * 0.5, o.st.y) : o.st);
  vec3 c = colour_steps(s.rgb);
  float a = key > 1.5 ? s.a : 1.0;
  float g = c.g;
  if (packed) {
    // The colour half is premultiplied by the alpha half; made straight here.
    a = picture_level0(vec2(o.st.x * 0.5 + 0.5, o.st.y)).g;
    c = clamp(c / max(a, 0.001), 0.0, 1.0);
    g = c.g;
  }
  if (key > 3.5) {  // light on black: the brightest channel is the alpha
    a = max(c.r, max(c.g, c.b));
    c = clamp(c / max(a, 0.001), 0.0, 1.0);
    g = c.g;
  }
  if (key > 0.5 && key < 1.5) {
    float lead = c.g - max(c.r, c.b);
    // Pixels whose green does not lead by more than the floor keep alpha and green.
    if (lead > p.ks.z) {
      float keyed = smoothstep(p.kc.w, p.kc.w + p.kp.x, distance(chroma(c), chroma(p.kc.rgb)));
      float gate = smoothstep(p.kp.z, p.kp.w, lead) * smoothstep(p.ks.x, p.ks.y, length(chroma(c)));
      a = max(keyed, 1.0 - gate);
      g = c.g + (min(c.g, max(c.r, c.b)) - c.g) * gate * p.kp.y;
    }
  }
  return vec4(c.r, g, c.b, a * p.fa.z * shown(o));
}

#ifdef CUTOUT_GROUP
float person(vec2 s) { return textureLod(sampler2D(mask, samp), s, 0.0).r; }
vec3 camera_at(vec2 s) { return picture_level0(s).rgb; }

// The person cut out of the camera picture, with a refined edge.
vec4 cutout_function() {
  Placed o = placed(uv);
  vec2 st = o.st;
  vec3 c = picture(st).rgb;
  vec2 mask_texel = 1.0 / vec2(textureSize(sampler2D(mask, samp), 0));
  vec2 camera_texel = 1.0 / vec2(textureSize(sampler2D(tex, samp), 0));

  float m = person(st);
  if (cut.w >= 0.5) {
    if (m >= 0.01 && m <= 0.99) {
      float sum = 0.0, weights = 0.0;
      for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
          vec2 s = st + vec2(i, j) * mask_texel;
          vec3 d = camera_at(s) - c;
          float w = exp(-dot(d, d) * cut.z - float(i * i + j * j) * 0.25);
          sum += w * person(s);
          weights += w;
        }
      }
      m = sum / weights;
    }
  } else {
    vec2 step = 1.5 * camera_texel;
    m = min(m, min(min(person(st - vec2(step.x, 0.0)), person(st + vec2(step.x, 0.0))),
                   min(person(st - vec2(0.0, step.y)), person(st + vec2(0.0, step.y)))));
  }
  float a = smoothstep(0.35, 0.65, m);

  float pl = person(st - vec2(2.0 * mask_texel.x, 0.0));
  float pr = person(st + vec2(2.0 * mask_texel.x, 0.0));
  float pa = person(st - vec2(0.0, 2.0 * mask_texel.y));
  float pb = person(st + vec2(0.0, 2.0 * mask_texel.y));
  float lo = min(min(pl, pr), min(pa, pb));
  float up = max(max(pl, pr), max(pa, pb));
  vec2 gradient = vec2(pr - pl, pb - pa);
  if (lo < 0.98 && up > 0.02 && length(gradient) > 0.001) {
    vec2 n = normalize(gradient) * mask_texel;  // one mask texel into the person
    vec3 bg = (camera_at(st - 3.0 * n) + camera_at(st - 5.0 * n)) * 0.5;
    vec3 fg = (camera_at(st + 3.0 * n) + camera_at(st + 5.0 * n)) * 0.5;
    float reach = smoothstep(0.2, 0.5, person(st + 8.0 * n) - person(st - 8.0 * n));
    float roomy = smoothstep(0.08, 0.2, distance(fg, bg)) * reach;
    vec3 far = camera_at(st - 8.0 * n);
    float d = max(distance(c, bg), distance(c, far));
    a *= mix(1.0, smoothstep(0.06, 0.22, d), roomy);
    float w = (1.0 - smoothstep(0.06, 0.4, d)) * roomy;
    float most = max(bg.r, max(bg.g, bg.b));
    float least = min(bg.r, min(bg.g, bg.b));
    if (most - least > 0.1) {
      vec3 k = c;
      bool green_bg = bg.g >= bg.r && bg.g >= bg.b;
      if (green_bg) {
        k.g = min(c.g, max(c.r, c.b));
      } else if (bg.r >= bg.b) {
        k.r = min(c.r, max(c.g, c.b));
      } else {
        k.b = min(c.b, max(c.r, c.g));
      }
      c = mix(c, k, green_bg ? roomy : w);
    }
  }
  return vec4(colour_steps(c), a * cut.x * shown(o));
}
#endif

#ifdef GRADE_GROUP
vec3 grade(vec3 c) {
  float n = gr.gamma.w;
  vec3 g = textureLod(sampler3D(lut, samp), c * ((n - 1.0) / n) + 0.5 / n, 0.0).rgb;
  g = clamp(gr.gain.rgb * (g + gr.lift.rgb * (1.0 - g)), 0.0, 1.0);
  g = pow(max(g, vec3(1e-6)), 1.0 / max(gr.gamma.rgb, vec3(0.01)));
  g = mix(g, g * gr.tint.rgb, gr.tint.w);
  return mix(c, g, gr.lift.w);
}
#endif

// An ordered-dither offset for the 8-bit write, indexed from the top-left pixel.
float dither() {
  const float bayer[16] = float[](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
  ivec2 px = ivec2(gl_FragCoord.xy);
  float b = bayer[(px.y & 3) * 4 + (px.x & 3)];
  return ((2.0 * b + 1.0) / 32.0 - 0.5) / 255.0;
}
