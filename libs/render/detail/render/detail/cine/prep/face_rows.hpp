#pragma once
// The row of a face model: the whole face look of the head as the model
// programs read it (grid and wire, neck rig, beat effects, deformers,
// holes, eyes, bursts and lasers); and the light body, skin and glitch that
// every model item's row carries.
#include <cstddef>

#include "core/music_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::prep {

// What every face row of a frame shares, worked out once per frame.
struct FaceFrame {
  float wire_level = 1.0f;  // the leading face's effect level times the face fx gain
  float hero_z = 0.0f;      // the rig camera's z while a hero runway carries the faces along
};
FaceFrame face_frame(const CineScene& scene, const core::features::MusicFrame& music);

// Completes the plain row of face model `item` (a model with a face look)
// in place; collects its eye pair and updates the burst and laser memories.
void write_face_model_row(ElemU& row, CineScene& scene, std::size_t item, const core::features::MusicFrame& music,
                          const FaceFrame& frame);

// The neck rig of a face model with a wire pivot (f, g, n.xy, i.xyz) with
// the frame's head pose; a row of an item without one is left alone.
void write_neck_rig(ElemU& row, const ModelItem& item, const core::scene::FaceLook& face,
                    const core::features::MusicFrame& music);

// The light body by camera shot, the skin and the element glitch of item
// `item`, for every model item.
void write_item_looks(ElemU& row, const CineScene& scene, std::size_t item, const core::features::MusicFrame& music);

// The palette colour of the moment the piece sides take: entry ⌊beat/2⌋
// blending into the next over two beats; white for an empty palette.
Vec3 side_colour_at(const CineScene& scene, float beat);

}  // namespace render::cine::prep
