// The dancers on the GPU: their point records written once, the bone rows and
// parameters written every frame, and the one compute pass that skins and
// splats every point of the cast.
#include <fmt/format.h>

#include <algorithm>

#include "render/detail/cine/dancers/character_files.hpp"
#include "render/detail/cine/dancers/dancers.hpp"
#include "render/detail/cine/text/modules.hpp"
#include "render/detail/creation.hpp"

namespace render::cine::dancers {
namespace {

using detail::made;
namespace fs = std::filesystem;

constexpr std::uint32_t kGroupSize = 256;
// The most workgroups put on the x axis; dancer_workgroups spreads more over y.
constexpr std::uint32_t kMaxGroups = 65535;

gpu::BindGroupLayoutEntry buffer_entry(std::uint32_t binding, gpu::BufferBindingType type) {
  return {binding, gpu::ShaderStageBit::Compute, gpu::BufferBindingLayout{type, false, 0}};
}

gpu::Buffer empty_buffer(const gpu::Device& device, const std::string& label, std::uint64_t size) {
  return made(device.create_buffer({label, size, gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst, false}),
              "buffer " + label);
}

// The rows of a bone's skinning matrix: row r holds component r of each column.
void write_rows(std::span<Vec4, 3> rows, const Mat4& skin) {
  // The fourth entry of each row comes from the translation column. The matrix's bottom row is
  // left out, which suits affine matrices only.
  for (int r = 0; r < 3; ++r) rows[r] = {skin.at(0, r), skin.at(1, r), skin.at(2, r), skin.at(3, r)};
}

// Creates everything the pass needs, in order of dependence: buffers, the layout, the group that
// binds them, then the pipeline. It returns no error itself and is called inside detail::guarded.
void build_gpu(const gpu::Device& device, ParticleLayouts particles, const std::vector<DancerPt>& points,
               Dancers& out) {
  const std::vector<DancerPt> one_empty(1);  // a storage buffer is never empty
  const auto& records = points.empty() ? one_empty : points;
  out.points = detail::buffer_with(device, "dancer points", gpu::BufferUsageBit::Storage,
                                   std::as_bytes(std::span(records)));
  // Sized for the full cast whatever the number of characters, so a dancer's rows sit at a fixed
  // offset.
  out.bones = empty_buffer(device, "dancer bones", kBoneRows * sizeof(Vec4));
  out.params = empty_buffer(device, "dancer params", sizeof(DancerU));
  out.layout = made(device.create_bind_group_layout(
                        {"dancers",
                         {buffer_entry(0, gpu::BufferBindingType::ReadOnlyStorage),
                          buffer_entry(1, gpu::BufferBindingType::Uniform),
                          buffer_entry(2, gpu::BufferBindingType::Uniform)}}),
                    "bind group layout dancers");
  // The binding numbers must match the layout above: 0 the points, 1 the bone rows, 2 the
  // parameters.
  out.group = made(device.create_bind_group({"dancers",
                                             &out.layout,
                                             {{0, gpu::BufferBinding{&out.points}},
                                              {1, gpu::BufferBinding{&out.bones}},
                                              {2, gpu::BufferBinding{&out.params}}}}),
                   "bind group dancers");
  // The order here fixes the group indices 0, 1 and 2 that dispatch_dancers sets.
  out.pipeline_layout = made(device.create_pipeline_layout({{}, {particles.frame, particles.particles, &out.layout}}),
                             "pipeline layout dancers");
  const CineModule module = made(text::text_module(device, "dancers"));
  out.pipeline = made(device.create_compute_pipeline({"dancers", &out.pipeline_layout, &module.entry("cs_dancers"),
                                                      "main"}),
                      "pipeline dancers");
}

}  // namespace

// Gives every bone of every possible dancer a starting matrix, used or not. kBoneRows must be at
// least three times the number of bones, since each matrix takes three rows.
std::vector<Vec4> identity_rows() {
  std::vector<Vec4> rows(kBoneRows);
  for (std::size_t m = 0; m < kMaxDancers * kDancerBones; ++m) {
    write_rows(std::span<Vec4, 3>(rows.data() + 3 * m, 3), Mat4{});
  }
  return rows;
}

// Holds pointers into `set`, which must outlive their use.
ParticleLayouts particle_layouts(const CinePipelines& set) { return {&set.frame_layout, &set.particles_layout}; }

// Rounds up twice, from points to sampled points and from those to workgroups. 1000 points at
// stride 3 give 334 samples and 2 workgroups, so {2, 1}. A stride of 0 counts as 1.
std::array<std::uint32_t, 2> dancer_workgroups(std::uint32_t points, std::uint32_t stride) {
  const std::uint64_t step = std::max(stride, 1u);
  // The 64-bit step makes the sums below 64-bit as well, so a large point count cannot wrap.
  const std::uint64_t groups = (points + step - 1) / step;
  const std::uint64_t w = (groups + kGroupSize - 1) / kGroupSize;
  const std::uint64_t x = std::min<std::uint64_t>(w, kMaxGroups);
  // 70000 workgroups become 65535 by 2, which is more than needed, as the product is only rounded
  // up. No points give {0, 0}, and the test for 0 avoids dividing by zero.
  return {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(x == 0 ? 0 : (w + x - 1) / x)};
}

// Reads every hero before any GPU object is made; the first unreadable one ends the load. Slots
// follow the order of `heroes`.
std::expected<Dancers, std::string> Dancers::load(const gpu::Device& device, ParticleLayouts particles,
                                                  std::span<const fs::path> heroes) {
  std::vector<character::format::CharacterModel> characters;
  for (const fs::path& hero : heroes) {
    auto model = cine::dancers::read_character(hero);
    if (!model) return std::unexpected(std::move(model.error()));
    characters.push_back(*std::move(model));
  }
  auto dancers = create(device, particles, characters);
  if (dancers) dancers->heroes.assign(heroes.begin(), heroes.end());
  return dancers;
}

std::expected<Dancers, std::string> Dancers::create(const gpu::Device& device, ParticleLayouts particles,
                                                    std::span<const character::format::CharacterModel> characters) {
  auto cast = build_cast(characters);
  if (!cast) return std::unexpected(cast.error());
  return detail::guarded([&] {
    Dancers out;
    build_gpu(device, particles, cast->points, out);
    // Counts the real points, so it stays 0 when the buffer holds just the placeholder record.
    out.point_count = static_cast<std::uint32_t>(cast->points.size());
    out.slots = std::move(cast->slots);
    return out;
  });
}

// Places one dancer on the stage for the next upload; a slot outside the cast is ignored.
void Dancers::set_pose(std::size_t slot, std::span<const Mat4> pose, const Mat4& placement) {
  if (slot >= slots.size()) return;
  const std::vector<Mat4>& inverse_bind = slots[slot].inverse_bind;
  // Stops at the shortest of the three; bones beyond it keep the rows they had.
  const std::size_t bones = std::min({inverse_bind.size(), pose.size(), kDancerBones});
  for (std::size_t b = 0; b < bones; ++b) {
    // Each dancer owns a block of kDancerBones matrices, even with fewer bones: bone 2 of slot 1
    // is matrix kDancerBones + 2.
    const std::size_t m = slot * kDancerBones + b;
    current[m] = Mat4::mul(placement, pose[b]);
    // The inverse bind is applied first and carries a point from the bind pose into the bone's
    // space; the placed pose then takes it to the stage. `current` keeps the placed pose without
    // the inverse bind.
    write_rows(std::span<Vec4, 3>(rows.data() + 3 * m, 3), Mat4::mul(current[m], inverse_bind[b]));
  }
  posed[slot] = 1;
}

bool Dancers::any_posed() const {
  return std::ranges::any_of(posed, [](std::uint8_t p) { return p != 0; });
}

DancerU dancer_params(const Dancers& dancers, std::array<float, 3> lead, std::array<float, 3> accent) {
  DancerU u;
  u.lead = {lead[0], lead[1], lead[2], 0.0f};
  u.accent = {accent[0], accent[1], accent[2], 0.0f};
  u.key = kKeyLight;
  for (std::size_t s = 0; s < kMaxDancers; ++s) {
    // A dancer that was never posed is switched off, so its starting identity rows do not count as
    // a pose.
    u.on[s] = dancers.posed[s] ? 1.0f : 0.0f;
    u.area[s] = s < dancers.slots.size() ? dancers.slots[s].area : 0.0f;
  }
  u.misc = {static_cast<float>(dancers.stride), static_cast<float>(dancers.point_count), dancers.brightness, 0.0f};
  return u;
}

// Call after the frame's set_pose calls, since it sends the rows and flags as they stand. The rows
// of all dancers are written each time, posed or not.
std::expected<void, std::string> upload_dancers(Dancers& dancers, const gpu::Queue& queue,
                                                std::array<float, 3> lead, std::array<float, 3> accent) {
  dancers.staging = dancer_params(dancers, lead, accent);
  const DancerU& u = dancers.staging;
  return detail::guarded([&] {
    made(queue.write_buffer(dancers.bones, 0, std::as_bytes(std::span(dancers.rows))), "dancer bones");
    made(queue.write_buffer(dancers.params, 0, std::as_bytes(std::span(&u, 1))), "dancer params");
  });
}

void dispatch_dancers(const Dancers& dancers, gpu::CommandEncoder& encoder, const gpu::BindGroup& frame_group,
                      const gpu::BindGroup& particles_group) {
  // An empty cast has a bound placeholder record that must not be drawn, and a cast without any
  // pose has nothing to show.
  if (dancers.point_count == 0 || !dancers.any_posed()) return;
  const auto [x, y] = dancer_workgroups(dancers.point_count, dancers.stride);
  auto pass = encoder.begin_compute_pass({"dancers", std::nullopt});
  pass.set_pipeline(dancers.pipeline);
  pass.set_bind_group(0, frame_group);
  pass.set_bind_group(1, particles_group);
  pass.set_bind_group(2, dancers.group);
  pass.dispatch_workgroups(x, y, 1);
  pass.end();
}

}  // namespace render::cine::dancers
