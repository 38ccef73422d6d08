// The light budget with its warning, and the pose roles of a scene's
// elements with the model rows that lead back to them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "element_scenes.hpp"
#include "render/detail/cine/elements/lightfit.hpp"
#include "render/detail/cine/elements/pose_roles.hpp"

namespace {

namespace elements = render::cine::elements;
namespace visuals_pose = render::cine::elements::pose;
using element_scenes::scene_of;

// Cases fill this positionally, as in {400, false} or LightSpec{1000}, so the order of the fields
// matters. A default one is a plain, unnamed light of priority 0.
struct LightSpec {
  int priority = 0;
  bool shadow = false;
  bool follow = false;
  std::string name;
};

// Each spec becomes one candidate whose element index is first_element plus its position. With the
// default of 0 the two numbers agree, so a position that select drops is also the index that a
// warning prints for an unnamed light.
std::vector<elements::lightfit::Candidate> candidates_of(const std::vector<LightSpec>& specs, std::size_t first_element = 0) {
  std::vector<elements::lightfit::Candidate> out;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    elements::lightfit::Candidate c{first_element + i, {}};
    c.light.priority = specs[i].priority;
    c.light.shadow = specs[i].shadow;
    c.light.follow = specs[i].follow;
    c.light.name = specs[i].name;
    out.push_back(c);
  }
  return out;
}

// The range is half-open: positions(1, 13) gives 1 to 12, twelve entries.
std::vector<std::size_t> positions(std::size_t from, std::size_t to) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i < to; ++i) out.push_back(i);
  return out;
}

// Both lists hold positions in the candidates. Kept ones are expected in ascending scene order
// even when rank decided who stays, and among equal lights the later one is dropped.
TEST(LightBudget, KeepsTwelveByRankInSceneOrder) {
  struct Case {
    const char* name;
    std::vector<LightSpec> lights;
    std::vector<std::size_t> kept, dropped;
  };
  std::vector<LightSpec> thirteen(13);
  std::vector<LightSpec> ranked(13);
  ranked[12].priority = 5;  // the last light outranks the rest and so keeps its place
  // A shadow at priority -500 (key 500) against a plain light at 400: the plain one goes.
  std::vector<LightSpec> shadow_first(13, LightSpec{1000});
  // The eleven lights between the two ends stay at 1000 and fill eleven of the twelve places, so
  // the ends compete for the last one: 400 without a shadow loses to key 500 with one.
  shadow_first[0] = {400, false};
  shadow_first[12] = {-500, true};
  // With light 12 ranked first, the last of the equal lights is number 11, which leaves 0 to 10
  // and then 12.
  std::vector<std::size_t> without_eleven = positions(0, 13);
  without_eleven.erase(without_eleven.begin() + 11);
  const Case cases[] = {
      {"no lights", {}, {}, {}},
      {"exactly twelve", std::vector<LightSpec>(12), positions(0, 12), {}},
      {"thirteen equal: the last goes", thirteen, positions(0, 12), {12}},
      {"a high last light stays, kept in scene order", ranked, without_eleven, {11}},
      {"a shadow outranks a higher priority", shadow_first, positions(1, 13), {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto candidates = candidates_of(c.lights);
    const elements::lightfit::Selection s = elements::lightfit::select(candidates, 12);
    EXPECT_EQ(s.kept, c.kept);
    EXPECT_EQ(s.dropped, c.dropped);
    // A warning exists exactly when something was dropped; thus twelve lights on a budget of
    // twelve give an empty optional.
    EXPECT_EQ(elements::lightfit::budget_warning(candidates, 12, s.dropped).has_value(), !c.dropped.empty());
  }
}

// The dropped positions are passed in by hand here, so the wording is checked independently of
// select. The count before the slash is the number of candidates and the one after it is the
// budget.
TEST(LightBudget, WarningNamesEveryDroppedLight) {
  auto candidates = candidates_of(std::vector<LightSpec>(13));
  EXPECT_EQ(elements::lightfit::budget_warning(candidates, 12, std::vector<std::size_t>{12}),
            "lights over budget 13/12, dropped: elements[12] (world)");

  candidates[5].element = 5;
  candidates[9].element = 9;
  candidates[9].light.follow = true;
  EXPECT_EQ(elements::lightfit::budget_warning(candidates, 11, std::vector<std::size_t>{5, 9}),
            "lights over budget 13/11, dropped: elements[5] (world), elements[9] (follow)");

  // A name replaces the elements[...] part of the label, while the suffix still comes from the
  // follow flag.
  candidates[2].light.name = "rim";
  candidates[2].light.follow = true;
  EXPECT_EQ(elements::lightfit::dropped_label(candidates[2]), "rim (follow)");
}

// Matching is case-sensitive and takes neither prefixes, longer words nor surrounding spaces.
// Three spellings share kWords.
TEST(PoseRoles, ExplicitRolesMatchExactly) {
  const struct {
    const char* role;
    std::optional<std::uint8_t> want;
  } cases[] = {{"dj", visuals_pose::kDj},       {"word", visuals_pose::kWords},  {"words", visuals_pose::kWords},
               {"sigil", visuals_pose::kWords}, {"world", visuals_pose::kWorld}, {"DJ", std::nullopt},
               {"wor", std::nullopt},           {"worlds", std::nullopt},        {" dj", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.role);
    // The role is spliced into the JSON unescaped, so a case containing a quote or backslash would
    // need escaping first.
    const auto scene = scene_of(std::string(R"({"type": "model", "src": "a.glb", "role": ")") + c.role + R"("})");
    EXPECT_EQ(visuals_pose::role(scene.elements.at(0)), c.want);
  }
  // Without a role key the result is empty rather than kWorld; falling back by element kind is
  // left to role_list.
  const auto plain = scene_of(R"({"type": "model", "src": "a.glb"}, {"type": "light"})");
  EXPECT_EQ(visuals_pose::role(plain.elements[0]), std::nullopt);
  EXPECT_EQ(visuals_pose::role(plain.elements[1]), std::nullopt);
}

// Each want list has one number per element in scene order: 1 for the DJ, 2 for text, 3 for a
// light and 0 for the others.
TEST(PoseRoles, RoleListsWithTheirDefaultDj) {
  const std::string face = R"({"type": "model", "src": "f.glb", "face": {}})";
  const std::string model = R"({"type": "model", "src": "m.glb"})";
  const struct {
    const char* name;
    std::string elements;
    std::vector<std::uint8_t> want;
  } cases[] = {
      {"upper-case DJ is no role: the face model is the default DJ",
       model + "," + R"({"type": "model", "src": "f.glb", "role": "DJ", "face": {}})", {0, 1}},
      {"an explicit dj leaves a face model in the world", R"({"type": "model", "src": "d.glb", "role": "dj"},)" + face,
       {1, 0}},
      {"without a face look the first model is the DJ", model + "," + model, {1, 0}},
      {"no model: lights, text and flyers by kind",
       R"({"type": "light"}, {"type": "text", "text": "hi"}, {"type": "fog"}, {"type": "floor"})", {3, 2, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto scene = scene_of(c.elements);
    // The default DJ is found over the whole scene first and then handed to role_list, since one
    // element's role can depend on the others: a face model gets 1 by default but 0 beside an
    // explicit dj.
    EXPECT_EQ(visuals_pose::role_list(scene.elements, visuals_pose::default_dj(scene.elements)), c.want);
  }
}

TEST(PoseRoles, PieceWordsTakeTheirOwnersRoles) {
  // An owner number indexes these rows, and a row's second field indexes roles: owner 0 leads to
  // element 1 and so to role 1. Element 7 is out of range for the three roles.
  const std::vector<visuals_pose::ModelRow> rows{{true, 1, {}, 1}, {false, 0, {}, 1}, {true, 7, {}, 1}};
  const std::vector<std::uint8_t> roles{0, 1, 3};
  std::vector<visuals_pose::PieceWord> words;
  // The owner is signed because -1 marks a word that takes the role of the word before it. The
  // last word repeats owner 0 yet expects 2 instead of 1, as its index 5 is not below the count of
  // 5 passed in.
  for (const std::int64_t owner : {0, -1, 1, -1, 2, 0}) words.push_back({.owner = owner});
  // Owner 0 → element 1 (DJ); no owner carries it; owner 1 not found → 0 and
  // carried; owner 2's element lies past the role list → 0; the last word is
  // a flyer's.
  EXPECT_EQ(visuals_pose::piece_word_roles(words, 5, rows, roles), (std::vector<std::uint8_t>{1, 1, 0, 0, 0, 2}));
}

}  // namespace
