#pragma once
// The battle scene's camera and the pure arithmetic of its quads: the fixed
// perspective, where a point of the overlay layout lands in 3-D, the uniform
// of one quad with its light shade, and the words targets' size.
#include <array>
#include <cstdint>
#include <span>

namespace renderer::battle3d {

using Mat4 = std::array<float, 16>;  // column-major
using Vec4 = std::array<float, 4>;

Mat4 multiply(const Mat4& a, const Mat4& b);
Mat4 translation(float x, float y, float z);
// About the vertical axis; a positive angle turns +x away from the viewer.
Mat4 rotation_y(float angle);
Mat4 scaling(float x, float y, float z);

// Width over height, each at least 1.
float aspect_of(std::uint32_t width, std::uint32_t height);

// Looking along -Z from the origin, +Y up, depth 0..1, a focal factor of 2,
// near 0.05 and far 200.
Mat4 projection(float aspect);

// The layout plane z = -3, which exactly fills the view: (u, v) in 0..1 of
// the layout, v downwards.
struct LayoutPlane {
  float aspect = 1;
  float x(float u) const { return (2 * u - 1) * 1.5f * aspect; }
  float y(float v) const { return (1 - 2 * v) * 1.5f; }
  float width(float share) const { return share * 3.0f * aspect; }
  float height(float share) const { return share * 3.0f; }
};
inline constexpr float kLayoutDepth = -3.0f;

// A flat quad centred at layout (u, v), `w` by `h` layout shares, turned by `yaw`.
Mat4 quad_model(const LayoutPlane& plane, float u, float v, float w, float h, float yaw);

// The view-projection of a word on the layout plane straight ahead of the
// site's camera: the view's centre moved to layout (u, v), the word turned
// by `yaw` about its centre.
Mat4 site_view_projection(float aspect, float u, float v, float yaw);

// The 96 bytes of one quad's uniform.
struct QuadUniform {
  Mat4 mvp{};
  Vec4 tint{};  // premultiplied
  Vec4 uv{};    // u left, u right, v top, v bottom
};
static_assert(sizeof(QuadUniform) == 96);

inline constexpr Vec4 kWholeTexture{0, 1, 0, 1};

// The light's shade for a quad facing along the model's third column:
// 0.72 unlit, up to 1 facing the light.
float quad_shade(const Mat4& model);
// mvp = view_projection x model; `tint` straight, shaded and premultiplied here.
QuadUniform quad_uniform(const Mat4& model, const Mat4& view_projection, const Vec4& tint, const Vec4& uv);

struct TargetSize {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  friend bool operator==(const TargetSize&, const TargetSize&) = default;
};
// The words are drawn at twice the target's size up to 2048-pixel targets.
TargetSize words_target_size(std::uint32_t width, std::uint32_t height);

// The 112 floats (28 rows of four) a text layer takes to draw one word.
using SiteFrame = std::array<float, 112>;
SiteFrame site_frame(TargetSize words, float time_s, const Mat4& view_projection, float aspect);

}  // namespace renderer::battle3d
