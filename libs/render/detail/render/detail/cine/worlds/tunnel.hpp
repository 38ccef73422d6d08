#pragma once
// The fractal tunnel's world pass: rings of folded panels built on the GPU
// from one element row.
#include "core/tunnel_frame.hpp"
#include "core/world_scheduler.hpp"
#include "render/detail/cine/worlds/drive_smoothing.hpp"
#include "render/detail/cine/worlds/pass.hpp"

namespace render::cine::worlds::world_tunnel {

// The tunnel's effect names, in the order of its effect numbers.
inline constexpr std::string_view kTransforms[] = {"fold", "twist", "scale", "kaleid", "zoom", "reverse", "depth_flip"};

class TunnelPass final : public worlds::WorldPass {
 public:
  explicit TunnelPass(const core::tunnel::FractalTunnel& settings);

  std::uint32_t verts() const override;
  std::vector<std::string_view> shape_names() const override;
  std::optional<ElemU> row(const core::features::MusicFrame& music, const worlds::WorldRow& world,
                           const worlds::Palette& palette) override;

 private:
  core::tunnel::FractalTunnel settings_;
  core::worlds::Scheduler scheduler_;
  worlds::DriveSmoother smoothing_;
  float bass_ = 0.0f;
  float high_ = 0.0f;
};

}  // namespace render::cine::worlds::world_tunnel
