// The per-frame evaluation of the classic draw plan.
#include "render/detail/frame/instances.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "base/numeric.hpp"
#include "render/detail/frame/react.hpp"

namespace render::frame {
namespace {

namespace sc = core::scene;
using math::Mat4;
using math::Quat;
using math::Vec3;
using sc::Target;

using math::kTwoPi;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr Vec3 kYAxis{0.0f, 1.0f, 0.0f};

using math::with_w;

// What every element of one frame reads.
struct FrameInputs {
  // Borrowed, so the plan must outlive this struct, which lives for one build_frame_instances
  // call.
  const PreparedScene& plan;
  float t = 0.0f;
  SignalValues signals{};
  Vec3 toward_camera;
};

// Where the next pushed instance will land. A draw stores this as its first instance, so it must
// be read before the draw's own instances are pushed.
std::uint32_t next_index(const std::vector<Instance>& instances) {
  return base::saturate_cast<std::uint32_t>(instances.size());
}

void add_model(const FrameInputs& in, const prep::Model& entry, const sc::Model& model,
               std::vector<Instance>& instances, std::vector<Draw>& draws) {
  const ReactSums react(model.react, in.signals);
  // A factor of 0 shrinks the model to nothing, yet its draw and instance are still emitted, in
  // keeping with the one counted in instance_total.
  const float w = model.window ? model.window->factor(in.t) : 1.0f;
  // No clamping: a negative sum mirrors the model.
  const float s = w * model.transform.scale * (1.0f + react[Target::Scale]);
  // The right-hand rotation acts first, so the model takes its resting pose and then spins about
  // the upright Y axis, however it is tilted.
  const Quat q =
      math::axis_angle(kYAxis, model.spin * in.t + react[Target::Spin]) * math::from_degrees(model.transform.rotation);
  const Vec3 position = math::vec3(model.transform.position) + Vec3{0.0f, react[Target::Lift], 0.0f};
  const Mat4 m = math::placement(position, q, s);
  Instance instance{.m0 = m.c[0], .m1 = m.c[1], .m2 = m.c[2], .m3 = m.c[3]};
  const float g = model.glow + react[Target::Glow];
  if (model.color) {
    // Tinted to its colour, which glows by g.
    const Vec3 colour = hue_shift(palette_color(in.plan.colors, *model.color), react[Target::Hue]);
    instance.color = with_w(colour, g);
    instance.params = {1.0f, 1.2f, 1.0f, 0.0f};
  } else {
    // Its own colours, the accent in the rim light, its own emission scaled.
    const Vec3 accent = hue_shift(palette_color(in.plan.colors, 1), react[Target::Hue]);
    instance.color = with_w(accent, 0.0f);
    // Here the glow scales the model's own emission instead of going into the colour's fourth
    // lane: a glow of 1 gives a factor of 1.5, and 0 leaves it unchanged.
    instance.params = {0.0f, 1.2f, 1.0f + g / 2.0f, 0.0f};
  }
  draws.push_back({entry.model_slot, next_index(instances), 1});
  instances.push_back(instance);
}

// The local position of field copy `k` of `n` before flow and lift.
Vec3 layout_position(sc::Layout layout, std::size_t k, std::size_t n, std::size_t cols, float r, float twist,
                     const FieldSample& sample) {
  const auto kf = static_cast<float>(k);
  const auto nf = static_cast<float>(n);
  // Maps columns and rows onto -r to r. With 3 columns, copy 5 is in column 2 and row 1, so x = r
  // and the other coordinate is 0. A single column has no span to divide by and stays at the
  // centre.
  auto on_grid = [&](bool upright) {
    if (cols < 2) return Vec3{};
    const float span = static_cast<float>(cols - 1);
    const float x = (2.0f * static_cast<float>(k % cols) / span - 1.0f) * r;
    const float other = (2.0f * static_cast<float>(k / cols) / span - 1.0f) * r;
    return upright ? Vec3{x, other, 0.0f} : Vec3{x, 0.0f, other};
  };
  switch (layout) {
    case sc::Layout::Ring: {
      const float theta = kTwoPi * kf / nf;
      return {r * std::cos(theta), 0.0f, r * std::sin(theta)};
    }
    case sc::Layout::Grid:
      return on_grid(false);
    case sc::Layout::Wall:
      return on_grid(true);
    case sc::Layout::Sphere: {
      // Heights are the middles of n equal bands, which hold equal areas on a sphere: for n = 4
      // they are 0.75, 0.25, -0.25 and -0.75. The golden angle between neighbours, about 137.5
      // degrees, keeps them from lining up.
      const float v = 1.0f - 2.0f * (kf + 0.5f) / nf;
      const float ring = std::sqrt(std::max(1.0f - v * v, 0.0f));
      const float theta = kf * kPi * 0.763932f;
      return {ring * r * std::cos(theta), v * r, ring * r * std::sin(theta)};
    }
    case sc::Layout::Helix: {
      // Even and odd copies form two strands half a turn apart, with h levels each. For n = 5, h
      // is 3 and copy 4 is at the top with u = 1. A lone level takes the middle, as h - 1 would be
      // a zero divisor.
      const std::size_t h = (n + 1) / 2;
      const float u = h < 2 ? 0.5f : static_cast<float>(k / 2) / static_cast<float>(h - 1);
      const float theta = static_cast<float>(k % 2) * kPi + kTwoPi * 2.5f * u + twist;
      return {0.4f * r * std::cos(theta), (2.0f * u - 1.0f) * r, 0.4f * r * std::sin(theta)};
    }
    case sc::Layout::Spiral: {
      // Three arms share each step of u, which stays below 1: for n = 7 there are 3 steps and copy
      // 6 has u = 2/3. The square root evens out the spacing over the disc's area, and the
      // sample's point adds jitter that flattens towards the rim.
      const float u = static_cast<float>(k / 3) / static_cast<float>((n + 2) / 3);
      const float theta = kTwoPi * 1.4f * u + static_cast<float>(k % 3) * kTwoPi / 3.0f + twist;
      const float ring = std::sqrt(u);
      return {ring * r * std::cos(theta) + 0.04f * r * sample.point[0], 0.08f * r * sample.point[1] * (1.0f - u),
              ring * r * std::sin(theta) + 0.04f * r * sample.point[2]};
    }
    case sc::Layout::Scatter:
      return {r * sample.point[0], r * sample.point[1], r * sample.point[2]};
  }
  return {};
}

// Scrolls `z` by `flow` × t along the local axis, wrapping inside ±max(r, 0.5).
float flowed(float z, float r, float flow, float t) {
  // The floor keeps the fmod divisor at 1 or more even for a field of radius 0. With z = 0.8, r =
  // 1 and a scroll of 0.5, the sum 2.3 wraps to 0.3 and the result is -0.7.
  const float half = std::max(r, 0.5f);
  float wrapped = std::fmod(z + half + flow * t, 2.0f * half);
  // The remainder from fmod has the sign of its dividend, so a backward scroll needs lifting into
  // the positive range.
  if (wrapped < 0.0f) wrapped += 2.0f * half;
  return wrapped - half;
}

void add_field(const FrameInputs& in, const prep::Field& entry, const sc::Field& field,
               std::vector<Instance>& instances, std::vector<Draw>& draws) {
  const ReactSums react(field.react, in.signals);
  // Spread and size stop at zero, so a strong negative reaction collapses the field instead of
  // mirroring it as it would a model.
  const float r = field.radius * std::max(1.0f + react[Target::Spread], 0.0f);
  const float size = field.size * std::max(1.0f + react[Target::Scale], 0.0f);
  const float g = field.glow + react[Target::Glow];
  const Vec3 colour = hue_shift(palette_color(in.plan.colors, field.color), react[Target::Hue]);
  const Mat4 transform = math::placement(math::vec3(field.transform.position),
                                         math::from_degrees(field.transform.rotation), field.transform.scale);
  // This asks whether a spin reaction exists, not whether it is non-zero now. Otherwise the copies
  // would snap out of their phase angles whenever the signal fell to zero.
  const bool tumble = field.spin != 0.0f || react.any_spin;
  // Half the tumble angle shared by every copy, added to each copy's half phase.
  const float half_turn = 0.5f * (field.spin * in.t + react[Target::Spin]);
  const float cos_turn = std::cos(half_turn);
  const float sin_turn = std::sin(half_turn);
  const float lift = react[Target::Lift];
  // The count comes from the prepared samples, which already include the density, and not from the
  // field's own count.
  const std::size_t n = entry.samples.size();
  // Ten copies give 4 columns and rows of 4, 4 and 2.
  const auto cols = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<float>(n)))), 1);

  // One draw covers all copies, so they must be pushed contiguously. An empty field still records
  // a draw, with a count of 0.
  draws.push_back({entry.model_slot, next_index(instances), base::saturate_cast<std::uint32_t>(n)});
  for (std::size_t k = 0; k < n; ++k) {
    const FieldSample& sample = entry.samples[k];
    Vec3 p = layout_position(field.layout, k, n, cols, r, react[Target::Twist], sample);
    if (field.flow != 0.0f) p.z = flowed(p.z, r, field.flow, in.t);
    // A ripple between 0 and the full lift. It reads p.x and p.z, so it must follow the flow step
    // to match where the copy really is.
    if (lift != 0.0f) p.y += (0.5f + 0.5f * std::sin(sample.phase * 0.25f + 0.45f * (p.x + p.z) + 2.0f * in.t)) * lift;
    Quat own;
    if (tumble && k < entry.half_phase.size()) {
      const auto [cos_phase, sin_phase] = entry.half_phase[k];
      // The angle-sum identities combine the stored half phase with the shared half turn, so a
      // copy costs a few products and no sine or cosine of its own.
      const float s = sin_phase * cos_turn + cos_phase * sin_turn;
      own = {sample.axis[0] * s, sample.axis[1] * s, sample.axis[2] * s, cos_phase * cos_turn - sin_phase * sin_turn};
    } else if (tumble) {
      // The same rotation computed directly, for a copy without a stored half phase; axis_angle
      // wants the full angle, hence the doubling.
      own = math::axis_angle(math::vec3(sample.axis), sample.phase + 2.0f * half_turn);
    }
    const Mat4 m = math::place_within(transform, p, own, size);
    instances.push_back({.m0 = m.c[0], .m1 = m.c[1], .m2 = m.c[2], .m3 = m.c[3], .color = with_w(colour, g),
                         .params = {1.0f, 1.2f, 1.0f, 0.0f}});
  }
}

// A ring tunnel along z, each side a rib and a dim panel, drawn with the
// built-in cube in model slot 0.
void add_tunnel(const FrameInputs& in, const sc::Tunnel& tunnel, std::vector<Instance>& instances,
                std::vector<Draw>& draws) {
  const ReactSums react(tunnel.react, in.signals);
  // Sides and rings come from the helpers that prepare_scene_elements counts with, so
  // instance_total agrees with what is pushed. The limit of 64 sides also bounds the index into
  // rest.
  const std::uint32_t sides = tunnel_sides(tunnel.sides);
  const std::uint32_t rings = tunnel_rings(tunnel.spacing);
  const float r = tunnel.radius * std::max(1.0f + react[Target::Scale] + react[Target::Spread], 0.05f);
  const float g = tunnel.glow + react[Target::Glow];
  const Vec3 colour = hue_shift(palette_color(in.plan.colors, tunnel.color), react[Target::Hue]);
  const float step = kTwoPi / static_cast<float>(sides);
  // The width of one flat side. For six sides and r = 1 the step is 60 degrees, the chord is 1 and
  // the side's middle lies 0.866 from the axis.
  const float chord = 2.0f * r * std::sin(step / 2.0f);
  const float a = r * std::cos(step / 2.0f);  // a side's middle from the axis
  const float w = std::max(0.012f * r, 0.02f);  // rib thickness
  // The same floor as in tunnel_rings, so the period is the length the rings were counted for: a
  // spacing of 2 gives 35 rings and a period of 70.
  const float sp = std::max(tunnel.spacing, 0.25f);
  const float period = static_cast<float>(rings) * sp;
  const float lift = react[Target::Lift];
  const float turn = react[Target::Twist] + react[Target::Spin];
  const Vec4 rib_color = with_w(colour, 2.0f * g);
  const Vec4 panel_color = with_w(0.08f * colour, 0.04f * g);

  // Each side's direction is its resting angle turned by the ring's angle;
  // the resting angles' sines are taken once per tunnel, not once per ring.
  std::array<std::array<float, 2>, 64> rest{};
  for (std::uint32_t l = 0; l < sides; ++l) {
    const float angle = (static_cast<float>(l) + 0.5f) * step;
    rest[l] = {std::cos(angle), std::sin(angle)};
  }

  // Each side of each ring adds two instances: 8 sides and 35 rings make 560.
  draws.push_back({0, next_index(instances), 2 * sides * rings});
  for (std::uint32_t j = 0; j < rings; ++j) {
    // Ring positions use the spacing itself, the wrap period uses sp.
    float z0 = std::fmod(static_cast<float>(j) * tunnel.spacing + tunnel.speed * in.t + react[Target::Push], period);
    // A negative speed or push leaves a negative remainder, which is moved up by one period.
    if (z0 < 0.0f) z0 += period;
    // Rings run from 4 - period up to 4, so with a period of 70 they reach from -66 to just behind
    // a Fly camera, which sits at z = 0 and looks along -z. The wrap thus happens behind its eye.
    const float z = z0 - period + 4.0f;
    // The angle depends on where the ring is now, so a twisted tunnel turns like a corkscrew as it
    // scrolls.
    const float phi = z / sp * tunnel.twist + turn;
    const float cos_phi = std::cos(phi);
    const float sin_phi = std::sin(phi);
    for (std::uint32_t l = 0; l < sides; ++l) {
      const auto [cos_rest, sin_rest] = rest[l];
      // The outward direction of the side, from the angle-sum identities; e below is the tangent
      // at right angles to it.
      const Vec3 d{cos_rest * cos_phi - sin_rest * sin_phi, sin_rest * cos_phi + cos_rest * sin_phi, 0.0f};
      const Vec3 e{-d.y, d.x, 0.0f};
      // The matrix columns are written directly: the chord along the tangent, the thickness
      // outward and along z. The lift moves the whole ring without changing its shape.
      instances.push_back({.m0 = with_w(chord * e, 0.0f), .m1 = with_w(w * d, 0.0f), .m2 = {0.0f, 0.0f, w, 0.0f},
                           .m3 = {a * d.x, a * d.y + lift, z, 1.0f}, .color = rib_color,
                           .params = {1.0f, 0.5f, 1.0f, 0.0f}});
      // The panel sits one rib thickness further out and half a spacing along, filling 98 percent
      // of the side's width and of the spacing.
      instances.push_back({.m0 = with_w(0.98f * chord * e, 0.0f), .m1 = with_w((w / 2.0f) * d, 0.0f),
                           .m2 = {0.0f, 0.0f, 0.98f * tunnel.spacing, 0.0f},
                           .m3 = {(a + w) * d.x, (a + w) * d.y + lift, z + tunnel.spacing / 2.0f, 1.0f},
                           .color = panel_color, .params = {1.0f, 0.15f, 1.0f, 0.9f}});
    }
  }
}

ParticleU particle_block(const FrameInputs& in, const prep::Particles& entry, const sc::Particles& particles) {
  const ReactSums react(particles.react, in.signals);
  const Vec3 colour = hue_shift(palette_color(in.plan.colors, particles.color), react[Target::Hue]);
  // Push moves the system towards the camera, while lift raises it along Y.
  const Vec3 push = in.toward_camera * react[Target::Push] + Vec3{0.0f, react[Target::Lift], 0.0f};
  // The spread keeps at least 5 percent of its value and the size stops at zero, but the speed is
  // not clamped: a spin sum below -1 reverses it.
  return {.a = {particles.spread * std::max(1.0f + react[Target::Spread], 0.05f),
                particles.speed * (1.0f + react[Target::Spin]),
                particles.size * std::max(1.0f + react[Target::Scale], 0.0f), 2.2f * (1.0f + react[Target::Glow])},
          .color = with_w(colour, 1.0f),
          .push = with_w(push, 0.0f),
          .misc = {entry.seed, entry.count, 0, 0}};
}

template <class Record>
const Record* element_as(const PreparedScene& plan, std::size_t index) {
  // Null when the index is out of range or the element holds another type; the caller then skips
  // that prep.
  return index < plan.scene.elements.size() ? std::get_if<Record>(&plan.scene.elements[index]) : nullptr;
}

}  // namespace

// Needs this frame's camera, so compute_scene_camera runs first. Draws and instances follow the
// order of plan.preps, and each draw's first index refers to the list filled here.
void build_frame_instances(const PreparedScene& plan, const core::features::MusicFrame& music,
                           const CameraState& camera, std::vector<Instance>& instances, std::vector<Draw>& draws,
                           std::vector<ParticleU>& particles) {
  // Clearing keeps the vectors' capacity, so passing the same ones each frame avoids repeated
  // allocation.
  instances.clear();
  draws.clear();
  particles.clear();
  // The direction to the camera is measured from the origin. Within 0.5 of it that direction is
  // unstable or undefined, so the reversed view direction stands in.
  const float eye_distance = math::length(camera.eye);
  const FrameInputs in{.plan = plan,
                       .t = music.time_s,
                       .signals = signal_values(music),
                       .toward_camera = eye_distance > 0.5f ? camera.eye * (1.0f / eye_distance) : -camera.fwd};
  for (const Prep& prep : plan.preps) {
    if (const auto* model = std::get_if<prep::Model>(&prep)) {
      if (const auto* record = element_as<sc::Model>(plan, model->element))
        add_model(in, *model, *record, instances, draws);
    } else if (const auto* field = std::get_if<prep::Field>(&prep)) {
      if (const auto* record = element_as<sc::Field>(plan, field->element))
        add_field(in, *field, *record, instances, draws);
    } else if (const auto* tunnel = std::get_if<prep::Tunnel>(&prep)) {
      if (const auto* record = element_as<sc::Tunnel>(plan, tunnel->element)) add_tunnel(in, *record, instances, draws);
    } else if (const auto* system = std::get_if<prep::Particles>(&prep)) {
      if (const auto* record = element_as<sc::Particles>(plan, system->element))
        particles.push_back(particle_block(in, *system, *record));
    }
  }
}

}  // namespace render::frame
