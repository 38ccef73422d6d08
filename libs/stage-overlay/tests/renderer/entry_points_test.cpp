// The renderer's entry points: `render` draws every picture as missing, and
// `big_gift_shown` looks only at visible big-gift elements.
#include <gtest/gtest.h>

#include <algorithm>

#include "overlay_fixture.hpp"
#include "renderer/sample_loader.hpp"
#include "stage_overlay/renderer.hpp"

namespace stage_overlay {
namespace {

using testing::kClock;
using Kind = model::Kind;

// The sample battle with every avatar and the gift icon set to a picture the
// sample loader finds.
model::BattleState pictured_battle() {
  model::BattleState b = model::BattleState::sample(kClock);
  unsigned n = 0;
  // Hands out sample:1 to sample:12 in turn and then starts again: a count of 11 gives 12, and 12
  // gives 1. The counter is captured by reference, so teams, supporters and the gift share one
  // sequence.
  const auto next = [&n] { return "sample:" + std::to_string(n++ % 12 + 1); };
  for (model::Team& team : b.teams) {
    team.avatar = next();
    for (model::Supporter& s : team.top) s.avatar = next();
  }
  // Dereferenced unchecked, so the sample battle must come with a last gift.
  b.last_gift->avatar = next();
  b.last_gift->icon = next();
  return b;
}

class EntryPoints : public testing::FreshCaches {};

TEST_F(EntryPoints, RenderDrawsEveryPictureAsMissing) {
  const model::OverlayLayout layout = testing::camera_layout(270, 480);
  const model::BattleState battle = pictured_battle();
  const std::size_t bytes = std::size_t{270} * 480 * 4;

  // One byte less than 270 * 480 * 4 = 518400, filled with sevens to show that the refusal happens
  // before any writing.
  std::vector<std::uint8_t> short_by_one(bytes - 1, 7);
  const auto refused = render(layout, battle, kClock, short_by_one);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "buffer is not canvas w * h * 4 bytes");
  EXPECT_TRUE(std::ranges::all_of(short_by_one, [](std::uint8_t b) { return b == 7; }));

  // The same battle is painted three times: by render, by render_with and a loader that finds
  // nothing, and by render_with and a loader that knows the links.
  std::vector<std::uint8_t> plain(bytes), none_found(bytes), pictured(bytes);
  ASSERT_TRUE(render(layout, battle, kClock, plain));
  const PictureLookup finds_nothing = [](std::string_view) { return std::nullopt; };
  ASSERT_TRUE(render_with(layout, battle, kClock, finds_nothing, none_found));
  ASSERT_TRUE(render_with(layout, battle, kClock, testing::sample_loader(64), pictured));
  // Placeholders and gems stand where the pictures would be.
  EXPECT_EQ(plain, none_found);
  // Shows that the links do change the picture when found; otherwise the equality above would hold
  // for a battle without pictures too.
  EXPECT_NE(plain, pictured);
  // Rules out that the first two buffers agree merely by being empty.
  EXPECT_TRUE(std::ranges::any_of(plain, [](std::uint8_t b) { return b != 0; }));
}

TEST(BigGiftShown, OnlyAVisibleBigGiftElementCounts) {
  auto hidden = testing::element(Kind::BigGift);
  hidden.visible = false;
  const auto shown = testing::element(Kind::BigGift), timer = testing::element(Kind::Timer);
  struct Case {
    const char* what;
    std::vector<model::Element> elements;
    bool shown;
  };
  // The visible element is put both first and last, so a search that looks at one end of the list
  // or stops at the hidden one would be caught. The two timers are copies with the same id, which
  // this question does not mind.
  const Case cases[] = {
      {"no elements", {}, false},
      {"only an invisible big gift", {hidden}, false},
      {"other kinds only", {timer, timer}, false},
      {"a visible big gift last", {hidden, timer, shown}, true},
      {"a visible big gift first", {shown, hidden}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(big_gift_shown(testing::layout(100, 100, c.elements)), c.shown) << c.what;
}

}  // namespace
}  // namespace stage_overlay
