#version 450
// Physically based shading of one mesh pixel under the key light and the
// sky. Blending and transmission are screen-door patterns tied to pixel
// positions, so there is no sorted transparent pass.
#extension GL_GOOGLE_include_directive : require
#include "scene_frame.glsl"

layout(set = 1, binding = 0) uniform MaterialBlock {
  vec4 base;
  vec4 emissive;  // w: normal scale
  vec4 mr;        // metallic, roughness, has normal map, alpha mode
  vec4 ext;       // transmission, clearcoat, sheen, clearcoat roughness
} mat;
layout(set = 1, binding = 1) uniform sampler mat_sampler;
layout(set = 1, binding = 2) uniform texture2D base_tex;
layout(set = 1, binding = 3) uniform texture2D mr_tex;
layout(set = 1, binding = 4) uniform texture2D normal_tex;
layout(set = 1, binding = 5) uniform texture2D emissive_tex;

layout(location = 0) in vec3 v_world;
layout(location = 1) in vec3 v_normal;
layout(location = 2) in vec2 v_uv;
layout(location = 3) in vec4 v_color;
layout(location = 4) in vec4 v_params;
layout(location = 0) out vec4 out_color;

vec3 env_brdf(vec3 f0, float roughness, float nv) {
  vec4 r = roughness * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
  float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
  vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
  return f0 * ab.x + ab.y;
}

void main() {
  // Every texture read and derivative comes before the first discard, so
  // screen-space derivatives stay valid.
  vec4 base_s = texture(sampler2D(base_tex, mat_sampler), v_uv);
  vec4 mr_s = texture(sampler2D(mr_tex, mat_sampler), v_uv);
  vec3 normal_s = texture(sampler2D(normal_tex, mat_sampler), v_uv).rgb * 2.0 - 1.0;
  vec3 emissive_s = texture(sampler2D(emissive_tex, mat_sampler), v_uv).rgb;
  vec3 dp1 = dFdx(v_world), dp2 = dFdy(v_world);
  vec2 du1 = dFdx(v_uv), du2 = dFdy(v_uv);

  float alpha = mat.base.a * base_s.a;
  if (mat.mr.w > 0.0 && alpha < mat.mr.w) discard;
  float transmission = mat.ext.x;
  float coverage = (mat.mr.w < 0.0 ? alpha : 1.0) * (1.0 - 0.6 * transmission);
  if (coverage < 1.0) {
    uvec2 px = uvec2(gl_FragCoord.xy);
    if (unit(pcg(px.x + 4099u * px.y)) >= coverage) discard;
  }

  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  if (mat.mr.z > 0.5) {
    vec3 t = normalize(vec3(normal_s.xy * mat.emissive.w, normal_s.z));
    vec3 dp2perp = cross(dp2, n);
    vec3 dp1perp = cross(n, dp1);
    vec3 T = dp2perp * du1.x + dp1perp * du2.x;
    vec3 B = dp2perp * du1.y + dp1perp * du2.y;
    float inv = inversesqrt(max(max(dot(T, T), dot(B, B)), 1e-20));
    n = normalize(T * inv * t.x + B * inv * t.y + n * t.z);
  }

  vec3 authored = mat.base.rgb * base_s.rgb;
  float tint = v_params.x;
  vec3 albedo = mix(authored, v_color.rgb * (0.35 + 0.65 * min(luma(authored) * 1.6, 1.0)), tint);
  float metallic = clamp(mat.mr.x * mr_s.b, 0.0, 1.0);
  float roughness = clamp(mat.mr.y * mr_s.g, 0.05, 1.0);

  vec3 to_camera = frame.cam_pos.xyz - v_world;
  float dist = length(to_camera);
  vec3 v = to_camera / max(dist, 1e-4);
  vec3 l = frame.light.xyz;
  vec3 h = normalize(v + l);
  float nv = max(dot(n, v), 1e-3);
  float nl = max(dot(n, l), 0.0);
  float nh = max(dot(n, h), 0.0);
  float grazing = max(1.0 - nv, 0.0);
  vec3 f0 = mix(vec3(0.04), albedo, metallic);
  vec3 F = f0 + (1.0 - f0) * pow(max(1.0 - max(dot(h, v), 0.0), 0.0), 5.0);
  float a = roughness * roughness;
  float a2 = a * a;
  float dd = nh * nh * (a2 - 1.0) + 1.0;
  float D = a2 / (PI * dd * dd);
  float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
  float G = (nv / (nv * (1.0 - k) + k)) * (nl / (nl * (1.0 - k) + k));
  vec3 specular = D * G * F / max(4.0 * nv * nl, 1e-3);
  vec3 kd = (1.0 - F) * (1.0 - metallic) * (1.0 - transmission);
  vec3 radiance = vec3(1.0, 0.97, 0.94) * frame.light.w;
  float sk = 1.0 - v_params.w;
  vec3 color = (kd * albedo / PI + specular * sk) * radiance * nl;

  vec3 r = reflect(-v, n);
  vec3 ambient_diffuse = env(n, 1.0) * albedo * (1.0 - metallic) * (1.0 - transmission) * 0.6;
  vec3 ambient_specular = env(r, roughness) * env_brdf(f0, roughness, nv);
  color += ambient_diffuse + ambient_specular * sk;

  float coat = mat.ext.y * (0.04 + 0.96 * pow(grazing, 5.0));
  color = color * (1.0 - coat) + coat * env(r, max(mat.ext.w, 0.05)) * sk;
  color += albedo * mat.ext.z * grazing * grazing * (0.3 + nl) * 0.5;
  color += v_color.rgb * pow(grazing, 3.0) * v_params.y;

  vec3 material_emission = mat.emissive.rgb * emissive_s;
  vec3 tinted = mix(material_emission, v_color.rgb * luma(material_emission), tint);
  vec3 emission = v_color.rgb * v_color.w + tinted * v_params.z;

  float f = fog_amount(dist);
  color = mix(color, sky(-v), f) + emission * pow(max(1.0 - f, 0.0), 0.6);
  out_color = vec4(color, 1.0);
}
