#include "shell/shortcuts.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>

#include "child_support.hpp"
#include "test_support/x_focus.hpp"

namespace shell {
namespace {

int xdotool(const std::vector<std::string>& args) { return testing_support::run_to_end("xdotool", args); }

// The keys are ones the studio itself never grabs, so that a studio started by
// another test on the same display cannot take them.
class ShortcutsTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is unset: no X server to grab keys on";
    test_support::reset_keyboard_focus();  // windows of earlier tests may have left it on nothing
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

  // Pumps until `count` shortcuts have fired, for at most a few seconds: a
  // loaded machine can take a while to deliver the keys.
  bool pump_until(std::size_t count) {
    for (int i = 0; i < 20 && fired_.size() < count; ++i) pump();
    return fired_.size() == count;
  }

  std::unique_ptr<GlobalShortcuts> shortcuts_;
  std::vector<Shortcut> fired_;
};

TEST_F(ShortcutsTest, PressFiresOnceWithExactModifiers) {
  const Shortcut one{kControl | kShift, "F5"};
  const Shortcut two{kControl | kShift, "F6"};
  ASSERT_TRUE(shortcuts_->register_shortcut(one));
  ASSERT_TRUE(shortcuts_->register_shortcut(two));
  EXPECT_FALSE(shortcuts_->register_shortcut({kControl, "NoSuchKeyName"}));

  ASSERT_EQ(xdotool({"key", "ctrl+shift+F5"}), 0);
  ASSERT_TRUE(pump_until(1));
  EXPECT_EQ(fired_[0], one);

  // Other modifiers, an extra modifier, or a key not registered: nothing.
  ASSERT_EQ(xdotool({"key", "ctrl+alt+F5", "ctrl+shift+F9", "ctrl+shift+alt+F6", "shift+F6"}), 0);
  pump();
  EXPECT_EQ(fired_.size(), 1u);

  // A key held past the server's repeat delay (660 ms by default) fires once.
  ASSERT_EQ(xdotool({"keydown", "ctrl+shift+F6", "sleep", "0.8", "keyup", "ctrl+shift+F6"}), 0);
  ASSERT_TRUE(pump_until(2));
  pump();  // and no repeat after it
  ASSERT_EQ(fired_.size(), 2u);
  EXPECT_EQ(fired_[1], two);

  shortcuts_->unregister_shortcut(one);
  EXPECT_FALSE(shortcuts_->is_registered(one));
  ASSERT_EQ(xdotool({"key", "ctrl+shift+F5"}), 0);
  pump();
  EXPECT_EQ(fired_.size(), 2u);
}

TEST_F(ShortcutsTest, ShortcutHeldByAnotherClientIsRefused) {
  auto other = GlobalShortcuts::open([](const Shortcut&) {});
  ASSERT_TRUE(other);
  const Shortcut three{kControl | kShift, "F7"};
  ASSERT_TRUE((*other)->register_shortcut(three));
  const auto taken = shortcuts_->register_shortcut(three);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), "the shortcut is taken by another program");
}

}  // namespace
}  // namespace shell
