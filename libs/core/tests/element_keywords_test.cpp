// The keyword sets of the element records: their forms on each road and the
// position each keyword is held as.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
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
using core_test::read_as;
using show_core::scene::ClipLayer;
using show_core::visuals::Light;

const std::string kLightKinds = "one of `spot`, `point`, `sun`";

// The light's "kind" (not optional) in every form a keyword can take.
TEST(ElementKeywordForms, FollowTheRulesOfEachRoad) {
  const auto light = read_as<Light>;
  const auto clip = read_as<ClipLayer>;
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

// Reads a keyword from buffered content: its position, or the error.
template <typename E>
std::string position(std::string_view text) {
  const auto e = json::read<E>(text, json::kBufferRoad);
  return e ? std::to_string(static_cast<int>(*e)) : e.error().message;
}

struct PositionRow {
  std::string (*read)(std::string_view);
  std::string json;
  std::string want;
};

TEST(ElementKeywordSets, HoldEachKeywordAsItsPosition) {
  using show_core::scene::Blend;
  using show_core::scene::Layout;
  using show_core::visuals::Attractor;
  using show_core::visuals::Band;
  using show_core::visuals::Drive;
  using show_core::visuals::EmitShape;
  using show_core::visuals::EmitterMode;
  using show_core::visuals::LightKind;
  using show_core::visuals::WorldKind;
  const std::vector<PositionRow> rows{
      // One word in two sets, a position in each.
      {position<EmitterMode>, R"("shell")", "6"},
      {position<EmitShape>, R"("shell")", "1"},
      {position<EmitterMode>, R"("attractor")", "2"},
      {position<Attractor>, R"({"halvorsen": {}})", "3"},
      {position<Attractor>, R"("thomas")", "2"},
      {position<LightKind>, R"("sun")", "2"},
      {position<Band>, R"("lowmid")", "2"},
      {position<Drive>, R"("mocap")", "2"},
      {position<WorldKind>, R"("monoliths")", "10"},
      {position<WorldKind>, R"("tunnel")", "3"},
      {position<Layout>, R"("wall")", "6"},
      {position<Blend>, R"("screen")", "2"},
      {position<EmitShape>, R"("cube")",
       "unknown variant `cube`, expected one of `sphere`, `shell`, `disc`, `ring`, `box`, `line`"},
      {position<Band>, R"("low")", "unknown variant `low`, expected one of `sub`, `bass`, `lowmid`, `mid`, `high`"},
      {position<Drive>, R"("Vocal")", "unknown variant `Vocal`, expected one of `vocal`, `tracking`, `mocap`, `idle`"},
      {position<Blend>, R"("over ")", "unknown variant `over `, expected one of `over`, `add`, `screen`"},
  };
  for (const PositionRow& row : rows) EXPECT_EQ(row.read(row.json), row.want) << row.json;
}

}  // namespace
