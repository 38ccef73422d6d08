// The skinning pass, not recorded until the skinning step is built.
#include "render/cine_skinning.hpp"

namespace render::visuals {

void encode_skinning(gpu::CommandEncoder&, const gpu::Queue&, const CinePipelines&, const prep::CineScene&,
                     const core::features::MusicFrame&, std::optional<gpu::PassTimestampWrites>) {}

}  // namespace render::visuals
