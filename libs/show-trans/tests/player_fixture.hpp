#pragma once
// A stinger player over clips packed for the test, with its workers served
// inline after every tick, so that every tick is deterministic.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "players.hpp"
#include "show_trans/player/player.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace show_trans_test {

class PlayerFixture : public testing::Test {
 protected:
  using Player = show_trans::player::Player;
  using Cover = show_trans::player::Cover;

  std::size_t add(const ClipSpec& spec) {
    clips.push_back(packed_clip(dir.path(), clips.size(), spec));
    return clips.size() - 1;
  }

  // A new player with workers of its own (dropping a player closes its channels).
  Player& make(show_trans::player::Budgets budgets = {}) {
    player.reset();
    channels = std::make_shared<show_trans::player::WorkerChannels>();
    auto made = Player::create(clips, 7, {budgets, channels});
    EXPECT_TRUE(made) << made.error();
    player.emplace(std::move(*made));
    return *player;
  }

  // One tick, then the workers answer everything it asked for.
  void tick() {
    tick_unserved();
    serve();
  }
  void tick_unserved() {
    player->tick(sink);
    ++ticks;
  }
  void serve() { show_trans::player::serve_waiting(*channels); }

  // Ticks until `done` holds, at most `limit` times; false when it never did.
  bool tick_until(const std::function<bool()>& done, int limit = 200) {
    for (int i = 0; i < limit && !done(); ++i) tick();
    return done();
  }

  // Whether the slots of `reason` hold the first frames of `clip`.
  bool preloaded(show_trans::TransitionReason reason, std::size_t clip, std::uint32_t frames = 3) const {
    for (std::uint32_t k = 0; k < frames; ++k)
      if (tag_of(sink.slots[static_cast<std::size_t>(reason) * 3 + k]) != Tag{clip, k}) return false;
    return true;
  }

  // The player's log lines since the last call.
  std::string log() { return lines.take(); }

  test_support::LogLines lines;
  test_support::TempDir dir;
  std::vector<show_trans::clip::ClipInfo> clips;
  std::shared_ptr<show_trans::player::WorkerChannels> channels = std::make_shared<show_trans::player::WorkerChannels>();
  std::optional<Player> player;
  RecordingSink sink;
  int ticks = 0;
};

}  // namespace show_trans_test
