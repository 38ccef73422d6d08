/*
 * Loads the sets of extra meshes worn by or attached to a model, as face gear or as elements.
 * Manifests are resolved to pieces, each piece's mesh comes from the renderer's cache, the preload
 * results or a direct load, and triangle and texture caps are checked over the set as a whole.
 * Unusable element manifests are skipped one by one, but a piece that fails to load refuses its
 * whole set, which the prepare functions log and return as empty. The head mesh must already be
 * installed, as its placement is applied to face pieces.
 */
#include "render/detail/face_gear.hpp"

#include <algorithm>
#include <cstdio>
#include <fmt/format.h>
#include <system_error>

#include "base/log.hpp"
#include "base/confine.hpp"
#include "base/read_capped.hpp"
#include "base/text.hpp"
#include "render/detail/file_bytes.hpp"
#include "render/detail/model_key.hpp"
#include "render/detail/preload.hpp"
#include "render/detail/renderer_core.hpp"
#include "render/detail/stays_inside.hpp"

namespace render {
namespace {

namespace fs = std::filesystem;
using gear::CapEntry;

constexpr std::string_view kNotNormalized = "the head model is not normalized";

// The head's normalisation, when its mesh is in the table and normalised.
std::expected<models::Placement, std::string> head_placement(RendererCore& renderer, std::size_t head_slot) {
  const auto& table = renderer.meshes();
  // Writing the scale test as a negated comparison also refuses a NaN scale.
  if (head_slot >= table.size() || !table[head_slot] || !(table[head_slot]->placement.scale > 0.0f)) {
    return std::unexpected(std::string(kNotNormalized));
  }
  return table[head_slot]->placement;
}

CapEntry cap_entry(const std::string& name, const gear::PieceMeta* meta) {
  // A piece without part data counts as zero here; load_gear_set refuses it afterwards.
  if (meta == nullptr) return {name, 0, 0};
  return {name, meta->triangles, meta->max_texture};
}

// The slot of the piece's mesh: from the cache when fresh, else uploaded
// from its preload result or a load made here, after a caps check that
// keeps an oversized piece off the GPU.
std::expected<std::size_t, std::string> piece_slot(RendererCore& renderer, const gpu::Gpu& gpu, const ResolvedPiece& piece,
                                                   const std::string& key, const SetDescription& set,
                                                   std::vector<CapEntry>& caps) {
  // A cached mesh returns before the caps check below, so load_gear_set has to check again.
  if (auto cached = renderer.use_cached(key)) return *cached;
  std::optional<models::Stamp> stamp;
  LoadOutcome mesh = std::unexpected(std::string());
  if (auto taken = renderer.preload().take(key)) {
    stamp = taken->stamp;
    mesh = std::move(taken->result);
  } else {
    // The stamp is taken before the load, so a file changed in between does not get its newer
    // stamp tied to older contents.
    stamp = models::file_stamp(models::model_key_path(key));
    mesh = gear::load_gear_piece_mesh(piece.file, set.placement, renderer.once_log());
  }
  if (!mesh) return std::unexpected(mesh.error());
  // The entry is added only to test the total with this piece included, then removed whether it
  // fits or not. load_gear_set adds the lasting entry, and leaving this one in would count the
  // piece twice.
  caps.push_back(cap_entry(piece.name, mesh->pieces.get()));
  auto fits = gear::check_gear_caps(set.label, set.max_tris, set.max_tex, caps);
  caps.pop_back();
  if (!fits) return std::unexpected(fits.error());
  auto uploaded =
      models::upload_model(gpu.device, gpu.queue, renderer.pipelines(), std::move(*mesh), base::to_valid_utf8(key));
  if (!uploaded) return std::unexpected(uploaded.error());
  return renderer.install_mesh(key, std::move(*uploaded), stamp);
}

// Matches by position, which holds because load_gear_set returns one loaded piece per input piece,
// in the same order.
ElementPieces paired(std::vector<LoadedGearPiece> pieces, const std::vector<ElementInfo>& infos) {
  ElementPieces pairs;
  for (std::size_t i = 0; i < pieces.size() && i < infos.size(); ++i) pairs.emplace_back(std::move(pieces[i]), infos[i]);
  return pairs;
}

}  // namespace

// Without a label the same pieces are collected but problems go unlogged. The pieces and infos
// lists grow together, so an index means the same piece in both.
CollectedPieces collect_element_pieces(const fs::path& dir, const core::elements::Elements& record,
                                       std::optional<std::string_view> label) {
  CollectedPieces out;
  for (const std::string& entry : record.manifests) {
    const auto confined = base::confine(dir, entry);
    if (!confined) {
      if (label) base::log_error(fmt::format("{}: elements.manifests {}: {}, skipped", *label, entry, confined.error()));
      continue;
    }
    const fs::path& path = *confined;
    const auto text = base::read_capped(path, kManifestFileCap);
    if (!text) {
      if (label && text.error().too_large)
        base::log_error(fmt::format("{}: {}, skipped", *label, text.error().about(path)));
      else if (label)
        base::log_error(fmt::format("{}: {} not found, skipped", *label, path.string()));
      continue;
    }
    auto manifest = cine::elements::read_elements_manifest(*text, record.eyes);
    if (!manifest) {
      if (label) base::log_error(fmt::format("{} refused: {}: {}", *label, path.string(), manifest.error()));
      continue;
    }
    // Piece files are found beside their manifest, not beside the scene: a manifest in a parts
    // folder that names horn.glb means parts/horn.glb. The joined path is not checked here;
    // load_gear_set does that before loading.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : dir;
    for (cine::elements::ElementPiece& piece : *manifest) {
      // An empty selection in the record takes all pieces.
      if (!record.pieces.empty() && std::ranges::find(record.pieces, piece.name) == record.pieces.end()) continue;
      // When two manifests share a piece name, the one listed first wins.
      if (std::ranges::find(out.pieces, piece.name, &ResolvedPiece::name) != out.pieces.end()) continue;
      ElementInfo info = piece.info;
      // Anchoring turns a floating piece into an attached one and leaves other kinds as they are.
      if (info.kind == cine::elements::Kind::Floating &&
          std::ranges::find(record.anchored, piece.name) != record.anchored.end()) {
        info.kind = cine::elements::Kind::Attached;
      }
      out.pieces.push_back({piece.name, folder / piece.file, {}, std::move(piece.behaviours)});
      out.infos.push_back(info);
    }
  }
  return out;
}

std::expected<std::vector<LoadedGearPiece>, std::string> load_gear_set(RendererCore& renderer, const gpu::Gpu& gpu,
                                                                       std::span<const ResolvedPiece> pieces,
                                                                       const SetDescription& set) {
  std::vector<LoadedGearPiece> result;
  // A running total for the set: each piece is tested together with the ones accepted before it.
  std::vector<CapEntry> caps;
  for (const ResolvedPiece& piece : pieces) {
    const std::string file = base::to_valid_utf8(piece.file.native());
    // The key covers the placement as well as the file, as the mesh is loaded with that placement.
    const std::string key = piece_key(file, set.placement);
    // Registered before any check, so a file that is then refused is still listed among the
    // scene's files.
    renderer.add_scene_file(file);
    // Piece files come from world packages: none may be read from outside the scene folder.
    if (!stays_inside(set.folder, piece.file)) {
      return std::unexpected(fmt::format("{}: leads outside the scene folder", file));
    }
    auto slot = piece_slot(renderer, gpu, piece, key, set, caps);
    if (!slot) return std::unexpected(slot.error());
    // Read after piece_slot, which may just have installed a mesh in this table.
    const auto& table = renderer.meshes();
    if (*slot >= table.size() || !table[*slot]) return std::unexpected("gear mesh left the cache");
    const models::MeshGpu& mesh = *table[*slot];
    if (mesh.pieces == nullptr) return std::unexpected("gear mesh without part data");
    // Behaviours can yield different part data from the mesh's own, so the caps entry and the
    // loaded piece both use the returned data.
    auto meta = gear::apply_piece_behaviours(mesh.pieces, piece.behaviours, piece.name, renderer.once_log());
    caps.push_back(cap_entry(piece.name, meta.get()));
    // This second check covers cached meshes, which skipped the one in piece_slot, and counts
    // after behaviours are applied.
    if (auto fits = gear::check_gear_caps(set.label, set.max_tris, set.max_tex, caps); !fits) {
      return std::unexpected(fits.error());
    }
    LoadedGearPiece loaded{piece.name, piece.covers, {}, std::move(meta), *slot};
    for (const models::Part& part : mesh.parts) {
      // Each part's material values are copied in part order, so the piece keeps them without a
      // reference into the mesh table.
      loaded.part_looks.push_back({part.material.base_color, part.material.metallic, part.material.roughness});
    }
    result.push_back(std::move(loaded));
  }
  return result;
}

std::vector<LoadedGearPiece> prepare_face_gear(RendererCore& renderer, const gpu::Gpu& gpu, const fs::path& dir,
                                               const core::gear::Gear& gear, std::size_t head_slot) {
  renderer.add_scene_file(join_text(dir, gear.manifest));
  // The steps run in a lambda so that a failure in any of them reaches the single log line below.
  auto prepared = [&]() -> std::expected<std::vector<LoadedGearPiece>, std::string> {
    auto listed = read_face_gear(dir, gear);
    if (!listed) return std::unexpected(listed.error());
    auto head = head_placement(renderer, head_slot);
    if (!head) return std::unexpected(head.error());
    std::vector<ResolvedPiece> pieces;
    for (gear::ManifestPiece& piece : *listed) {
      pieces.push_back({piece.name, piece.file, std::move(piece.covers), std::move(piece.behaviours)});
    }
    return load_gear_set(renderer, gpu, pieces, {"face gear", gear.max_tris, gear.max_tex, *head, dir});
  }();
  if (!prepared) {
    base::log_error(fmt::format("face gear refused: {}", prepared.error()));
    return {};
  }
  return std::move(*prepared);
}

// Elements share the head's placement with the gear, so without a normalized head nothing is
// loaded.
ElementPieces prepare_face_elements(RendererCore& renderer, const gpu::Gpu& gpu, const fs::path& dir,
                                    const core::elements::Elements& record, std::size_t head_slot) {
  auto head = head_placement(renderer, head_slot);
  if (!head) {
    base::log_error(fmt::format("face elements refused: {}", head.error()));
    return {};
  }
  return prepare_element_set(renderer, gpu, dir, record, *head, "face elements");
}

ElementPieces prepare_element_set(RendererCore& renderer, const gpu::Gpu& gpu, const fs::path& dir,
                                  const core::elements::Elements& record, const models::Placement& placement,
                                  std::string_view label) {
  // All manifests are registered up front, including those that collect_element_pieces then skips.
  for (const std::string& manifest : record.manifests) renderer.add_scene_file(join_text(dir, manifest));
  CollectedPieces collected = collect_element_pieces(dir, record, label);
  // If no manifest could be used, the piece list is empty and the load succeeds with an empty set.
  auto loaded = load_gear_set(renderer, gpu, collected.pieces,
                              {std::string(label), record.max_tris, record.max_tex, placement, dir});
  if (!loaded) {
    base::log_error(fmt::format("{} refused: {}", label, loaded.error()));
    return {};
  }
  return paired(std::move(*loaded), collected.infos);
}

}  // namespace render
