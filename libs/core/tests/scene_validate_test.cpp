// The scene check run after reading, with the colour services it relies on:
// the palette and its "#rrggbb" texts, each element's palette indexes and
// own check, the sky's colours and environment, and which problem is named.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/color.hpp"
#include "core/scene.hpp"

namespace {

using core::scene::LinearRgb;
using core::scene::parse_hex;
using core::scene::read_scene;
using core::scene::Scene;

// With two entries the palette indexes 0 and 1 exist, with three also 2. The rows below pick their
// colours to fall just inside or just outside these.
const std::string kTwo = R"(["#000000", "#ffffff"])";
const std::string kThree = R"(["#000000", "#ffffff", "#35e0ff"])";

// A scene document with `palette`, the element entries `elements` and, when
// given, the sky's object.
std::string doc(std::string_view palette, std::string_view elements = "", std::string_view sky = "") {
  // `elements` is pasted between the brackets as it stands, so several entries must bring their
  // own commas. Nothing is escaped or checked here, which lets the rows pass in faulty palettes.
  std::string text = R"({"name": "s", "palette": )" + std::string(palette) + R"(, "elements": [)" +
                     std::string(elements) + "]";
  // An empty argument leaves the key out, so the scene has no sky. Passing `{}` is different: it
  // gives a sky with its defaults.
  if (!sky.empty()) text += R"(, "sky": )" + std::string(sky);
  return text + "}";
}

std::string field(int color) {
  // The other keys are fixed to values that pass, so a problem in a row built from this comes from
  // the colour index alone.
  return R"({"type": "field", "mesh": "m", "layout": "ring", "count": 1, "radius": 1, "size": 1, "color": )" +
         std::to_string(color) + "}";
}

// "" when the scene passes, else the check's message.
std::string check(const std::string& text) {
  const auto scene = read_scene(text);
  // The prefix keeps a document that could not be read apart from one that failed its check. A
  // typing error in a row thus cannot pass for the expected message.
  if (!scene) return "read: " + scene.error().message;
  const auto checked = scene->validate();
  return checked ? std::string() : checked.error();
}

// Just one problem is reported, so the order of the checks is part of the behaviour: the palette
// first, then the elements in document order, then the sky. Within an element the colours come
// before the kind's own check, and that check comes before the sample count. Rows holding two
// faults pin this down; `field(9)` behind a bad palette entry, for example, must report the
// palette.
TEST(SceneCheck, NamesTheFirstProblem) {
  struct Row {
    std::string what;
    // The index in a message need not appear in the document, since defaults are checked as well:
    // a sky of `{"color": 0}` on two entries fails on colour 2, the default of its second colour.
    // Changing such a default changes these rows.
    std::string scene;
    // Elements are named by their index from 0. For the sample limit it is the element that
    // crosses it, with its own count: 1000000 and 48577 add up to 1048577, one past 1048576, so
    // the message names `elements[2]` and 48577.
    std::string want;  // "" passes
  };
  // Nothing but the type is given, so the effect takes its default form, the flipbook, and that
  // form demands a `src`.
  const std::string flipbook = R"({"type": "vfx"})";
  // Elements may also use the world slots 64 to 67, whatever the palette's size; 68 is outside
  // again, and the sky may not use 64 at all. Among the environment rows, 1e39 is valid JSON but
  // larger than the largest float, about 3.4e38, so it is refused by the demand for finite
  // numbers, while -0.0 passes because it compares equal to 0. Materials go by name: `a` with 9 is
  // reported although `b` with 5 is written first.
  const std::vector<Row> rows{
      // The palette.
      {"one entry, nothing else", doc(R"(["#000000"])"),
       "palette needs a background color and at least one element color"},
      {"two entries", doc(kTwo), ""},
      {"upper-case digits", doc(R"(["#FFAA00", "#ffaa00"])"), ""},
      {"three digits", doc(R"(["#000000", "#fff"])"), R"(color "#fff" is not #rrggbb)"},
      {"a trailing blank", doc(R"(["#ffaa00 ", "#fff"])"), R"(color "#ffaa00 " is not #rrggbb)"},
      {"no hash", doc(R"(["#000000", "ffaa00"])"), R"(color "ffaa00" is not #rrggbb)"},
      {"not a digit", doc(R"(["#000000", "#ffaa0g"])"), R"(color "#ffaa0g" is not #rrggbb)"},
      {"quotes, backslashes and control characters escaped", doc(R"(["#000000", "\"\\\u0001"])"),
       R"(color "\"\\\u{1}" is not #rrggbb)"},
      {"the palette before the elements", doc(R"(["#000000", "#fff"])", field(9)), R"(color "#fff" is not #rrggbb)"},
      // Palette indexes of elements.
      {"an element colour past the palette", doc(kThree, field(3)), "elements[0]: color 3 is outside the palette"},
      {"world slot 64", doc(kThree, field(64)), ""},
      {"world slot 67", doc(kThree, field(67)), ""},
      {"index 68", doc(kThree, field(68)), "elements[0]: color 68 is outside the palette"},
      {"a model without colour", doc(R"(["#000000", "#ffffff"])", R"({"type": "model", "src": "m.glb"})"), ""},
      {"a model's colour", doc(kThree, R"({"type": "model", "src": "m.glb", "color": 5})"),
       "elements[0]: color 5 is outside the palette"},
      {"the first colour before the second", doc(kThree, R"({"type": "emitter", "count": 1, "color": 5, "color2": 9})"),
       "elements[0]: color 5 is outside the palette"},
      {"a world's accent", doc(kThree, R"({"type": "world", "kind": "ocean", "surface": {"accent": 9}})"),
       "elements[0]: color 9 is outside the palette"},
      {"runway materials in name order",
       doc(kThree, R"({"type": "runway", "materials": {"b": {"emissive_palette": 5}, "a": {"emissive_palette": 9}}})"),
       "elements[0]: color 9 is outside the palette"},
      {"flyers slots", doc(kThree, R"({"type": "flyers", "elements": {"manifests": []}, "slots": [1, 64, 3]})"),
       "elements[0]: color 3 is outside the palette"},
      {"a march world's second colours", doc(kThree, R"({"type": "march_world", "colors": [1, 2, 1, 2]})"),
       "elements[0]: color 3 is outside the palette"},
      {"a clip uses no colour", doc(R"(["#000000", "#ffffff"])", R"({"type": "clip", "src": "a"})"), ""},
      // The kinds' own checks.
      {"a blank third text", doc(kThree, field(1) + ", " + field(2) + R"(, {"type": "text", "text": " \t "})"),
       "elements[2]: text is empty"},
      {"a motion file with a vocal drive",
       doc(kThree, R"({"type": "character", "src": "c", "count": 1, "drive": "vocal", "mocap": "m.bvh"})"),
       "elements[0]: mocap names the motion file exactly when drive is mocap"},
      {"a mocap drive without a file",
       doc(kThree, R"({"type": "character", "src": "c", "count": 1, "drive": "mocap"})"),
       "elements[0]: mocap names the motion file exactly when drive is mocap"},
      {"a mocap drive with its file",
       doc(kThree, R"({"type": "character", "src": "c", "count": 1, "drive": "mocap", "mocap": "m.bvh"})"), ""},
      {"a flipbook without src", doc(kThree, flipbook),
       "elements[0]: vfx: a flipbook needs src (atlas PNG or a folder of PNG frames)"},
      {"an orbit of 49", doc(kThree, R"({"type": "orbit", "count": 49})"), "elements[0]: orbit: count is at most 48"},
      {"a grid seen twice over", doc(kThree, R"({"type": "bg_grid", "visible": 2})"),
       "elements[0]: bg_grid visible must be 0..1"},
      {"a director changing at 0 bars", doc(kThree, R"({"type": "world_director", "change_bars": [0, 4]})"),
       "elements[0]: world_director.change_bars: need 0 < min <= max, got [0, 4]"},
      {"a tunnel look 4", doc(kThree, R"({"type": "fractal_tunnel", "colors": [1, 2, 1], "look": 4})"),
       "elements[0]: fractal_tunnel: look 4 is not one of 0..4"},
      {"a prism look 4", doc(kThree, R"({"type": "prism_field", "colors": [1, 2, 64], "look": 4})"),
       "elements[0]: prism_field: look 4 is not one of 0..4"},
      {"colours before the kind's check", doc(kThree, R"({"type": "prism_field", "look": 4})"),
       "elements[0]: color 4 is outside the palette"},
      // Counts, summed over the scene in element order.
      {"a field of four billion", doc(kThree, R"({"type": "field", "mesh": "m", "layout": "ring", "count": 4000000000, "radius": 1, "size": 1})"),
       "elements[0]: count 4000000000 takes the scene past 1048576 samples"},
      {"particles at the limit", doc(kThree, R"({"type": "particles", "count": 1048576, "spread": 1, "speed": 1, "size": 1})"), ""},
      {"emitters past the limit together",
       doc(kThree, R"({"type": "emitter", "count": 1000000}, {"type": "text", "text": "t"}, {"type": "emitter", "count": 48577})"),
       "elements[2]: count 48577 takes the scene past 1048576 samples"},
      {"mesh particles", doc(kThree, R"({"type": "mesh_particles", "src": "m.glb", "count": 4294967295})"),
       "elements[0]: count 4294967295 takes the scene past 1048576 samples"},
      {"characters", doc(kThree, R"({"type": "character", "src": "c", "count": 2000000})"),
       "elements[0]: count 2000000 takes the scene past 1048576 samples"},
      {"the kind's check before the count",
       doc(kThree, R"({"type": "character", "src": "c", "count": 2000000, "drive": "mocap"})"),
       "elements[0]: mocap names the motion file exactly when drive is mocap"},
      {"the first element's problem wins", doc(kThree, R"({"type": "text", "text": ""}, )" + field(9)),
       "elements[0]: text is empty"},
      {"elements before the sky", doc(kThree, field(9), R"({"color": 70})"),
       "elements[0]: color 9 is outside the palette"},
      // The sky.
      {"a sky on world slot 64", doc(kThree, "", R"({"color": 64})"), "sky: color 64 is outside the palette"},
      {"a sky's default second colour", doc(kTwo, "", R"({"color": 0})"), "sky: color 2 is outside the palette"},
      {"the first colour before the second", doc(kTwo, "", R"({"color": 5, "color2": 6})"),
       "sky: color 5 is outside the palette"},
      {"reflection colours are not checked", doc(kThree, "", R"({"reflect_colors": [9, 9]})"), ""},
      {"an upper-case hdr", doc(kThree, "", R"({"environment": {"hdri": "studio.HDR"}})"), ""},
      {"a bare .hdr", doc(kThree, "", R"({"environment": {"hdri": ".hdr"}})"), ""},
      {"a png after hdr", doc(kThree, "", R"({"environment": {"hdri": "studio.hdr.png"}})"),
       R"(sky.environment: hdri "studio.hdr.png" must be a .hdr file)"},
      {"three bytes", doc(kThree, "", R"({"environment": {"hdri": "hdr"}})"),
       R"(sky.environment: hdri "hdr" must be a .hdr file)"},
      {"intensity -0.0", doc(kThree, "", R"({"environment": {"hdri": "a.hdr", "intensity": -0.0}})"), ""},
      {"intensity -1", doc(kThree, "", R"({"environment": {"hdri": "a.hdr", "intensity": -1}})"),
       "sky.environment: intensity must be finite and >= 0, rotation_deg finite"},
      {"intensity past single precision", doc(kThree, "", R"({"environment": {"hdri": "a.hdr", "intensity": 1e39}})"),
       "sky.environment: intensity must be finite and >= 0, rotation_deg finite"},
      {"a rotation past single precision",
       doc(kThree, "", R"({"environment": {"hdri": "a.hdr", "rotation_deg": 1e39}})"),
       "sky.environment: intensity must be finite and >= 0, rotation_deg finite"},
      {"the name before the numbers", doc(kThree, "", R"({"environment": {"hdri": "a.png", "intensity": -1}})"),
       R"(sky.environment: hdri "a.png" must be a .hdr file)"},
  };
  // The comparison is for the whole message, and a failing row does not stop the rows after it.
  // The label and the document are printed to tell which one it was.
  for (const Row& row : rows) EXPECT_EQ(check(row.scene), row.want) << row.what << ": " << row.scene;
}

void expect_near(const LinearRgb& got, const LinearRgb& want) {
  // The tolerance is tight: floats just below 1 lie about 6e-8 apart, so a result there may be off
  // by a single step. It leaves room for the rounding of the power function.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-7f) << "channel " << i;
}

TEST(ParseHex, DecodesSrgbIntoLinearLight) {
  expect_near(*parse_hex("#000000"), {0.0f, 0.0f, 0.0f});
  expect_near(*parse_hex("#ffffff"), {1.0f, 1.0f, 1.0f});
  // 0x80 is 128, and 128 / 255 is about 0.502. On the power part of the curve ((0.502 + 0.055) /
  // 1.055)^2.4 gives about 0.216, well below half, which a decoder that merely divided by 255
  // would miss.
  expect_near(*parse_hex("#808080"), {0.2158605f, 0.2158605f, 0.2158605f});
  // The linear part of the curve: 10 / 255 is below 0.04045.
  expect_near(*parse_hex("#0a0000"), {10.0f / 255.0f / 12.92f, 0.0f, 0.0f});
  // The results are compared without being unwrapped. Two failures could not slip through as
  // equal, because the error quotes the text it was given and the two texts differ in case.
  EXPECT_EQ(parse_hex("#FFAA00"), parse_hex("#ffaa00"));
  const LinearRgb orange = *parse_hex("#ffaa00");
  // The ends of the range are compared exactly: ff must give 1 and 00 must give 0, with no
  // rounding left over. The middle channel only has to be above 0, which also shows that the
  // channels come in the order red, green, blue.
  EXPECT_EQ(orange[0], 1.0f);
  EXPECT_GT(orange[1], 0.0f);
  EXPECT_EQ(orange[2], 0.0f);
  EXPECT_EQ(parse_hex("").error(), R"(color "" is not #rrggbb)");
  // Eight digits are refused too: there is no form with an alpha channel.
  EXPECT_EQ(parse_hex("#ffaa00ff").error(), R"(color "#ffaa00ff" is not #rrggbb)");
}

TEST(SceneColors, TurnEachEntryIntoLinearLightAndTheUnreadableWhite) {
  Scene scene;
  // This palette would not pass the check, yet `colors()` still answers. The unreadable entry
  // becomes white and is not dropped, so the later entries keep their indexes and the elements'
  // colour numbers still point at the right ones.
  scene.palette = {"#000000", "nope", "#808080"};
  const std::vector<LinearRgb> colors = scene.colors();
  ASSERT_EQ(colors.size(), 3u);
  EXPECT_EQ(colors[0], (LinearRgb{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(colors[1], (LinearRgb{1.0f, 1.0f, 1.0f}));
  expect_near(colors[2], {0.2158605f, 0.2158605f, 0.2158605f});
  EXPECT_TRUE(Scene{}.colors().empty());
}

TEST(SceneCinematic, FollowsThePipelineTheSkyAndTheElementKinds) {
  // A model alone does not make a scene cinematic, so in the rows that add something to it the
  // added part must be the cause.
  const std::string model = R"({"type": "model", "src": "m.glb"})";
  struct Row {
    std::string scene;
    bool want;
  };
  // One cause is enough: a sky, even an empty object, the `cinematic` pipeline, or an element of a
  // kind such as `light`, `bg_grid` or `march_world`. The kinds in the long row, `field`,
  // `tunnel`, `particles` and `clip`, do not count even together. The row with the pipeline has an
  // empty palette, which the check would refuse; the question is answered without that check.
  const std::vector<Row> rows{
      {doc(kTwo, model), false},
      {doc(kTwo, model, "{}"), true},
      {doc(kTwo, model + R"(, {"type": "light"})"), true},
      {R"({"name": "s", "palette": [], "elements": [)" + model + R"(], "post": {"pipeline": "cinematic"}})", true},
      {doc(kTwo, R"({"type": "world_director"})"), false},
      {doc(kTwo, field(1) + R"(, {"type": "tunnel", "radius": 1, "spacing": 1, "speed": 1}, )" +
                     R"({"type": "particles", "count": 1, "spread": 1, "speed": 1, "size": 1}, )" +
                     R"({"type": "clip", "src": "a"})"),
       false},
      {doc(kTwo, R"({"type": "bg_grid"})"), true},
      {doc(kTwo, R"({"type": "march_world"})"), true},
      {doc(kTwo), false},
  };
  for (const Row& row : rows) {
    const auto scene = read_scene(row.scene);
    // Ends the test when a document cannot be read, since the next line needs the scene; a wrong
    // answer there only marks its row as failed.
    ASSERT_TRUE(scene) << scene.error().message;
    EXPECT_EQ(scene->cinematic(), row.want) << row.scene;
  }
}

}  // namespace
