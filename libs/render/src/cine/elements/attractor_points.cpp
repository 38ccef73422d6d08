// Four attractors walked with the shared Runge–Kutta step, sampled every
// fourth step after the start-up has settled onto the attractor.
#include "render/detail/cine/elements/attractor_points.hpp"

#include <cmath>
#include <cstdint>
#include <mutex>

namespace render::cine::elements {
namespace {

// Builds normalised point clouds of the attractors and keeps them for the life of the process.
// attractor_points walks one path, drops its start-up, records points while summing them, then
// centres and scales them into a unit sphere. attractor_table does this for all four kinds on
// first use; after that a call only looks up the finished table.
constexpr int kSettleSteps = 5'000;
constexpr int kStepsPerPoint = 4;

// The step length each system needs to stay accurate at its own speed.
float step_length(core::visuals::Attractor kind) {
  switch (kind) {
    case core::visuals::Attractor::Lorenz: return 0.002f;
    case core::visuals::Attractor::Aizawa: return 0.004f;
    case core::visuals::Attractor::Thomas: return 0.03f;
    case core::visuals::Attractor::Halvorsen: return 0.002f;
  }
  return 0.002f;
}

}  // namespace

std::vector<PoolPoint> attractor_points(core::visuals::Attractor kind) {
  const auto code = static_cast<std::uint8_t>(kind);
  const float h = step_length(kind);
  std::array<float, 3> p{0.1f, 0.0f, 0.05f};
  for (int i = 0; i < kSettleSteps; ++i) p = core::visuals::attractor_step(p, code, h);

  std::vector<PoolPoint> points(kAttractorPoints);
  // Summed in double, so that a long run of small additions does not lose its low bits.
  std::array<double, 3> sum{};
  for (PoolPoint& point : points) {
    for (int i = 0; i < kStepsPerPoint; ++i) p = core::visuals::attractor_step(p, code, h);
    point = {p[0], p[1], p[2], 0.0f};
    for (int a = 0; a < 3; ++a) sum[a] += p[a];
  }
  const float scale = 1.0f / static_cast<float>(kAttractorPoints);
  const std::array<float, 3> centre{static_cast<float>(sum[0]) * scale, static_cast<float>(sum[1]) * scale,
                                    static_cast<float>(sum[2]) * scale};
  // The tiny starting value keeps the division below finite even if all points coincide.
  float radius = 0.000001f;
  for (const PoolPoint& point : points) {
    const float dx = point[0] - centre[0], dy = point[1] - centre[1], dz = point[2] - centre[2];
    radius = std::fmax(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  const bool upright = kind == core::visuals::Attractor::Lorenz;
  for (PoolPoint& point : points) {
    const float x = (point[0] - centre[0]) / radius, y = (point[1] - centre[1]) / radius,
                z = (point[2] - centre[2]) / radius;
    // Swapping y and z stands the Lorenz system's z axis upright, as y is the height here.
    point = upright ? PoolPoint{x, z, y, 0.0f} : PoolPoint{x, y, z, 0.0f};
  }
  return points;
}

std::span<const PoolPoint> attractor_table(core::visuals::Attractor kind) {
  static std::once_flag once;
  static std::array<std::vector<PoolPoint>, 4> table;
  // Callers that arrive during the first fill wait for it. Nothing writes to the table afterwards,
  // so the returned spans stay valid.
  std::call_once(once, [] {
    // The index is cast to the kind, so the enumerators have to run from 0 to 3.
    for (std::size_t k = 0; k < table.size(); ++k)
      table[k] = attractor_points(static_cast<core::visuals::Attractor>(k));
  });
  // The remainder keeps any value inside the table: 5 would read slot 1.
  return table[static_cast<std::size_t>(kind) % table.size()];
}

}  // namespace render::cine::elements
