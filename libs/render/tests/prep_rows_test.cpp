// The element rows of a prepared cinematic scene: their order, the world,
// plain model, tunnel ring, floor and flyers rows, and the class filters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "prep_music.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/helpers.hpp"
#include "render/detail/cine/prep/kinds.hpp"
#include "render/detail/frame/prep.hpp"

namespace {

namespace prep = render::cine::prep;
using core::features::MusicFrame;
using prep_music::music_at;
using core::features::Signal;
using core::scene::React;
using core::scene::Target;
using core::visuals::World;
using core::visuals::WorldKind;
using prep::CineScene;
using render::cine::ElemU;
using render::cine::Vec4;

// The scenes and the seeds the tests work out themselves start from this same value, so the two
// can be compared exactly.
constexpr std::uint64_t kSeed = 0x1234'5678'9ABC'DEF0ull;

// The default palette has one colour, so slot 0 is the only slot that gives a palette colour.
CineScene scene_with_palette(std::vector<core::scene::LinearRgb> palette = {{0.2f, 0.5f, 0.9f}}) {
  CineScene scene;
  scene.scene_seed = kSeed;
  scene.palette = std::move(palette);
  return scene;
}

// Surface and accent both point at palette slot 0, which the default palette fills. Whatever a
// test does not set afterwards keeps the world's own default.
World world_of(WorldKind kind, std::vector<React> react = {}) {
  World w;
  w.kind = kind;
  w.surface.color = 0;
  w.surface.accent = 0;
  w.react = std::move(react);
  return w;
}

// The scene is taken by reference because preparing it also writes to it: the runway drive is left
// there for the tests to read.
std::vector<ElemU> rows_of(CineScene& scene, const MusicFrame& music = music_at(0.0f)) {
  std::vector<ElemU> rows;
  prep::prep_cine_scene(scene, music, rows);
  return rows;
}

// World rows come before all others, so the only world is row 0. The scene is a copy, and putting
// the world in it changes nothing for the caller.
ElemU world_row(const World& world, const MusicFrame& music = music_at(0.0f), CineScene scene = scene_with_palette()) {
  scene.worlds = {world};
  return rows_of(scene, music).at(0);
}

// The first three columns are the element's axes, so the length of one is the scale along it.
float column_length(const ElemU& row, int column) {
  const auto& c = row.m.c[column];
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

void expect_near(const Vec4& got, const Vec4& want, float tolerance, const std::string& what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " lane " << i;
}

// These tests fill `model_items` directly without `prep_model_instances`, so the draw kind has to
// be set here to agree with the source: tinted exactly when a colour is given.
prep::ModelItem plain_item(std::optional<std::size_t> colour = std::nullopt) {
  prep::ModelItem item;
  core::scene::Model model;
  model.color = colour;
  item.source = model;
  item.draw_kind = colour ? prep::DrawKind::TintedModel : prep::DrawKind::Model;
  return item;
}

TEST(CineRowOrder, AnEmptySceneHasTheFloorAlone) {
  CineScene scene = scene_with_palette();
  const auto rows = rows_of(scene);
  // The floor row needs nothing in the scene, so the eye rows can start no earlier than row 1.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].a[0], prep::K_FLOOR);
  EXPECT_EQ(prep::first_eye_row(scene, 0), 1u);
}

TEST(CineRowOrder, WorldsModelsRingsFloorFlyersThenEyes) {
  CineScene scene = scene_with_palette();
  scene.worlds = {world_of(WorldKind::City), world_of(WorldKind::Monoliths)};
  scene.model_items = {plain_item(), plain_item(0), plain_item()};
  scene.tunnel_items = {prep::TunnelItem{}, prep::TunnelItem{}};
  scene.flyers_rigs = {render::cine::elements::flyers::FlyersRig{}};
  const auto rows = rows_of(scene);
  // Two worlds, three models, two rings, the floor and one flyers rig make nine rows.
  ASSERT_EQ(rows.size(), 9u);
  const std::vector<float> kinds{prep::K_CITY, prep::K_MONOLITHS, prep::K_MODEL, prep::K_MODEL, prep::K_MODEL,
                                 prep::K_RINGS, prep::K_RINGS, prep::K_FLOOR, 0.0f};
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].a[0], kinds[i]) << "row " << i;
  // Model rows are told apart from the ocean's 8 by their metallic multiplier; the flyers row by its e.
  for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(rows[i].d[3], 1.0f) << "row " << i;
  EXPECT_EQ(rows[8].e, (Vec4{1, 0, 1, 0}));
  // Model rows follow the worlds, so model 1 is at 2 + 1. Anything that finds a row this way
  // depends on the order tested above.
  EXPECT_EQ(prep::model_row_index(scene, 1), 3u);
  EXPECT_EQ(prep::first_eye_row(scene, 0), 9u);
  // Each step of the second argument moves the start by two rows: 9 + 3 * 2 = 15.
  EXPECT_EQ(prep::first_eye_row(scene, 3), 15u);
}

TEST(CineRowOrder, TheListKeepsItsStorageAcrossFrames) {
  CineScene scene = scene_with_palette();
  scene.worlds = {world_of(WorldKind::Terrain), world_of(WorldKind::Blob)};
  std::vector<ElemU> rows;
  rows.reserve(16);
  prep::prep_cine_scene(scene, music_at(0.0f), rows);
  const ElemU* storage = rows.data();
  // The second call is given the list still full. It must replace the rows, giving three and not
  // six, and reuse the storage, or `rows.data()` would move.
  prep::prep_cine_scene(scene, music_at(1.0f), rows);
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.data(), storage);
  EXPECT_EQ(rows.capacity(), 16u);
  // A change in the size of a row stops the build here.
  static_assert(sizeof(ElemU) == 1344);
}

TEST(CineWorldRows, CarryTheWorldsSettings) {
  // With the energy at 1 each reaction counts with its full amount: the push adds 0.25 to the
  // flow, and the glow is driven below 0 to meet its floor.
  World w = world_of(WorldKind::Ocean, {{Target::Push, Signal::Energy, 0.25f}, {Target::Glow, Signal::Energy, -3.0f}});
  w.seed = 77;
  w.size = 30.0f;
  w.height = 2.0f;
  w.detail = 0.7f;
  w.flow = 0.5f;
  // Both surface values lie outside what a row may carry: metallic 2 is held to 1 in `d[3]`, and
  // roughness 0 is raised to 0.02 in `e[0]`.
  w.surface.metallic = 2.0f;
  w.surface.roughness = 0.0f;
  w.transform.position = {1.0f, 2.0f, 3.0f};
  const ElemU row = world_row(w, music_at(4.0f));
  // The remainder keeps the seed below 997, a whole number a float holds exactly; a 64-bit hash
  // would lose its low digits.
  const float seed = static_cast<float>(render::frame::element_seed(kSeed, 77) % 997);
  EXPECT_EQ(row.a, (Vec4{prep::K_OCEAN, seed, 30.0f, 2.0f}));
  // The second lane is flow times time plus the push: 0.5 * 4 + 0.25 = 2.25.
  EXPECT_EQ(row.b, (Vec4{0.7f, 0.5f * 4.0f + 0.25f, 0.0f, 0.0f}));
  EXPECT_EQ(row.c[3], 0.0f);  // the glow never goes below 0
  EXPECT_EQ(row.d[3], 1.0f);
  EXPECT_EQ(row.e, (Vec4{0.02f, 1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(row.m.c[3], (std::array<float, 4>{1.0f, 2.0f, 3.0f, 1.0f}));
  EXPECT_EQ(row.f, Vec4{});
  EXPECT_EQ(row.gx, Vec4{});
}

TEST(CineWorldRows, SpinTurnsAboutTheVerticalAfterTheOwnRotation) {
  World w = world_of(WorldKind::Terrain, {{Target::Spin, Signal::Energy, 1.5707964f}});
  w.transform.rotation = {90.0f, 0.0f, 0.0f};  // x up to z
  const ElemU row = world_row(w);
  // Rx(90°) takes y to +z; the quarter turn about y then takes +z to +x.
  expect_near({row.m.c[1][0], row.m.c[1][1], row.m.c[1][2], 0}, {1, 0, 0, 0}, 1e-6f, "y axis");
}

TEST(CineWorldRows, ScaleAndSizeReactionsStopAtTheirFloors) {
  World shrunk = world_of(WorldKind::Terrain, {{Target::Scale, Signal::Energy, -2.0f}});
  shrunk.transform.scale = 2.0f;
  // A reaction of -2 would turn the scale negative; it stops at 0.05 of the world's own scale of
  // 2, which is 0.1.
  EXPECT_NEAR(column_length(world_row(shrunk), 0), 0.1f, 1e-7f);
  World narrowed = world_of(WorldKind::Terrain, {{Target::Spread, Signal::Energy, -0.95f}});
  narrowed.size = 20.0f;
  // Shrinking 20 by 0.95 would leave 1, but the row keeps 2.
  EXPECT_FLOAT_EQ(world_row(narrowed).a[2], 2.0f);
}

TEST(CineWorldRows, HueTurnsRotateAboutTheGreyAxis) {
  struct Case {
    float turns;
    core::scene::LinearRgb colour;
    Vec4 want;
  };
  // Whole turns must give the colour back. Half a turn mirrors each channel about the mean, which
  // is 1/3 for pure red: 2/3 - 1 and twice 2/3 - 0. The fourth lane is the glow, 1 here because no
  // reaction touches it.
  const std::vector<Case> cases{
      {1.0f, {0.2f, 0.5f, 0.9f}, {0.2f, 0.5f, 0.9f, 1.0f}},
      {2.0f, {0.2f, 0.5f, 0.9f}, {0.2f, 0.5f, 0.9f, 1.0f}},
      // Half a turn of pure red leaves (-1/3, 2/3, 2/3): the negative channel is cut to 0.
      {0.5f, {1.0f, 0.0f, 0.0f}, {0.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    const ElemU row = world_row(world_of(WorldKind::Terrain, {{Target::Hue, Signal::Energy, c.turns}}), music_at(0.0f),
                                scene_with_palette({c.colour}));
    expect_near(row.c, c.want, 1e-6f, "turns " + std::to_string(c.turns));
    // The tolerance above would let a tiny negative red through; this check does not.
    EXPECT_GE(row.c[0], 0.0f);
  }
}

TEST(CineWorldRows, BuildProgressBySecondsOrBars) {
  struct Case {
    const char* name;
    std::optional<float> build_at;
    float build_from, build_bars, tempo, time, bar, want;
  };
  // Without a length the world is complete, and nothing is divided by 0. When `build_at` is set,
  // progress runs from that second, otherwise from `build_from` in bars: (6 - 4) / 4 = 0.5.
  // Seconds become bars through the tempo: at 240 bpm a bar of four beats lasts 1 s, so 2 s of 4
  // bars is 0.5. A tempo of 0 counts as 120 bpm, 2 s a bar, so 2 s is one bar of four.
  const std::vector<Case> cases{
      {"no length", std::nullopt, 4.0f, 0.0f, 120.0f, 0.0f, 0.0f, 1.0f},
      {"bars from build_from", std::nullopt, 4.0f, 4.0f, 120.0f, 0.0f, 6.0f, 0.5f},
      {"before build_from", std::nullopt, 4.0f, 4.0f, 120.0f, 0.0f, 2.0f, 0.0f},
      {"seconds, unknown tempo", 1.0f, 0.0f, 4.0f, 0.0f, 3.0f, 0.0f, 0.25f},
      {"seconds at 240 bpm", 2.0f, 0.0f, 4.0f, 240.0f, 4.0f, 0.0f, 0.5f},
      {"seconds, long done", 0.0f, 0.0f, 4.0f, 240.0f, 100.0f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    World w = world_of(WorldKind::Terrain);
    w.build_at = c.build_at;
    w.build_from = c.build_from;
    w.build_bars = c.build_bars;
    MusicFrame m = music_at(c.time, c.bar);
    m.tempo_bpm = c.tempo;
    EXPECT_FLOAT_EQ(world_row(w, m).e[1], c.want) << c.name;
  }
}

TEST(CineColours, WorldSlotsFollowTheWorldPaletteWhileItIsOn) {
  CineScene scene = scene_with_palette({{0.1f, 0.2f, 0.3f}});
  scene.world_palette.colours = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}}};
  // While the world palette is off, slot 64 + k reads slot k of the scene's palette. 64 gives its
  // one colour, and 65 runs past the end to white just as slot 1 does.
  EXPECT_EQ(prep::resolve_colour(scene, 65), (render::frame::math::Vec3{1, 1, 1}));
  EXPECT_EQ(prep::resolve_colour(scene, 64), (render::frame::math::Vec3{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(prep::resolve_colour(scene, 1), (render::frame::math::Vec3{1, 1, 1}));
  scene.world_palette.on = true;
  // Switched on, the slots from 64 read the four world colours instead, 65 being the second. Slot
  // 68 is past the fourth and falls back to white, while low slots still read the scene's palette.
  EXPECT_EQ(prep::resolve_colour(scene, 65), (render::frame::math::Vec3{0, 1, 0}));
  EXPECT_EQ(prep::resolve_colour(scene, 67), (render::frame::math::Vec3{1, 1, 0}));
  EXPECT_EQ(prep::resolve_colour(scene, 0), (render::frame::math::Vec3{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(prep::resolve_colour(scene, 68), (render::frame::math::Vec3{1, 1, 1}));
}

TEST(CineTunnelRows, SeedsFollowThePositionInTheList) {
  CineScene scene = scene_with_palette({{0.2f, 0.4f, 0.6f}, {0.9f, 0.1f, 0.1f}});
  prep::TunnelItem first{.react = {}, .colour = 0, .glow = 0.5f, .wobble = 0.2f};
  prep::TunnelItem second{.react = {}, .colour = 1, .glow = 0.0f, .wobble = 0.0f};
  // The same item twice: only the place in the list can make the two seeds differ.
  scene.tunnel_items = {first, first};
  auto rows = rows_of(scene);
  EXPECT_NE(rows[0].a[1], rows[1].a[1]);
  EXPECT_EQ(rows[0].a[1], prep::world_seed(kSeed, 0));
  // The ring's wobble goes into the last lane of `a`, and its glow into the last lane of `c`.
  EXPECT_EQ(rows[0].a, (Vec4{prep::K_RINGS, prep::world_seed(kSeed, 0), 0.0f, 0.2f}));
  EXPECT_EQ(rows[0].c, (Vec4{0.2f, 0.4f, 0.6f, 0.5f}));
  EXPECT_EQ(rows[0].d, (Vec4{0.2f, 0.4f, 0.6f, 0.2f}));
  EXPECT_EQ(rows[0].e, (Vec4{0.35f, 1.0f, 0.0f, 0.0f}));
  scene.tunnel_items = {first, second};
  const auto before = rows_of(scene);
  // After the swap the colour and glow move with the item, while each seed stays with its
  // position.
  scene.tunnel_items = {second, first};
  const auto after = rows_of(scene);
  EXPECT_EQ(after[0].c, before[1].c);
  EXPECT_EQ(after[0].a[1], before[0].a[1]);
  EXPECT_EQ(after[1].a[1], before[1].a[1]);
}

TEST(CineFixedRows, FloorAndFlyersRowsByteForByte) {
  CineScene scene = scene_with_palette();
  scene.flyers_rigs.resize(2);
  const auto rows = rows_of(scene);
  ASSERT_EQ(rows.size(), 3u);
  ElemU floor;
  ElemU flyers;
  // The expected rows start from zeroed members, so the identity matrix and the lanes below are
  // all that may differ from zero.
  for (int i = 0; i < 4; ++i) floor.m.c[i][i] = flyers.m.c[i][i] = 1.0f;
  floor.a = {7, 0, 400, 0};
  floor.c = flyers.c = {1, 1, 1, 0};
  floor.e = {0.5f, 1, 0, 0};
  flyers.e = {1, 0, 1, 0};
  // Comparing bytes is stricter than comparing values: it covers every lane, and even tells -0
  // from 0.
  EXPECT_EQ(std::memcmp(&rows[0], &floor, sizeof(ElemU)), 0);
  EXPECT_EQ(std::memcmp(&rows[1], &flyers, sizeof(ElemU)), 0);
  // A second rig adds a second row identical to the first; nothing in the row says which rig it
  // belongs to.
  EXPECT_EQ(std::memcmp(&rows[2], &flyers, sizeof(ElemU)), 0);
}

TEST(CineModelRows, ItemsWithoutAFaceLookGetTheNeutralRow) {
  CineScene scene = scene_with_palette({{0.2f, 0.4f, 0.6f}});
  prep::ModelItem white = plain_item();
  std::get<core::scene::Model>(white.source).glow = 0.5f;
  prep::ModelItem tinted = plain_item(0);
  // With a fade of 0 the window opens at once at 10, so at 5 s this item is fully hidden.
  std::get<core::scene::Model>(tinted.source).window = core::visuals::Window{.start = 10, .end = 20, .fade = 0};
  prep::ModelItem field;
  field.source = prep::FieldSource{core::scene::Field{.color = 0, .glow = 2.0f}, 4};
  field.draw_kind = prep::DrawKind::MeshField;
  scene.model_items = {white, tinted, field};
  const auto rows = rows_of(scene, music_at(5.0f));
  struct Want {
    Vec4 c, e;
  };
  // `c` holds the colour and the glow, white when no colour is given. In `e` the third lane is how
  // much of the item shows and the fourth is 1 when it has a palette colour.
  const std::vector<Want> wants{{{1, 1, 1, 0.5f}, {1, 1, 1, 0}},
                                {{0.2f, 0.4f, 0.6f, 0}, {1, 1, 0, 1}},  // outside its window
                                {{0.2f, 0.4f, 0.6f, 2.0f}, {1, 1, 1, 1}}};
  for (std::size_t i = 0; i < wants.size(); ++i) {
    const ElemU& row = rows[i];
    // The lanes from here on are equal for all three items. The hidden one keeps its row too, so
    // the rows after it do not shift.
    EXPECT_EQ(row.a, (Vec4{8, 0, 0, 0})) << i;
    EXPECT_EQ(row.c, wants[i].c) << i;
    EXPECT_EQ(row.d, (Vec4{0, 0, 0, 1})) << i;
    EXPECT_EQ(row.e, wants[i].e) << i;
    EXPECT_EQ(row.dh, (Vec4{1, 0.3f, 0.18f, 0.6f})) << i;
    EXPECT_EQ(row.dk, (Vec4{0, 22, 0, 0})) << i;
    EXPECT_EQ(row.dt, (Vec4{0.4f, 0.35f, 0, 0})) << i;
    EXPECT_EQ(row.dx, (Vec4{-1, 1, 0, 0.1f})) << i;
    // The item outside its window keeps its size in this matrix; it is hidden by `e[2]` alone.
    EXPECT_EQ(row.m.c[0][0], 1.0f) << i;
    EXPECT_EQ(row.b, Vec4{}) << i;
    EXPECT_EQ(row.l, Vec4{}) << i;
  }
}

TEST(CineModelRows, AFaceModelFadesWithTheFaceDimShare) {
  CineScene scene = scene_with_palette();
  prep::ModelItem face = plain_item();
  std::get<core::scene::Model>(face.source).face = core::scene::FaceLook{};
  scene.model_items = {face, plain_item()};
  scene.face_dim = 0.25f;
  const auto rows = rows_of(scene);
  // The model with a face look shows 1 - 0.25; the one without ignores the dim.
  EXPECT_EQ(rows[0].e[2], 0.75f);
  EXPECT_EQ(rows[1].e[2], 1.0f);
}

// The director's show value of an item's scene element (a backdrop set's
// share) fades it on top of its window and the face dim; an item of no
// element, or of one past the list, shows in full.
TEST(CineModelRows, AnItemFadesWithItsElementsShowValue) {
  struct Case {
    const char* name;
    std::optional<std::size_t> element;
    bool face;
    float want;
  } const cases[] = {
      {"a member of a set at its share", 1, false, 0.25f},
      {"a member of a set the director does not show", 2, false, 0.0f},
      {"an element outside every set", 0, false, 1.0f},
      {"a face in a set, also dimmed", 1, true, 0.25f * 0.5f},
      {"no element", std::nullopt, false, 1.0f},
      {"an element past the list", 7, false, 1.0f},
      {"a value above 1 held at 1", 3, false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so no case sees the item or the values of the one before.
    CineScene scene = scene_with_palette();
    prep::ModelItem item = plain_item();
    item.element = c.element;
    if (c.face) std::get<core::scene::Model>(item.source).face = core::scene::FaceLook{};
    scene.model_items = {item};
    scene.face_dim = 0.5f;
    // The item's `element` is an index into this list, so 1 picks 0.25 and 3 picks the value that
    // must be held at 1. Index 7 is past the four entries and must not be read. For the face the
    // shares multiply: 0.25 * (1 - 0.5) = 0.125.
    scene.show_values = {1.0f, 0.25f, 0.0f, 3.0f};
    EXPECT_FLOAT_EQ(rows_of(scene).at(0).e[2], c.want);
  }
  CineScene windowed = scene_with_palette();
  prep::ModelItem item = plain_item();
  item.element = 0;
  std::get<core::scene::Model>(item.source).window = core::visuals::Window{.start = 10, .end = 20, .fade = 0};
  windowed.model_items = {item};
  // Half a share tells a product from a plain on and off: inside the window 1 * 0.5, outside it 0
  // * 0.5.
  windowed.show_values = {0.5f};
  EXPECT_EQ(rows_of(windowed, music_at(15.0f)).at(0).e[2], 0.5f) << "inside its window, at the set's share";
  EXPECT_EQ(rows_of(windowed, music_at(25.0f)).at(0).e[2], 0.0f) << "outside its window";
}

TEST(CineRunwayDrive, IsWorkedOutOncePerFrameWhileTheSceneHasARunway) {
  // One scene goes through three frames on purpose, because the drive is stored in it and could
  // outlast the runway it came from.
  CineScene scene = scene_with_palette();
  MusicFrame music = music_at(0.0f);
  music.bass = 0.6f;
  rows_of(scene, music);
  EXPECT_FALSE(scene.runway_drive);
  scene.runway = core::runway::Runway{};
  rows_of(scene, music);
  // The drive is optional, and reading `low` from an empty one would be undefined, so the test
  // stops here if it is missing.
  ASSERT_TRUE(scene.runway_drive);
  EXPECT_FLOAT_EQ(scene.runway_drive->low, 0.6f);
  // Without a runway the next frame has to clear the stored drive, not merely leave it unwritten.
  scene.runway.reset();
  rows_of(scene, music);
  EXPECT_FALSE(scene.runway_drive) << "no drive is left from an earlier frame";
}

TEST(CineClassFilters, SplitTheDrawsByClassByte) {
  CineScene scene;
  scene.draw_classes = {0, 1, 2, 3};
  struct Case {
    std::size_t draw;
    bool front, back_split;
  };
  // Classes 1 and 2 go to the front, 0 and 3 to the back. Draw 4 has no class byte and counts as
  // back. When the draws are split, each one passes exactly one of the two filters, so none is
  // drawn twice or left out.
  const std::vector<Case> cases{{0, false, true}, {1, true, false}, {2, true, false}, {3, false, true}, {4, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(prep::front_class_filter(scene, c.draw), c.front) << c.draw;
    EXPECT_EQ(prep::back_class_filter(scene, true, c.draw), c.back_split) << c.draw;
    // Without the split the back filter lets every draw through, front classes included.
    EXPECT_TRUE(prep::back_class_filter(scene, false, c.draw)) << c.draw;
  }
}

}  // namespace
