/*
 * Lets the text be drawn over a site's own picture, outside the cine frame. One part turns a flat
 * list of site values into the frame uniform; the other owns the pipeline, bind groups and depth
 * target used for it. TextLayer::draw_site creates the state once, then writes the uniform and
 * asks for a depth view of the current size before drawing.
 */
#include "render/detail/cine/text/site_text.hpp"

#include <algorithm>
#include <cmath>

#include "render/detail/cine/text/modules.hpp"
#include "render/detail/creation.hpp"

namespace render::cine::text {
namespace {

using detail::made;
namespace g = site_global;
using frame::math::Vec3;

constexpr float kNear = 0.05f, kFar = 200.0f;
constexpr float kSun = 2.0f;  // light kind

// Reads three values in a row without a bounds check; draw_site has verified the length
// beforehand.
Vec3 vec_at(std::span<const float> globals, std::size_t index) {
  return {globals[index], globals[index + 1], globals[index + 2]};
}
using frame::math::with_w;

}  // namespace

Frame site_frame_uniform(std::span<const float> globals, std::uint32_t width, std::uint32_t height) {
  // Zeroed first, so fields not set below reach the shader as zero.
  Frame f{};
  std::array<float, 16> vp{};
  std::copy_n(globals.begin() + g::kViewProjection, 16, vp.begin());
  // The same matrix goes into all four fields, so a shader that compares them finds no movement
  // between frames.
  f.vp = f.vp_nj = f.prev_vp = f.shut_vp = frame::math::from_columns(vp);
  f.inv_vp = frame::math::inverse(f.vp);
  const Vec3 camera = vec_at(globals, g::kCamera), forward = vec_at(globals, g::kForward);
  f.eye = with_w(camera, globals[g::kTime]);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Width and height must not be zero, or the reciprocals become infinite.
  f.res = {w, h, 1.0f / w, 1.0f / h};
  f.sky = {0, 1, 0, 0};
  const Vec3 sky1 = vec_at(globals, g::kSky1);
  f.sky1 = with_w(sky1, 0);
  f.sky2 = with_w(vec_at(globals, g::kSky2), 0);
  f.bg = with_w(sky1 * 0.04f, 0);
  f.cam = {kNear, kFar, globals[g::kTanHalfFov], globals[g::kAspect]};
  f.cnt = {1, 0, 0, 0};
  f.fwd = with_w(forward, 0);
  // The light is aimed at the point 3 units ahead of the camera, the distance at which records.cpp
  // puts the text. With the camera at the origin looking along -z and the light at (0, 4, -3),
  // toward is (0, -4, 0) and dir is (0, -1, 0).
  const Vec3 toward = camera + forward * 3.0f - vec_at(globals, g::kLight);
  // The floor on the length avoids dividing by zero when the light sits at that very point.
  const Vec3 dir = toward * (1.0f / std::max(frame::math::length(toward), 0.0001f));
  f.lights[0].pos = {0, 0, 0, kSun};
  f.lights[0].dir = with_w(dir, 0);
  f.lights[0].col = with_w(vec_at(globals, g::kLightColour) * (4.0f * globals[g::kLightIntensity]), 0);
  return f;
}

std::expected<SiteState, std::string> SiteState::create(const gpu::Device& device,
                                                        const gpu::BindGroupLayout& text_layout) {
  return detail::guarded([&] {
    using gpu::ShaderStageBit;
    auto buffer = made(device.create_buffer({"site text frame", sizeof(Frame),
                                             gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst}),
                       "site text frame");
    auto frame_layout = made(device.create_bind_group_layout(
                                 {"site text frame",
                                  {{0, ShaderStageBit::Vertex | ShaderStageBit::Fragment, gpu::BufferBindingLayout{}}}}),
                             "site text frame layout");
    auto frame_group = made(
        device.create_bind_group({"site text frame", &frame_layout, {{0, gpu::BufferBinding{&buffer}}}}),
        "site text frame group");
    // An empty group fills index 1, so the text's group keeps index 2 as in the cine pipelines and
    // one bind group fits both.
    auto empty_layout = made(device.create_bind_group_layout({"site text empty", {}}), "site text empty layout");
    auto empty_group = made(device.create_bind_group({"site text empty", &empty_layout, {}}), "site text empty group");
    const CineModule module = made(text_module(device, "site text"));
    const auto layout = made(
        device.create_pipeline_layout({"site text", {&frame_layout, &empty_layout, &text_layout}}),
        "pipeline layout site text");
    // Two colour targets, for the colour and aux views of draw_site; both views must be
    // Rgba16Float.
    auto pipeline = made(create_pipeline(
        device, {"site text",
                 &module,
                 &layout,
                 "vs_text",
                 "fs_site_text",
                 text_vertex_layout(),
                 {{gpu::TextureFormat::Rgba16Float, {}}, {gpu::TextureFormat::Rgba16Float, {}}},
                 gpu::DepthState{gpu::TextureFormat::Depth32Float, true, gpu::CompareFunction::Less}}));
    return SiteState{std::move(buffer),      std::move(frame_layout), std::move(frame_group),
                     std::move(empty_layout), std::move(empty_group), std::move(pipeline),
                     std::nullopt,           0};
  });
}

// Keeps one depth target and replaces it when the size changes, so alternating between two sizes
// creates one on every call. The pointer is valid until the next replacement.
std::expected<const gpu::TextureView*, std::string> SiteState::depth_view(const gpu::Device& device,
                                                                         std::uint32_t width, std::uint32_t height) {
  if (depth && depth->width == width && depth->height == height) return &depth->image.view;
  return detail::guarded([&] {
    // Lets go of the old target before making the next. If that fails, none is left, and the
    // following call tries again.
    depth.reset();
    depth = Depth{detail::make_target(device, "site text depth", width, height, 1, gpu::TextureFormat::Depth32Float,
                                      gpu::TextureUsageBit::RenderAttachment),
                  width, height};
    ++depth_targets_made;
    return &depth->image.view;
  });
}

}  // namespace render::cine::text
