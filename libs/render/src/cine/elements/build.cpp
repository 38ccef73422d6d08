// The element build: one walk over the scene's elements in order, then the
// lights, the floor plane and the pose roles, which need the whole walk.
#include "render/detail/cine/elements/build.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "core/splitmix.hpp"
#include "core/world_logic.hpp"
#include "render/detail/cine/elements/items.hpp"
#include "render/detail/cine/elements/lightfit.hpp"
#include "render/detail/frame/prep.hpp"
#include "render/detail/models/model_load.hpp"
#include "render/detail/stays_inside.hpp"

namespace render::cine::elements {
namespace {

namespace fs = std::filesystem;
namespace sc = core::scene;
namespace cv = core::visuals;
using prep::CineScene;
using Failure = std::unexpected<std::string>;

// The four-letter tags that keep the draw streams of the three kinds of system apart.
constexpr std::uint64_t kEmitSalt = 0x454D4954;  // "EMIT"
constexpr std::uint64_t kMeshSalt = 0x4D455348;  // "MESH"
constexpr std::uint64_t kCharSalt = 0x43484152;  // "CHAR"
// Scale of the floor plane's mesh along x and z.
constexpr float kFloorSide = 400.0f;

std::uint32_t pool_size(const std::vector<PoolPoint>& pool) { return base::saturate_cast<std::uint32_t>(pool.size()); }

// Fills one CineScene from the scene. Each kind of element that adds something in the walk has its
// own add overload, picked by std::visit, and the template overload takes the rest. The scene, the
// assets path and the caches are held by reference and must outlive the builder. build moves the
// result out, so a builder serves one call.
class Builder {
 public:
  // The density has a floor of 0.01, so a scale of 0 still asks for about 200 of 20,000 particles.
  // The item builder gets the scale as it came, without that floor.
  Builder(const sc::Scene& scene, const fs::path& assets, float scale, SurfaceCaches& surfaces,
          const OnceLog& once_log)
      : scene_(scene),
        assets_(assets),
        surfaces_(surfaces),
        density_(std::fmax(scale, 0.01f)),
        scale_(scale),
        items_(assets, models::default_model_services(once_log).load_meshes) {}

  // The order of the steps matters: take_scene sizes the runway slots that the walk reads, and the
  // lights, floor and poses need the finished lists. The first error ends the build, and the
  // half-filled scene goes away with the builder.
  std::expected<CineScene, std::string> build(const CineModelEntries& models) {
    take_scene();
    for (std::size_t i = 0; i < scene_.elements.size(); ++i) {
      const sc::Element& element = scene_.elements[i];
      const bool item_kind = std::holds_alternative<sc::Model>(element) || std::holds_alternative<sc::Field>(element) ||
                             std::holds_alternative<core::flyers::Flyers>(element);
      // The model entries run parallel to the scene's elements. A missing or empty entry adds no
      // item and is not an error.
      if (item_kind && i < models.size() && models[i]) {
        if (auto built = items_.add(out_, element, i, *models[i], out_.runway_slots[i], scale_); !built)
          return Failure(built.error());
      }
      // Models, fields and flyers come through here as well, but land in the template overload,
      // which does nothing.
      if (auto added = std::visit([&](const auto& record) { return add(i, record); }, element); !added)
        return Failure(added.error());
    }
    items_.finish(out_);
    take_lights();
    add_floor_plane();
    // A scene without sampled or attractor points still gets one entry, so the pool is never
    // empty.
    if (out_.point_pool.empty()) out_.point_pool.push_back({});
    take_poses();
    // A member is not moved implicitly on return, so without the explicit move the whole scene
    // would be copied.
    return std::move(out_);
  }

 private:
  using Added = std::expected<void, std::string>;

  void take_scene() {
    const std::size_t n = scene_.elements.size();
    out_.scene_seed = scene_.seed;
    out_.camera_rig = scene_.camera;
    out_.post = scene_.post;
    out_.sky = scene_.sky;
    // One slot for each element, empty unless the element is a piece of the runway, so the walk
    // can index it freely.
    out_.runway_slots.assign(n, std::nullopt);
    for (std::size_t r = 0; r < n; ++r) {
      const auto* runway = std::get_if<core::runway::Runway>(&scene_.elements[r]);
      if (!runway) continue;
      // Piece k belongs to the element k + 1 places after the runway. A runway at index 2 with
      // three pieces marks elements 3, 4 and 5 as pieces 0, 1 and 2. The second bound stops the
      // marking where the element list ends early.
      for (std::size_t k = 0; k < runway->pieces.size() && r + 1 + k < n; ++k)
        out_.runway_slots[r + 1 + k] = base::saturate_cast<std::uint32_t>(k);
      out_.runway = *runway;
      // A mirrored piece draws each of its copies twice, once across the lane.
      for (const core::runway::Piece& piece : runway->pieces)
        out_.runway_instances.push_back({piece.cable, piece.mirror ? 1u : 0u});
      // The first runway wins; a later one sets neither slots nor instances.
      break;
    }
    out_.scene_colours = scene_.colors();
    out_.palette = out_.scene_colours;
    // The first enabled director is the one the frame drive follows, whether
    // it travels or not: a director that does not fly still picks the worlds.
    for (const sc::Element& element : scene_.elements) {
      const auto* director = std::get_if<core::world_director::WorldDirector>(&element);
      if (!director || !director->enabled) continue;
      out_.world_director = *director;
      out_.world_roster = core::world_director::Roster::of(scene_, *director);
      // The key mixes both seeds, so changing either the scene's or the director's gives another
      // stream.
      out_.world_director_seed = core::keyed_hash(scene_.seed, director->seed);
      break;
    }
    if (const std::optional<core::worlds::ScenePalettes> own = core::worlds::palettes_with_seed(scene_))
      out_.world_palettes = prep::PaletteSchedule{*own->settings, own->seed};
  }

  // The next system's share of the budget, taken from what is left.
  std::uint32_t take_share(std::uint32_t count) {
    const auto wanted = base::saturate_cast<std::uint32_t>(static_cast<float>(count) * density_);
    // Elements are served in scene order and late ones may get less, or nothing. With 1,000 left,
    // a count of 4,000 at density 0.5 wants 2,000 and gets 1,000. The share never exceeds what is
    // left, so the subtraction cannot wrap below zero.
    const std::uint32_t share = std::min(kParticleBudget - used_, wanted);
    used_ += share;
    return share;
  }

  // Starts a record with its slice of the particle budget and its seed. The caller must append it
  // to the system list before asking for the next one, because the seed depends on the length of
  // that list.
  Particles next_system(Source kind, std::uint32_t count, std::uint64_t salt) {
    Particles p;
    p.kind = kind;
    // Read before take_share moves the counter, so that the system owns the range from first up to
    // first + count.
    p.first = used_;
    p.count = take_share(count);
    p.seed = static_cast<std::uint32_t>(core::keyed_hash(scene_.seed, out_.particle_systems.size() + salt));
    return p;
  }

  // The sampled points of `src` inside the assets folder; a path that leads
  // out of it reads as a file that is not there.
  std::expected<std::shared_ptr<const Sampled>, std::string> sample(const std::string& src, std::uint32_t count,
                                                                           std::uint32_t seed) const {
    // Joining with an absolute path drops the assets folder altogether, so the check has to look
    // at the joined path and not at src.
    const fs::path path = assets_ / src;
    if (!stays_inside(assets_, path))
      return Failure(
          fmt::format("{}: {}", path.string(), std::make_error_code(std::errc::no_such_file_or_directory).message()));
    return surfaces_.sample(path, count, seed);
  }

  // Samples the system's mesh (and its morph target after it) into the pool.
  Added add_mesh_system(Particles p, const std::string& src, const std::optional<std::string>& morph) {
    // The system's granted count is sampled, not the count the scene asked for, so the budget
    // limits the sampling too.
    auto points = sample(src, p.count, p.seed);
    if (!points) return Failure(points.error());
    // Taken before the insert, while the pool's end is still where this system's points will
    // begin.
    p.pool_offset = pool_size(out_.point_pool);
    // Counted in samples, not in pool entries: each sample fills kVectorsPerSample entries.
    p.pool_length = base::saturate_cast<std::uint32_t>((*points)->points.size() / kVectorsPerSample);
    p.rig = (*points)->rig;
    // For a mesh with a rig, position carries the jaw pivot, which mesh_row passes on in its face
    // data. The mesh's place in the world comes from its transform instead.
    if (p.rig) p.position = p.rig->jaw_pivot;
    out_.point_pool.insert(out_.point_pool.end(), (*points)->points.begin(), (*points)->points.end());
    if (morph) {
      // The target is sampled with the same count and seed as the mesh.
      auto second = sample(*morph, p.count, p.seed);
      if (!second) return Failure(second.error());
      // The target's points follow directly after the mesh's own. pool_length still covers the
      // first set alone, so the target is found by stepping past it.
      out_.point_pool.insert(out_.point_pool.end(), (*second)->points.begin(), (*second)->points.end());
      p.morph = true;
    }
    out_.particle_systems.push_back(std::move(p));
    return {};
  }

  Added add(std::size_t, const sc::Tunnel& tunnel) {
    const std::uint32_t rings = frame::tunnel_rings(tunnel.spacing);
    const std::uint32_t first = base::saturate_cast<std::uint32_t>(out_.world_instances.size());
    // The ring instances are only reserved here. The item keeps first_slot and ring_count, which
    // say where its rings lie, and the draw range covers the same slots.
    out_.world_instances.resize(out_.world_instances.size() + rings);
    out_.draw_ranges.push_back({MeshKind::Ring, first, rings});
    prep::TunnelItem item;
    item.react = tunnel.react;
    item.colour = tunnel.color;
    item.glow = tunnel.glow;
    item.wobble = tunnel.wobble;
    item.radius = tunnel.radius;
    item.spacing = tunnel.spacing;
    item.speed = tunnel.speed;
    item.twist = tunnel.twist;
    item.sides = tunnel.sides;
    item.ring_count = rings;
    item.first_slot = first;
    out_.tunnel_items.push_back(std::move(item));
    return {};
  }

  Added add(std::size_t, const sc::Particles& cloud) {
    // Clouds share the emitters' salt, yet their seeds still differ, because the system's place in
    // the list is part of the key.
    Particles p = next_system(Source::Cloud, cloud.count, kEmitSalt);
    p.radius = cloud.spread;
    p.speed = cloud.speed;
    p.size = cloud.size;
    p.colour = cloud.color;
    p.position = cloud.position;
    p.follow = cloud.follow;
    p.react = cloud.react;
    out_.particle_systems.push_back(std::move(p));
    return {};
  }

  Added add(std::size_t, const cv::Emitter& e) {
    Particles p = next_system(Source::Emitter, e.count, kEmitSalt);
    p.mode = static_cast<std::uint8_t>(e.mode);
    p.shape = static_cast<std::uint8_t>(e.shape);
    p.attractor = static_cast<std::uint8_t>(e.attractor);
    p.radius = e.radius;
    p.position = e.position;
    p.speed = e.speed;
    p.life = e.life;
    p.curl = e.curl;
    p.turbulence = e.turbulence;
    p.size = e.size;
    p.trail = e.trail;
    p.colour = e.color;
    p.colour2 = e.color2;
    p.brightness = e.brightness;
    p.react = e.react;
    // Only this mode reads points from the pool. Each such emitter gets its own copy of the table,
    // even when two use the same attractor, and here one point is one pool entry.
    if (e.mode == cv::EmitterMode::Attractor) {
      const auto points = attractor_table(e.attractor);
      p.pool_offset = pool_size(out_.point_pool);
      p.pool_length = base::saturate_cast<std::uint32_t>(points.size());
      out_.point_pool.insert(out_.point_pool.end(), points.begin(), points.end());
    }
    out_.particle_systems.push_back(std::move(p));
    return {};
  }

  Added add(std::size_t, const cv::MeshParticles& mesh) {
    Particles p = next_system(Source::Mesh, mesh.count, kMeshSalt);
    p.mesh = mesh;
    return add_mesh_system(std::move(p), mesh.src, mesh.morph);
  }

  Added add(std::size_t, const cv::Character& character) {
    // The test is case-sensitive, and any other ending fails the whole build, not just this
    // element.
    if (!character.src.ends_with(".glb"))
      return Failure(fmt::format("{}: character files need crates/character", character.src));
    Particles p = next_system(Source::Mesh, character.count, kCharSalt);
    // The character is restated as a mesh record, because mesh_row reads its look from there. Mesh
    // fields not set here keep their defaults, and the full character record travels alongside.
    p.mesh.src = character.src;
    p.mesh.count = character.count;
    p.mesh.transform = character.transform;
    p.mesh.size = character.size;
    p.mesh.color = character.color;
    p.mesh.color2 = character.color2;
    p.mesh.brightness = character.brightness;
    p.mesh.react = character.react;
    p.character = character;
    return add_mesh_system(std::move(p), character.src, std::nullopt);
  }

  Added add(std::size_t, const cv::World& w) {
    // Taken before the world is appended, so it equals the world's index in the list.
    const auto ordinal = base::saturate_cast<std::uint32_t>(out_.worlds.size());
    out_.draw_ranges.push_back(generate_world(w, ordinal, scene_.seed, out_.world_instances));
    out_.worlds.push_back(w);
    return {};
  }

  Added add(std::size_t, const cv::Floor& floor) {
    // The first floor in the scene wins, and later ones are ignored.
    if (!out_.floor) {
      out_.floor = floor;
      out_.floor_height = floor.height;
    }
    return {};
  }

  Added add(std::size_t, const cv::FogVolume& fog) {
    if (!out_.fog_volume) out_.fog_volume = fog;
    return {};
  }

  Added add(std::size_t i, const cv::Light& light) {
    // Lights are only collected during the walk, with the index of their element, since choosing
    // among them needs the full list.
    lights_.push_back({i, light});
    return {};
  }

  // Every other kind is built elsewhere, or before the walk.
  template <class Other>
  Added add(std::size_t, const Other&) {
    return {};
  }

  // Every light goes into the table, the aims and the bindings in the same order, so entry k of
  // each is the same light. The limit shows only in light_order, which holds the kept ones, and in
  // the warning about those dropped.
  void take_lights() {
    const elements::lightfit::Selection chosen = elements::lightfit::select(lights_, kCineLights);
    std::vector<cv::Light> table;
    table.reserve(lights_.size());
    for (const elements::lightfit::Candidate& c : lights_) {
      table.push_back(c.light);
      out_.light_aims.push_back({c.light.position, c.light.target});
      out_.light_bindings.push_back({c.element, c.light.intensity});
    }
    out_.set_lights(std::move(table));
    out_.light_order = chosen.kept;
    out_.light_warning = elements::lightfit::budget_warning(lights_, kCineLights, chosen.dropped);
  }

  void add_floor_plane() {
    if (!out_.floor) return;
    // The floor's row comes after those of the models, worlds and tunnels: with 2, 1 and 3 of them
    // it is row 6. All three lists must be complete by now, or the number would belong to another
    // item.
    const auto row = static_cast<float>(out_.model_items.size() + out_.worlds.size() + out_.tunnel_items.size());
    world::GInst plane;
    // The first three vectors scale the plane along x and z and leave y alone; the fourth moves it
    // to the floor's height.
    plane.m0 = {kFloorSide, 0, 0, 0};
    plane.m1 = {0, 1, 0, 0};
    plane.m2 = {0, 0, kFloorSide, 0};
    plane.m3 = {0, out_.floor->height, 0, 1};
    plane.col = {1, 1, 1, 1};
    plane.prm = {row, 0, 0, 0};
    // The range is recorded before the instance is appended, while the size of the list is still
    // the plane's own index.
    out_.draw_ranges.push_back({MeshKind::FloorPlane, base::saturate_cast<std::uint32_t>(out_.world_instances.size()), 1});
    out_.world_instances.push_back(plane);
  }

  void take_poses() {
    // Searches the scene and not the built items, so a model without an entry still counts as the
    // first.
    const auto first_model = std::ranges::find_if(
        scene_.elements, [](const sc::Element& e) { return std::holds_alternative<sc::Model>(e); });
    if (first_model != scene_.elements.end()) {
      const sc::Transform& t = std::get<sc::Model>(*first_model).transform;
      // Yaw comes first, then the position.
      out_.first_model_pose = {t.rotation[1], t.position[0], t.position[1], t.position[2]};
    }
    for (const prep::ModelItem& item : out_.model_items) {
      const auto* field = std::get_if<prep::FieldSource>(&item.source);
      // One yaw for each built item, in the same order. An item that is not a field must have a
      // model, as the pointer is used without a test.
      out_.model_yaws.push_back(field ? field->field.transform.rotation[1] : item.model()->transform.rotation[1]);
    }
    // The rows and the roles have to be ready before the piece words, which are matched against
    // both.
    out_.model_rows = elements::pose::model_rows(out_.model_items, scene_.elements);
    out_.pose_roles = elements::pose::role_list(scene_.elements, elements::pose::default_dj(scene_.elements));
    out_.piece_word_roles =
        elements::pose::piece_word_roles(out_.piece_words, out_.model_piece_words, out_.model_rows, out_.pose_roles);
  }

  // Borrowed, not owned: the arguments of build_elements stay alive for the whole build.
  const sc::Scene& scene_;
  const fs::path& assets_;
  SurfaceCaches& surfaces_;
  float density_;
  float scale_;
  CineScene out_;
  std::uint32_t used_ = 0;  // particles taken so far
  std::vector<elements::lightfit::Candidate> lights_;
  ElementItems items_;
};

}  // namespace

std::expected<CineScene, std::string> build_elements(const sc::Scene& scene, const fs::path& assets,
                                                     const CineModelEntries& models, float scale,
                                                     SurfaceCaches& surfaces, const OnceLog& once_log) {
  return Builder(scene, assets, scale, surfaces, once_log).build(models);
}

}  // namespace render::cine::elements
