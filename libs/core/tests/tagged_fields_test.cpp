// Tagged fields on the value road: the nine keyword sets of the face look, the
// effect records, the texts and the channels, as a string or as a one-key
// object whose value is null, and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/face_fx.hpp"
#include "core/face_look.hpp"
#include "core/face_quiet.hpp"
#include "core/fx_channels.hpp"
#include "core/text.hpp"
#include "roads.hpp"

namespace {

using core_test::keyword_position;

// A keyword set read from a value tree: the read, a name and its position, a
// second valid name, a name off by its case and a prefix, and the variant list.
struct TaggedSet {
  // One plain function pointer type lets keyword sets of different C++ types share a table, since
  // `keyword_position` is instantiated per set and reports its outcome as text.
  std::string (*read)(std::string_view, const json::Road&);
  std::string name;
  // Counted from zero in the order of `variants`: "matte" stands fourth among the materials, so
  // its row holds 3. Inserting a keyword ahead of it shifts this number.
  int position;
  // Must differ from `name`, or the two-key object built below would hold one key twice.
  std::string other;
  // Must not belong to the set under test. Matching is exact: "Matte" fails by case, "fly" as a
  // mere prefix and "melt " by its trailing blank.
  std::string near_miss;
  std::string variants;
};

// Both loops below run over these rows, so a new row gets the accepted and the refused forms at
// once.
const std::vector<TaggedSet> kSets = {
    {keyword_position<core::face_quiet::RestPose>, "hat_down", 1, "straight", "Hat_down",
     "`straight` or `hat_down`"},
    {keyword_position<core::fx_channels::Channel>, "inner_burst", 11, "eyes", "inner",
     "one of `moments`, `grid`, `glitch`, `skin`, `lasers`, `glasses`, `bursts`, `aura`, `orbit`, `particles`, "
     "`inner_rays`, `inner_burst`, `gear`, `model_off`, `space_glitch`, `hover_fx`, `camera`, `prism`, `eyes`"},
    {keyword_position<core::text::TextMaterial>, "matte", 3, "chrome", "Matte",
     "one of `chrome`, `glass`, `neon`, `matte`"},
    {keyword_position<core::text::TextEnter>, "fly_in", 1, "reform", "fly", "one of `assemble`, `fly_in`, `sweep`, `reform`"},
    {keyword_position<core::text::TextHold>, "burst", 4, "float", "Float",
     "one of `float`, `orbit`, `spin`, `wave`, `burst`"},
    {keyword_position<core::text::TextExit>, "melt", 3, "sweep", "melt ",
     "one of `dissolve`, `explode`, `shatter`, `melt`, `sweep`"},
    {keyword_position<core::scene::NodDir>, "up", 1, "down", "orbit", "`down` or `up`"},
    {keyword_position<core::face_fx::MomentKind>, "transition", 13, "explode", "trans",
     "one of `explode`, `implode`, `extrude`, `deconstruct`, `sweep`, `ripple`, `twist`, `breathe`, `grid`, "
     "`glitch`, `skin`, `lasers`, `bursts`, `transition`"},
    {keyword_position<core::face_fx::Zone>, "nose", 2, "eyes", "Nose", "one of `eyes`, `mouth`, `nose`"},
};

TEST(TaggedFields, ReadAsAStringOrAOneKeyObjectHoldingNull) {
  for (const TaggedSet& set : kSets) {
    // The expected column holds text because it carries either a position or an error message.
    const std::string want = std::to_string(set.position);
    core_test::expect_keywords({{set.read, "\"" + set.name + "\"", want},
                                {set.read, "{\"" + set.name + "\": null}", want}},
                               json::kTreeRoad);
  }
}

TEST(TaggedFields, RefuseEveryOtherForm) {
  // An empty object and one with two valid names give the same message; the key count is what
  // fails, not the names.
  const std::string single = "invalid value: map, expected map with a single key";
  for (const TaggedSet& set : kSets) {
    // The same message is due whether the bad name comes as a string or as an object's key.
    const std::string unknown = "unknown variant `" + set.near_miss + "`, expected " + set.variants;
    core_test::expect_keywords(
        {
            {set.read, "{}", single},
            {set.read, "{\"" + set.name + "\": null, \"" + set.other + "\": null}", single},
            {set.read, "{\"" + set.name + "\": 0}", "invalid type: integer `0`, expected unit"},
            {set.read, "{\"" + set.name + "\": {}}", "invalid type: map, expected unit"},
            {set.read, "{\"" + set.name + "\": \"x\"}", "invalid type: string \"x\", expected unit"},
            {set.read, "1", "invalid type: integer `1`, expected string or map"},
            {set.read, "[\"" + set.name + "\"]", "invalid type: sequence, expected string or map"},
            {set.read, "null", "invalid type: null, expected string or map"},
            {set.read, "\"" + set.near_miss + "\"", unknown},
            {set.read, "{\"" + set.near_miss + "\": null}", unknown},
        },
        json::kTreeRoad);
  }
}

TEST(TaggedFields, AListStopsAtItsFirstBadEntry) {
  // "eyes" is valid, "chin" is not, and 3 has the wrong type. Had the read gone past "chin", the
  // message could have been about the integer instead.
  const auto holes = json::read<core::face_fx::Holes>(R"({"keep_zones": ["eyes", "chin", 3]})", json::kTreeRoad);
  // Stops here on a successful read, since `error()` has a meaning only after a failed one.
  ASSERT_FALSE(holes);
  EXPECT_EQ(holes.error().message, "unknown variant `chin`, expected one of `eyes`, `mouth`, `nose`");
}

}  // namespace
