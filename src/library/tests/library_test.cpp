// The studio state's services for the account: the sign-in slot, the
// wake-up of remote play, the cached files forgotten at sign-out, and the
// clip ids the cache look-up accepts.
#include "library/library.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "account/test_stores.hpp"
#include "testing/temp_dir.hpp"

namespace library {
namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;

Zovuzo make_studio() { return Zovuzo(api::Api("https://api.zarnell.app"), std::make_shared<account::MemoryStore>()); }

// Whether a wait on the channel has ended after the context ran what it could.
class Waiter {
 public:
  explicit Waiter(std::shared_ptr<SignInChannel> channel) {
    asio::co_spawn(
        context,
        [this, channel]() -> asio::awaitable<void> {
          co_await channel->async_receive(asio::as_tuple(asio::use_awaitable));
          ended = true;
        },
        asio::detached);
    context.poll();
  }
  bool has_ended() {
    context.poll();
    return ended;
  }
  asio::io_context context;

 private:
  bool ended = false;
};

TEST(SignInSlot, ANewSenderEndsTheWaitOfTheOneBefore) {
  Zovuzo studio = make_studio();
  asio::io_context context;
  auto [first_sender, first] = sign_in_channel(context.get_executor());
  Waiter first_wait(first);
  studio.sign_in.put(std::move(first_sender));
  EXPECT_FALSE(first_wait.has_ended());

  auto [second_sender, second] = sign_in_channel(context.get_executor());
  Waiter second_wait(second);
  studio.sign_in.put(std::move(second_sender));
  EXPECT_TRUE(first_wait.has_ended());
  EXPECT_FALSE(second_wait.has_ended());

  tiktok_cancel(studio);
  EXPECT_TRUE(second_wait.has_ended());
  // An empty slot: nothing happens.
  tiktok_cancel(studio);
}

TEST(SignInSlot, ASenderDroppedBeforeTheWaitStillEndsIt) {
  Zovuzo studio = make_studio();
  asio::io_context context;
  auto [sender, channel] = sign_in_channel(context.get_executor());
  studio.sign_in.put(std::move(sender));
  tiktok_cancel(studio);
  Waiter late(channel);
  EXPECT_TRUE(late.has_ended());
}

TEST(FollowRemote, WakesTheJobWatcherEitherWay) {
  for (const bool on : {true, false}) {
    Zovuzo studio = make_studio();
    EXPECT_FALSE(studio.wake_up.wait(std::chrono::milliseconds(0)));
    follow_remote(studio, on);
    EXPECT_TRUE(studio.wake_up.wait(std::chrono::milliseconds(0))) << on;
  }
}

TEST(ForgetCaches, BattleFilesAndTheAdminFolderGoTheRestStays) {
  zz_testing::TempDir dir;
  const fs::path clips = dir.path() / "clips";
  fs::create_directories(clips / "admin" / "inner");
  for (const char* name : {"battles-1.mp4", "battles-x.jpg", "job-1.mp4", "my-battles-1.mp4", "admin/inner/a.mp4"})
    std::ofstream(clips / name) << "x";
  Zovuzo studio = make_studio();

  forget_battles(studio, clips);
  EXPECT_FALSE(fs::exists(clips / "battles-1.mp4"));
  EXPECT_FALSE(fs::exists(clips / "battles-x.jpg"));
  EXPECT_TRUE(fs::exists(clips / "job-1.mp4"));
  EXPECT_TRUE(fs::exists(clips / "my-battles-1.mp4"));
  EXPECT_TRUE(fs::exists(clips / "admin"));

  forget_admin(studio, clips);
  EXPECT_FALSE(fs::exists(clips / "admin"));
  EXPECT_TRUE(fs::exists(clips / "job-1.mp4"));

  // A missing folder is no failure.
  forget_battles(studio, dir.path() / "none");
  forget_admin(studio, dir.path() / "none");
}

// Ids come from the show and the network: only plain names find a file.
TEST(Cached, FindsOnlyClipIdsThatNameAFileInTheFolder) {
  zz_testing::TempDir dir;
  const fs::path clips = dir.path() / "clips";
  fs::create_directories(clips / "sub.mp4");
  const std::string longest(64, 'a');
  for (const std::string& name : {std::string("gift-5655"), std::string("A_b-9"), longest, longest + "a",
                                  std::string("x y"), std::string("é")})
    std::ofstream(clips / (name + ".mp4")) << "x";
  std::ofstream(dir.path() / "outside.mp4") << "x";

  struct Case {
    std::string id;
    bool found;
  };
  for (const auto& [id, found] : std::vector<Case>{{"gift-5655", true},
                                                   {"A_b-9", true},
                                                   {longest, true},
                                                   {longest + "a", false},
                                                   {"", false},
                                                   {"x y", false},
                                                   {"é", false},
                                                   {"../outside", false},
                                                   {"sub", false},
                                                   {"gift-1", false}}) {
    const auto clip = cached(clips, id);
    EXPECT_EQ(clip.has_value(), found) << id;
    if (clip) {
      EXPECT_EQ(*clip, clips / (id + ".mp4"));
    }
  }
}

}  // namespace
}  // namespace library
