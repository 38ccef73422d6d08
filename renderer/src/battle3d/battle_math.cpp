/*
 * Holds the matrix and shading arithmetic that places flat quads and 3D words in front of a camera
 * at the origin looking along negative z. Matrices are column-major, so the entry at row r and
 * column c sits at c * 4 + r, and in a product the right-hand matrix acts first. Quads share one
 * projection, while each word gets its own.
 */
#include "renderer/battle3d/battle_math.hpp"

#include <algorithm>
#include <cmath>

namespace renderer::battle3d {

Mat4 multiply(const Mat4& a, const Mat4& b) {
  Mat4 out{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = sum;
    }
  return out;
}

Mat4 translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }

Mat4 rotation_y(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}

Mat4 scaling(float x, float y, float z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }

float aspect_of(std::uint32_t width, std::uint32_t height) {
  return static_cast<float>(std::max(width, 1u)) / static_cast<float>(std::max(height, 1u));
}

// At distance d the view is d high and d * aspect wide. Clip w is -z, and depth runs from 0 at
// distance 0.05 to 1 at about 200.
Mat4 projection(float aspect) {
  return {2 / aspect, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1.0002501f, -1, 0, 0, -0.050012507f, 0};
}

// The order is scale, turn, move, so the yaw turns the quad about its own centre, which is the
// point u, v.
Mat4 quad_model(const LayoutPlane& plane, float u, float v, float w, float h, float yaw) {
  return multiply(multiply(translation(plane.x(u), plane.y(v), kLayoutDepth), rotation_y(yaw)),
                  scaling(plane.width(w), plane.height(h), 1));
}

Mat4 site_view_projection(float aspect, float u, float v, float yaw) {
  Mat4 centred = projection(aspect);
  // This column is multiplied by z and later divided by -z, so it shifts the image by a fixed
  // amount at any depth: u 0.75 and v 0.25 land at 0.5, 0.5 in clip space. The word moves without
  // being seen from the side.
  centred[8] = -(2 * u - 1);
  centred[9] = -(1 - 2 * v);
  // The text layer places its word on the layout plane straight ahead of the
  // site's camera: it turns about its own centre there.
  return multiply(multiply(multiply(centred, translation(0, 0, kLayoutDepth)), rotation_y(yaw)),
                  translation(0, 0, -kLayoutDepth));
}

float quad_shade(const Mat4& model) {
  constexpr float kUnlit = 0.72f;
  // The third column is the quad's turned z axis, its facing direction. An unturned quad gets 0.72
  // + 0.28 * 0.808, about 0.95.
  const float x = model[8], y = model[9], z = model[10];
  const float inverse_length = 1.0f / std::sqrt(x * x + y * y + z * z);
  if (!std::isfinite(inverse_length) || !(inverse_length > 0)) return kUnlit;
  constexpr float lx = 0.30304575f, ly = 0.5050762f, lz = 0.808122f;  // (0.3, 0.5, 0.8) normalised
  const float facing = (x * lx + y * ly + z * lz) * inverse_length;
  return kUnlit + (1 - kUnlit) * std::max(0.0f, facing);
}

QuadUniform quad_uniform(const Mat4& model, const Mat4& view_projection, const Vec4& tint, const Vec4& uv) {
  const float shade = quad_shade(model);
  const float a = tint[3];
  // Colour is multiplied by alpha for premultiplied blending; the shade darkens colour only and
  // leaves alpha alone.
  return {multiply(view_projection, model), {tint[0] * shade * a, tint[1] * shade * a, tint[2] * shade * a, a}, uv};
}

TargetSize words_target_size(std::uint32_t width, std::uint32_t height) {
  TargetSize size{std::max(width, 1u), std::max(height, 1u)};
  // Words are rendered at double size while the longer side is at most 2048, so no doubled side
  // exceeds 4096: 1920 by 1080 becomes 3840 by 2160, but 2560 by 1440 stays.
  if (std::max(size.width, size.height) < 2049) {
    size.width *= 2;
    size.height *= 2;
  }
  return size;
}

SiteFrame site_frame(TargetSize words, float time_s, const Mat4& view_projection, float aspect) {
  SiteFrame frame{};
  // A row is four floats, and the matrix copied below fills rows 11 to 14.
  auto row = [&frame](std::size_t index, Vec4 values) { std::copy(values.begin(), values.end(), &frame[index * 4]); };
  row(0, {static_cast<float>(words.width), static_cast<float>(words.height), time_s, 0});
  // Rows 1 to 3 stay zero; the text layer reads the next three as its light.
  row(4, {0.02f, 0.02f, 0.04f, 1});
  row(5, {0.02f, 0.02f, 0.04f, 1});
  row(6, {1, 1, 1, 1});
  // Rows 7 to 10 stay zero.
  std::copy(view_projection.begin(), view_projection.end(), &frame[11 * 4]);
  // The camera: position, forward (with the aspect), right, up.
  row(15, {0, 0, 0, 0.5f});
  row(16, {0, 0, -1, aspect});
  row(17, {1, 0, 0, 0});
  row(18, {0, 1, 0, 0});
  row(19, {1.5f, 2.5f, 2.0f, 0.25f});
  return frame;  // rows 20 to 27 stay zero
}

}  // namespace renderer::battle3d
