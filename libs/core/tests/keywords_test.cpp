// Keywords on the three roads, the scene enumerations as the renderer reads
// them from its value tree, and how numbers become 32-bit floats.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/bones.hpp"
#include "core/camera.hpp"
#include "core/post.hpp"
#include "core/react.hpp"
#include "core/sky.hpp"
#include "roads.hpp"
#include "stage_overlay/battle.hpp"

namespace {

using core_test::at;
using core_test::keyword_position;
using core_test::read_as;
using core::bones::Anim;
using core::scene::Post;

// A keyword inside an element record: an animation's speed band.
TEST(KeywordForms, ReadByTheRulesOfEachRoad) {
  // The reader made here answers with the text "ok" or with the error message, so accepted and
  // refused input can stand in one table.
  const auto anim = read_as<Anim>;
  // A keyword in object form must carry a null. The third result in a row belongs to the buffered
  // road, which also lets an empty object pass for null: `{"kick": {}}` is "ok" there and refused
  // on the other two. Where a row has two results, the buffered road gives the same message as the
  // tree. The column 24 in the third row is the space before the inner brace, the last character
  // taken before the value was refused.
  core_test::expect_outcomes({
      {anim, R"({"speed_band": "kick"})", "ok", "ok"},
      {anim, R"({"speed_band": {"kick": null}})", "ok", "ok"},
      {anim, R"({"speed_band": {"kick": {}}})", "invalid type: map, expected unit" + at(24),
       "invalid type: map, expected unit", "ok"},
      // Straight from text, a keyword that is neither a name nor a one-key
      // object stops the parser.
      {anim, R"({"speed_band": {}})", "expected value" + at(17), "invalid value: map, expected map with a single key"},
      {anim, R"({"speed_band": {"kick": null, "beat": null}})", "expected value" + at(28),
       "invalid value: map, expected map with a single key"},
      {anim, R"({"speed_band": 3})", "expected value" + at(16), "invalid type: integer `3`, expected string or map"},
  });
  // The same rules for a keyword of a scene-level record, which never arrives buffered.
  const auto post = read_as<Post>;
  // The buffered road is left out of this list, so its looser rule for an empty object is not
  // expected of this record.
  for (const json::Road& road : {json::kTextRoad, json::kSceneTextRoad, json::kTreeRoad}) {
    EXPECT_EQ(post(R"({"pipeline": "classic"})", road), "ok");
    EXPECT_EQ(post(R"({"pipeline": {"cinematic": null}})", road), "ok");
  }
  // The scene text road words the refusal as the tree does and adds a column, since it still has
  // the text at hand; the tree has no positions to report.
  EXPECT_EQ(post(R"({"pipeline": {"classic": {}}})", json::kSceneTextRoad),
            "invalid type: map, expected unit" + at(25));
  EXPECT_EQ(post(R"({"pipeline": {"classic": {}}})", json::kTreeRoad), "invalid type: map, expected unit");
}

TEST(SceneEnumerations, ReadFromTheValueTree) {
  using core::bones::Drive;
  using core::scene::CameraMode;
  using core::scene::Ease;
  using core::scene::Pipeline;
  using core::scene::Target;
  using core::scene::Tonemap;
  using core::visuals::SkyKind;
  using stage_overlay::model::Side;
  // Each row holds a reader for one enumeration, a JSON text and the expected answer: the
  // keyword's position counted from 0, or the error message. For Ease the names run `linear`,
  // `smooth`, `cinematic`, `expo`, so `cinematic` gives 2. Moving an enumerator would change these
  // numbers even though the names still read correctly. Names must match exactly, including case
  // and spaces, and an enumeration with two names gets "`left` or `right`" in its message where a
  // longer one gets "one of".
  const std::vector<core_test::KeywordRow> rows{
      {keyword_position<Side>, R"("left")", "0"},
      {keyword_position<Side>, R"({"right": null})", "1"},
      {keyword_position<Side>, R"({"left": {}})", "invalid type: map, expected unit"},
      {keyword_position<Side>, R"({"left": 0})", "invalid type: integer `0`, expected unit"},
      {keyword_position<Side>, R"("Left")", "unknown variant `Left`, expected `left` or `right`"},
      {keyword_position<Side>, "{}", "invalid value: map, expected map with a single key"},
      {keyword_position<Side>, R"({"left": null, "right": null})",
       "invalid value: map, expected map with a single key"},
      {keyword_position<Side>, "null", "invalid type: null, expected string or map"},
      {keyword_position<Side>, "[]", "invalid type: sequence, expected string or map"},
      {keyword_position<Drive>, R"("sway")", "2"},
      {keyword_position<Target>, R"("spread")", "7"},
      {keyword_position<CameraMode>, R"({"handheld": null})", "5"},
      {keyword_position<SkyKind>, R"("horizon")", "5"},
      // One name, two enumerations, two positions.
      {keyword_position<Ease>, R"("cinematic")", "2"},
      {keyword_position<Pipeline>, R"("cinematic")", "1"},
      {keyword_position<Ease>, R"("smooth")", "1"},
      {keyword_position<Tonemap>, "0", "invalid type: integer `0`, expected string or map"},
      {keyword_position<Tonemap>, "true", "invalid type: boolean `true`, expected string or map"},
      {keyword_position<Ease>, R"("Linear")",
       "unknown variant `Linear`, expected one of `linear`, `smooth`, `cinematic`, `expo`"},
      {keyword_position<Drive>, R"(" sway")",
       "unknown variant ` sway`, expected one of `look_at`, `reach`, `sway`"},
  };
  // Only the tree road is used, which is why none of the messages above ends in a column.
  core_test::expect_keywords(rows, json::kTreeRoad);
}

TEST(SceneNumbers, BecomeTheNearest32BitFloat) {
  for (const json::Road& road : core_test::kRoads) {
    // Both numbers are finite in JSON but lie beyond the 32-bit range, about 3.4e38 either way.
    // They must turn into infinities that keep their sign, not into an error or the largest float.
    const auto big = json::read<Post>(R"({"bloom": 1e39, "grain": -1e39})", road);
    // The check is fatal because the next lines read through the result, which holds no record
    // after a failed read.
    ASSERT_TRUE(big) << big.error().message;
    EXPECT_EQ(big->bloom, std::numeric_limits<float>::infinity());
    EXPECT_EQ(big->grain, -std::numeric_limits<float>::infinity());
    // Integers are accepted for float fields, and a negative one is kept as it is.
    const auto whole = json::read<Post>(R"({"exposure": 2, "flash": -3, "chroma": 0.1})", road);
    ASSERT_TRUE(whole) << whole.error().message;
    EXPECT_EQ(whole->exposure, 2.0f);
    EXPECT_EQ(whole->flash, -3.0f);
    // 0.1 has no exact binary form, so the exact comparison requires the reader to land on the
    // same nearest float as the compiler's 0.1f, on each road.
    EXPECT_EQ(whole->chroma, 0.1f);
  }
}

}  // namespace
