// Tunnel ring instances.
#include "render/detail/cine/prep/tunnel_rings.hpp"

#include <algorithm>
#include <cmath>

#include "core/rig.hpp"
#include "render/detail/frame/react.hpp"

namespace render::cine::prep {
namespace {

using core::scene::Target;

// Rings closer together than this would crowd into one band.
constexpr float kMinSpacing = 0.25f;

// The camera's travel along z, so the rings stay around a flying camera.
float travel_offset(const CineScene& scene, float beat) {
  if (!scene.camera_rig || scene.camera_rig->mode != core::scene::CameraMode::Fly) return 0.0f;
  const float distance = scene.world_director ? scene.world_travel : 0.0f;
  // A sum of 30 gives -30, because flying forward runs towards negative z; the director's distance
  // adds to the rig's own travel.
  return -(distance + core::rig::fly_travel(*scene.camera_rig, beat));
}

}  // namespace

std::uint32_t tunnel_ring_instances(const CineScene& scene, const core::features::MusicFrame& music, std::size_t item,
                                    std::vector<world::GInst>& out) {
  out.clear();
  const TunnelItem& tunnel = scene.tunnel_items[item];
  const float o = travel_offset(scene, music.beat);
  const frame::ReactSums sums(tunnel.react, frame::signal_values(music));
  // The floor of 0.05 keeps a strong negative reaction from collapsing a ring to nothing or
  // turning it inside out.
  const float r = tunnel.radius * std::max(1.0f + sums[Target::Scale] + sums[Target::Spread], 0.05f);
  const float s = std::max(tunnel.spacing, kMinSpacing);
  const float length = static_cast<float>(tunnel.ring_count) * s;
  const float phase = sums[Target::Twist] + sums[Target::Spin];
  // Rows count the worlds first, then the model items, then the tunnels: with 2 worlds and 3
  // models, tunnel 1 gets row 6.
  const float row = static_cast<float>(scene.worlds.size() + scene.model_items.size() + item);
  for (std::uint32_t i = 0; i < tunnel.ring_count; ++i) {
    // Taking o off here and adding it back to z keeps a ring at its own depth while the camera
    // moves; only the wrap lets it jump a full length.
    const float p = tunnel.speed * music.time_s + s * static_cast<float>(i) + sums[Target::Push] - o;
    float m = std::fmod(p, length);
    // fmod keeps the sign of p, so -3 over a length of 20 becomes 17; z then runs from o - 16 up
    // to o + 4.
    if (m < 0.0f) m += std::abs(length);
    const float z = m - length + 4.0f + o;
    const float angle = z / s * tunnel.twist + phase;
    const float c = r * std::cos(angle);
    const float sn = r * std::sin(angle);
    out.push_back(world::GInst{.m0 = {c, sn, 0.0f, 0.0f},
                               .m1 = {-sn, c, 0.0f, 0.0f},
                               .m2 = {0.0f, 0.0f, r, 0.0f},
                               .m3 = {0.0f, sums[Target::Lift], z, 1.0f},
                               .col = {1.0f, 1.0f, 1.0f, 1.0f},
                               .prm = {row, static_cast<float>(i), 0.0f, 0.0f}});
  }
  return tunnel.first_slot;
}

}  // namespace render::cine::prep
