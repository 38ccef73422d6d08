#pragma once
// Gift clip lists for tests: each test makes its own, with a wanted file in
// a folder of its own, and has the gifts it records written before it ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/runtime.hpp"
#include "show_out/gift_powers.hpp"
#include "test_support/temp_dir.hpp"

namespace show_out::gift_powers::testing {

inline GiftClip clip(std::uint64_t id, std::string name, std::uint64_t bytes = 2000) {
  return GiftClip{std::move(name), "https://media.zarnell.app/clips/" + std::to_string(id) + ".mp4", id, bytes};
}

inline void set_lists(GiftLists& gifts, Giftq lists) {
  std::lock_guard lock(gifts.mutex);
  gifts.lists = std::move(lists);
}

// Lists that hold only these manifest clips.
inline void set_clips(GiftLists& gifts, std::vector<GiftClip> clips) {
  Giftq only;
  only.clips = std::move(clips);
  set_lists(gifts, std::move(only));
}

inline Giftq lists(GiftLists& gifts) {
  std::lock_guard lock(gifts.mutex);
  return gifts.lists;
}

// The gift ids in a wanted file, in file order, once it holds `count` of
// them (at most 10 s); what it holds then otherwise.
std::vector<std::string> wanted_ids(const std::filesystem::path& file, std::size_t count);
// Waits (at most 10 s) until a wanted file holds every gift id of `reported`.
void wait_recorded(const std::filesystem::path& file, const std::vector<std::uint64_t>& reported);

// The test's own lists, recording wanted gifts into `wanted_file()` as the
// studio's start task has them record.
class GiftListsTest : public ::testing::Test {
 protected:
  GiftListsTest() { record_wanted_in(*gifts, wanted_dir.path(), runtime.blocking_executor()); }
  ~GiftListsTest() override { wait_recorded(wanted_file(), lists().reported); }

  void set_lists(Giftq lists) { testing::set_lists(*gifts, std::move(lists)); }
  void set_clips(std::vector<GiftClip> clips) { testing::set_clips(*gifts, std::move(clips)); }
  Giftq lists() { return testing::lists(*gifts); }
  std::filesystem::path wanted_file() const { return wanted_dir.path() / kWantedFile; }
  std::vector<std::string> wanted_ids(std::size_t count) const { return testing::wanted_ids(wanted_file(), count); }

  test_support::TempDir wanted_dir;
  shell::Runtime runtime{1, 2};
  std::shared_ptr<GiftLists> gifts = std::make_shared<GiftLists>();
};

}  // namespace show_out::gift_powers::testing
