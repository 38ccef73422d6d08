#pragma once
// What the scene switch asks of other parts of the stage: the model readers,
// the clip file reader and the cinematic effects builder. Clip files are
// read by `clip::ClipReader`; the other defaults are the least forms
// that stand in until those are built: no model file can be read yet, a
// cinematic scene's effects are its built elements alone, which no frame
// draws yet, so it shows its clip layers only,
// runways expand to nothing; a subject's point file is found beside the
// scene and the refresh warms the renderer's point cache. The subject helpers follow the stage's rules in
// their least form: the subject model is the first model element with a
// face look (else the first model element), a subject variant only swaps
// that element's model file, and a face look eases by switching halfway.
#include <array>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/scene.hpp"
#include "render/detail/clip_layers.hpp"
#include "render/detail/face_gear.hpp"
#include "render/detail/models/meshes.hpp"
#include "render/detail/models/model_load.hpp"

namespace gpu {
struct Gpu;
}

namespace render {

namespace subjects {
class PointCache;
}
namespace cine::elements {
class SurfaceCaches;
}

struct SceneSlot;

// What the cinematic effects know of one element's model.
struct CineModelEntry {
  std::vector<std::array<float, 6>> material_factors;  // per material: base colour RGBA, metallic, roughness
  std::array<float, 4> placement{0, 0, 0, 1};          // centre and scale
  std::size_t model_slot = 0;
  std::shared_ptr<anim::SkinData> skin;
  std::vector<LoadedGearPiece> face_gear;
  ElementPieces pieces;  // facial elements, or a flyers element's pieces
  std::vector<models::Part> parts;                                 // of the model's mesh
  std::shared_ptr<const gear::PieceMeta> part_records;  // when its parts move as pieces
};
using CineModelEntries = std::vector<std::optional<CineModelEntry>>;

struct SceneServices {
  models::ModelServices models;
  std::function<std::expected<std::unique_ptr<ClipSource>, std::string>(const std::filesystem::path&)> open_clip;
  // Builds the cinematic visuals of `scene` into `slot` (its elements only
  // when the whole build succeeds), on the device of `gpu`, sampling meshes
  // through the renderer's `surfaces`.
  std::function<std::expected<void, std::string>(const gpu::Gpu& gpu, SceneSlot& slot, const core::scene::Scene& scene,
                                                 const std::filesystem::path& dir, const CineModelEntries& entries,
                                                 float density, cine::elements::SurfaceCaches& surfaces)>
      build_scene_vfx;
  // The point-cloud file of the subject `id` ("back": the scene's own model), when there is one.
  std::function<std::optional<std::filesystem::path>(const core::scene::Scene& scene,
                                                     const std::filesystem::path& dir, std::string_view id)>
      subject_points;
  // Refreshes the renderer's point cache for (base points, subject points)
  // pairs, both directions of each; runs on a thread of its own.
  std::function<void(subjects::PointCache& cache,
                     std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs)>
      refresh_points;
  // The scene with its runways expanded into the elements they stand for;
  // none when it holds no runway.
  std::function<std::optional<core::scene::Scene>(const core::scene::Scene& scene)> expand_runways;
  // The element index of the scene's subject model, when it has one.
  std::function<std::optional<std::size_t>(const core::scene::Scene& scene)> subject_slot;
  // The scene showing subject `name`: a copy for a base name, none when the
  // scene has no model element or no such subject, or why it cannot be built.
  std::function<std::expected<std::optional<core::scene::Scene>, std::string>(
      const core::scene::Scene& scene, std::string_view name)>
      scene_with;
  // The face look `progress` (0..1) of the way from `from` to `to`.
  std::function<core::scene::FaceLook(const core::scene::FaceLook& from,
                                           const core::scene::FaceLook& to, float progress)>
      ease_face;
};
// The real services; the models they load and the scenes they build warn in `once_log`.
SceneServices default_scene_services(const OnceLog& once_log);

}  // namespace render
