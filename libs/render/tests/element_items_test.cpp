// The items of model, field and flyers elements, built through the element
// build from scene documents and loaded-entry records: wire cages and their
// ranges, laser roots, bursts, the scene-wide folds, gear and element rigs,
// piece words, mesh fields and flyers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/splitmix.hpp"
#include "element_scenes.hpp"
#include "render/detail/cine/elements/build.hpp"
#include "small_values.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace prep = render::cine::prep;
namespace el = render::cine::elements;
using element_scenes::scene_of;
using render::wire::WireInst;
using render::wire::WireKind;

using render_test::kRingsAndSparks;
// Each test here turns a JSON list of scene elements and hand-made loaded entries into a
// CineScene, then checks the lists and index ranges in it. Entries pair with elements by position,
// so an element that loads no model takes an empty entry. The scenes use seed 7, which the
// expected hashes below start from. Cage files are written to the fixture's temporary folder
// before the build reads them, and the wire list is expected in the order cages, laser roots,
// bursts.
constexpr std::uint64_t kHeadSlot = 5;

// The kind of a wire instance is kept as a float in b[3], so the enum is cast to float before the
// values are compared.
std::size_t count_kind(const std::vector<WireInst>& list, WireKind kind) {
  return static_cast<std::size_t>(std::ranges::count(list, static_cast<float>(kind), [](const WireInst& w) { return w.b[3]; }));
}

// A loaded gear piece with laser emitters at `origins`.
render::LoadedGearPiece visor(const std::vector<std::array<float, 3>>& origins, std::size_t slot) {
  // Origins and directions are set by hand, so no gear file has to be read. An empty list gives a
  // piece that fires no lasers but still draws.
  auto meta = std::make_shared<render::gear::PieceMeta>();
  for (const auto& origin : origins) {
    render::gear::PartMeta part;
    part.laser = true;
    part.laser_origin = origin;
    // The direction comes back as the first three values of na in the laser roots made from this
    // emitter.
    part.laser_dir = {0, 0, 1};
    meta->parts.push_back(part);
  }
  // The slot given by the caller is expected as the first value of the piece word, which is how
  // the tests tell pieces apart.
  return {"visor", {"eyes"}, {}, meta, slot};
}

// An element piece of `kind` whose sub-meshes carry `names`.
std::pair<render::LoadedGearPiece, el::ElementInfo> element_piece(el::Kind kind, std::vector<std::string> names,
                                                                  std::size_t slot) {
  // Only the node names matter here. Four names link_0 to link_3 on a chain are expected to count
  // as four links, while a floating piece counts as one whatever its sub-meshes are.
  auto meta = std::make_shared<render::gear::PieceMeta>();
  for (const std::string& name : names) {
    render::gear::PartMeta part;
    part.node_name = name;
    meta->parts.push_back(part);
  }
  el::ElementInfo info;
  info.kind = kind;
  return {{"piece", {}, {}, meta, slot}, info};
}

// The temporary folder and the surface caches are made anew for each test, while builds within one
// test share both. A cage written in the middle of a test is therefore visible to the later builds
// of that test.
class ElementItems : public testing::Test {
 protected:
  void SetUp() override {
    // One triangle keeps the counts easy to work out: three edges, so every segment count below is
    // three times the segments per edge.
    cage("cage.obj", "v -1 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before any build opens the file. Writing to a name again replaces its content.
  void cage(const std::string& name, const std::string& text) { std::ofstream(assets.path() / name) << text; }

  // The loaded entry of a head model: one part, unit placement.
  static render::CineModelEntry head() {
    render::CineModelEntry entry;
    // The slot is set by hand because nothing is loaded here; the build takes the entry as already
    // loaded.
    entry.model_slot = kHeadSlot;
    entry.parts.resize(1);
    return entry;
  }

  // Returns the error instead of failing the test, for the cases that expect one. The 1.0f is the
  // count scale that the field test varies.
  std::expected<prep::CineScene, std::string> build(std::string_view elements, render::CineModelEntries entries) {
    return render::cine::elements::build_elements(scene_of(elements, 7), assets.path(), entries, 1.0f, surfaces, {});
  }
  // A failed build is recorded without stopping the test, and an empty scene comes back. Callers
  // must therefore assert on a list's size before they index it.
  prep::CineScene built(std::string_view elements, render::CineModelEntries entries) {
    auto scene = build(elements, std::move(entries));
    EXPECT_TRUE(scene) << scene.error();
    return scene ? std::move(*scene) : prep::CineScene{};
  }
  // A scene of face models with `faces` (each a face look's keys), each with a head entry.
  prep::CineScene faces(const std::vector<std::string>& looks) {
    std::string elements;
    for (const std::string& look : looks)
      elements += (elements.empty() ? "" : ", ") + std::string(R"({"type": "model", "src": "head.glb", "face": {)") +
                  look + "}}";
    // The looks and the entries must be equally many, since each model element takes the entry at
    // its own index.
    return built(elements, render::CineModelEntries(looks.size(), head()));
  }

  test_support::TempDir assets;
  render::cine::elements::SurfaceCaches surfaces;
};

// Lasers alone leave the wire list empty, because the rays and their roots hang on a cage. The
// face still becomes a model item, and both ends of the ranges stay at zero.
TEST_F(ElementItems, ACagedFaceFillsTheWireListAndItsRanges) {
  const prep::CineScene plain = faces({R"("lasers": 1)"});
  EXPECT_TRUE(plain.wire_list.empty()) << "no cage, no wire";
  EXPECT_TRUE(plain.laser_roots.empty());
  ASSERT_EQ(plain.model_items.size(), 1u);
  EXPECT_EQ(plain.wire_ranges, (std::array<std::uint32_t, 2>{0, 0}));

  // The segments per edge are held between 1 and 16: 0 gives 1 x 3 = 3, 40 gives 16 x 3 = 48, and
  // 2 gives 2 x 3 = 6. The negative snap in the last row must not change the count.
  const struct {
    const char* look;
    std::size_t segments;  // of the triangle's three edges
  } segments[] = {{R"("wire": "cage.obj", "wire_segments": 0)", 3},
                  {R"("wire": "cage.obj", "wire_segments": 40)", 48},
                  {R"("wire": "cage.obj", "wire_segments": 2, "wire_snap": -1)", 6}};
  for (const auto& c : segments) {
    SCOPED_TRACE(c.look);
    const prep::CineScene scene = faces({c.look});
    EXPECT_EQ(count_kind(scene.wire_list, WireKind::Segment), c.segments);
    EXPECT_EQ(scene.wire_heads.size(), 1u);
  }

  // A 53-sided polygon in 2 segments: 106 segments, 53 dots and 53 rays, with the rings and sparks 500.
  std::string polygon;
  std::string face = "f";
  // 53 steps of 0.1185 radians come to about 6.28, nearly a full turn, so the points lie around a
  // circle without two of them meeting.
  for (int i = 0; i < 53; ++i) {
    polygon += "v " + std::to_string(std::cos(i * 0.1185)) + " " + std::to_string(std::sin(i * 0.1185)) + " 0\n";
    // Vertex numbers in an OBJ face start at 1, not 0.
    face += " " + std::to_string(i + 1);
  }
  cage("ring.obj", polygon + face + "\n");
  const prep::CineScene lasers = faces({R"("wire": "ring.obj", "wire_segments": 2, "lasers": 0.5)"});
  // The first value is where the cages end and the laser roots begin, the second where the roots
  // end. The polygon gives 106 + 53 + 53 = 212 instances, the rings and sparks fill the cage part
  // up to 500, and eight face roots end at 508.
  EXPECT_EQ(lasers.wire_ranges, (std::array<std::uint32_t, 2>{500, 508}));
  ASSERT_EQ(lasers.wire_list.size(), 508u);
  for (std::size_t i = 0; i < 8; ++i) {
    const WireInst& root = lasers.wire_list[500 + i];
    EXPECT_EQ(root.b, (std::array<float, 4>{0, 0, 0, 6}));
    // The eight roots are four pairs. The second value alternates between the two of a pair and
    // the last one counts the pairs, so root 5 carries 1 and 2.
    EXPECT_EQ(root.s, (std::array<float, 4>{0, static_cast<float>(i % 2), 0, static_cast<float>(i / 2)}));
  }
  ASSERT_EQ(lasers.laser_roots.size(), 1u);
  EXPECT_EQ(lasers.laser_roots[0].model, 0u);
  EXPECT_FALSE(lasers.laser_roots[0].roots.empty());
}

// The burst limit is on the instances made, whatever count the face asks for. The cage must have
// enough dots, or the list would stay short of the limit for another reason and the test would
// prove nothing.
TEST_F(ElementItems, BurstsAreCutTo8192AndRunLast) {
  // A ball of 80 x 80 vertices, enough side and back dots for 10,000 bursts.
  std::string text;
  constexpr int kSide = 80;
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) {
      // The half step keeps the first and last rows off the poles, where all 80 vertices of a row
      // would fall on one point.
      const double up = 3.14159 * (r + 0.5) / kSide, round = 6.28318 * c / kSide;
      text += "v " + std::to_string(std::sin(up) * std::cos(round)) + " " + std::to_string(std::cos(up)) + " " +
              std::to_string(std::sin(up) * std::sin(round)) + "\n";
    }
  }
  // The last row has no row below it, so it starts no triangles. The column after the last wraps
  // to the first and closes the ball: row 0, column 79 gives the face 80 1 160.
  for (int r = 0; r + 1 < kSide; ++r)
    for (int c = 0; c < kSide; ++c)
      text += "f " + std::to_string(r * kSide + c + 1) + " " + std::to_string(r * kSide + (c + 1) % kSide + 1) + " " +
              std::to_string((r + 1) * kSide + c + 1) + "\n";
  cage("ball.obj", text);
  const prep::CineScene scene = faces({R"("wire": "ball.obj", "bursts": 1, "burst_count": 10000, "lasers": 1)"});
  EXPECT_EQ(count_kind(scene.wire_list, WireKind::Burst), 8192u);
  // The bursts have no range of their own: they run from the end of the laser roots to the end of
  // the list.
  EXPECT_EQ(scene.wire_list.size(), scene.wire_ranges[1] + 8192u);
  EXPECT_EQ(scene.wire_ranges[1], scene.wire_ranges[0] + 8);
  // Counting the tail alone shows that the bursts lie together after the roots. The count over the
  // whole list would also hold if they were mixed in with the cages.
  EXPECT_EQ(count_kind(std::vector<WireInst>(scene.wire_list.begin() + scene.wire_ranges[1], scene.wire_list.end()),
                       WireKind::Burst),
            8192u);
}

// Two values of the scene are folded from all its faces, and a face without a cage has no say in
// either. The radius is the largest among caged faces with inner light, and wire depth stays on
// until one caged face turns it off.
TEST_F(ElementItems, InnerRadiusAndWireDepthFoldOverCagedFaces) {
  // Radii are held between 1 and 64, so 100 gives 64 and a lone 0.5 gives 1. Without inner light
  // the radius is 0. In the third case the 100 belongs to an uncaged face and is passed over, and
  // in the fourth an uncaged face cannot switch the depth off.
  const struct {
    std::vector<std::string> looks;
    float radius;
    bool depth;
  } cases[] = {
      {{R"("wire": "cage.obj", "inner_light": 1, "inner_radius": 0.5)",
        R"("wire": "cage.obj", "inner_light": 1, "inner_radius": 100)"},
       64.0f,
       true},
      {{R"("wire": "cage.obj", "inner_radius": 0.5)", R"("wire": "cage.obj", "inner_radius": 100)"}, 0.0f, true},
      {{R"("wire": "cage.obj", "inner_light": 1, "inner_radius": 0.5)", R"("inner_light": 1, "inner_radius": 100)"},
       1.0f,
       true},
      {{R"("inner_light": 1, "wire_depth": false)"}, 0.0f, true},
      {{R"("wire": "cage.obj", "wire_depth": false)", R"("wire": "cage.obj")"}, 0.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.looks[0]);
    const prep::CineScene scene = faces(c.looks);
    EXPECT_EQ(scene.inner_radius, c.radius);
    EXPECT_EQ(scene.wire_depth, c.depth);
  }
}

// Worlds take rows ahead of the models, so a wire instance must be moved up by the number of
// worlds to find its model's row.
TEST_F(ElementItems, WireRowsRiseByTheWorldsBeforeThem) {
  const std::string elements = R"({"type": "world", "kind": "terrain", "detail": 0},)"
                               R"( {"type": "world", "kind": "ribbons", "detail": 0},)"
                               R"( {"type": "model", "src": "a.glb"},)"
                               R"( {"type": "model", "src": "head.glb", "face": {"wire": "cage.obj", "lasers": 1}})";
  // The two worlds load no model, so their entries are empty, but they must be there to keep the
  // later entries in step.
  const prep::CineScene scene = built(elements, {std::nullopt, std::nullopt, head(), head()});
  ASSERT_EQ(scene.worlds.size(), 2u);
  // The loop below would pass without checking anything if the list were empty.
  ASSERT_FALSE(scene.wire_list.empty());
  for (const WireInst& w : scene.wire_list) EXPECT_EQ(w.a[3], 1.0f + 2.0f) << "model row 1 after two worlds";
  ASSERT_EQ(scene.wire_heads.size(), 1u);
  // The wire head keeps the plain model index 1; the offset of two goes into the wire instances
  // alone.
  EXPECT_EQ(scene.wire_heads[0].model, 1u);
}

// Each laser emitter of a gear piece adds four roots after the eight of the face. They must follow
// emitter order, since the seed, side and origin are looked up by position here.
TEST_F(ElementItems, GearRigsGiveLaserRootsWithSpreadPairSeeds) {
  render::CineModelEntry entry = head();
  entry.placement = {0, 0, 0, 2};
  // The three emitters lie at x 0.5, -0.5 and 0, to cover both sides and the middle.
  entry.face_gear = {visor({{0.5f, 0, 0}, {-0.5f, 1, 0}, {0, 2, 0}}, 11)};
  const std::string look = R"({"type": "model", "src": "head.glb", "face": {"wire": "cage.obj", "lasers": 1,)"
                           R"( "gear": {"manifest": "gear.json", "seed": 3, "hover": 0.5}}})";
  const prep::CineScene scene = built(look, {entry});
  ASSERT_EQ(scene.gear_rigs.size(), 1u);
  const auto& rig = scene.gear_rigs[0];
  EXPECT_EQ(rig.names, std::vector<std::string>{"visor"});
  // The hover of 0.5 over the placement scale of 2 gives 0.25.
  EXPECT_EQ(rig.hover_scale, 0.25f);
  EXPECT_EQ(rig.element, 0u);
  // The scene seed and the gear's own seed both enter the hash, so a change to either one gives
  // the rig another seed.
  EXPECT_EQ(rig.seed, core::keyed_hash(7 ^ 0x6EA56EA5, 3));
  EXPECT_FALSE(rig.plan) << "no effect director";

  const std::uint32_t first = scene.wire_ranges[0] + 8;
  ASSERT_EQ(scene.wire_ranges[1], first + 12);
  // The seeds step by 7919 from one emitter to the next: 40503, 48422, 56341. Divided by 65536
  // they stay below 1.
  const float seeds[] = {40503 / 65536.0f, 48422 / 65536.0f, 56341 / 65536.0f};
  // The side is the sign of the emitter's x, and an x of exactly 0 counts as positive.
  const float sides[] = {1.0f, -1.0f, 1.0f};
  for (std::uint32_t source = 0; source < 3; ++source) {
    for (std::uint32_t slot = 0; slot < 4; ++slot) {
      // The four slots of one emitter lie together, so emitter 1 with slot 2 is found at first +
      // 6.
      const WireInst& root = scene.wire_list[first + source * 4 + slot];
      EXPECT_EQ(root.s, (std::array<float, 4>{seeds[source], sides[source], 5, static_cast<float>(slot)}));
      EXPECT_EQ(root.b[3], 6.0f);
      EXPECT_EQ(root.na, (std::array<float, 4>{0, 0, 1, 0}));
      EXPECT_EQ(root.nb, (std::array<float, 4>{0, 0, 0, 0}));
    }
  }
  // This is the first root of the second emitter. Its origin is stored as given, without the
  // placement scale of 2, and the last value is row 0, as no world comes before the only model.
  EXPECT_EQ(scene.wire_list[first + 4].a, (std::array<float, 4>{-0.5f, 1, 0, 0}));
  ASSERT_EQ(scene.piece_words.size(), 1u);
  // The last two values are the serial and the repeat count: the first piece has serial 0 and is
  // drawn once.
  EXPECT_EQ(scene.piece_words[0], (render::cine::elements::pose::PieceWord{11, 0, -1, 0, 1}));

  // The same entry without a cage keeps its gear rig and loses only the lasers.
  const prep::CineScene uncaged = built(
      R"({"type": "model", "src": "head.glb", "face": {"lasers": 1, "gear": {"manifest": "gear.json"}}})", {entry});
  EXPECT_EQ(uncaged.gear_rigs.size(), 1u);
  EXPECT_TRUE(uncaged.wire_list.empty()) << "gear laser roots need a cage";

  const prep::CineScene planned = built(R"({"type": "model", "src": "head.glb", "face": {"gear": {"manifest": "g"},)"
                                        R"( "fx_director": {"enabled": true}}})",
                                        {entry});
  ASSERT_EQ(planned.gear_rigs.size(), 1u);
  EXPECT_TRUE(planned.gear_rigs[0].plan);
}

// Gear pieces come before element pieces in the words, and the serials count on across both. The
// chain is the only piece drawn more than once here.
TEST_F(ElementItems, ElementRigsAndPieceWordsFollowTheParts) {
  render::CineModelEntry entry = head();
  entry.face_gear = {visor({}, 20)};
  entry.pieces = {element_piece(el::Kind::Floating, {"a", "b"}, 30),
                  element_piece(el::Kind::Chain, {"link_0", "link_1", "link_2", "link_3"}, 31)};
  const std::string look = R"({"type": "model", "src": "head.glb", "face": {"gear": {"manifest": "g"},)"
                           R"( "elements": {"manifests": [], "chains": {"links": 10}}}})";
  const prep::CineScene scene = built(look, {entry});
  ASSERT_EQ(scene.element_rigs.size(), 1u);
  EXPECT_EQ(scene.element_rigs[0].owner, 0u);
  // A chain's links are its link sub-meshes, four here. The repeat count follows from them: 10
  // links wanted over 4 in a piece is 2.5, rounded up to 3.
  EXPECT_EQ(scene.element_rigs[0].links, (std::vector<std::uint32_t>{1, 4}));
  using render::cine::elements::pose::PieceWord;
  // The gear piece, then the element parts; the chain repeats ceil(10 / 4) times.
  EXPECT_EQ(scene.piece_words, (std::vector<PieceWord>{{20, 0, -1, 0, 1}, {30, 0, -1, 1, 1}, {31, 0, -1, 2, 3}}));
  // All three words belong to the model, so the model part of the list is the whole list.
  EXPECT_EQ(scene.model_piece_words, 3u);
}

// A count above zero keeps at least one copy however small the scale, while a count of zero stays
// empty. So 1 x 0.1 gives 1, 5 x 0.5 = 2.5 gives 3, and 4 x 2 gives 8.
TEST_F(ElementItems, FieldsDrawTheirScaledCountOfSeededCopies) {
  const struct {
    const char* field;
    float scale;
    std::uint32_t copies;
  } cases[] = {{R"("count": 1)", 0.1f, 1}, {R"("count": 0)", 1.0f, 0}, {R"("count": 5)", 0.5f, 3},
               {R"("count": 4)", 2.0f, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    auto scene = render::cine::elements::build_elements(
        scene_of(std::string(R"({"type": "field", "mesh": "a.glb", "layout": "ring", "radius": 1, "size": 1, )") + c.field + "}", 7), assets.path(), {head()},
        c.scale, surfaces, {});
    ASSERT_TRUE(scene) << scene.error();
    ASSERT_EQ(scene->model_items.size(), 1u);
    const auto& field = std::get<prep::FieldSource>(scene->model_items[0].source);
    EXPECT_EQ(field.copies, c.copies);
    ASSERT_EQ(field.samples.size(), c.copies);
    // A field has its entry in the skin maps too, which keeps that list in step with the model
    // items.
    EXPECT_EQ(scene->skin_maps.size(), 1u);
    // The expected samples are drawn again from a state keyed by the scene seed, so the copies
    // must be the same on every build.
    std::uint64_t state = core::keyed_hash(7, 0);
    EXPECT_EQ(field.samples, render::frame::collect_element_parts(state, c.copies));
  }
}

// The flyers come first in the scene, yet their piece words must come after those of the model.
// The count of model words then marks where the flyers' words begin.
TEST_F(ElementItems, FlyersWithPiecesGetARigAndTheLastWords) {
  render::CineModelEntry flyer;
  flyer.pieces = {element_piece(el::Kind::Floating, {"wing"}, 40), element_piece(el::Kind::Floating, {"tail"}, 41)};
  render::CineModelEntry head_entry = head();
  head_entry.face_gear = {visor({}, 20)};
  const std::string elements = R"({"type": "flyers", "elements": {"manifests": []}},)"
                               R"( {"type": "flyers", "elements": {"manifests": []}},)"
                               R"( {"type": "model", "src": "head.glb", "face": {"gear": {"manifest": "g"}}})";
  // The second flyers has an entry without pieces, which is valid and gives no rig and no words.
  const prep::CineScene scene = built(elements, {flyer, render::CineModelEntry{}, head_entry});
  ASSERT_EQ(scene.flyers_rigs.size(), 1u) << "the second flyers has no piece";
  const auto& rig = scene.flyers_rigs[0];
  EXPECT_EQ(rig.element, 0u);
  // No model owns these pieces, so the owner is empty.
  EXPECT_FALSE(rig.rig.owner);
  EXPECT_EQ(rig.rig.seed, core::keyed_hash((7 ^ 0 ^ 0xF1F1E125) ^ 0xE1E3E1E3, 0));
  // The phase is drawn from the rig's own seed, so it does not depend on how many other rigs are
  // built.
  EXPECT_EQ(rig.phase, core::unit_float(core::splitmix64(rig.rig.seed ^ 0x0074538100000000)));
  // NaN marks that no beat has been seen yet. It compares unequal even to itself, so isnan is
  // needed here.
  EXPECT_TRUE(std::isnan(rig.last_beat));
  EXPECT_EQ(rig.clock, 0.0);
  EXPECT_EQ(rig.level, 0.0f);
  using render::cine::elements::pose::PieceWord;
  EXPECT_EQ(scene.piece_words, (std::vector<PieceWord>{{20, 0, -1, 0, 1}, {40, 0, -1, 1, 1}, {41, 0, -1, 2, 1}}));
  EXPECT_EQ(scene.model_piece_words, 1u);
}

// The three models differ in one thing each: the first has eyes in use, the second has them
// switched off, and the third has no face at all.
TEST_F(ElementItems, ModelItemsCarryTheirSettingsEyesAndSkinMaps) {
  const std::string fit = R"({"iris": [0, 0, 0], "iris_radius": 1, "inner": [0, 0], "outer": [1, 0], "lids": [0, 1],)"
                          R"( "color": [1, 1, 1]})";
  const std::string eyes = R"("left": )" + fit + R"(, "right": )" + fit;
  const std::string elements =
      R"({"type": "model", "src": "head.glb", "face": {"eyes": {)" + eyes +
      R"(}}, "skin": {"normal": "n.png", "ao": "../ao.png"}},)"
      R"( {"type": "model", "src": "b.glb", "face": {"eyes": {"enabled": false, )" + eyes + R"(}}},)"
      R"( {"type": "model", "src": "c.glb", "skin": {"ao": "/etc/ao.png"}})";
  render::CineModelEntry placed = head();
  // The first three values are the centre and the fourth is the scale.
  placed.placement = {1, 2, 3, 4};
  const prep::CineScene scene = built(elements, {placed, head(), head()});
  ASSERT_EQ(scene.model_items.size(), 3u);
  // Only item 0 is listed: eye data that is present but disabled does not count.
  EXPECT_EQ(scene.eye_faces, std::vector<std::size_t>{0});
  EXPECT_EQ(scene.model_items[0].centre, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(scene.model_items[0].scale, 4.0f);
  EXPECT_EQ(scene.model_items[0].model()->src, "head.glb");
  EXPECT_TRUE(scene.model_items[0].eyes);
  EXPECT_EQ(scene.model_items[0].source_index, 0u);
  EXPECT_EQ(scene.model_items[2].source_index, 2u);
  // There is one entry for each model item, also for the model with no skin, so both lists can be
  // read with one index.
  ASSERT_EQ(scene.skin_maps.size(), 3u);
  EXPECT_EQ(scene.skin_maps[0], (prep::SkinMaps{assets.path() / "n.png", std::nullopt})) << "a map outside is absent";
  EXPECT_EQ(scene.skin_maps[1], prep::SkinMaps{});
  // An absolute path outside the assets folder is dropped like a relative one. The build still
  // succeeds, unlike with a cage outside it.
  EXPECT_EQ(scene.skin_maps[2], prep::SkinMaps{});
  EXPECT_EQ(scene.model_draws.size(), 3u);
}

// Every item knows the scene element it is made from (the director's show
// values are kept by element), a runway's piece too, whose source index
// names its piece instead.
TEST_F(ElementItems, EachItemKnowsItsSceneElement) {
  const prep::CineScene scene =
      built(R"({"type": "fog"}, {"type": "runway", "pieces": [{"src": "a.glb"}]},)"
            R"( {"type": "model", "src": "a.glb"}, {"type": "field", "mesh": "a.glb", "layout": "ring", "radius": 1, "size": 1, "count": 2},)"
            R"( {"type": "model", "src": "b.glb"})",
            {std::nullopt, std::nullopt, head(), head(), head()});
  ASSERT_EQ(scene.model_items.size(), 3u);
  EXPECT_TRUE(scene.model_items[0].runway_piece());
  EXPECT_EQ(scene.model_items[0].source_index, 0u) << "the runway's first piece";
  const std::optional<std::size_t> elements[] = {2, 3, 4};
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(scene.model_items[i].element, elements[i]) << i;
}

// A cage is required once a face names it, so a failure ends the whole build and no scene comes
// back.
TEST_F(ElementItems, ACageThatCannotBeBuiltFailsTheBuild) {
  const struct {
    const char* look;
    // The text is put together from the temporary folder at run time, so it has to own its
    // characters.
    std::string error;
  } cases[] = {
      {R"("wire": "missing.obj")", (assets.path() / "missing.obj").string() + ": No such file or directory"},
      {R"("wire": "../cage.obj")", (assets.path() / "../cage.obj").string() + ": No such file or directory"},
      {R"("wire": "/etc/passwd")", "/etc/passwd: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.look);
    // The plain build is called here, since the other helper would record the expected error as a
    // test failure.
    auto scene = build(std::string(R"({"type": "model", "src": "head.glb", "face": {)") + c.look + "}}", {head()});
    ASSERT_FALSE(scene);
    EXPECT_EQ(scene.error(), c.error);
  }
  // The cage itself is fine here. The model source lies outside the assets folder, and the error
  // names that source.
  auto outside = build(R"({"type": "model", "src": "../head.glb", "face": {"wire": "cage.obj"}})", {head()});
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error(), (assets.path() / "../head.glb").string() + ": No such file or directory");
}

}  // namespace
