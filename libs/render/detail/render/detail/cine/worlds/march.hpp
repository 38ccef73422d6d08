#pragma once
// The march world's pass: one full-screen triangle that ray-marches the
// block cube (or a hero subject) from its element row, a second row with the
// cube's block slots and turning layer, and the camera cut of the cube's
// shot. The motion frame is computed at most once a frame although both
// `cut` and `row` need it.
#include <optional>

#include "core/march.hpp"
#include "core/march_motion.hpp"
#include "render/detail/cine/worlds/pass.hpp"

namespace render::cine::worlds::world_march {

class MarchPass final : public worlds::WorldPass {
 public:
  // `seed` is the scene's: a march world carries none of its own.
  MarchPass(const core::march::MarchWorld& settings, std::uint64_t seed);

  std::uint32_t verts() const override { return 3; }
  std::vector<std::string_view> shape_names() const override { return {"cube"}; }
  std::optional<ElemU> row(const core::features::MusicFrame& music, const worlds::WorldRow& world,
                           const worlds::Palette& palette) override;
  std::optional<ElemU> extra() override;
  std::optional<worlds::Cut> cut(const core::features::MusicFrame& music) override;

  const core::march_motion::Motion& motion() const { return motion_; }

 private:
  struct CachedFrame {
    float beat = 0.0f;
    float time = 0.0f;
    core::march_motion::MotionFrame frame;
  };

  core::march::MarchWorld settings_;
  core::march_motion::Motion motion_;
  std::uint64_t seed_;
  std::optional<CachedFrame> cut_cache_;                  // taken by the next `row` at the same clock
  std::optional<core::march_motion::MotionFrame> saved_;  // taken by `extra`
};

}  // namespace render::cine::worlds::world_march
