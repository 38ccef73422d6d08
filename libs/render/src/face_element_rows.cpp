// The facial elements' and the flyers' rows, none until they are built.
#include "render/face_element_rows.hpp"

namespace render::visuals {

void append_face_element_rows(const elements::ElementsRig&, const prep::CineScene&, const core::features::MusicFrame&,
                              std::span<const ElemU>, frame::math::Vec3, std::vector<world::GInst>&) {}

void append_flyer_rows(prep::CineScene&, const core::features::MusicFrame&, std::span<const ElemU>, frame::math::Vec3,
                       std::vector<world::GInst>&) {}

}  // namespace render::visuals
