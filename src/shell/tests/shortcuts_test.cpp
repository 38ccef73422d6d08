#include "shell/shortcuts.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>

#include "child_support.hpp"

namespace shell {
namespace {

int xdotool(const std::vector<std::string>& args) { return testing_support::run_to_end("xdotool", args); }

class ShortcutsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is unset: no X server to grab keys on";
    auto opened = GlobalShortcuts::open([this](const Shortcut& shortcut) { fired_.push_back(shortcut); });
    ASSERT_TRUE(opened) << opened.error();
    shortcuts_ = std::move(*opened);
  }

  // Lets the X events of the keys just sent arrive and be handled.
  void pump(std::chrono::milliseconds span = std::chrono::milliseconds(150)) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      pollfd waiter{shortcuts_->fd(), POLLIN, 0};
      poll(&waiter, 1, 10);
      shortcuts_->dispatch();
    }
  }

  std::unique_ptr<GlobalShortcuts> shortcuts_;
  std::vector<Shortcut> fired_;
};

TEST_F(ShortcutsTest, PressFiresOnceWithExactModifiers) {
  const Shortcut one{kControl | kShift, "1"};
  const Shortcut two{kControl | kShift, "2"};
  ASSERT_TRUE(shortcuts_->register_shortcut(one));
  ASSERT_TRUE(shortcuts_->register_shortcut(two));
  EXPECT_FALSE(shortcuts_->register_shortcut({kControl, "NoSuchKeyName"}));

  ASSERT_EQ(xdotool({"key", "ctrl+shift+1"}), 0);
  pump();
  ASSERT_EQ(fired_.size(), 1u);
  EXPECT_EQ(fired_[0], one);

  // Other modifiers, an extra modifier, or a key not registered: nothing.
  ASSERT_EQ(xdotool({"key", "ctrl+alt+1", "ctrl+shift+9", "ctrl+shift+alt+2", "shift+2"}), 0);
  pump();
  EXPECT_EQ(fired_.size(), 1u);

  // A key held past the server's repeat delay (660 ms by default) fires once.
  ASSERT_EQ(xdotool({"keydown", "ctrl+shift+2", "sleep", "0.8", "keyup", "ctrl+shift+2"}), 0);
  pump();
  ASSERT_EQ(fired_.size(), 2u);
  EXPECT_EQ(fired_[1], two);

  shortcuts_->unregister_shortcut(one);
  EXPECT_FALSE(shortcuts_->is_registered(one));
  ASSERT_EQ(xdotool({"key", "ctrl+shift+1"}), 0);
  pump();
  EXPECT_EQ(fired_.size(), 2u);
}

TEST_F(ShortcutsTest, ShortcutHeldByAnotherClientIsRefused) {
  auto other = GlobalShortcuts::open([](const Shortcut&) {});
  ASSERT_TRUE(other);
  const Shortcut three{kControl | kShift, "3"};
  ASSERT_TRUE((*other)->register_shortcut(three));
  const auto taken = shortcuts_->register_shortcut(three);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), "the shortcut is taken by another program");
}

}  // namespace
}  // namespace shell
