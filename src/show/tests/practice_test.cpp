// The practice show's frames as the page receives them, and its switch with
// the one generator thread.
#include "show/demo/practice.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "shell/app.hpp"

namespace show::demo {
namespace {

// The frames are compared as text, so a change in the order of the keys fails as well as a wrong
// value.
TEST(Frame, EveryKindWithItsKeysInOrder) {
  // The id goes with the unique name and is the same in each of this viewer's frames. It is
  // written as a string because it is larger than 2^53, beyond which a JavaScript number loses
  // digits.
  const std::string luna = R"({"id":"13373010992681401177","uniqueId":"luna-beats42","nickname":"Luna Beats"})";
  const std::string nikos = R"({"id":"4601871866409241174","uniqueId":"nikos-party","nickname":"Nikos Party"})";
  struct Case {
    Item item;
    std::string text;
  };
  // Follow and share are both sent as "social" and differ only in their action. A face changes a
  // gift's nickname and adds the picture, but the id and unique name stay the viewer's own. If the
  // face has no name, its handle is shown, and without a face there is no picture key at all.
  const std::vector<Case> cases = {
      {Member{"luna-beats42"}, R"({"event":"member","data":{"user":)" + luna + R"(,"type":"member"}})"},
      {Like{"luna-beats42", 15}, R"({"event":"like","data":{"user":)" + luna + R"(,"likeCount":15,"type":"like"}})"},
      {Chat{"nikos-party", "drop it"},
       R"({"event":"chat","data":{"user":)" + nikos + R"(,"comment":"drop it","type":"chat"}})"},
      {Follow{"nikos-party"}, R"({"event":"social","data":{"user":)" + nikos + R"(,"action":"follow","type":"social"}})"},
      {Share{"nikos-party"}, R"({"event":"social","data":{"user":)" + nikos + R"(,"action":"share","type":"social"}})"},
      {Gift{"luna-beats42", "Money Gun", std::nullopt, 7168, 500, 2},
       R"({"event":"gift","data":{"user":)" + luna +
           R"(,"anchorUserId":"1","giftId":7168,"giftName":"Money Gun","giftType":1,"diamondCount":500,)"
           R"("repeatCount":2,"repeatEnd":true,"type":"gift"}})"},
      {Gift{"luna-beats42", "Rose", recent_gifters::Face{"Real Name", "real", "https://p/a.webp"}, 5655, 1, 3},
       R"({"event":"gift","data":{"user":{"id":"13373010992681401177","uniqueId":"luna-beats42",)"
       R"("nickname":"Real Name","profilePictureUrl":"https://p/a.webp"},)"
       R"("anchorUserId":"1","giftId":5655,"giftName":"Rose","giftType":1,"diamondCount":1,)"
       R"("repeatCount":3,"repeatEnd":true,"type":"gift"}})"},
      {Gift{"luna-beats42", "Rose", recent_gifters::Face{"", "handle_only", ""}, 5655, 1, 1},
       R"({"event":"gift","data":{"user":{"id":"13373010992681401177","uniqueId":"luna-beats42",)"
       R"("nickname":"handle_only","profilePictureUrl":""},)"
       R"("anchorUserId":"1","giftId":5655,"giftName":"Rose","giftType":1,"diamondCount":1,)"
       R"("repeatCount":1,"repeatEnd":true,"type":"gift"}})"},
  };
  for (const auto& [item, text] : cases) EXPECT_EQ(frame(item), text);
}

// The threads of this process named "show-demo".
std::size_t generator_threads() {
  std::size_t count = 0;
  // Linux lists one folder per thread here, and its comm file holds the thread's name.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    // getline drops the newline at the end of the name. If a thread ends before its file is read,
    // the name stays empty and is not counted.
    std::getline(std::ifstream(task.path() / "comm"), name);
    count += name == "show-demo";
  }
  return count;
}

TEST(ShowDemo, OneGeneratorRunsUntilSwitchedOff) {
  shell::Config config;
  config.identifier = "zz-show-demo";
  auto app = shell::Builder().build_headless(config);
  ASSERT_TRUE(app) << app.error();

  // An empty option asks for the state without changing it, while true and false set it. The
  // result is the state after the call.
  EXPECT_FALSE(show_demo(**app, std::nullopt));
  EXPECT_FALSE(show_demo(**app, false));
  EXPECT_EQ(generator_threads(), 0u);
  EXPECT_TRUE(show_demo(**app, true));
  // Switching on twice must not start a second thread, which the count below confirms.
  EXPECT_TRUE(show_demo(**app, true));
  // The thread names itself as it starts.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The switch can return before the new thread has its name, so the count is polled for at most
  // 10 s.
  while (generator_threads() == 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(generator_threads(), 1u);
  EXPECT_TRUE(show_demo(**app, std::nullopt));
  EXPECT_FALSE(show_demo(**app, false));
  // No polling is needed here: the thread is already gone when the call that switches it off
  // returns.
  EXPECT_EQ(generator_threads(), 0u);
  EXPECT_FALSE(show_demo(**app, std::nullopt));
}

}  // namespace
}  // namespace show::demo
