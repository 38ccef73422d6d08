// The power keys: which presses fire which slot, and the press threads.
#include "powers/keys.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace powers::keys {
namespace {

TEST(PowerKeys, EightShortcutsOfControlShiftAndADigit) {
  const auto keys = shortcuts();
  ASSERT_EQ(keys.size(), 8u);
  for (int slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(keys[slot].modifiers, shell::kControl | shell::kShift);
    EXPECT_EQ(slot_of(keys[slot]), slot);
  }
}

TEST(PowerKeys, OnlyExactlyControlShiftWithDigitsOneToEight) {
  struct Case {
    unsigned modifiers;
    const char* key;
    std::optional<int> slot;
  };
  const Case cases[] = {
      {shell::kControl | shell::kShift, "1", 0},
      {shell::kControl | shell::kShift, "8", 7},
      {shell::kControl | shell::kShift, "9", std::nullopt},
      {shell::kControl | shell::kShift, "0", std::nullopt},
      {shell::kControl | shell::kAlt, "1", std::nullopt},
      {shell::kControl | shell::kShift | shell::kAlt, "1", std::nullopt},
      {shell::kControl, "1", std::nullopt},
      {shell::kControl | shell::kShift, "F1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(slot_of({c.modifiers, c.key}), c.slot) << c.modifiers << " " << c.key;
}

TEST(PowerKeys, EachPressFiresItsSlotOnAThreadOfItsOwn) {
  std::mutex mutex;
  std::vector<int> fired;
  {
    Presser presser([&](int slot) {
      std::lock_guard lock(mutex);
      fired.push_back(slot);
    });
    presser.on_key({shell::kControl | shell::kShift, "3"});
    presser.on_key({shell::kControl | shell::kAlt, "1"});  // not a power key
    presser.on_key({shell::kControl | shell::kShift, "3"});
  }  // the presser joins its threads
  EXPECT_EQ(fired, (std::vector<int>{2, 2}));
}

}  // namespace
}  // namespace powers::keys
