/*
 * Makes the inputs, draws and readbacks with which tests run one post program at a time.
 * post_camera describes a camera at rest, floor_depth derives from its records the depth image
 * that camera would see, and image uploads texels as a texture. pass binds records and images,
 * draws the pipeline with the given label into a new target and returns the texels, while draw
 * does the same into the caller's target. probe runs a compute program over a list of cases
 * instead. Depth from floor_depth fits a pass only if both are given the same records and size.
 */
#include "cine_post_fixture.hpp"

#include <chrono>
#include <cmath>
#include <cstring>

#include "render/detail/cine/passes.hpp"
#include "render/detail/cine/resources.hpp"
#include "render_test_shaders/post_probe.hpp"
#include "render_test_shaders/single_fill.hpp"

namespace render_test {

namespace math = render::frame::math;

// The camera stands 1.5 above the floor plane y = 0 and looks slightly down. floor_depth relies on
// this: the eye has to be above the floor.
CineRecords post_camera(std::uint32_t width, std::uint32_t height) {
  CineRecords r;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const math::Vec3 eye{0.0f, 1.5f, 6.0f};
  const math::Vec3 dir{0.0f, -0.12f, -1.0f};
  const auto vp = math::perspective(1.0f, w / h, 0.1f, 200.0f) * math::look_to(eye, dir, math::Vec3{0.0f, 1.0f, 0.0f});
  // All four matrices are equal, so a point lands on the same place in the previous and the
  // current frame and there is no camera motion to blur or reproject.
  r.frame.vp = r.frame.vp_nj = r.frame.prev_vp = r.frame.shut_vp = vp;
  r.frame.inv_vp = render::frame::math::inverse(vp);
  r.frame.eye = {eye.x, eye.y, eye.z, 5.0f};
  r.frame.res = {w, h, 1.0f / w, 1.0f / h};
  // Near plane, far plane, tangent of half the vertical angle, and aspect ratio. These repeat the
  // arguments of perspective above, 0.5 being half of 1.0 radian, and must change along with them.
  r.frame.cam = {0.1f, 200.0f, std::tan(0.5f), w / h};
  // dir has no x part, so y and z give its full length, about 1.007. fwd must have unit length
  // because floor_depth measures distance by a dot product with it.
  const float length = std::hypot(dir.y, dir.z);
  r.frame.fwd = {0.0f, dir.y / length, dir.z / length, 0.0f};
  r.frame.pb = {1.0f, 0.0f, 0.0f, 0.0f};
  return r;
}

std::vector<float> uniform_rgba(std::uint32_t width, std::uint32_t height, std::array<float, 4> rgba) {
  std::vector<float> texels;
  for (std::uint32_t i = 0; i < width * height; ++i) texels.insert(texels.end(), rgba.begin(), rgba.end());
  return texels;
}

// Casts a ray through the centre of each pixel onto the plane y = 0 and returns the distance along
// the view direction, not along the ray. Looking straight along post_camera's direction, the ray
// falls 0.12 per unit of z, meets the floor after 12.5 units of z and gives about 12.59. Hits
// beyond the far plane are not cut off.
std::vector<float> floor_depth(const CineRecords& records, std::uint32_t width, std::uint32_t height, float far) {
  const auto& f = records.frame;
  std::vector<float> depth;
  depth.reserve(std::size_t{width} * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // The half moves to the pixel's centre: with a width of 4, column 0 gives -0.75 and column 3
      // gives 0.75. In y the sign is turned, as row 0 is the top of the image.
      const float ndc_x = 2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 1.0f;
      const float ndc_y = 1.0f - 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
      std::array<float, 4> p{};
      for (int row = 0; row < 4; ++row) {
        // Multiplies the inverse matrix by (ndc_x, ndc_y, 1, 1). With z and w both 1, the last two
        // columns are added unscaled, and the result is a point on the far plane once divided by
        // its w.
        p[row] = f.inv_vp.c[0][row] * ndc_x + f.inv_vp.c[1][row] * ndc_y + f.inv_vp.c[2][row] + f.inv_vp.c[3][row];
      }
      const math::Vec3 at{p[0] / p[3], p[1] / p[3], p[2] / p[3]};
      const math::Vec3 eye{f.eye[0], f.eye[1], f.eye[2]};
      const math::Vec3 ray = at - eye;
      // A level or rising ray does not meet the floor, so the pixel gets the far value. This also
      // keeps zero out of the division below.
      if (ray.y >= 0.0f) {
        depth.push_back(far);
        continue;
      }
      // The factor scales the ray until it has fallen by the eye's height: from 1.5 with ray.y at
      // -3 it is 0.5.
      const math::Vec3 hit = eye + ray * (-eye.y / ray.y);
      const math::Vec3 fwd{f.fwd[0], f.fwd[1], f.fwd[2]};
      depth.push_back(math::dot(hit - eye, fwd));
    }
  }
  return depth;
}

// Rgba16Float expects four floats per texel, and the other formats expect one. The last branch
// uploads the floats as they are at four bytes per texel, so it suits 32-bit single-channel
// formats such as R32Float.
gpu::Texture CinePostTest::image(std::uint32_t width, std::uint32_t height, const std::vector<float>& texels,
                                 gpu::TextureFormat format) {
  auto texture = make_target(width, height, format);
  if (format == gpu::TextureFormat::Rgba16Float) {
    write_half(texture, texels);
  } else if (format == gpu::TextureFormat::R16Float) {
    std::vector<std::uint16_t> halves;
    // Sixteen-bit texels need converting first, and the row length given to the upload drops to
    // two bytes per texel.
    for (const float f : texels) halves.push_back(float_to_half(f));
    must(queue_.write_texture({&texture}, std::as_bytes(std::span(halves)), {0, width * 2, height}, {width, height, 1}));
  } else {
    must(queue_.write_texture({&texture}, std::as_bytes(std::span(texels)), {0, width * 4, height}, {width, height, 1}));
  }
  return texture;
}

// Returns once the device has finished or the wait of at most four minutes has ended; an error
// from the wait goes to must.
void CinePostTest::submit_and_wait(gpu::CommandEncoder& encoder) {
  submit(encoder);
  must(device_.wait(std::nullopt, std::chrono::minutes(4)));
}

// Writes the texels by drawing them, so the target needs to be a render attachment but not an
// upload destination. format must be that of the target's view, because the pipeline is built for
// it.
void CinePostTest::fill_single(const gpu::TextureView& target, gpu::TextureFormat format, std::uint32_t width,
                               std::uint32_t height, const std::vector<float>& texels) {
  const auto source = image(width, height, texels, gpu::TextureFormat::R32Float);
  const auto source_view = view_of(source);
  const auto fragment = gpu::ShaderStageBit::Fragment;
  // The source is R32Float, which can't be filtered without an extra device feature, so the
  // binding is declared unfilterable and has no sampler beside it.
  auto layout = must(device_.create_bind_group_layout(
      {"single fill",
       {{0, fragment,
         gpu::TextureBindingLayout{gpu::TextureSampleType::UnfilterableFloat, gpu::TextureViewDimension::D2, false}}}}));
  auto pipeline_layout = must(device_.create_pipeline_layout({"single fill", {&layout}}));
  auto vs = must(device_.create_shader_module({"single fill", single_fill_shaders::single_fill_vert()}));
  auto fs = must(device_.create_shader_module({"single fill", single_fill_shaders::single_fill_frag()}));
  gpu::RenderPipelineDescriptor d;
  d.label = "single fill";
  d.layout = &pipeline_layout;
  d.vertex = {&vs, "main", {}};
  d.fragment = gpu::FragmentState{&fs, "main", {{format, std::nullopt, gpu::ColorWriteBit::All}}};
  auto pipeline = must(device_.create_render_pipeline(d));
  auto group = must(device_.create_bind_group({"single fill", &layout, {{0, &source_view}}}));
  auto encoder = device_.create_command_encoder();
  auto pass = encoder.begin_render_pass(
      {"single fill", {{&target, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}}, std::nullopt, std::nullopt});
  pass.set_pipeline(pipeline);
  pass.set_bind_group(0, group);
  // No vertex buffer is bound; the vertex program has to make its three corners from the vertex
  // index.
  pass.draw(3);
  pass.end();
  submit(encoder);
}

// Returns one float per texel. R16Float is widened from halves; any other format is taken to be
// 32-bit floats and copied byte for byte.
std::vector<float> CinePostTest::read_single(const gpu::Texture& texture) {
  const auto bytes = read_bytes(texture);
  std::vector<float> out;
  if (texture.format() == gpu::TextureFormat::R16Float) {
    for (std::size_t i = 0; i + 2 <= bytes.size(); i += 2) {
      std::uint16_t h;
      std::memcpy(&h, bytes.data() + i, 2);
      out.push_back(half_to_float(h));
    }
  } else {
    out.resize(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
  }
  return out;
}

void CinePostTest::draw(const char* label, const CineRecords& records, const Inputs& inputs,
                        const gpu::Texture& target) {
  const BoundRecords bound = bind(records);
  std::vector<gpu::TextureView> views;
  // The lambda hands out pointers into this vector, so it must not grow while they are in use.
  // Four is enough: a, b, c and shadow add at most one view each.
  views.reserve(4);
  const auto view = [&](const gpu::Texture* texture, const gpu::TextureView& fallback) -> const gpu::TextureView* {
    if (texture == nullptr) return &fallback;
    views.push_back(view_of(*texture));
    return &views.back();
  };
  const gpu::TextureView& dummy = set().dummy.view;
  const gpu::TextureView* a = view(inputs.a, dummy);
  const gpu::TextureView* b = view(inputs.b, dummy);
  const gpu::TextureView* c = view(inputs.c, dummy);
  // The shadow input falls back to the depth dummy, since its binding takes a depth texture.
  const gpu::TextureView* shadow = view(inputs.shadow, set().dummy_depth.view);
  const auto io = must(render::cine::create_frame_bind_group(device_, set(), nullptr, {a, b, c, shadow, &dummy, &dummy, &dummy}));
  const auto target_view = view_of(target);
  auto encoder = device_.create_command_encoder();
  render::cine::full_screen_pass(encoder, bound.frame_group, target_view, set().pipeline(render::cine::pipeline_labelled(label)), io, gpu::Color{});
  // Waits before returning, while the records, views and groups made here are still alive.
  submit_and_wait(encoder);
}

std::vector<float> CinePostTest::pass(const char* label, const CineRecords& records, const Inputs& inputs,
                                      std::uint32_t width, std::uint32_t height) {
  // The target has make_target's default format, whose half-float texels read_half turns into
  // floats.
  auto target = make_target(width, height);
  draw(label, records, inputs, target);
  return read_half(target);
}

// Answers the cases in order: result i belongs to case i. The layouts and the pipeline are built
// on the first call and kept for the rest of the process, while buffers and groups are new each
// time.
std::vector<PostProbeResult> CinePostTest::probe(const CineRecords& records, const std::vector<PostProbeCase>& cases) {
  using enum gpu::BufferUsageBit;
  struct Layouts {
    gpu::BindGroupLayout io, probe;
    gpu::ComputePipeline pipeline;
  };
  // The post program's group 1 seen from the compute stage, which "cine io" does not reach.
  static const auto* layouts = [] {
    // The enclosing lambda captures nothing, so what it uses of the fixture, such as device_, must
    // be static.
    const auto compute = gpu::ShaderStageBit::Compute;
    const auto texture = [&](std::uint32_t binding, gpu::TextureSampleType type) {
      return gpu::BindGroupLayoutEntry{binding, compute,
                                       gpu::TextureBindingLayout{type, gpu::TextureViewDimension::D2, false}};
    };
    auto* l = new Layouts;
    l->io = must(device_.create_bind_group_layout(
        {"post probe io",
         {texture(0, gpu::TextureSampleType::Float), texture(1, gpu::TextureSampleType::Float),
          texture(2, gpu::TextureSampleType::UnfilterableFloat), texture(3, gpu::TextureSampleType::Depth),
          {4, compute, gpu::SamplerBindingLayout{gpu::SamplerBindingType::Comparison}}}}));
    l->probe = must(device_.create_bind_group_layout(
        {"post probe",
         {{0, compute, gpu::BufferBindingLayout{gpu::BufferBindingType::ReadOnlyStorage, false, 0}},
          {1, compute, gpu::BufferBindingLayout{gpu::BufferBindingType::Storage, false, 0}}}}));
    // Groups 0, 1 and 2 are the frame, the inputs and the probe's buffers, in the same order as
    // the set_bind_group calls below.
    auto layout = must(device_.create_pipeline_layout({"post probe", {&set().frame_layout, &l->io, &l->probe}}));
    auto module = must(device_.create_shader_module({"post probe", post_probe_shaders::post_probe_comp()}));
    l->pipeline = must(device_.create_compute_pipeline({"post probe", &layout, &module, "main"}));
    return l;
  }();
  const BoundRecords bound = bind(records);
  const auto cases_buffer = buffer_of(std::as_bytes(std::span(cases)), Storage);
  // The size follows the number of cases, so the list must not be empty. CopySrc is there for the
  // readback.
  auto results = must(device_.create_buffer({"post probe results", cases.size() * sizeof(PostProbeResult), Storage | CopySrc}));
  const gpu::TextureView& dummy = set().dummy.view;
  auto io = must(device_.create_bind_group({"post probe io",
                                           &layouts->io,
                                           {{0, &dummy}, {1, &dummy}, {2, &dummy}, {3, &set().dummy_depth.view},
                                            {4, &set().shadow}}}));
  auto group = must(device_.create_bind_group(
      {"post probe", &layouts->probe, {{0, gpu::BufferBinding{&cases_buffer}}, {1, gpu::BufferBinding{&results}}}}));
  auto encoder = device_.create_command_encoder();
  auto compute = encoder.begin_compute_pass();
  compute.set_pipeline(layouts->pipeline);
  compute.set_bind_group(0, bound.frame_group);
  compute.set_bind_group(1, io);
  compute.set_bind_group(2, group);
  // One workgroup runs per case.
  compute.dispatch_workgroups(static_cast<std::uint32_t>(cases.size()));
  compute.end();
  submit(encoder);
  const auto bytes = read_buffer(results);
  std::vector<PostProbeResult> out(cases.size());
  // The results are copied as raw bytes, so PostProbeResult must have the same layout in C++ as in
  // the shader.
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(PostProbeResult));
  return out;
}

}  // namespace render_test
