/*
 * Turns a scene description into what its frames draw from: instance lists, GPU buffers, textures,
 * effects, sparks and the environment. build_scene_visuals runs the steps in order, and the first
 * failure ends the build with its text. The CPU side is built first, since its counts size the GPU
 * buffers. Results that outlive a scene, such as the texture cache and the inner light, live in
 * CineState's visuals and are reused by the next build. The frame's bind groups are dropped when a
 * buffer or the environment behind them has changed.
 */
#include "render/detail/cine/scene_visuals.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>
#include <variant>

#include "core/bggrid.hpp"
#include "core/world_director.hpp"
#include "render/detail/cine/elements/build.hpp"
#include "render/detail/cine/lighting/scene_environment.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/cine/vfx/atlas.hpp"
#include "render/detail/cine/vfx/frame_folders.hpp"
#include "render/detail/creation.hpp"
#include "render/detail/intro/points.hpp"
#include "render/detail/models/upload.hpp"
#include "render/detail/warn_once.hpp"

namespace render::cine {

namespace {

namespace sc = core::scene;

// Keeps the watch on `path` when it watches that file already.
void keep_watch(std::optional<drive::WatchedFile>& file, const std::filesystem::path& path) {
  // A watch is replaced only when the path differs, so rebuilding a scene from the same folder
  // keeps the one already running.
  if (file && file->path == path) return;
  file = drive::watch_file(path);
}

std::filesystem::path command_file(const std::filesystem::path& dir, std::string_view name) {
  return dir / drive::kCommandFolder / name;
}

// Returns a pointer into scene.elements, searched in list order, so it holds only while the scene
// does; null when no element of type T satisfies `wanted`.
template <typename T>
const T* first_of(const sc::Scene& scene, auto&& wanted) {
  for (const sc::Element& element : scene.elements) {
    if (const T* record = std::get_if<T>(&element); record && wanted(*record)) return record;
  }
  return nullptr;
}

const core::world_director::WorldDirector* first_director(const sc::Scene& scene) {
  return first_of<core::world_director::WorldDirector>(scene, [](const auto& d) { return d.enabled; });
}

// Elements and entries share one index. A model without an entry is passed over, so the result can
// belong to a later model than the scene's first.
std::optional<std::size_t> first_model_slot(const sc::Scene& scene, const CineModelEntries& entries) {
  for (std::size_t i = 0; i < scene.elements.size() && i < entries.size(); ++i) {
    if (std::holds_alternative<sc::Model>(scene.elements[i]) && entries[i]) return entries[i]->model_slot;
  }
  return std::nullopt;
}

// Creates the inner light's texture and uniform for the first scene that has inner rays, then
// keeps them for later scenes. After that only the settings change, and a scene without inner rays
// leaves them empty.
std::expected<void, std::string> set_inner_light(std::optional<InnerLightState>& inner, const gpu::Device& device,
                                                 const gpu::Queue& queue, const sc::Scene& scene) {
  const auto* model = first_of<sc::Model>(scene, [](const sc::Model& m) { return m.face && m.face->inner_rays; });
  if (!inner && model) {
    // The state is built aside and moved in whole, so a failure halfway leaves `inner` empty.
    auto made = detail::guarded([&] {
      using enum gpu::BufferUsageBit;
      InnerLightState state;
      const std::array<std::uint8_t, 4> clear{};
      state.blank = detail::made(models::create_image_texture(device, queue, 1, 1, clear, false));
      state.uniform =
          detail::made(device.create_buffer({"inner light", kInnerLightBytes, Uniform | CopyDst}), "inner light");
      return state;
    });
    if (!made) return std::unexpected(made.error());
    inner = std::move(*made);
  }
  if (!inner) return {};
  inner->settings.reset();
  if (model) {
    inner->settings = *model->face->inner_rays;
    // The ramp is set to the scene's own burst level, held within 0 to 1, so a burst of 1.4 counts
    // as 1.
    inner->burst_level = std::clamp(inner->settings->burst, 0.0f, 1.0f);
    inner->ramp.set(inner->burst_level, inner->settings->burst_ramp);
  }
  return {};
}

// Rebuilds the sparks' pipeline from the travel points. A scene without such points drops the
// pipeline of the scene before, so that old sparks do not linger.
std::expected<void, std::string> set_travel_sparks(SceneVisuals& visuals, const gpu::Device& device,
                                                   const sc::Scene& scene, const std::filesystem::path& dir) {
  auto points = travel_points(scene, dir);
  if (!points) return std::unexpected(points.error());
  visuals.travel = std::move(*points);
  if (!visuals.travel) {
    visuals.travel_sparks.reset();
    return {};
  }
  std::vector<classic::MorphPt> sparks;
  sparks.reserve(visuals.travel->sparks.size());
  for (const elements::TravelSpark& s : visuals.travel->sparks) {
    sparks.push_back({{s.start[0], s.start[1], s.start[2], s.phase}, {s.target[0], s.target[1], s.target[2], s.one}});
  }
  const auto& c = visuals.travel->centre;
  auto made = classic::create_intro_pipeline(device, sparks, {c[0], c[1], c[2], visuals.travel->scale}, "vs_travel");
  if (!made) return std::unexpected(made.error());
  visuals.travel_sparks = std::move(*made);
  return {};
}

// The crop source of the first model with an eyes swarm and a loaded model.
std::expected<std::optional<models::eyes_swarm::CropSource>, std::string> swarm_source(const sc::Scene& scene,
                                                                               const std::filesystem::path& dir,
                                                                               const CineModelEntries& entries,
                                                                               std::size_t& parts) {
  // Takes the first match only. `parts` is written together with the source, so it keeps the
  // caller's value when none is found.
  for (std::size_t i = 0; i < scene.elements.size() && i < entries.size(); ++i) {
    const auto* model = std::get_if<sc::Model>(&scene.elements[i]);
    if (!model || !model->face || !model->face->swarm || !entries[i]) continue;
    auto path = scene_file(dir, model->src);
    if (!path) return std::unexpected(fmt::format("{}: {}", (dir / model->src).string(), path.error()));
    const auto& placement = entries[i]->placement;
    parts = entries[i]->parts.size();
    return models::eyes_swarm::CropSource{*path, *model->face->swarm, model->face->eyes.value_or(core::eyes::EyesLook{}),
                                  {placement[0], placement[1], placement[2]}, placement[3]};
  }
  return std::nullopt;
}

// The model instances the swarm needs: pairs times parts, with 0 pairs counted as 1 and at most 64
// taken. With 3 parts, 0 pairs give 3 and 100 pairs give 192.
std::uint64_t swarm_points(const std::optional<models::eyes_swarm::CropSource>& source, std::size_t parts) {
  if (!source) return 0;
  const std::uint64_t pairs = source->swarm.pairs == 0 ? 1 : std::min<std::uint32_t>(source->swarm.pairs, 64);
  return pairs * parts;
}

// Grows `buffer` to `bytes`, writing `data` at its start when given.
std::expected<bool, std::string> grow(GrowBuffer& buffer, const gpu::Device& device, const gpu::Queue& queue,
                                      std::uint64_t bytes, std::span<const std::byte> data = {}) {
  // Growing comes before the write, as the data must fit and a replaced buffer does not carry the
  // old contents over.
  auto grown = ensure_buffer_capacity(buffer, device, bytes);
  if (!grown) return grown;
  if (!data.empty()) {
    if (auto written = queue.write_buffer(buffer.buffer, 0, data); !written) {
      return std::unexpected(fmt::format("{}: {}", buffer.label, written.error().message));
    }
  }
  return grown;
}

// Sizes the scene's buffers in one chain: a step runs only if those before it succeeded. The
// result is true when at least one buffer was replaced, which tells the caller that existing bind
// groups still name an old one.
std::expected<bool, std::string> grow_element_buffers(CineResources& cine, const gpu::Device& device,
                                                      const gpu::Queue& queue, const prep::CineScene& built,
                                                      std::size_t elements, std::uint64_t swarm) {
  bool reallocated = false;
  const auto step = [&](std::expected<bool, std::string> grown) -> std::expected<void, std::string> {
    if (!grown) return std::unexpected(grown.error());
    reallocated |= *grown;
    return {};
  };
  // One row per scene element and one per built instance; two further rows are added in the size
  // below.
  const std::uint64_t rows = elements + built.instance_total;
  std::expected<void, std::string> done =
      step(grow(cine.elems, device, queue, sizeof(ElemU) * rows + 2 * sizeof(ElemU)));
  if (done) done = step(grow(cine.emits, device, queue, sizeof(EmitU) * std::max<std::size_t>(built.particle_systems.size(), 1)));
  if (done) {
    // The world instances go up with the scene's first frame (see upload_step).
    done = step(grow(cine.instances, device, queue, sizeof(world::GInst) * built.world_instances.size()));
  }
  if (done) {
    done = step(grow(cine.model_instances, device, queue, sizeof(world::GInst) * (built.model_items.size() + swarm)));
  }
  if (done) {
    // Unlike the instances, the pool and the wires are written here. An empty list passes no data,
    // and the write is skipped.
    done = step(grow(cine.pool, device, queue, sizeof(elements::PoolPoint) * built.point_pool.size(),
                     std::as_bytes(std::span(built.point_pool))));
  }
  if (done) {
    done = step(grow(cine.wire, device, queue, sizeof(wire::WireInst) * built.wire_list.size(),
                     std::as_bytes(std::span(built.wire_list))));
  }
  if (!done) return std::unexpected(done.error());
  return reallocated;
}

std::expected<void, std::string> load_textures(SceneVisuals& visuals, const gpu::Device& device,
                                               const gpu::Queue& queue, const prep::CineScene& built,
                                               std::uint32_t limit) {
  for (const prep::SkinMaps& maps : built.skin_maps) {
    // Either map may be absent; the first file that fails to load ends the whole build.
    for (const auto& file : {maps.normal, maps.ao}) {
      if (!file) continue;
      if (auto loaded = cache_texture(visuals.textures, device, queue, *file, limit); !loaded) return loaded;
    }
  }
  return {};
}

const core::visuals::Environment* environment_of(const sc::Scene& scene) {
  return scene.sky && scene.sky->environment ? &*scene.sky->environment : nullptr;
}

// The refusals of the looks' surface overrides, for every part the scene's
// frames resolve under a look; the frames themselves resolve silently.
void report_surface_overrides(const prep::CineScene& built, const OnceLog& once_log) {
  const auto report = [&](const std::shared_ptr<const gear::PieceMeta>& pieces, const core::gear::Gear& look) {
    if (pieces == nullptr) return;
    for (const gear::PartMeta& meta : pieces->parts) gear::report_scene_overrides(meta, look, once_log);
  };
  for (const prep::ModelItem& item : built.model_items)
    if (item.gear) report(item.gear->pieces, item.gear->gear);
  for (const gear::GearRig& rig : built.gear_rigs)
    for (const gear::LoadedGearPiece& piece : rig.pieces) report(piece.pieces, rig.gear);
  for (const elements::ElementsRig& rig : built.element_rigs)
    for (const elements::RigPart& part : rig.parts) report(part.meta, rig.gear);
}

}  // namespace

// Only the first grid and the first model count, the model whether or not it loaded. A model
// without a face gives level 1; with no model at all the default level stays.
drive::BgGridState grid_state_of(const sc::Scene& scene) {
  drive::BgGridState grid;
  if (const auto* first = first_of<core::bggrid::BgGrid>(scene, [](const auto&) { return true; })) grid.grid = *first;
  grid.seed = scene.seed;
  if (const auto* model = first_of<sc::Model>(scene, [](const auto&) { return true; }))
    grid.face_level = model->face ? model->face->grid_visible : 1.0f;
  return grid;
}

// Gathers the points for the director's travel sparks, with the centre and scale of the figure
// they form. An empty optional is not an error: it means that no enabled director asks for sparks,
// that there is no model to fall back on, or that the file gave no points.
std::expected<std::optional<TravelPoints>, std::string> travel_points(const sc::Scene& scene,
                                                                      const std::filesystem::path& dir) {
  const auto* director = first_of<core::world_director::WorldDirector>(
      scene, [](const auto& d) { return d.enabled && d.travel && d.travel_sparks > 0; });
  if (!director) return std::nullopt;
  std::string source = director->travel_points;
  // The director's own file wins; without one the first model's file supplies the points.
  if (source.empty()) {
    const auto* model = first_of<sc::Model>(scene, [](const sc::Model&) { return true; });
    if (!model) return std::nullopt;
    source = model->src;
  }
  auto path = scene_file(dir, source);
  if (!path) return std::unexpected(fmt::format("{}: {}", (dir / source).string(), path.error()));
  auto points = intro::points_of(*path, director->travel_sparks);
  if (!points) return std::unexpected(points.error());
  if (points->empty()) return std::nullopt;
  std::array<float, 3> low{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::infinity()};
  std::array<float, 3> high{-low[0], -low[1], -low[2]};
  std::vector<std::array<float, 3>> flat;
  flat.reserve(points->size());
  for (const intro::Point& p : *points) {
    const std::array<float, 3> q{p.x, p.y, p.z};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], q[axis]);
      high[axis] = std::max(high[axis], q[axis]);
    }
    flat.push_back(q);
  }
  TravelPoints travel;
  for (std::size_t axis = 0; axis < 3; ++axis) travel.centre[axis] = (low[axis] + high[axis]) / 2.0f;
  const float height = high[1] - low[1];
  const float half_width = (high[0] - low[0]) / 2.0f;
  // Depth is left out. A figure 4 high and 2 wide has a half-width of 1, so the radius is 4 and
  // the scale 0.25. The small floor keeps a single point, whose extent is zero, from dividing by
  // zero; a half-width that is not a number falls back to the height.
  const float radius = std::max(std::isnan(half_width) ? height : std::max(height, half_width), 0.000001f);
  travel.scale = 1.0f / radius;
  // Source points per spark, never under 1: 1000 points for 200 sparks give a step of 5 and a
  // count of 200, while 50 points give a step of 1 and a count of 50, so no more sparks than
  // points are asked for.
  const double step = std::max(static_cast<double>(flat.size()) / director->travel_sparks, 1.0);
  const std::size_t count = std::min<std::size_t>(flat.size(), director->travel_sparks);
  travel.sparks = elements::travel_spark_list(flat, step, 0, count);
  return std::optional(std::move(travel));
}

// Loads a texture unless the cache holds this path with the same modification time. The new entry
// goes in only after decoding and upload have succeeded, so a failed reload leaves the earlier
// texture in the cache.
std::expected<void, std::string> cache_texture(std::unordered_map<std::string, CachedTexture>& cache,
                                              const gpu::Device& device, const gpu::Queue& queue,
                                              const std::filesystem::path& file, std::uint32_t limit) {
  const std::string path = file.string();
  auto facts = file_facts(file);
  if (!facts) return std::unexpected(fmt::format("{}: {}", path, facts.error()));
  if (auto cached = cache.find(path); cached != cache.end() && cached->second.modified == facts->modified) return {};
  const auto check = [&](std::uint32_t w, std::uint32_t h) -> std::optional<std::string> {
    if (w <= limit && h <= limit) return std::nullopt;
    return fmt::format("{}: image {}x{} is larger than the GPU texture limit {}", path, w, h, limit);
  };
  auto picture = vfx::load_rgba_frame(file, check);
  if (!picture) {
    // The frame loader's own prefix is for effects; a texture names its path alone.
    const std::string prefix = fmt::format("vfx {}: ", path);
    std::string text = std::move(picture.error());
    if (text.starts_with(prefix)) text = fmt::format("{}: {}", path, text.substr(prefix.size()));
    return std::unexpected(std::move(text));
  }
  auto texture = models::create_image_texture(device, queue, picture->width, picture->height, picture->pixels, false);
  if (!texture) return std::unexpected(fmt::format("{}: {}", path, texture.error()));
  cache.insert_or_assign(path, CachedTexture{facts->modified, std::move(*texture)});
  return {};
}

// Builds the scene's elements into a local first and hands them to `elements` only at the very
// end, so a failure on the way leaves the earlier ones there.
std::expected<void, std::string> build_scene_visuals(CineResources& cine,
                                                     std::optional<prep::CineScene>& elements,
                                                     const gpu::Device& device, const gpu::Queue& queue,
                                                     const sc::Scene& scene, const std::filesystem::path& dir,
                                                     const CineModelEntries& entries, float density,
                                                     std::uint32_t texture_limit, elements::SurfaceCaches& surfaces,
                                                     const OnceLog& once_log) {
  CineState& state = *cine.state;
  SceneVisuals& visuals = state.visuals;
  drive::CommandFiles& files = state.drive.files;
  auto built = elements::build_elements(scene, dir, entries, density, surfaces, once_log);
  if (!built) return std::unexpected(std::move(built.error()));
  // The lights left out of the frame's twelve are named when the scene is first built.
  if (built->light_warning) once_log.log(*built->light_warning);
  report_surface_overrides(*built, once_log);
  visuals.first_model = first_model_slot(scene, entries);
  // This watch is set whatever the scene holds; those for triggers and bursts need effects or an
  // inner light to act on.
  keep_watch(files.director, command_file(dir, drive::kDirectorFile));
  if (auto effects = vfx::build_scene_effects(visuals.vfx, device, queue, scene, dir, texture_limit); !effects) {
    return effects;
  }
  if (visuals.vfx) keep_watch(files.triggers, command_file(dir, drive::kTriggerFile));
  if (auto inner = set_inner_light(visuals.inner, device, queue, scene); !inner) return inner;
  if (visuals.inner) keep_watch(files.burst, command_file(dir, drive::kBurstFile));
  const auto* director = first_director(scene);
  // start_cine_scene reads these lists, so they must be set before the scene starts; without an
  // enabled director they are emptied rather than kept.
  visuals.backdrop_lists =
      director ? vfx::resolve_backdrop_sets(director->sets, scene) : std::vector<std::vector<std::size_t>>{};
  if (auto sparks = set_travel_sparks(visuals, device, scene, dir); !sparks) return sparks;
  // swarm_source fills this, and both the swarm's build and the instance count below use it.
  std::size_t parts = 0;
  auto swarm = swarm_source(scene, dir, entries, parts);
  if (!swarm) return std::unexpected(swarm.error());
  if (auto made = models::eyes_swarm::build_eyes_swarm(visuals.swarm, device, *swarm, parts); !made) return made;
  auto reallocated = grow_element_buffers(cine, device, queue, *built, scene.elements.size(), swarm_points(*swarm, parts));
  if (!reallocated) return std::unexpected(reallocated.error());
  // Cleared on each build that gets this far, whereas the frame groups go only when a buffer or
  // the environment changed.
  state.view.model_groups.clear();
  if (auto textures = load_textures(visuals, device, queue, *built, texture_limit); !textures) return textures;
  auto environment =
      set_scene_environment(visuals.environment, device, queue, cine.environment, environment_of(scene), dir);
  if (!environment) return std::unexpected(environment.error());
  // A bind group keeps naming the buffer it was made with, so a replacement calls for new groups.
  if (*reallocated || *environment) state.view.groups.reset();
  elements = std::move(*built);
  return {};
}

}  // namespace render::cine
