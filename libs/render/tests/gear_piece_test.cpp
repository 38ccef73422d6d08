// Gear piece files read into meshes with their piece records, the caps of a
// set, the behaviour overrides of a manifest, and the element pieces a set
// of manifests yields; no GPU.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "json/parse.hpp"
#include "piece_files.hpp"
#include "render/detail/face_gear.hpp"
#include "render/detail/gear/piece_mesh.hpp"
#include "render/detail/preload.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace gear = render::gear;
using render::cine::elements::Kind;

// Both caps are inclusive: 4 + 6 = 10 triangles pass a cap of 10 and fail a cap of 9. An empty
// list passes even when both caps are 0.
TEST(GearCaps, ACapIsReachedNotPassed) {
  struct Row {
    std::uint32_t max_tris, max_tex;
    std::vector<gear::CapEntry> list;
    std::string error;  // empty: passes
  };
  const std::vector<Row> rows{
      {10, 512, {{"visor", 4, 512}, {"crown", 6, 256}}, ""},
      {10, 512, {{"visor", 4, 513}, {"crown", 6, 256}},
       "face gear: piece visor has a 513 px texture, over the cap of 512 px"},
      {9, 512, {{"visor", 4, 512}, {"crown", 6, 256}},
       "face gear: 10 triangles over the cap of 9; list fewer pieces or raise max_tris"},
      // The texture of a later piece is found before the sum of all.
      {1, 0, {{"visor", 4, 0}, {"crown", 6, 1}}, "face gear: piece crown has a 1 px texture, over the cap of 0 px"},
      // Triangle counts add up past 32 bits.
      {4'294'967'295u, 0, {{"a", 4'294'967'295u, 0}, {"b", 1, 0}},
       "face gear: 4294967296 triangles over the cap of 4294967295; list fewer pieces or raise max_tris"},
      {0, 0, {}, ""},
  };
  for (const Row& row : rows) {
    // In the row with the largest counts, a 32-bit sum would wrap from 4294967295 + 1 to 0 and
    // slip under the cap.
    const auto checked = gear::check_gear_caps("face gear", row.max_tris, row.max_tex, row.list);
    EXPECT_EQ(checked ? "" : checked.error(), row.error);
  }
}

// googletest builds a new fixture object for each test, so each one starts with a temporary folder
// of its own.
class GearPieceFiles : public testing::Test {
 protected:
  fs::path write(const std::string& name, const std::string& text) {
    // Names may contain folders, such as "one/elements.json". The tests don't create these folders
    // themselves and rely on this call to do it.
    piece_files::write(dir.path() / name, text);
    return dir.path() / name;
  }
  test_support::TempDir dir;
};

TEST_F(GearPieceFiles, APieceReadsItsTrianglesMaterialsImagesAndPlacement) {
  const fs::path file = write("visor.gltf", piece_files::gltf({{"left"}, {"right"}}, piece_files::grey_png(8, 3)));
  auto mesh = gear::load_gear_piece_mesh(file, {{1, 0, 0}, 2.0f}, {});
  ASSERT_TRUE(mesh) << mesh.error();
  ASSERT_EQ(mesh->parts.size(), 2u);
  // Each node brings one triangle with three vertices, so the second part's vertices start at
  // index 3 of the shared list.
  EXPECT_EQ(mesh->parts[1].base_vertex, 3);
  EXPECT_EQ(mesh->parts[0].material.base_color, (std::array<float, 4>{0.2f, 0.4f, 0.6f, 1.0f}));
  EXPECT_FLOAT_EQ(mesh->parts[0].material.metallic, 0.7f);
  EXPECT_FLOAT_EQ(mesh->parts[0].material.roughness, 0.3f);
  // The texture is an index into mesh->images, not a count: 0 is the first image.
  EXPECT_EQ(mesh->parts[0].material.base_color_texture, 0u);
  ASSERT_EQ(mesh->images.size(), 1u);
  EXPECT_EQ(mesh->images[0].width, 8u);
  // Pixels are held as four bytes each, whatever the PNG stored: 8 x 3 x 4 = 96.
  EXPECT_EQ(mesh->images[0].rgba.size(), 8u * 3u * 4u);
  EXPECT_EQ(mesh->placement.scale, 2.0f);
  // The second node's triangle starts at x = 1, which the placement moves to 0.
  EXPECT_FLOAT_EQ(mesh->vertices[3].position[0], 0.0f);
  ASSERT_TRUE(mesh->pieces);
  EXPECT_EQ(mesh->pieces->triangles, 2u);
  // The larger side of the 8 x 3 image is the one that counts.
  EXPECT_EQ(mesh->pieces->max_texture, 8u);
  EXPECT_EQ(mesh->pieces->parts.size(), 2u);
}

TEST_F(GearPieceFiles, APieceWithoutTrianglesOrFileIsRefusedWithItsPath) {
  const fs::path empty = write("empty.gltf", piece_files::gltf({{"bare", "{}", false}}));
  auto mesh = gear::load_gear_piece_mesh(empty, {{0, 0, 0}, 1.0f}, {});
  ASSERT_FALSE(mesh);
  EXPECT_EQ(mesh.error(), empty.string() + ": no triangle meshes");
  const fs::path missing = dir.path() / "missing.glb";
  mesh = gear::load_gear_piece_mesh(missing, {{0, 0, 0}, 1.0f}, {});
  ASSERT_FALSE(mesh);
  EXPECT_TRUE(mesh.error().starts_with(missing.string() + ": ")) << mesh.error();
}

// The distinct (order, node) pairs are sorted, order first and node second, and a part's step is
// the rank of its node's first pair. For (2, 0), (1, 1), (2, 0) the sorted pairs are (1, 1) and
// (2, 0), which gives the steps 1, 0, 1.
TEST_F(GearPieceFiles, AssemblyStepsRankTheOrderAndNodePairs) {
  struct Row {
    std::vector<std::pair<std::int64_t, std::size_t>> parts;  // (assemble_order, node)
    std::vector<std::uint32_t> steps;
    std::uint32_t pairs;
  };
  const std::vector<Row> rows{
      {{{0, 0}, {0, 1}}, {0, 1}, 2},
      {{{5, 2}, {5, 2}}, {0, 0}, 1},            // equal pairs are one step
      {{{3, 1}, {1, 1}}, {0, 0}, 2},            // one node: its first pair decides
      {{{2, 0}, {1, 1}, {2, 0}}, {1, 0, 1}, 2},  // the lower order goes first
      {{{-4, 9}, {7, 3}}, {0, 1}, 2},
      {{}, {}, 0},
  };
  for (const Row& row : rows) {
    std::vector<gear::PartMeta> parts;
    for (auto [order, node] : row.parts) {
      parts.emplace_back();
      parts.back().assemble_order = order;
      parts.back().node_index = node;
    }
    // The result counts distinct pairs, not the steps in use: (3, 1) and (1, 1) give 2 although
    // both parts have step 0. The steps are written into the parts, so they are read after this
    // call.
    EXPECT_EQ(gear::assign_assembly_steps(parts), row.pairs);
    std::vector<std::uint32_t> steps;
    for (const auto& part : parts) steps.push_back(part.assemble_step);
    EXPECT_EQ(steps, row.steps);
  }
  // Through a file: the node extras give the order.
  const fs::path file = write(
      "steps.gltf", piece_files::gltf({{"a", R"({"assemble_order": 4})"}, {"b", R"({"assemble_order": 1})"}}));
  auto mesh = gear::load_gear_piece_mesh(file, {{0, 0, 0}, 1.0f}, {});
  ASSERT_TRUE(mesh) << mesh.error();
  EXPECT_EQ(mesh->pieces->steps, 2u);
  // The first node in the file has order 4 and the second has 1, so the second one goes first.
  EXPECT_EQ(mesh->pieces->parts[0].assemble_step, 1u);
  EXPECT_EQ(mesh->pieces->parts[1].assemble_step, 0u);
}

TEST_F(GearPieceFiles, BehaviourOverridesCopyTheRecordsTheyName) {
  const fs::path file = write("lamp.gltf", piece_files::gltf({{"bulb"}, {""}}));
  auto mesh = gear::load_gear_piece_mesh(file, {{0, 0, 0}, 1.0f}, {});
  ASSERT_TRUE(mesh) << mesh.error();
  const auto meta = mesh->pieces;
  // This compares pointers, not contents: with nothing to override, no copy is made.
  EXPECT_EQ(gear::apply_piece_behaviours(meta, {}, "lamp", {}), meta) << "an empty map keeps the shared records";

  const auto unmatched = gear::apply_piece_behaviours(meta, {{"nothing", *json::parse(R"({"sv_behaviour": "scan"})")}}, "lamp", {});
  EXPECT_NE(unmatched, meta) << "a map still yields a copy";
  // No record is called "nothing", so the copy must hold the same values as its source.
  EXPECT_EQ(unmatched->parts[0].surface, meta->parts[0].surface);
  EXPECT_EQ(unmatched->triangles, meta->triangles);

  // The first record is found by its node name, the second (no node name) by its mesh name.
  const auto changed = gear::apply_piece_behaviours(
      meta,
      {{"bulb", *json::parse(R"({"sv_behaviour": "flicker"})")}, {"shell", *json::parse(R"({"sv_behaviour": "scan"})")}},
      "lamp", {});
  EXPECT_EQ(changed->parts[0].surface.behaviour, render::gear::Behaviour::Flicker);
  EXPECT_EQ(changed->parts[1].surface.behaviour, render::gear::Behaviour::Scan);
  // Others may hold the same records, so an override has to go into the copy and leave the source
  // as it was.
  EXPECT_EQ(meta->parts[0].surface.behaviour, render::gear::Behaviour::None) << "the shared records stay";
}

// The key holds the origin and the scale beside the path, so one file placed in two ways gets two
// keys. Whole numbers keep their ".0", and 0.1f prints as 0.1, not as the longer decimal value of
// the float.
TEST(PieceKey, PlacementInShortestFloatForm) {
  EXPECT_EQ(render::piece_key("/w/a.glb", {{0, 0, 0}, 1.0f}), "/w/a.glb#gear[0.0, 0.0, 0.0, 1.0]");
  EXPECT_EQ(render::piece_key("/w/a.glb", {{0.1f, -2.5f, 1e-7f}, 0.3f}),
            "/w/a.glb#gear[0.1, -2.5, 1e-7, 0.3]");
}

class ElementPieces : public GearPieceFiles {
 protected:
  // The anchored and pieces lists keep their defaults here; tests that need them fill them in
  // afterwards.
  core::elements::Elements record(std::vector<std::string> manifests) {
    core::elements::Elements r;
    r.manifests = std::move(manifests);
    return r;
  }
  std::vector<std::string> names(const render::CollectedPieces& collected) {
    std::vector<std::string> out;
    for (const auto& piece : collected.pieces) out.push_back(piece.name);
    return out;
  }
};

TEST_F(ElementPieces, ManifestsAreMergedFirstNameWins) {
  // This manifest is an object with a "pieces" list and the next one is a bare list; both forms
  // are accepted. A piece without a "file" gets its name plus ".glb", and files are looked up from
  // the manifest's own folder.
  write("one/elements.json",
        R"({"pieces": [{"name": "orb", "kind": "fly"}, {"name": "ring", "file": "parts/ring.glb", "kind": "attach",)"
        R"( "behaviours": {"ring": {"sv_behaviour": "scan"}}}]})");
  write("two/elements.json", R"([{"name": "orb", "file": "other.glb"}, {"name": "chain", "kind": "chain", "pitch": 2}])");
  auto all = render::collect_element_pieces(dir.path(), record({"one/elements.json", "two/elements.json"}), {});
  EXPECT_EQ(names(all), (std::vector<std::string>{"orb", "ring", "chain"}));
  EXPECT_EQ(all.pieces[0].file, dir.path() / "one/orb.glb") << "the first manifest's orb is kept";
  EXPECT_EQ(all.pieces[1].file, dir.path() / "one/parts/ring.glb");
  EXPECT_EQ(all.pieces[1].behaviours.size(), 1u);
  // infos runs parallel to pieces, so index 2 is the chain in both.
  EXPECT_EQ(all.infos[2].kind, Kind::Chain);
  EXPECT_EQ(all.infos[2].pitch, 2.0f);

  auto some = record({"one/elements.json", "two/elements.json"});
  // A filled list picks pieces by name, while the empty one above took them all. "lantern" is in
  // no manifest and just yields nothing.
  some.pieces = {"chain", "lantern"};
  EXPECT_EQ(names(render::collect_element_pieces(dir.path(), some, {})), std::vector<std::string>{"chain"});
}

// "shield_a" changes from floating to attached, "clasp" is attached already and stays so, and
// "moth" is not listed and keeps floating.
TEST_F(ElementPieces, AnchoredFreePiecesBecomeAttached) {
  write("e.json", R"([{"name": "shield_a", "kind": "shield"}, {"name": "clasp", "kind": "attach"},)"
                  R"( {"name": "moth", "kind": "float"}])");
  auto r = record({"e.json"});
  r.anchored = {"shield_a", "clasp"};
  const auto collected = render::collect_element_pieces(dir.path(), r, {});
  ASSERT_EQ(collected.infos.size(), 3u);
  EXPECT_EQ(collected.infos[0].kind, Kind::Attached);
  EXPECT_EQ(collected.infos[1].kind, Kind::Attached);
  EXPECT_EQ(collected.infos[2].kind, Kind::Floating);
  // The same manifest without the list shows that the anchoring, not the shield kind, made the
  // piece attached.
  r.anchored.clear();
  EXPECT_EQ(render::collect_element_pieces(dir.path(), r, {}).infos[0].kind, Kind::Floating);
}

TEST_F(ElementPieces, MissingAndBrokenManifestsAreSkippedAndReportedWithALabel) {
  write("good.json", R"([{"name": "orb"}])");
  // One unknown kind refuses the whole manifest, and its "orb" doesn't take the name: the orb in
  // good.json still gets in.
  write("bad.json", R"([{"name": "orb", "kind": "spin"}])");
  const auto r = record({"gone.json", "bad.json", "good.json"});
  test_support::capture_log();
  const auto collected = render::collect_element_pieces(dir.path(), r, "flyers");
  EXPECT_EQ(test_support::captured_log(),
            fmt::format("flyers: {} not found, skipped\nflyers refused: {}: elements.json: piece orb: unknown kind spin\n",
                        (dir.path() / "gone.json").string(), (dir.path() / "bad.json").string()));
  EXPECT_EQ(names(collected), std::vector<std::string>{"orb"});
  // Capturing starts afresh here, so the lines from the first call don't count in the check below.
  test_support::capture_log();
  render::collect_element_pieces(dir.path(), r, std::nullopt);
  EXPECT_EQ(test_support::captured_log(), "") << "without a label nothing is reported";
}

TEST_F(ElementPieces, ManifestsOutsideTheSceneFolderAreNeverRead) {
  const fs::path scene = dir.path() / "worlds" / "w";
  // This also creates the scene folder, which has to exist before the link can be placed in it.
  write("worlds/w/good.json", R"([{"name": "orb"}])");
  write("worlds/outside.json", R"([{"name": "spy"}])");
  fs::create_symlink(dir.path() / "worlds" / "outside.json", scene / "linked.json");
  // Three ways out of the folder, by a ".." step, by a link and by an absolute path, stand before
  // a good manifest, which must still be read after them.
  const auto r = record({"../outside.json", "linked.json", (dir.path() / "worlds" / "outside.json").string(), "good.json"});
  test_support::capture_log();
  const auto collected = render::collect_element_pieces(scene, r, "flyers");
  EXPECT_EQ(test_support::captured_log(),
            fmt::format("flyers: elements.manifests ../outside.json: a \"..\" step, skipped\n"
                        "flyers: elements.manifests linked.json: leads outside its folder, skipped\n"
                        "flyers: elements.manifests {}: an absolute path, skipped\n",
                        (dir.path() / "worlds" / "outside.json").string()));
  // "spy" would show up here if the outside manifest had been read by any of the three ways.
  EXPECT_EQ(names(collected), std::vector<std::string>{"orb"});
}

}  // namespace
