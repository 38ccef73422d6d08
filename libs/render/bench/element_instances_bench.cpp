// The cinematic frame's element instances for a busy scene: a 10,000-copy
// field of a four-part mesh, two face models wearing 40-part gear and a
// runway of 30 pieces, two of them on cables of 4 rows × 64 links, beside
// the floor: writing the same number of 96-byte rows into a list whose
// capacity is kept.
// Target: the instances at most 10 × the floor; the render thread has about
// 16 ms per frame at 60 Hz.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/gear.hpp"
#include "render/detail/cine/elements/frame_instances.hpp"

namespace {

namespace v = render::cine;
using core::features::MusicFrame;
using v::prep::CineScene;
using v::prep::ModelItem;

// Default parts: the benchmark needs their number, not their content.
std::vector<render::models::Part> mesh_parts(std::size_t n) { return std::vector<render::models::Part>(n); }

// The element number ties the rig to the model item with the same source_index, so the caller
// passes 1 + face to both.
render::gear::GearRig face_gear(std::size_t element) {
  auto meta = std::make_shared<render::gear::PieceMeta>();
  for (std::int64_t p = 0; p < 40; ++p) {
    render::gear::PartMeta part;
    part.assemble_order = p;
    part.assemble_from = {0.0f, 0.2f, 1.0f};
    part.hover = true;
    part.hover_amp = 0.02f;
    part.random_axis = {0.0f, 1.0f, 0.0f};
    part.emissive = {1.0f, 0.5f, 0.2f};
    part.emissive_group = static_cast<std::int32_t>(p % 4);
    // Alternating behaviours put both kinds of surface animation into the measured work, and the
    // four emissive groups are spread evenly over the 40 parts.
    part.surface.behaviour = p % 2 == 0 ? render::gear::Behaviour::PaletteCycle : render::gear::Behaviour::Flicker;
    meta->parts.push_back(part);
  }
  meta->steps = 40;
  render::gear::GearRig rig;
  rig.gear = core::gear::default_gear();
  rig.gear.active = "mask";
  rig.names = {"mask"};
  // The list of looks has one entry per part in meta, so its 40 has to change together with the
  // loop above.
  rig.pieces.push_back({"mask", {"full"}, std::vector<render::gear::PartLook>(40), meta, 0});
  rig.element = element;
  rig.hover_scale = 0.02f;
  return rig;
}

CineScene busy_scene() {
  CineScene scene;
  scene.palette = {{1.0f, 0.2f, 0.6f}, {0.2f, 0.9f, 1.0f}, {1.0f, 0.8f, 0.1f}};
  v::prep::FieldSource field;
  field.field.layout = core::scene::Layout::Spiral;
  field.field.radius = 8.0f;
  field.field.size = 0.05f;
  field.field.spin = 0.5f;
  field.field.flow = 0.2f;
  field.field.react = {{core::scene::Target::Lift, core::features::Signal::Bass, 0.5f},
                       {core::scene::Target::Scale, core::features::Signal::Energy, 0.3f}};
  std::uint64_t seed = 7;
  // The samples are drawn while the scene is set up, so the timed loop pays for placing 10,000
  // copies and not for choosing them.
  field.samples = render::frame::collect_element_parts(seed, 10'000);
  ModelItem f;
  f.source = field;
  f.parts = mesh_parts(4);
  scene.model_items.push_back(std::move(f));
  for (std::size_t face = 0; face < 2; ++face) {
    ModelItem m;
    m.source = core::scene::Model{};
    // Index 0 is the field, so the two faces are elements 1 and 2.
    m.source_index = 1 + face;
    m.parts = mesh_parts(3);
    scene.model_items.push_back(std::move(m));
    scene.gear_rigs.push_back(face_gear(1 + face));
  }
  core::runway::Runway runway;
  runway.repeat = 24.0f;
  for (std::size_t k = 0; k < 30; ++k) {
    core::runway::Piece piece;
    // Pieces alternate between the two sides and run back 0.8 at a time. The last one is at -23.2,
    // just inside the repeat length of 24.
    piece.transform.position = {k % 2 == 0 ? -2.0f : 2.0f, 0.0f, -0.8f * static_cast<float>(k)};
    // Ten pieces snap and six are mirrored; pieces 0 and 15 do both, so the combinations are
    // covered.
    piece.snap = k % 3 == 0;
    piece.mirror = k % 5 == 0;
    // Each of the two cables has 4 x 64 = 256 links, far more than a plain piece.
    if (k < 2) piece.cable = core::runway::Cable{.count = 4, .links = 64};
    runway.pieces.push_back(piece);
    ModelItem m;
    m.source = core::scene::Model{};
    // Runway pieces count from 0 again, so the kind is what separates them from the scene elements
    // with the same index.
    m.source_kind = v::prep::kRunwaySource;
    m.source_index = k;
    m.parts = mesh_parts(2);
    scene.model_items.push_back(std::move(m));
  }
  scene.runway = runway;
  return scene;
}

MusicFrame music_at(float t) {
  MusicFrame music;
  music.time_s = t;
  // Two beats a second and four beats to a bar, which is 120 BPM. The levels are constant, so
  // frames differ in time alone.
  music.beat = t * 2.0f;
  music.bar = t * 0.5f;
  music.energy = 0.6f;
  music.bass = 0.5f;
  music.kick = 0.7f;
  return music;
}

std::size_t rows_of_busy_scene() {
  CineScene scene = busy_scene();
  std::vector<v::world::GInst> rows;
  std::vector<render::cine::elements::ItemRows> items;
  // Runs the real code once to learn the row count, so the floor follows when the scene is
  // changed.
  render::cine::elements::frame_element_instances(scene, music_at(40.0f), {}, {}, rows, items);
  return rows.size();
}

void BM_RowWriteFloor(benchmark::State& state) {
  const std::size_t count = rows_of_busy_scene();
  std::vector<v::world::GInst> rows;
  // Reserved up front and only cleared in the loop, so the floor measures writing and no
  // allocation.
  rows.reserve(count);
  float x = 0.0f;
  for (auto _ : state) {
    rows.clear();
    for (std::size_t i = 0; i < count; ++i) rows.push_back({.m3 = {x, 0.0f, 0.0f, 1.0f}});
    // A new value each round, so the rows written are not the same from one iteration to the next.
    x += 1.0f;
    benchmark::DoNotOptimize(rows.data());
    // Together with the pointer handed over above, this makes the compiler treat the rows as read,
    // so the writes cannot be removed.
    benchmark::ClobberMemory();
  }
  state.counters["rows"] = static_cast<double>(count);
}
BENCHMARK(BM_RowWriteFloor)->Unit(benchmark::kMillisecond);

void BM_ElementInstances(benchmark::State& state) {
  CineScene scene = busy_scene();
  // Both lists live outside the loop, so their storage is reused from frame to frame, as in the
  // floor.
  std::vector<v::world::GInst> rows;
  std::vector<render::cine::elements::ItemRows> items;
  float t = 40.0f;
  for (auto _ : state) {
    render::cine::elements::frame_element_instances(scene, music_at(t), {}, {0.0f, 1.5f, 6.0f}, rows, items);
    benchmark::DoNotOptimize(rows.data());
    benchmark::ClobberMemory();
    // Advances one 60 Hz frame, starting from the same 40 seconds at which the floor took its
    // count.
    t += 1.0f / 60.0f;
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_ElementInstances)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
