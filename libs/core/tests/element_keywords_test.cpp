// The keyword sets of the element records: their forms on each road and the
// position each keyword is held as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/character.hpp"
#include "core/clip_layer.hpp"
#include "core/emitter.hpp"
#include "core/field.hpp"
#include "core/light.hpp"
#include "core/world.hpp"
#include "roads.hpp"

namespace {

using core_test::at;
using core_test::keyword_position;
using core_test::read_as;
using core::scene::ClipLayer;
using core::visuals::Light;

// The names stand in the order of their positions: `spot` is held as 0 and `sun` as 2, which the
// second test below checks. Reordering the keywords changes this text and those positions
// together.
const std::string kLightKinds = "one of `spot`, `point`, `sun`";

// The light's "kind" (not optional) in every form a keyword can take.
TEST(ElementKeywordForms, FollowTheRulesOfEachRoad) {
  // A reader takes a text and a road and gives back "ok" or the error message. It stands in the
  // first column so that one table can mix rows for two record types.
  const auto light = read_as<Light>;
  // The clip's `blend` goes through the same object form as the light's `kind`, so the last two
  // rows show that the unit rule belongs to keywords in general and not to one record.
  const auto clip = read_as<ClipLayer>;
  // A row gives the outcome from text, then from a tree, then from buffered content where that
  // differs. Columns show how far the text parser had read: in `{"kind": {"spot": {}}}` the inner
  // brace is column 19 and the error says 18, since the brace is not consumed, while the number 1
  // in the same place is consumed and gives 19.
  core_test::expect_outcomes({
      {light, R"({"kind": "spot"})", "ok", "ok"},
      {light, R"({"kind": {"spot": null}})", "ok", "ok"},
      // An empty object under the keyword is buffered content's alone.
      {light, R"({"kind": {"spot": {}}})", "invalid type: map, expected unit" + at(18),
       "invalid type: map, expected unit", "ok"},
      {light, R"({"kind": {"spot": 1}})", "invalid type: integer `1`, expected unit" + at(19),
       "invalid type: integer `1`, expected unit"},
      {light, R"({"kind": {"spot": true}})", "invalid type: boolean `true`, expected unit" + at(22),
       "invalid type: boolean `true`, expected unit"},
      {light, R"({"kind": {"spot": []}})", "invalid type: sequence, expected unit" + at(18),
       "invalid type: sequence, expected unit"},
      // Straight from text, a keyword that is neither a name nor a one-key object stops the parser.
      {light, R"({"kind": {}})", "expected value" + at(11), "invalid value: map, expected map with a single key"},
      {light, R"({"kind": {"spot": null, "sun": null}})", "expected value" + at(22),
       "invalid value: map, expected map with a single key"},
      {light, R"({"kind": 0})", "expected value" + at(10), "invalid type: integer `0`, expected string or map"},
      {light, R"({"kind": null})", "expected value" + at(10), "invalid type: null, expected string or map"},
      {light, R"({"kind": ["spot"]})", "expected value" + at(10), "invalid type: sequence, expected string or map"},
      {light, R"({"kind": "Spot"})", "unknown variant `Spot`, expected " + kLightKinds + at(15),
       "unknown variant `Spot`, expected " + kLightKinds},
      // The keyword is checked before the value under it.
      {light, R"({"kind": {"Spot": 1}})", "unknown variant `Spot`, expected " + kLightKinds + at(16),
       "unknown variant `Spot`, expected " + kLightKinds},
      {clip, R"({"src": "a", "blend": {"add": {}}})", "invalid type: map, expected unit" + at(30),
       "invalid type: map, expected unit", "ok"},
      {clip, R"({"src": "a", "blend": {"add": 1}})", "invalid type: integer `1`, expected unit" + at(31),
       "invalid type: integer `1`, expected unit"},
  });
}

// Positions are compared as decimal text, so one column can hold either a position or the message
// of a refusal. Moving a keyword within its set breaks its row even though the word itself still
// reads.
TEST(ElementKeywordSets, HoldEachKeywordAsItsPosition) {
  using core::scene::Blend;
  using core::scene::Layout;
  using core::visuals::Attractor;
  using core::visuals::Band;
  using core::visuals::Drive;
  using core::visuals::EmitShape;
  using core::visuals::EmitterMode;
  using core::visuals::LightKind;
  using core::visuals::WorldKind;
  // Matching is exact: `Vocal` fails on its capital and `over ` on its trailing blank, as nothing
  // is trimmed or folded. Messages carry no column, because buffered content has no place in a
  // text.
  const std::vector<core_test::KeywordRow> rows{
      // One word in two sets, a position in each.
      {keyword_position<EmitterMode>, R"("shell")", "6"},
      {keyword_position<EmitShape>, R"("shell")", "1"},
      {keyword_position<EmitterMode>, R"("attractor")", "2"},
      {keyword_position<Attractor>, R"({"halvorsen": {}})", "3"},
      {keyword_position<Attractor>, R"("thomas")", "2"},
      {keyword_position<LightKind>, R"("spot")", "0"},
      {keyword_position<LightKind>, R"({"spot": null})", "0"},
      {keyword_position<LightKind>, R"({"spot": {}})", "0"},
      {keyword_position<LightKind>, R"("sun")", "2"},
      {keyword_position<Band>, R"("lowmid")", "2"},
      {keyword_position<Drive>, R"("mocap")", "2"},
      {keyword_position<WorldKind>, R"("monoliths")", "10"},
      {keyword_position<WorldKind>, R"("tunnel")", "3"},
      {keyword_position<Layout>, R"("wall")", "6"},
      {keyword_position<Blend>, R"("screen")", "2"},
      {keyword_position<EmitShape>, R"("cube")",
       "unknown variant `cube`, expected one of `sphere`, `shell`, `disc`, `ring`, `box`, `line`"},
      {keyword_position<Band>, R"("low")",
       "unknown variant `low`, expected one of `sub`, `bass`, `lowmid`, `mid`, `high`"},
      {keyword_position<Drive>, R"("Vocal")",
       "unknown variant `Vocal`, expected one of `vocal`, `tracking`, `mocap`, `idle`"},
      {keyword_position<Blend>, R"("over ")", "unknown variant `over `, expected one of `over`, `add`, `screen`"},
  };
  // The rows `{"spot": {}}` and `{"halvorsen": {}}` need this road. On the other two an empty
  // object under a keyword is refused with "expected unit".
  core_test::expect_keywords(rows, json::kBufferRoad);
}

}  // namespace
