/*
 * Tells whether the files of a scene are loaded, and starts loader threads for those that are not.
 * scene_ready collects finished loads, gets the needed files from preload_jobs and starts what is
 * missing, without waiting for it. A gear piece depends on its model's placement, so its job
 * appears only after the model has loaded. The caller therefore has to call scene_ready again
 * until it returns true.
 */
#include <algorithm>
#include <variant>

#include "base/confine.hpp"
#include "base/text.hpp"
#include "render/detail/face_gear.hpp"
#include "render/detail/model_key.hpp"
#include "render/detail/models/builtin_meshes.hpp"
#include "render/detail/renderer_core.hpp"
#include "render/detail/stays_inside.hpp"

namespace render {
namespace {

namespace scene = core::scene;

void add_piece_jobs(std::vector<PreloadJob>& jobs, const std::filesystem::path& dir,
                    std::span<const ResolvedPiece> pieces, const models::Placement& placement) {
  for (const ResolvedPiece& piece : pieces) {
    // A piece that leads outside the scene folder is refused when the set is prepared; never read it here.
    if (!stays_inside(dir, piece.file)) continue;
    jobs.push_back({piece_key(base::to_valid_utf8(piece.file.native()), placement), piece.file, placement});
  }
}

}  // namespace

// Looks in the model cache first and among the waiting preloads second. A fresh cache entry
// without a usable mesh gives no placement and does not fall through to the preloads.
std::optional<models::Placement> RendererCore::model_placement(std::string_view key) const {
  if (model_is_fresh(key)) {
    const std::size_t slot = model_cache_.at(path_form(key)).slot;
    if (slot >= meshes_.size() || !meshes_[slot] || !(meshes_[slot]->placement.scale > 0.0f)) return std::nullopt;
    return meshes_[slot]->placement;
  }
  return preload_.placement(key);
}

std::vector<PreloadJob> RendererCore::preload_jobs(const scene::Scene& scene, const std::filesystem::path& dir) const {
  std::vector<PreloadJob> jobs;
  std::vector<std::string> models;
  for (const scene::Element& element : scene.elements) {
    if (const auto* model = std::get_if<scene::Model>(&element)) {
      // A model that names a file outside the scene folder is refused when the scene loads; never read it here.
      if (!model_files_inside(dir, *model)) continue;
      std::string key = model_key(dir, *model);
      const auto placement = model_placement(key);
      if (model->face && model->face->gear) {
        // Without a placement the piece's key cannot be formed, so the pieces are left for a later
        // call. An unreadable gear list adds no jobs here.
        if (auto listed = read_face_gear(dir, *model->face->gear); listed && placement) {
          std::vector<ResolvedPiece> pieces;
          for (const gear::ManifestPiece& piece : *listed) pieces.push_back({piece.name, piece.file, {}, {}});
          add_piece_jobs(jobs, dir, pieces, *placement);
        }
      }
      if (model->face && model->face->elements) {
        const CollectedPieces collected = collect_element_pieces(dir, *model->face->elements, std::nullopt);
        if (placement) add_piece_jobs(jobs, dir, collected.pieces, *placement);
      }
      models.push_back(std::move(key));
    } else if (const auto* field = std::get_if<scene::Field>(&element)) {
      // Built-in meshes were uploaded when the renderer was created and need no file. A file
      // outside the folder is skipped.
      if (!models::builtin_mesh(field->mesh) && base::confine(dir, field->mesh)) {
        models.push_back(join_text(dir, field->mesh));
      }
    } else if (const auto* flyers = std::get_if<core::flyers::Flyers>(&element)) {
      const CollectedPieces collected = collect_element_pieces(dir, flyers->elements, std::nullopt);
      // Flyers belong to no model, so their pieces use the origin and a scale of 1.
      add_piece_jobs(jobs, dir, collected.pieces, models::Placement{{0, 0, 0}, 1.0f});
    }
  }
  // An empty piece is what makes run_preload_job load a whole model.
  for (std::string& key : models) jobs.push_back({std::move(key), std::nullopt, {}});
  return jobs;
}

bool RendererCore::scene_ready(const scene::Scene& scene, const std::filesystem::path& dir) {
  preload_.drain();
  std::vector<PreloadJob> jobs = preload_jobs(scene, dir);
  std::erase_if(jobs, [&](const PreloadJob& job) { return model_is_fresh(job.key); });
  std::set<std::string> wanted;
  for (const PreloadJob& job : jobs) wanted.insert(path_form(job.key));
  // Drops results that this scene does not need, such as those of a scene asked about earlier.
  // Loads still running are not stopped, and a later call drops their results.
  std::erase_if(preload_.ready, [&](const auto& entry) { return !wanted.contains(entry.first); });
  for (PreloadJob& job : jobs) {
    const std::string form = path_form(job.key);
    // insert reports false for a key that is already loading, so a key has one loader at a time,
    // even when two elements name the same model.
    if (preload_.ready.contains(form) || !preload_.in_flight.insert(form).second) continue;
    // Kept, not detached: the renderer joins its loaders when it is dropped.
    loader_threads_.spawn_or_panic(
        "scene loader",
        [channel = preload_.channel, job = std::move(job), services = services_.models, once_log = once_log_] {
          channel->send(run_preload_job(job, services, once_log));
        });
  }
  // A failed load also has an entry in ready, so a broken file does not hold this at false. A
  // scene that needs no files is ready at once.
  return std::ranges::all_of(wanted, [&](const std::string& key) { return preload_.ready.contains(key); });
}

}  // namespace render
