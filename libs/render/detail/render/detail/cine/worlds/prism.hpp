#pragma once
// The prism field's world pass: slices of glass shards built on the GPU from
// one element row, broken up by the glitch.
#include "core/prism_frame.hpp"
#include "core/world_scheduler.hpp"
#include "render/detail/cine/worlds/drive_smoothing.hpp"
#include "render/detail/cine/worlds/pass.hpp"

namespace render::cine::worlds::world_prism {

// The field's effect names, in the order of its effect numbers.
inline constexpr std::string_view kTransforms[] = {"shatter", "wave", "lens", "steps", "mirror", "depth_flip"};

class PrismPass final : public worlds::WorldPass {
 public:
  explicit PrismPass(const core::prism::PrismField& settings);

  std::uint32_t verts() const override;
  std::vector<std::string_view> shape_names() const override;
  std::optional<ElemU> row(const core::features::MusicFrame& music, const worlds::WorldRow& world,
                           const worlds::Palette& palette) override;

 private:
  core::prism::PrismField settings_;
  core::worlds::Scheduler scheduler_;
  worlds::DriveSmoother smoothing_;
  float bass_ = 0.0f;
  float high_ = 0.0f;
  float sub_ = 0.0f;
  float mid_ = 0.0f;
  float energy_ = 0.0f;
};

}  // namespace render::cine::worlds::world_prism
