// Turning a scene into the classic frame's draw plan.
#include "render/detail/frame/prep.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "core/splitmix.hpp"
#include "render/detail/frame/math.hpp"

namespace render::frame {
namespace {

using math::Vec3;

using math::kTwoPi;

// An element without an entry falls back to slot 0, the built-in cube.
std::size_t slot_of(std::span<const std::size_t> model_slots, std::size_t index) {
  return index < model_slots.size() ? model_slots[index] : 0;
}

// The running size of the scene, which the fog distance follows.
struct Extent {
  // Starts at 1 and only grows, so an empty scene still has a size.
  float value = 1.0f;
  // A candidate that is not a number leaves the extent as it was.
  void include(float candidate) {
    if (!std::isnan(candidate)) value = std::max(value, candidate);
  }
};

}  // namespace

// Each element has its own random stream, so changing one element's count leaves the others as
// they were, while reordering elements changes their seeds.
std::uint64_t element_seed(std::uint64_t scene_seed, std::size_t index) {
  return core::keyed_hash(scene_seed, index);
}

// Every sample takes seven draws in a fixed order, so a larger count keeps the earlier samples,
// while adding or moving a draw would rearrange every field. The seed state is left advanced.
std::vector<FieldSample> collect_element_parts(std::uint64_t& seed_state, std::size_t count) {
  std::vector<FieldSample> samples;
  samples.reserve(count);
  auto draw = [&seed_state] { return core::unit_float(core::next_draw(seed_state)); };
  for (std::size_t k = 0; k < count; ++k) {
    FieldSample s;
    s.phase = kTwoPi * draw();
    // A uniform height with a uniform angle spreads the axes evenly over the sphere.
    const float y = 2.0f * draw() - 1.0f;
    const float theta = kTwoPi * draw();
    const float m = std::sqrt(std::max(1.0f - y * y, 0.0f));
    s.axis = {m * std::cos(theta), y, m * std::sin(theta)};
    const Vec3 v{2.0f * draw() - 1.0f, 2.0f * draw() - 1.0f, 2.0f * draw() - 1.0f};
    // The cube root evens out the density inside the unit ball, where volume grows with the cube
    // of the radius: a draw of 0.125 lands at radius 0.5.
    const Vec3 point = std::cbrt(draw()) * math::normalize_or(v, {0.0f, 1.0f, 0.0f});
    s.point = {point.x, point.y, point.z};
    samples.push_back(s);
  }
  return samples;
}

std::uint32_t tunnel_sides(std::uint32_t sides) { return std::clamp<std::uint32_t>(sides, 3, 64); }

std::uint32_t tunnel_rings(float spacing) {
  // Enough rings for 70 units: a spacing of 2 gives 35, and the smallest effective spacing of 0.25
  // gives 280.
  return std::min(base::saturate_cast<std::uint32_t>(std::ceil(70.0f / std::max(spacing, 0.25f))), 280u);
}

PreparedScene prepare_scene_elements(const core::scene::Scene& scene, std::span<const std::size_t> model_slots,
                                     float density) {
  namespace sc = core::scene;
  PreparedScene out{.scene = scene, .colors = scene.colors()};
  Extent extent;
  for (std::size_t i = 0; i < scene.elements.size(); ++i) {
    const sc::Element& element = scene.elements[i];
    if (const auto* model = std::get_if<sc::Model>(&element)) {
      out.preps.emplace_back(prep::Model{i, slot_of(model_slots, i)});
      out.instance_total += 1;
      extent.include(math::length(math::vec3(model->transform.position)) + model->transform.scale);
    } else if (const auto* field = std::get_if<sc::Field>(&element)) {
      // Density cannot remove a field that had copies: 10 at a density of 0.02 rounds to 0 and
      // becomes 1. A count of 0 stays 0.
      const std::uint32_t n =
          field->count == 0
              ? 0
              : std::max(base::saturate_cast<std::uint32_t>(std::round(static_cast<float>(field->count) * density)),
                         1u);
      std::uint64_t seed = element_seed(scene.seed, i);
      prep::Field entry{.samples = collect_element_parts(seed, n), .element = i, .model_slot = slot_of(model_slots, i)};
      entry.half_phase.reserve(n);
      // Stored once here so that add_field can turn each copy every frame without its own sine and
      // cosine.
      for (const FieldSample& sample : entry.samples)
        entry.half_phase.push_back({std::cos(0.5f * sample.phase), std::sin(0.5f * sample.phase)});
      out.preps.emplace_back(std::move(entry));
      out.instance_total += n;
      // A single copy counts by its own size; more copies count by the layout's radius with a
      // margin of 30 percent.
      const float reach = n < 2 ? field->size : field->radius * 1.3f;
      extent.include(reach * field->transform.scale + math::length(math::vec3(field->transform.position)));
    } else if (const auto* tunnel = std::get_if<sc::Tunnel>(&element)) {
      out.preps.emplace_back(prep::Tunnel{i});
      out.instance_total += std::uint64_t{tunnel_sides(tunnel->sides)} * tunnel_rings(tunnel->spacing) * 2;
      extent.include(42.0f);
    } else if (const auto* particles = std::get_if<sc::Particles>(&element)) {
      const std::uint64_t seed = element_seed(scene.seed, i);
      const auto count = base::saturate_cast<std::uint32_t>(std::round(static_cast<float>(particles->count) * density));
      // The 64-bit seed is folded so that both halves affect the 32-bit one. Unlike a field, a
      // system may round down to 0 particles and still keep its prep.
      out.preps.emplace_back(prep::Particles{i, count, static_cast<std::uint32_t>((seed >> 32) ^ (seed & 0xFFFFFFFF))});
      out.particle_systems += 1;
      extent.include(particles->spread);
    }
  }
  // A Fly camera stays on the axis at x = z = 0, so its distance setting has no bearing on the
  // fog.
  const float camera_term = scene.camera.mode == sc::CameraMode::Fly ? 0.0f : scene.camera.distance;
  // An extent of 10 and a camera distance of 5 give 19.5; small scenes stop at 8.
  out.fog = std::max(1.3f * (extent.value + camera_term), 8.0f);
  out.any = !out.preps.empty();
  return out;
}

}  // namespace render::frame
