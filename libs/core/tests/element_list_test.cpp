// The scene's element list: the tag rules and errors of an entry, the record
// each of the 22 kinds reads into, and where an error inside an entry is
// placed, on the scene text road and the value-tree road.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/element.hpp"
#include "core/scene.hpp"
#include "json/json.hpp"
#include "roads.hpp"
#include "scene_roads.hpp"

namespace {

using core_test::at;
using core_test::message;
using core::scene::Element;
using core::scene::element_type;
using core::scene::read_scene;
using core::scene::Scene;

// The order is that of the variant's alternatives, which the first test checks by index. A new
// kind has to be added here, in the rows of that test and in the variant at the same place.
const std::string kTags =
    "one of `model`, `field`, `tunnel`, `particles`, `clip`, `emitter`, `mesh_particles`, `character`, `world`, "
    "`floor`, `fog`, `light`, `text`, `vfx`, `orbit`, `bg_grid`, `runway`, `flyers`, `fractal_tunnel`, "
    "`world_director`, `prism_field`, `march_world`";

// A scene whose element list holds `entries` (the text between the brackets).
const std::string kListStart = R"({"name": "a", "palette": [], "elements": [)";
// The opening text is 42 bytes long and holds no line break, so byte n of the entries is column 42
// + n. An error at offset 14 is therefore expected at column 56. Changing the opening text is
// harmless, since its size is measured where columns are built.
std::string scene_with(std::string_view entries) { return kListStart + std::string(entries) + "]}"; }

// The column of a one-line scene's text at byte `offset` of its entries.
std::string at_entry(std::size_t offset) { return at(static_cast<int>(kListStart.size() + offset)); }

// Reads a whole scene and hands on only its elements. A failure is passed through unchanged, so
// its column counts from the start of the scene and has to be compared through `at_entry`.
std::expected<std::vector<Element>, json::Error> text_elements(std::string_view entries) {
  auto scene = read_scene(scene_with(entries));
  if (!scene) return std::unexpected(scene.error());
  return scene->elements;
}

// The counterpart on the value tree. Its errors carry no column, so they are compared with the
// bare message.
std::expected<std::vector<Element>, json::Error> tree_elements(std::string_view entries) {
  auto scene = core_test::read_world_scene(scene_with(entries));
  if (!scene) return std::unexpected(scene.error());
  return scene->elements;
}

// One element read on both roads: the same element, holding the kind `tag`.
Element expect_element(std::string_view entry, std::string_view tag) {
  // Both results are checked before either is used. The checks are the non-fatal kind because
  // gtest's fatal ones need a function returning void; on failure a default element goes back,
  // which holds the first alternative, the model.
  const auto text = text_elements(entry);
  const auto tree = tree_elements(entry);
  EXPECT_TRUE(text && tree) << entry << ": " << message(text) << " / " << message(tree);
  if (!text || !tree) return {};
  EXPECT_EQ(text->size(), 1u);
  EXPECT_EQ(*text, *tree) << entry;
  EXPECT_EQ(element_type(text->front()), tag) << entry;
  return text->front();
}

// Entries hold the tag and the keys their record cannot do without, so a key that newly becomes
// required makes its row fail. `fog` or `vfx` need the tag alone, while `field` needs five more
// keys.
TEST(ElementList, EveryKindReadsFromItsRequiredKeysAlone) {
  const std::vector<std::pair<std::string, std::string>> rows{
      {"model", R"({"type": "model", "src": "m.glb"})"},
      {"field", R"({"type": "field", "mesh": "m", "layout": "ring", "count": 1, "radius": 1, "size": 1})"},
      {"tunnel", R"({"type": "tunnel", "radius": 1, "spacing": 1, "speed": 1})"},
      {"particles", R"({"type": "particles", "count": 1, "spread": 1, "speed": 1, "size": 1})"},
      {"clip", R"({"type": "clip", "src": "a.mp4"})"},
      {"emitter", R"({"type": "emitter", "count": 1})"},
      {"mesh_particles", R"({"type": "mesh_particles", "src": "m", "count": 1})"},
      {"character", R"({"type": "character", "src": "c", "count": 1})"},
      {"world", R"({"type": "world", "kind": "ocean"})"},
      {"floor", R"({"type": "floor"})"},
      {"fog", R"({"type": "fog"})"},
      {"light", R"({"type": "light"})"},
      {"text", R"({"type": "text", "text": "HI"})"},
      {"vfx", R"({"type": "vfx"})"},
      {"orbit", R"({"type": "orbit"})"},
      {"bg_grid", R"({"type": "bg_grid"})"},
      {"runway", R"({"type": "runway"})"},
      {"flyers", R"({"type": "flyers", "elements": {"manifests": []}})"},
      {"fractal_tunnel", R"({"type": "fractal_tunnel"})"},
      {"world_director", R"({"type": "world_director"})"},
      {"prism_field", R"({"type": "prism_field"})"},
      {"march_world", R"({"type": "march_world"})"},
  };
  // Ties the table to the variant's size, so an alternative added without a row stops the test
  // here.
  ASSERT_EQ(rows.size(), std::variant_size_v<Element>);
  // The row number must equal the variant index: `light` is row 11 and has to be alternative 11.
  // Swapping two alternatives fails here even if both still read.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(expect_element(rows[i].second, rows[i].first).index(), i);
}

TEST(ElementList, TheTagMayStandAnywhereOrFirstInAnArray) {
  // The tag is looked up by name in an object, so its place among the keys has no effect on the
  // record that results.
  const Element first = expect_element(R"({"type": "fog", "density": 0.2})", "fog");
  EXPECT_EQ(expect_element(R"({"density": 0.2, "type": "fog"})", "fog"), first);
  core::visuals::FogVolume fog;
  fog.density = 0.2f;
  EXPECT_EQ(std::get<core::visuals::FogVolume>(first), fog);

  // In an array the tag must come first. The values after it fill the record's fields in
  // declaration order, here `src`, `opacity`, `blend` and `loop`.
  const Element clip = expect_element(R"(["clip", "a", 0.5, "add", true])", "clip");
  EXPECT_EQ(std::get<core::scene::ClipLayer>(clip),
            (core::scene::ClipLayer{
                .src = "a", .opacity = 0.5f, .blend = core::scene::Blend::Add, .loop = true}));
  EXPECT_EQ(expect_element(R"({"loop": true, "type": "clip", "blend": "add", "src": "a", "opacity": 0.5})", "clip"),
            clip);
}

TEST(ElementList, ErrorsOfTheEntryItself) {
  // One message serves both roads: text adds the column made from `text_offset`, and the tree uses
  // `error` as it stands.
  struct Row {
    std::string entries;
    std::string error;
    std::size_t text_offset;  // where text reading stopped, in bytes into `entries`
  };
  // The offset tells when the fault was noticed. A bad tag stops right behind its closing quote,
  // 14 bytes into `{"type": "Fog"}`, but a missing tag is known only at the closing brace, 16
  // bytes into `{"density": 0.2}`. Record type names such as `FogVolume` are not accepted as tags.
  const std::vector<Row> rows{
      {R"({"type": "Fog"})", "unknown variant `Fog`, expected " + kTags, 14},
      {R"({"type": "FogVolume"})", "unknown variant `FogVolume`, expected " + kTags, 20},
      {R"({"density": 0.2})", "missing field `type`", 16},
      {R"([])", "missing field `type`", 2},
      {R"({"type": 3})", "invalid type: integer `3`, expected variant identifier", 10},
      {R"([3])", "invalid type: integer `3`, expected variant identifier", 2},
      {R"(null)", "invalid type: null, expected internally tagged enum Element", 4},
      {R"("fog")", R"(invalid type: string "fog", expected internally tagged enum Element)", 5},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(message(text_elements(row.entries)), row.error + at_entry(row.text_offset)) << row.entries;
    EXPECT_EQ(message(tree_elements(row.entries)), row.error) << row.entries;
  }
}

TEST(ElementList, ARepeatedTagIsRefusedInTextAndKeptLastInATree) {
  const std::string entry = R"({"type": "fog", "type": "light"})";
  // Offset 22 is the end of the second `type` key, so the repeat is refused before its value is
  // read. The tree has kept the later value, which makes the same entry a light.
  EXPECT_EQ(message(text_elements(entry)), "duplicate field `type`" + at_entry(22));
  const auto tree = tree_elements(entry);
  ASSERT_TRUE(tree) << tree.error().message;
  EXPECT_EQ(element_type(tree->front()), "light");
}

// The tag may come last, so an entry is taken in whole before its record is built. A record's
// error then gets the place the parser has reached by that time, not the place of the faulty key.
TEST(ElementList, ARecordsErrorIsPlacedAfterTheWholeEntryInText) {
  const std::string tunnel_keys =
      "one of `sides`, `radius`, `spacing`, `speed`, `color`, `glow`, `twist`, `wobble`, `react`";
  const std::string stray = R"({"type": "tunnel", "radius": 1, "spacing": 1, "speed": 1, "spin": 2})";
  // Alone: behind the list's closing bracket.
  EXPECT_EQ(message(text_elements(stray)),
            "unknown field `spin`, expected " + tunnel_keys + at_entry(stray.size() + 1));
  EXPECT_EQ(message(tree_elements(stray)), "unknown field `spin`, expected " + tunnel_keys);
  // Followed by another entry: behind the comma and the blanks after it.
  const std::string two = stray + ",  " + R"({"type": "fog"})";
  // The entry is 68 bytes long. Alone, the error sits at offset 69, past the list's bracket; here
  // the comma and two blanks move it to 71, just before the next entry.
  EXPECT_EQ(message(text_elements(two)), "unknown field `spin`, expected " + tunnel_keys + at_entry(stray.size() + 3));
  // The same holds for the record's other errors, in an array entry as well.
  EXPECT_EQ(message(text_elements(R"(["clip", "a", 1, "over", false, 0])")),
            "invalid length 5, expected 4 elements in sequence" + at_entry(35));
  // The tag does not count towards the length: `["clip"]` has length 0, and the entry above with
  // five values after its tag has length 5.
  EXPECT_EQ(message(text_elements(R"(["clip"])")),
            "invalid length 0, expected struct ClipLayer with 4 elements" + at_entry(9));
  EXPECT_EQ(message(tree_elements(R"(["clip"])")), "invalid length 0, expected struct ClipLayer with 4 elements");
}

// The third entry is wrong too, yet the message names `fg` from the second. Good entries before a
// bad one are not handed back, as the result is either the list or the error.
TEST(ElementList, TheFirstFailingEntryEndsTheRead) {
  EXPECT_EQ(message(tree_elements(R"({"type": "fog"}, {"type": "fg"}, {"type": "x"})")),
            "unknown variant `fg`, expected " + kTags);
  EXPECT_EQ(message(tree_elements(R"({"type": "fog"}, 5)")),
            "invalid type: integer `5`, expected internally tagged enum Element");
  // A list without entries is a valid read that gives an empty vector, not an error.
  const auto empty = tree_elements("");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// The tag follows from the alternative held and not from its contents, so default records without
// a source or a count still have one.
TEST(ElementType, IsTheTagOfTheVariant) {
  EXPECT_EQ(element_type(Element(core::visuals::MeshParticles{})), "mesh_particles");
  EXPECT_EQ(element_type(Element(core::visuals::FogVolume{})), "fog");
  EXPECT_EQ(element_type(Element(core::scene::ClipLayer{})), "clip");
  EXPECT_EQ(element_type(Element(core::scene::Model{})), "model");
  EXPECT_EQ(element_type(Element(core::march::MarchWorld{})), "march_world");
}

// The index counts from zero and the message is appended as given.
TEST(ElementProblem, IsTheIndexAndTheMessage) {
  EXPECT_EQ(core::scene::element_problem(3, "m"), "elements[3]: m");
  EXPECT_EQ(core::scene::element_problem(0, "text is empty"), "elements[0]: text is empty");
}

}  // namespace
