#pragma once
// The gift clip lists and the wanted file are process-wide: each test starts
// from empty lists of its own and leaves them empty, its gifts recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "show_out/gift_powers.hpp"

namespace show_out::gift_powers::testing {

inline GiftClip clip(std::uint64_t id, std::string name, std::uint64_t bytes = 2000) {
  return GiftClip{std::move(name), "https://media.zarnell.app/clips/" + std::to_string(id) + ".mp4", id, bytes};
}

inline void set_lists(Giftq lists) {
  std::lock_guard lock(GIFTQ.mutex);
  GIFTQ.lists = std::move(lists);
}

// Lists that hold only these manifest clips.
inline void set_clips(std::vector<GiftClip> clips) {
  Giftq only;
  only.clips = std::move(clips);
  set_lists(std::move(only));
}

inline Giftq lists() {
  std::lock_guard lock(GIFTQ.mutex);
  return GIFTQ.lists;
}

// The wanted file of the test program (see wanted_folder.cpp).
std::filesystem::path wanted_file();
// The gift ids in the wanted file, in file order, once it holds `count` of
// them (at most 10 s); what it holds then otherwise.
std::vector<std::string> wanted_ids(std::size_t count);
// Waits (at most 10 s) until the wanted file holds every gift id of `reported`.
void wait_recorded(const std::vector<std::uint64_t>& reported);

// A test that records a gift has it written before the next test begins.
class GiftListsTest : public ::testing::Test {
 protected:
  GiftListsTest() { set_lists({}); }
  ~GiftListsTest() override {
    wait_recorded(lists().reported);
    set_lists({});
  }
};

}  // namespace show_out::gift_powers::testing
