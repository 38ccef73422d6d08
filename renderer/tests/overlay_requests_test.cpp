/*
 * Checks which overlay request a stage produces at a given time: a classic battle screen, a
 * classic gift screen, the layout screen with the elements that apply, or nothing. Stage holds the
 * inputs and passes them with its track to overlay_request. The track carries the battle's phase
 * and times from one call to the next, so the classic tests depend on the order of their calls and
 * on times that move forward. battle_timer_due reads the same track to tell when a screen has run
 * out without a new report.
 */
#include "renderer/overlay_requests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage_overlay/classic/timing.hpp"

namespace renderer {
namespace {

using stage_overlay::model::BattleState;
using stage_overlay::model::Element;
using stage_overlay::model::Kind;
using stage_overlay::model::NowPlaying;
using stage_overlay::model::OverlayLayout;

// A fixed time, so that each expected start, end and expiry can be written as an offset from it.
constexpr std::uint64_t kNow = 1'700'000'000'000;

Element element(std::string id, Kind kind) {
  Element e;
  e.id = std::move(id);
  e.kind = kind;
  e.visible = true;
  e.w = e.h = 0.2f;
  return e;
}

// Holds one element of each kind the tests tell apart, plus one of a custom kind. The text element
// with the id "nickname" is the layout's own, which the request replaces or removes.
OverlayLayout full_layout() {
  OverlayLayout layout;
  layout.canvas = {1080, 1920, {}};
  layout.elements = {element("score", Kind::Score),   element("timer", Kind::Timer),
                     element("mvps", Kind::Mvps),     element("big", Kind::BigGift),
                     element("gifts", Kind::Gifts),   element("track", Kind::NowPlaying),
                     element("nickname", Kind::Text), element("custom", Kind::from_name("sparkles"))};
  return layout;
}

BattleState battle(std::string id, bool active) {
  BattleState b;
  b.battle_id = std::move(id);
  b.active = active;
  b.ends_at_ms = kNow + 60000;
  return b;
}

// No request and a request without elements both give an empty list, so tests that care about the
// difference check the request itself.
std::vector<std::string> ids(const std::optional<overlay::OverlayRequest>& request) {
  std::vector<std::string> out;
  if (request)
    for (const auto& e : request->layout.elements) out.push_back(e.id);
  return out;
}

// One stage as the requests see it.
struct Stage {
  std::optional<BattleState> battle;
  std::optional<NowPlaying> now_playing;
  std::optional<OverlayLayout> layout = full_layout();
  std::optional<FlatNickname> nickname;
  bool battle_screens = true;
  bool nickname_in_battle = true;
  BattleStyle style = BattleStyle::Flat;
  bool world = false;
  // Kept between calls to request(), since the classic screen remembers here when its battle was
  // first seen and when it ended.
  ClassicBattleTrack track;

  std::optional<overlay::OverlayRequest> request(std::uint64_t now_ms = kNow) {
    const OverlayInputs in{battle, now_playing, layout, nickname, battle_screens, nickname_in_battle, style, world};
    return overlay_request(in, track, now_ms);
  }
};

TEST(OverlayRequestsTest, ClassicScreenFromTheFirstActiveReportUntilTheAfterEndTime) {
  Stage stage;
  stage.style = BattleStyle::Classic;
  stage.battle = battle("b1", true);
  auto running = stage.request(kNow);
  ASSERT_TRUE(running && running->classic);
  // The start is the time of the call that first saw the battle active, not a time taken from the
  // battle; later calls must keep it or the screen's clock would start over.
  EXPECT_EQ(running->shown_at_ms, kNow);
  EXPECT_FALSE(running->ended_at_ms);
  EXPECT_TRUE(running->layout.elements.empty());
  EXPECT_EQ(running->layout.canvas.w, 1080u);
  EXPECT_EQ(running->battle, stage.battle);
  EXPECT_FALSE(running->now_playing);
  EXPECT_EQ(stage.request(kNow + 500)->shown_at_ms, kNow);  // the same battle goes on

  stage.battle->active = false;
  // The first call that finds the battle inactive fixes the end at kNow + 9000. The check at until
  // - 1 shows that later calls do not move it.
  auto ended = stage.request(kNow + 9000);
  ASSERT_TRUE(ended && ended->classic);
  EXPECT_EQ(ended->ended_at_ms, kNow + 9000);
  const std::uint64_t until =
      kNow + 9000 + stage_overlay::classic::after_end_ms(*stage.battle, stage_overlay::classic::Timing::of(*stage.battle));
  EXPECT_EQ(stage.request(until - 1)->ended_at_ms, kNow + 9000);
  EXPECT_FALSE(battle_timer_due(stage.track, stage.battle, until - 1));
  // The limit itself counts as due: one millisecond earlier the ended screen still stands, at
  // until it is over.
  EXPECT_TRUE(battle_timer_due(stage.track, stage.battle, until));

  // Then the layout screen: no battle is active, nothing plays, no nickname.
  EXPECT_FALSE(stage.request(until));
  // The ended battle is still among the inputs, yet the track has gone back to idle, so the old
  // battle does not bring its classic screen back.
  EXPECT_EQ(stage.track.phase, TrackPhase::Idle);
  stage.now_playing = NowPlaying{"Song", "Band"};
  EXPECT_EQ(ids(stage.request(until)), std::vector<std::string>{"track"});
}

TEST(OverlayRequestsTest, ANewBattleDuringTheEndedScreenStartsAgain) {
  Stage stage;
  stage.style = BattleStyle::Classic;
  stage.battle = battle("b1", true);
  stage.request(kNow);
  stage.battle->active = false;
  stage.request(kNow + 1000);
  // Makes sure the second battle arrives while the first one's ended screen is still up; otherwise
  // the test would cover a plain start.
  ASSERT_EQ(stage.track.phase, TrackPhase::Ended);
  stage.battle = battle("b2", true);
  const auto again = stage.request(kNow + 2000);
  ASSERT_TRUE(again && again->classic);
  EXPECT_EQ(again->shown_at_ms, kNow + 2000);
  // The end time of b1 must not carry over, or b2 would open on an ended screen.
  EXPECT_FALSE(again->ended_at_ms);
  EXPECT_EQ(stage.track.battle_id, "b2");
}

// This battle is inactive from the first report, so there is no ended screen to show. A recent
// large gift can still open a classic screen, which has neither a start nor an end time of its
// own.
TEST(OverlayRequestsTest, AnInactiveBattleShowsADueGiftScreenThenTheLayout) {
  Stage stage;
  stage.style = BattleStyle::Classic;
  stage.battle = battle("b1", false);
  stage.battle->last_gift.emplace();
  stage.battle->last_gift->diamonds = 30000;
  stage.battle->last_gift->at_ms = static_cast<double>(kNow);
  // The expiry comes from the same function for the same moment, 10 ms after the gift, so the test
  // does not fix how long a gift screen lasts.
  const auto until = stage_overlay::classic::gift_screen_until(stage.battle->last_gift, kNow + 10);
  ASSERT_TRUE(until) << "the sample gift should open a gift screen";
  const auto gift = stage.request(kNow + 10);
  ASSERT_TRUE(gift && gift->classic);
  EXPECT_EQ(gift->shown_at_ms, 0u);
  EXPECT_FALSE(gift->ended_at_ms);
  EXPECT_TRUE(stage.track.gift_screen);
  EXPECT_FALSE(battle_timer_due(stage.track, stage.battle, *until - 1));
  EXPECT_TRUE(battle_timer_due(stage.track, stage.battle, *until));
  // Well past the expiry, the next request has to clear the flag in the track.
  stage.request(*until + 100000);
  EXPECT_FALSE(stage.track.gift_screen);
}

TEST(OverlayRequestsTest, TheLayoutScreenKeepsWhatAppliesNow) {
  FlatNickname nick{"Zed", "", 1.0f, true, NicknameStyle::Flat, true};
  const auto big_gift = [](double diamonds) {
    BattleState b = battle("b1", true);
    b.last_gift.emplace();
    b.last_gift->diamonds = diamonds;
    return b;
  };
  // The expected ids are compared in order. has_gift is looked at only when the request carries a
  // battle, so it has no effect in the rows where has_battle is false.
  struct Case {
    const char* name;
    BattleStyle style;
    bool world;
    bool screens;
    std::optional<BattleState> battle;
    bool nickname_in_battle;
    std::vector<std::string> ids;
    bool has_battle;
    bool has_gift;
  };
  // The nickname stands last although the layout has it before "custom": the layout's own element
  // is taken out and the stage's nickname is added at the end.
  const std::vector<std::string> all = {"score", "timer", "mvps", "big", "gifts", "track", "custom", "nickname"};
  // The 3-D scene takes over score, timer, mvps and big, but only when the style is 3-D and a
  // world exists. Under the same condition a gift of 500 diamonds or more leaves the request's
  // battle: 499 stays, 500 goes. Without an active, shown battle, only the track and the nickname
  // remain, and the setting that hides the nickname in battle has no effect.
  const std::vector<Case> cases = {
      {"flat style keeps the whole layout", BattleStyle::Flat, true, true, big_gift(600), true, all, true, true},
      {"3-D with a world drops the scene's kinds", BattleStyle::ThreeD, true, true, big_gift(100), true,
       {"gifts", "track", "custom", "nickname"}, true, true},
      {"a big gift at 500 goes to the 3-D scene", BattleStyle::ThreeD, true, true, big_gift(500), true,
       {"gifts", "track", "custom", "nickname"}, true, false},
      {"499 diamonds stay", BattleStyle::ThreeD, true, true, big_gift(499), true,
       {"gifts", "track", "custom", "nickname"}, true, true},
      {"3-D without a world keeps the elements", BattleStyle::ThreeD, false, true, big_gift(500), true, all, true,
       true},
      {"battle screens off", BattleStyle::Flat, false, false, big_gift(600), true, {"track", "nickname"}, false,
       false},
      {"the battle hides the nickname", BattleStyle::Flat, false, true, big_gift(600), false,
       {"score", "timer", "mvps", "big", "gifts", "track", "custom"}, true, true},
      {"an inactive battle keeps only now playing", BattleStyle::Flat, false, true, battle("b1", false), false,
       {"track", "nickname"}, false, false},
  };
  for (const Case& c : cases) {
    Stage stage;
    stage.style = c.style;
    stage.world = c.world;
    stage.battle_screens = c.screens;
    stage.battle = c.battle;
    stage.nickname_in_battle = c.nickname_in_battle;
    stage.nickname = nick;
    stage.now_playing = NowPlaying{"Song", "Band"};
    const auto request = stage.request();
    ASSERT_TRUE(request) << c.name;
    EXPECT_FALSE(request->classic) << c.name;
    EXPECT_EQ(ids(request), c.ids) << c.name;
    EXPECT_EQ(request->battle.has_value(), c.has_battle) << c.name;
    if (request->battle) {
      EXPECT_EQ(request->battle->last_gift.has_value(), c.has_gift) << c.name;
    }
    EXPECT_EQ(request->now_playing, stage.now_playing) << c.name;
  }
}

TEST(OverlayRequestsTest, TheLayoutsOwnNicknameIsReplacedOrRemoved) {
  Stage stage;
  stage.now_playing = NowPlaying{"Song", "Band"};
  // With no nickname set, the layout's own nickname element goes as well, and without a battle the
  // battle kinds and the custom one are dropped.
  EXPECT_EQ(ids(stage.request()), std::vector<std::string>{"track"});

  stage.nickname = FlatNickname{"Zed", "", 2.0f, true, NicknameStyle::Flat, true};
  const auto request = stage.request();
  ASSERT_EQ(ids(request), (std::vector<std::string>{"track", "nickname"}));
  const Element& nick = request->layout.elements.back();
  EXPECT_EQ(nick.kind, Kind::Text);
  EXPECT_EQ(nick.color, "#ffffff");
  EXPECT_EQ(nick.z, -1000);
  // At size 2.0 the box is 1.0 wide and 0.25 high. It is centred on the canvas: x is (1 - 1) / 2 =
  // 0 and y is (1 - 0.25) / 2 = 0.375.
  EXPECT_FLOAT_EQ(nick.w, 1.0f);
  EXPECT_FLOAT_EQ(nick.h, 0.25f);
  EXPECT_FLOAT_EQ(nick.x, 0.0f);
  EXPECT_FLOAT_EQ(nick.y, 0.375f);
  EXPECT_EQ(nick.opts.find("text")->if_string() ? *nick.opts.find("text")->if_string() : "", "Zed");

  stage.now_playing.reset();
  EXPECT_EQ(ids(stage.request()), std::vector<std::string>{"nickname"});
  stage.nickname.reset();
  // The layout is still set, but nothing in it applies, so there is no request rather than an
  // empty one.
  EXPECT_FALSE(stage.request());
  stage.layout.reset();
  stage.nickname = FlatNickname{"Zed", "", 1.0f, true, NicknameStyle::Flat, false};
  EXPECT_FALSE(stage.request());
}

}  // namespace
}  // namespace renderer
