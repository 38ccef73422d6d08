// The stinger player with its real loader and decoder threads.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "player_fixture.hpp"

namespace {

using namespace show_trans_test;
using show_trans::TransitionReason;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(30);

class PlayerThreads : public PlayerFixture {
 protected:
  void make_threaded() {
    auto made = Player::create(clips, 11);
    ASSERT_TRUE(made) << made.error();
    player.emplace(std::move(*made));
  }

  // Runs `step` until `done` holds or the patience runs out.
  static bool wait_for(const std::function<bool()>& done, const std::function<void()>& step) {
    const auto deadline = Clock::now() + kPatience;
    while (!done()) {
      if (Clock::now() > deadline) return false;
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

// The names of the process's threads that belong to a stinger player.
std::vector<std::string> stinger_threads() {
  std::vector<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.starts_with("stinger-")) names.push_back(name);
  }
  return names;
}

TEST_F(PlayerThreads, PlayACuedStingerToItsEnd) {
  const std::size_t cut = add({.reasons = {TransitionReason::CameraSwitch}, .frames = 20, .cover = 10});
  add({.reasons = {TransitionReason::WorldChange}, .frames = 20, .cover = 8});
  make_threaded();
  ASSERT_TRUE(wait_for([&] { return preloaded(TransitionReason::CameraSwitch, cut); }, [&] { player->tick(sink); }));

  ASSERT_EQ(player->cue(500, TransitionReason::CameraSwitch), (Cover{true, 167}));
  for (std::uint32_t frame = 0; frame < 20; ++frame) {
    // A real decoder may be late; the test waits so that every frame must show.
    if (frame >= 3) {
      ASSERT_TRUE(wait_for([&] { return player->has_decoded(cut, frame); }, [&] { player->drain_decoder(); }))
          << frame;
    }
    player->tick(sink);
    EXPECT_EQ(sink.showing(), (Tag{cut, frame}));
  }
  EXPECT_FALSE(player->playing());
}

TEST_F(PlayerThreads, DroppingThePlayerWhileItDecodesJoinsBothThreads) {
  // Real-size frames, so that decodes are still queued and running at the drop.
  const std::size_t big = add({.frames = 40, .cover = 20, .width = 1080, .height = 1920});
  make_threaded();
  // A new thread names itself: its name shows a moment after it started.
  ASSERT_TRUE(wait_for([] { return stinger_threads().size() == 2; }, [] {}));
  ASSERT_TRUE(wait_for([&] { return player->has_pack(big); }, [&] { player->tick(sink); }));
  const auto pack = player->want_pack(big);
  for (std::uint32_t frame = 0; frame < 40; ++frame) player->ask(big, pack, frame);
  player.reset();
  // Joined: the kernel lists an ended thread until it is reaped, a moment after the join.
  EXPECT_TRUE(wait_for([] { return stinger_threads().empty(); }, [] {}));
}

}  // namespace
