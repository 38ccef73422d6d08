/*
 * Keeps uploaded models in numbered mesh slots and reuses them while their file stamp is
 * unchanged. `load_model_cached` tries the cache, then a preloaded result, then the disk, and
 * hands the uploaded mesh to `install_mesh`. A replaced mesh stays in the cache under another name
 * until `evict_models` frees its slot. Cache entries, slots and the free list must change
 * together, since an entry refers to its mesh by slot number alone.
 */
#include <fmt/format.h>

#include "base/text.hpp"
#include "render/detail/model_key.hpp"
#include "render/detail/renderer_core.hpp"

namespace render {

bool RendererCore::model_is_fresh(std::string_view key) const {
  const auto entry = model_cache_.find(path_form(key));
  if (entry == model_cache_.end()) return false;
  const auto now = models::file_stamp(models::model_key_path(key));
  // A file that cannot be read now (deleted, moved) keeps the mesh in use.
  if (!now) return true;
  // An entry stored without a stamp counts as out of date once the file can be read.
  return entry->second.stamp && *entry->second.stamp == *now;
}

std::optional<std::size_t> RendererCore::use_cached(std::string_view key) {
  if (!model_is_fresh(key)) return std::nullopt;
  // `at` finds the entry because the freshness check has just looked up the same form. Marking the
  // generation protects the model from eviction.
  CachedModel& entry = model_cache_.at(path_form(key));
  entry.last_used = generation_;
  return entry.slot;
}

std::expected<std::size_t, std::string> RendererCore::load_model_cached(const gpu::Gpu& gpu, std::string_view key) {
  const std::string path = models::model_key_path(key);
  // Recorded before the cache lookup, so files of cached models and of failed loads are listed
  // too.
  scene_files_.push_back(path);
  if (auto cached = use_cached(key)) return *cached;
  std::optional<models::Stamp> stamp;
  LoadOutcome mesh = std::unexpected(std::string());
  if (auto preloaded = preload_.take(key)) {
    stamp = preloaded->stamp;
    mesh = std::move(preloaded->result);
  } else {
    // The stamp is taken before loading: if the file changes meanwhile, the older stamp is stored
    // and the next check loads it again.
    stamp = models::file_stamp(path);
    mesh = models::load_model(key, services_.models);
  }
  if (!mesh) return std::unexpected(mesh.error());
  // Copied first, because the mesh is moved into the upload and the placement is set on the result
  // afterwards.
  const models::Placement placement = mesh->placement;
  auto uploaded =
      models::upload_model(gpu.device, gpu.queue, pipelines_, std::move(*mesh), base::to_valid_utf8(key));
  if (!uploaded) return std::unexpected(uploaded.error());
  uploaded->placement = placement;
  return install_mesh(key, std::move(*uploaded), stamp);
}

std::size_t RendererCore::install_mesh(std::string_view key, models::MeshGpu mesh, std::optional<models::Stamp> stamp) {
  const std::string form = path_form(key);
  // The old mesh stays until eviction, so a slot still drawing it keeps working.
  if (auto old = model_cache_.extract(form)) {
    // The slot number keeps several replaced versions apart, for example `a#stale3` and
    // `a#stale5`. The entry keeps its size and last use, so it still counts towards the budget and
    // ages normally.
    model_cache_.insert_or_assign(fmt::format("{}#stale{}", form, old.mapped().slot), old.mapped());
  }
  const std::uint64_t bytes = mesh.bytes;
  std::size_t slot = meshes_.size();
  // A freed slot is reused before the list grows; slots are not renumbered, so numbers already
  // handed out stay valid.
  if (!free_meshes_.empty()) {
    slot = free_meshes_.back();
    free_meshes_.pop_back();
    meshes_[slot] = std::move(mesh);
  } else {
    meshes_.emplace_back(std::move(mesh));
  }
  model_cache_.insert_or_assign(form, CachedModel{stamp, slot, bytes, generation_});
  return slot;
}

// Removes the least recently used model until the total fits the budget. In generation 7 the floor
// is 6, so only models last used in generation 5 or earlier can go.
void RendererCore::evict_models() {
  // Models of this scene and of the one before are kept even over budget.
  const std::uint64_t floor = generation_ - 1;
  std::uint64_t total = 0;
  for (const auto& [key, entry] : model_cache_) total += entry.bytes;
  while (total > cache_budget_ && !model_cache_.empty()) {
    auto oldest = model_cache_.end();
    for (auto it = model_cache_.begin(); it != model_cache_.end(); ++it) {
      if (it->second.last_used < floor &&
          (oldest == model_cache_.end() || it->second.last_used < oldest->second.last_used)) {
        oldest = it;
      }
    }
    // What remains is too recent to remove, so the cache is allowed to stay over budget.
    if (oldest == model_cache_.end()) return;
    total -= oldest->second.bytes;
    meshes_[oldest->second.slot].reset();
    free_meshes_.push_back(oldest->second.slot);
    // Erased last, as the lines above still read the slot and size through this iterator.
    model_cache_.erase(oldest);
  }
}

}  // namespace render
