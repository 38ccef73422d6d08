/*
 * Puts scenes on screen and updates the subject model of the one shown. set_scene loads models,
 * pieces and clips before it touches a slot, so a file that fails to load leaves the shown scene
 * in place. It then picks the slot, sizes its buffers and, for a cinematic scene, lets
 * set_cinematic build the visuals. model_slots, pieces and the model entries are indexed by scene
 * element, so they must match the element list in use, after runways are expanded.
 */
#include <algorithm>
#include <array>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "base/confine.hpp"
#include "base/text.hpp"
#include "render/detail/cine/scene_start.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/model_key.hpp"
#include "render/detail/models/builtin_meshes.hpp"
#include "render/detail/renderer_core.hpp"

namespace render {
namespace {

namespace scene = core::scene;
using detail::made;
using models::builtin_mesh;

// Collects what the cinematic path needs from an uploaded mesh. material_factors has one record
// per part in the order of mesh.parts, so the same index serves both.
CineModelEntry entry_from_mesh(const models::MeshGpu& mesh, std::size_t model_slot) {
  CineModelEntry entry;
  for (const models::Part& part : mesh.parts) {
    const auto& m = part.material;
    entry.material_factors.push_back(
        {m.base_color[0], m.base_color[1], m.base_color[2], m.base_color[3], m.metallic, m.roughness});
  }
  entry.placement = {mesh.placement.center[0], mesh.placement.center[1], mesh.placement.center[2],
                     mesh.placement.scale};
  entry.model_slot = model_slot;
  entry.skin = mesh.skin;
  entry.parts = mesh.parts;
  entry.part_records = mesh.pieces;
  return entry;
}

}  // namespace

// The pieces are prepared against the mesh in model_slot, so the model has to be loaded before
// this is called. A model without a face gives an empty result.
RendererCore::ModelPieces RendererCore::prepare_model_pieces(const gpu::Gpu& gpu, const std::filesystem::path& dir,
                                                     const scene::Model& model, std::size_t model_slot) {
  ModelPieces pieces;
  if (!model.face) return pieces;
  if (model.face->gear) pieces.face_gear = prepare_face_gear(*this, gpu, dir, *model.face->gear, model_slot);
  if (model.face->elements) {
    pieces.elements = prepare_face_elements(*this, gpu, dir, *model.face->elements, model_slot);
  }
  return pieces;
}

// Fills model_slots and pieces at the element's own index, while clips are appended in scene
// order. Elements without a mesh keep slot 0, so a slot means something only together with the
// element's type. The first error ends the loading.
std::expected<void, std::string> RendererCore::load_elements(const gpu::Gpu& gpu, const scene::Scene& scene,
                                                         const std::filesystem::path& dir,
                                                         std::vector<std::size_t>& model_slots,
                                                         std::vector<ModelPieces>& pieces,
                                                         std::vector<ClipState>& clips) {
  for (std::size_t i = 0; i < scene.elements.size(); ++i) {
    const scene::Element& element = scene.elements[i];
    if (const auto* model = std::get_if<scene::Model>(&element)) {
      // Checked before the key is used for loading, so that a path leading out of the scene folder
      // is not read.
      if (auto inside = model_files_inside(dir, *model); !inside) return std::unexpected(inside.error());
      auto slot = load_model_cached(gpu, model_key(dir, *model));
      if (!slot) return std::unexpected(slot.error());
      model_slots[i] = *slot;
      pieces[i] = prepare_model_pieces(gpu, dir, *model, *slot);
    } else if (const auto* flyers = std::get_if<core::flyers::Flyers>(&element)) {
      // The same placement that preload_jobs gives flyers. It is part of piece_key, so the two
      // have to agree for the keys to match.
      pieces[i].elements = prepare_element_set(*this, gpu, dir, flyers->elements, {{0, 0, 0}, 1.0f}, "flyers");
    } else if (const auto* field = std::get_if<scene::Field>(&element)) {
      // A built-in name is tried before a file, and its index is already a mesh slot.
      if (auto builtin = builtin_mesh(field->mesh)) {
        model_slots[i] = *builtin;
        continue;
      }
      if (auto inside = base::confine(dir, field->mesh); !inside) {
        return std::unexpected(fmt::format("{}: {}", base::to_valid_utf8(field->mesh), inside.error()));
      }
      // Uses the same joined path as preload_jobs, so that both name the file by one key.
      auto slot = load_model_cached(gpu, join_text(dir, field->mesh));
      if (!slot) return std::unexpected(slot.error());
      model_slots[i] = *slot;
    } else if (const auto* clip = std::get_if<scene::ClipLayer>(&element)) {
      auto path = base::confine(dir, clip->src);
      if (!path) return std::unexpected(fmt::format("{}: {}", base::to_valid_utf8(clip->src), path.error()));
      auto source = services_.open_clip(*path);
      if (!source) return std::unexpected(source.error());
      auto state = create_clip_state(gpu.device, pipelines_, std::move(*source), *clip, gpu.bc_textures);
      if (!state) return std::unexpected(state.error());
      clips.push_back(std::move(*state));
    }
  }
  return {};
}

std::expected<void, std::string> RendererCore::set_scene(const gpu::Gpu& gpu, const scene::Scene& given,
                                                     const std::filesystem::path& dir, float seconds) {
  const bool has_runway = std::ranges::any_of(given.elements, [](const scene::Element& element) {
    return std::holds_alternative<core::runway::Runway>(element);
  });
  const std::optional<scene::Scene> expanded = has_runway ? services_.expand_runways(given) : std::nullopt;
  // Refers to either the local expanded scene or the caller's. Everything below uses this one,
  // because expansion can change the number of elements and with it the indexes.
  const scene::Scene& scene = expanded ? *expanded : given;
  ++generation_;
  scene_files_.clear();
  has_floor_ = std::ranges::any_of(scene.elements, [](const scene::Element& element) {
    return std::holds_alternative<core::visuals::Floor>(element);
  });
  std::vector<std::size_t> model_slots(scene.elements.size(), 0);
  std::vector<ModelPieces> pieces(scene.elements.size());
  std::vector<ClipState> clips;
  // On failure the slots and the fade have not been touched yet.
  if (auto loaded = load_elements(gpu, scene, dir, model_slots, pieces, clips); !loaded) return loaded;
  frame::PreparedScene prep = frame::prepare_scene_elements(scene, model_slots, density_);

  // A fade needs a duration and something on screen. The new scene then takes the other slot: with
  // slot 0 shown, shown_ becomes 1 and slot 0 fades out. Otherwise the change is a cut, and both
  // slots are emptied.
  if (seconds > 0.0f && slots_[shown_].occupied()) {
    shown_ = 1 - shown_;
    // The start time of 0 is a placeholder, since crossfade_step sets it on the first frame of the
    // fade.
    fade_ = {SceneFade::Phase::Pending, 0.0f, next_wipe_seed_, seconds, 0, next_wipe_};
  } else {
    fade_.phase = SceneFade::Phase::None;
    clear_slot(1 - shown_);
  }
  // If an earlier fade was still running, this slot holds its outgoing scene, which is dropped
  // here.
  clear_slot(shown_);
  SceneSlot& slot = slots_[shown_];
  const bool cinematic = scene.cinematic();
  auto sized = detail::guarded([&] {
    // Cinematic scenes do not use this chain. Once made it stays with the slot, so later scenes
    // find it there.
    if (prep.any && !slot.post && !cinematic) {
      slot.post = made(
          classic::create_post_chain(gpu.device, pipelines_, slot.buffers.post, width_ * scale_, height_ * scale_));
    }
    // Reads the totals from prep, so it must come before prep is moved into the slot.
    made(classic::ensure_scene_capacity(gpu.device, pipelines_, slot.buffers, prep.instance_total, prep.particle_systems));
  });
  if (!sized) return sized;
  slot.draws.reserve(scene.elements.size());
  slot.particle_list.reserve(prep.particle_systems);
  slot.prep = std::move(prep);
  slot.clips = std::move(clips);
  if (cinematic) {
    if (auto built = set_cinematic(gpu, scene, dir, model_slots, pieces, slot); !built) return built;
  }
  // Comes last, when the new scene's models are loaded and its slot is filled. A switch that
  // failed earlier returns without evicting.
  evict_models();
  return {};
}

// Makes one optional entry per element. Models and mesh files get a full entry, flyers one that
// holds just their pieces, and all other elements, built-in meshes included, stay empty.
CineModelEntries RendererCore::cine_entries(const scene::Scene& scene, std::span<const std::size_t> model_slots,
                                        std::span<const ModelPieces> pieces) const {
  CineModelEntries entries(scene.elements.size());
  for (std::size_t i = 0; i < scene.elements.size(); ++i) {
    const scene::Element& element = scene.elements[i];
    if (std::holds_alternative<core::flyers::Flyers>(element)) {
      entries[i] = CineModelEntry{};
      entries[i]->pieces = pieces[i].elements;
      continue;
    }
    const auto* field = std::get_if<scene::Field>(&element);
    const bool model_file = std::holds_alternative<scene::Model>(element) || (field && !builtin_mesh(field->mesh));
    const std::size_t at = model_slots[i];
    if (model_file && at < meshes_.size() && meshes_[at]) {
      entries[i] = entry_from_mesh(*meshes_[at], at);
      entries[i]->face_gear = pieces[i].face_gear;
      entries[i]->pieces = pieces[i].elements;
    }
  }
  return entries;
}

// Gets the pipelines on first use and keeps them for later scenes. After a failure nothing is
// stored, so the next call tries again. The returned pointer stays owned by cine_pipelines_.
std::expected<const cine::CinePipelines*, std::string> RendererCore::ensure_cine_pipelines(const gpu::Gpu& gpu) {
  if (!cine_pipelines_) {
    auto built = shared_cine_pipelines(*cine_share_, gpu.device, cine_sources_);
    if (!built) return std::unexpected(fmt::format("cinematic pipelines: {}", built.error()));
    cine_pipelines_ = std::move(*built);
  }
  return cine_pipelines_.get();
}

std::expected<void, std::string> RendererCore::set_cinematic(const gpu::Gpu& gpu, const scene::Scene& scene,
                                                         const std::filesystem::path& dir,
                                                         std::span<const std::size_t> model_slots,
                                                         std::span<const ModelPieces> pieces, SceneSlot& slot) {
  CineModelEntries entries = cine_entries(scene, model_slots, pieces);
  if (auto pipelines = ensure_cine_pipelines(gpu); !pipelines) return std::unexpected(pipelines.error());
  // clear_slot keeps these resources, so they are created just for the first cinematic scene in a
  // slot.
  if (!slot.cine) {
    auto resources = cine::CineResources::create(gpu.device);
    if (!resources) return std::unexpected(resources.error());
    slot.cine = std::move(*resources);
  }
  // Needs slot.cine from the step above, and reads entries before they are moved into the slot's
  // source below.
  if (auto built = services_.build_scene_vfx(gpu, slot, scene, dir, entries, density_, *surfaces_); !built) return built;
  cine::drive::take_director_watch(director_, slot.cine->state->drive.files.director);
  if (slot.cine_scene) cine::start_cine_scene(*slot.cine->state, *slot.cine_scene, scene);
  // Stores a copy of the scene, because the reference may point to the expanded scene that is
  // local to set_scene and ends with it.
  slot.source = SceneSlot::Source{dir, std::move(entries), std::make_shared<const scene::Scene>(scene)};
  refresh_subject_points(scene, dir);
  carry_swap_over(gpu, scene, dir);
  const auto text = std::ranges::find_if(scene.elements, [](const scene::Element& element) {
    return std::holds_alternative<core::text::Text>(element);
  });
  // Just the first text element is prepared. If the text layer cannot be made, the switch still
  // succeeds and render reports the error.
  if (text != scene.elements.end() && ensure_text_layer(gpu))
    text_->prepare(std::span(&std::get<core::text::Text>(*text), 1));
  if (cine::dancers::brings_dancers(scene.name)) prepare_dancers(gpu, dir);
  return {};
}

// Adds the subjects' source files and the point files found for them to scene_files_, then
// refreshes the points on a thread of its own, so the switch does not wait for that work.
void RendererCore::refresh_subject_points(const scene::Scene& scene, const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> subject_files;
  for (const scene::Subject& subject : scene.subjects) {
    if (auto points = services_.subject_points(scene, dir, subject.id)) subject_files.push_back(std::move(*points));
  }
  for (const scene::Subject& subject : scene.subjects) scene_files_.push_back(join_text(dir, subject.src));
  for (const auto& file : subject_files) scene_files_.push_back(file.string());
  const auto base = services_.subject_points(scene, dir, "back");
  // Each subject is paired with the points of "back", so without these or without any subject
  // there is nothing to refresh.
  if (!base || subject_files.empty()) return;
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs;
  // Moves the paths out of subject_files, so they have to be copied to scene_files_ before this
  // loop.
  for (auto& file : subject_files) pairs.emplace_back(*base, std::move(file));
  // Kept, not detached: the renderer joins it when it is dropped.
  refresh_threads_.spawn_or_panic(
      "point refresh", [refresh = services_.refresh_points, cache = point_cache_, pairs = std::move(pairs)]() mutable {
        refresh(*cache, std::move(pairs));
      });
}

// Loads the subject's model again as the given scene describes it and rebuilds the visuals of the
// shown slot, without a fade or a change of slot. A scene without a subject slot, or whose slot is
// not a model, succeeds without doing anything.
std::expected<void, std::string> RendererCore::refit_subject_model(const gpu::Gpu& gpu, const scene::Scene& subject_scene,
                                                               const std::filesystem::path& dir) {
  const auto index = services_.subject_slot(subject_scene);
  if (!index || *index >= subject_scene.elements.size()) return {};
  const auto* model = std::get_if<scene::Model>(&subject_scene.elements[*index]);
  if (model == nullptr) return {};
  if (auto inside = model_files_inside(dir, *model); !inside) return std::unexpected(inside.error());
  auto model_slot = load_model_cached(gpu, model_key(dir, *model));
  if (!model_slot) return std::unexpected(model_slot.error());
  ModelPieces pieces = prepare_model_pieces(gpu, dir, *model, *model_slot);
  // The slot number alone does not prove there is a mesh, and entry_from_mesh below needs one.
  if (*model_slot >= meshes_.size() || !meshes_[*model_slot]) {
    return std::unexpected(fmt::format("{}: not loaded", model->src));
  }
  SceneSlot& slot = slots_[shown_];
  if (!slot.source) return {};
  // Works on a copy, so the entries kept with the slot stay as the last switch stored them, and a
  // failed build does not alter them.
  CineModelEntries entries = slot.source->entries;
  // The subject's scene can have more elements than the shown one. For index 4 and four entries
  // the list grows to five, with any added gaps left empty.
  if (*index >= entries.size()) entries.resize(*index + 1);
  entries[*index] = entry_from_mesh(*meshes_[*model_slot], *model_slot);
  entries[*index]->face_gear = std::move(pieces.face_gear);
  entries[*index]->pieces = std::move(pieces.elements);
  auto built = services_.build_scene_vfx(gpu, slot, subject_scene, dir, entries, density_, *surfaces_);
  // slot.cine can be empty here, in which case the build above has already returned an error that
  // is passed on.
  if (slot.cine) cine::drive::take_director_watch(director_, slot.cine->state->drive.files.director);
  return built;
}

// Ends the fade as well, since a fade left running would go on choosing between two empty slots.
void RendererCore::clear_scenes() {
  fade_.phase = SceneFade::Phase::None;
  clear_slot(0);
  clear_slot(1);
}

}  // namespace render
