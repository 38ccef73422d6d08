#pragma once
// Preparing the piece sets of a scene before it is shown: the face gear of a
// head (from a gear.json), its facial elements and the flyers of the stage
// (from elements manifests). Each piece mesh is loaded (or taken from the
// model cache or the preloads), capped, uploaded and annotated; a set that
// fails is refused whole with one line on standard error. Runs on the render
// thread, except `collect_element_pieces`, which touches no renderer state.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/elements.hpp"
#include "core/gear.hpp"
#include "gpu/gpu.hpp"
#include "json/value.hpp"
#include "render/detail/cine/elements/manifest.hpp"
#include "render/detail/gear/loaded_piece.hpp"
#include "render/detail/gear/piece_mesh.hpp"

namespace render {
class RendererCore;
}  // namespace render

namespace render {

using cine::elements::ElementInfo;
using gear::LoadedGearPiece;
using ElementPieces = std::vector<std::pair<LoadedGearPiece, ElementInfo>>;

// A piece whose file is already joined to its manifest's folder.
struct ResolvedPiece {
  std::string name;
  std::filesystem::path file;
  std::vector<std::string> covers;
  std::map<std::string, json::Value> behaviours;
};

struct SetDescription {
  std::string label;  // "face gear", "face elements" or "flyers"
  std::uint32_t max_tris = 0;
  std::uint32_t max_tex = 0;
  models::Placement placement;
  std::filesystem::path folder;  // the scene folder every piece file must stay inside
};

// Reads each manifest of `record` (joined to `dir`), keeps the listed
// pieces once each (the first manifest naming a piece wins) and anchors the
// free-flying pieces `record.anchored` names. With a label, an unreadable or
// invalid manifest, or one outside `dir`, is reported on standard error;
// either way it is skipped.
struct CollectedPieces {
  std::vector<ResolvedPiece> pieces;
  std::vector<ElementInfo> infos;
};
CollectedPieces collect_element_pieces(const std::filesystem::path& dir, const core::elements::Elements& record,
                                       std::optional<std::string_view> label);

std::expected<std::vector<LoadedGearPiece>, std::string> load_gear_set(RendererCore& renderer, const gpu::Gpu& gpu,
                                                                       std::span<const ResolvedPiece> pieces,
                                                                       const SetDescription& set);

std::vector<LoadedGearPiece> prepare_face_gear(RendererCore& renderer, const gpu::Gpu& gpu,
                                               const std::filesystem::path& dir, const core::gear::Gear& gear,
                                               std::size_t head_slot);
ElementPieces prepare_face_elements(RendererCore& renderer, const gpu::Gpu& gpu, const std::filesystem::path& dir,
                                    const core::elements::Elements& record, std::size_t head_slot);
ElementPieces prepare_element_set(RendererCore& renderer, const gpu::Gpu& gpu, const std::filesystem::path& dir,
                                  const core::elements::Elements& record, const models::Placement& placement,
                                  std::string_view label);

}  // namespace render
