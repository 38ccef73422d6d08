/*
 * Checks the path from the callers of feed() and feed_hands() into the show's channel. set_feed()
 * opens and closes that path: it installs or removes the sender, resets the beat state and tells
 * the stage whether beats are wanted. The fixture holds the channel itself, so a test reads back
 * what a show thread would have received. The last test stands apart and checks the millisecond
 * clock.
 */
#include "show/feed.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "show/clock_ms.hpp"
#include "test_support/float_specials.hpp"

namespace show {
namespace {

using namespace showdirector::types;
using std::chrono::steady_clock;
namespace msg = show_link::msg;
using test_support::kNaN;

// A show channel installed as the feed, and the messages the stage was sent.
class FeedTest : public ::testing::Test {
 protected:
  // The stage refuses each message after it has been noted, so the tests also show that feeding
  // does not depend on the stage's answer.
  void SetUp() override {
    install_stage_send(show_, [this](const msg::Msg& message) -> std::expected<void, std::string> {
      sent_.push_back(message);
      return std::unexpected("Stage not connected");
    });
  }
  void TearDown() override {
    // Removing the feed may still send to the stage, so it comes before the send function is taken
    // away. That function points at this fixture and must not outlast it.
    set_feed(show_, std::nullopt);
    install_stage_send(show_, nullptr);
  }

  // Takes what is queued without waiting and leaves the channel empty, so the next check sees only
  // events fed after this one.
  std::vector<Event> drain() {
    std::vector<Event> events;
    while (std::optional<Event> event = channel_->try_recv()) events.push_back(std::move(*event));
    return events;
  }

  std::shared_ptr<Channel> channel_ = std::make_shared<Channel>(0);
  show::Feed show_;
  std::vector<msg::Msg> sent_;
};

TEST_F(FeedTest, OnlyWhileASenderIsInstalled) {
  EXPECT_FALSE(feed(show_, event::Drop{})) << "before the first start";
  set_feed(show_, Sender(channel_));
  EXPECT_TRUE(show_.on.load());
  EXPECT_TRUE(feed(show_, event::Join{"ann"}));
  EXPECT_TRUE(feed(show_, event::Drop{}));
  EXPECT_EQ(drain(), (std::vector<Event>{event::Join{"ann"}, event::Drop{}}));
  set_feed(show_, std::nullopt);
  EXPECT_FALSE(show_.on.load());
  EXPECT_FALSE(feed(show_, event::Drop{}));
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(sent_, (std::vector<msg::Msg>{{msg::Msg::Want{true}}, {msg::Msg::Want{false}}}))
      << "the stage is asked for beats, then told to stop, whatever it answers";
}

// The sender is still installed here. Closing the channel is what makes feed() report false.
TEST_F(FeedTest, FalseOnceTheShowThreadIsGone) {
  set_feed(show_, Sender(channel_));
  channel_->close();
  EXPECT_FALSE(feed(show_, event::Drop{}));
}

// The bar number survives both a start and a stop, while tempo and beats_seen are cleared. Only
// the mode tells them apart: a start waits for beats, a stop turns them off.
TEST_F(FeedTest, SetFeedResetsTheBeatStateButKeepsTheBar) {
  show_.beats.with([](BeatState& beats) { beats = {BeatMode::Following, 41, 128, true}; });
  set_feed(show_, Sender(channel_));
  show_.beats.with([](const BeatState& beats) {
    EXPECT_EQ(beats.mode, BeatMode::Waiting);
    EXPECT_EQ(beats.last_bar, 41u);
    EXPECT_EQ(beats.tempo, 0);
    EXPECT_FALSE(beats.beats_seen);
  });
  show_.beats.with([](BeatState& beats) { beats = {BeatMode::Following, 42, 120, true}; });
  set_feed(show_, std::nullopt);
  show_.beats.with([](const BeatState& beats) {
    EXPECT_EQ(beats.mode, BeatMode::Off);
    EXPECT_EQ(beats.last_bar, 42u);
    EXPECT_EQ(beats.tempo, 0);
    EXPECT_FALSE(beats.beats_seen);
  });
}

TEST_F(FeedTest, HandsTakeTheLargerLevel) {
  struct Case {
    float a, b, level;
  };
  // Comparisons with NaN are false, so a plain maximum could depend on the argument order. NaN is
  // therefore tried on both sides.
  const Case cases[] = {{kNaN, 0.4f, 0.4f}, {0.7f, kNaN, 0.7f}, {0.2f, 0.9f, 0.9f}, {0.9f, 0.2f, 0.9f}, {0.5f, 0.5f, 0.5f}};
  set_feed(show_, Sender(channel_));
  steady_clock::time_point frame{};
  for (const Case& c : cases) {
    // Each case needs a new frame time, because a second reading for the same frame is dropped.
    frame += std::chrono::milliseconds(33);
    feed_hands(show_, c.a, c.b, frame);
    EXPECT_EQ(drain(), std::vector<Event>{event::Hands{c.level}}) << c.a << " " << c.b;
  }
}

// A frame is known by its time point, and one nanosecond is enough to make a new one. The reading
// 3, 4 shares its time with 1, 2 and is dropped, which leaves 2 and 6. A reading made while the
// show is off does not use up its frame, as the first one shows.
TEST_F(FeedTest, OneHandsEventPerFrame) {
  const steady_clock::time_point first{std::chrono::seconds(5)};
  const steady_clock::time_point second = first + std::chrono::nanoseconds(1);
  feed_hands(show_, 1, 2, first);
  set_feed(show_, Sender(channel_));
  EXPECT_TRUE(drain().empty()) << "a reading before the start makes none";
  feed_hands(show_, 1, 2, first);
  feed_hands(show_, 3, 4, first);
  feed_hands(show_, 5, 6, second);
  EXPECT_EQ(drain(), (std::vector<Event>{event::Hands{2}, event::Hands{6}}));
  set_feed(show_, std::nullopt);
  set_feed(show_, Sender(channel_));
  feed_hands(show_, 7, 8, second);
  EXPECT_EQ(drain(), std::vector<Event>{event::Hands{8}}) << "a new show starts with no frame seen";
  set_feed(show_, std::nullopt);
  feed_hands(show_, 9, 9, second + std::chrono::seconds(1));
  EXPECT_TRUE(drain().empty()) << "a reading while the show is off makes none";
}

TEST(ClockMs, CountsWholeMillisecondsFromOneEpoch) {
  const steady_clock::time_point epoch = clock_ms::EPOCH();
  EXPECT_EQ(clock_ms::EPOCH(), epoch);
  const auto millis = [&](steady_clock::time_point t) {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t - epoch).count());
  };
  // The clock is read between two readings of the same steady clock. Equal values are allowed,
  // since all three calls can fall within one millisecond.
  const std::uint64_t before = millis(steady_clock::now());
  const std::uint64_t now = clock_ms::now();
  const std::uint64_t after = millis(steady_clock::now());
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

}  // namespace
}  // namespace show
