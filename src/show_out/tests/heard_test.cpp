// Heard gifts: what is learned, what is recorded as wanted, and the wanted
// file's updates, which run one after the other on a blocking pool.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "base/files.hpp"
#include "gift_lists.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "show_out/gift_powers.hpp"
#include "test_support/temp_dir.hpp"

namespace show_out::gift_powers {
namespace {

namespace fs = std::filesystem;
using testing::clip;

// Starts with one manifest clip, because nothing is recorded as wanted while the clip list is
// empty.
class Heard : public testing::GiftListsTest {
 protected:
  Heard() { set_clips({clip(42, "Comet")}); }
};

// Learning and recording are separate decisions, so each row states both. Id 0 gives neither. A
// blank name cannot be learned, yet its id 9 is still wanted. Rose, a shipped id, and Comet, which
// the manifest has, are learned but not wanted. Planet is both.
TEST_F(Heard, WhatIsLearnedAndWhatIsRecorded) {
  struct Case {
    const char* name;
    std::uint64_t id;
    bool learned;
    bool recorded;
  };
  for (const auto& [name, id, learned, recorded] : std::vector<Case>{{"Star", 0, false, false},
                                                                     {"  ", 9, false, true},
                                                                     {"Rose", 5655, true, false},
                                                                     {"Comet", 42, true, false},
                                                                     {" Planet ", 8, true, true}}) {
    // Empties learned and reported as well, so each row is judged alone. The wanted file is not
    // reset, which is why it holds 9 and then 8 at the end.
    set_clips({clip(42, "Comet")});
    heard(*gifts, name, id);
    const Giftq now = lists();
    EXPECT_EQ(!now.learned.empty(), learned) << name;
    EXPECT_EQ(now.reported == std::vector<std::uint64_t>{id}, recorded) << name;
  }
  // The outer spaces of " Planet " are gone from the learned name.
  EXPECT_EQ(lists().learned.front().name, "Planet");
  EXPECT_EQ(wanted_ids(2), (std::vector<std::string>{"9", "8"}));
}

// Names are the same gift whatever their case and whether they use an underscore or a space. The
// first spelling stays and the id becomes the latest one.
TEST_F(Heard, ALaterIdReplacesTheLearnedOneAndAFullListStartsAgain) {
  set_lists({});  // learning needs no manifest
  heard(*gifts, "Money_Gun", 1);
  heard(*gifts, "money gun", 2);
  ASSERT_EQ(lists().learned.size(), 1u);
  EXPECT_EQ(lists().learned[0].name, "Money_Gun");
  EXPECT_EQ(lists().learned[0].id, 2u);

  Giftq full = lists();
  // One entry is there already, so this adds 999 to reach 1000. The next new name then finds the
  // list full, and the list restarts with that name alone.
  for (int i = 1; full.learned.size() < 1000; ++i) full.learned.push_back({"g" + std::to_string(i), 1});
  set_lists(full);
  heard(*gifts, "Newest", 3);
  ASSERT_EQ(lists().learned.size(), 1u);
  EXPECT_EQ(lists().learned[0].name, "Newest");
}

// The second call differs only in case and has the same id, so reported keeps one 8 and the file
// gets one entry.
TEST_F(Heard, TheSameGiftIsRecordedOnceAndNothingWithoutAManifest) {
  heard(*gifts, "Planet", 8);
  heard(*gifts, "planet", 8);
  EXPECT_EQ(wanted_ids(1), std::vector<std::string>{"8"});
  EXPECT_EQ(lists().reported, std::vector<std::uint64_t>{8});

  // With no clips in the list, nothing counts as wanted. Otherwise every gift would be recorded
  // before a manifest had been read.
  set_lists({});
  heard(*gifts, "Planet", 8);
  heard(*gifts, "Moon", 9);
  EXPECT_TRUE(lists().reported.empty());
}

// Four threads send ten different ids each, 1000 to 1039. Every one must be in the file, so no
// update may overwrite another's entry.
TEST_F(Heard, GiftsHeardTogetherAreAllKept) {
  std::vector<std::thread> senders;
  for (int sender = 0; sender < 4; ++sender)
    senders.emplace_back([this, sender] {
      for (int i = 0; i < 10; ++i) heard(*gifts, "g", 1000 + static_cast<std::uint64_t>(sender * 10 + i));
    });
  for (auto& sender : senders) sender.join();
  EXPECT_EQ(wanted_ids(40).size(), 40u);
}

// Fills reported with 500 ids, 101 to 600. The next one clears the list and stands alone, while
// the file gets just 7 because the others were set directly and not heard.
TEST_F(Heard, AFullReportedListStartsAgain) {
  Giftq full = lists();
  for (std::uint64_t id = 1; id <= 500; ++id) full.reported.push_back(id + 100);
  set_lists(full);
  heard(*gifts, "x", 7);
  EXPECT_EQ(lists().reported, std::vector<std::uint64_t>{7});
  EXPECT_EQ(wanted_ids(1), std::vector<std::string>{"7"});
}

// Calls the file update directly, without lists or a runtime, so its results can be read at once.
// A missing file reads as "(none)".
class AddWanted : public ::testing::Test {
 protected:
  std::string text() const { return base::read_file(file).value_or("(none)"); }
  test_support::TempDir dir;
  fs::path file = dir.path() / kWantedFile;
};

// Entries stay in the order they were added, 9 before 3, and are not sorted by id. The third call
// succeeds but leaves the first name and time of gift 9 alone.
TEST_F(AddWanted, AppendsCompactlyInOrderAndKeepsAnExistingGift) {
  ASSERT_TRUE(add_wanted(file, 9, "Star \"x\"", 1700000000123));
  ASSERT_TRUE(add_wanted(file, 3, "Moon", 5));
  ASSERT_TRUE(add_wanted(file, 9, "Other", 6));
  EXPECT_EQ(text(), R"({"9":{"name":"Star \"x\"","at":1700000000123},"3":{"name":"Moon","at":5}})");
}

// A file that is empty, cut off or holds something other than an object is started anew, and the
// call still succeeds.
TEST_F(AddWanted, ReplacesWhatIsNotAnObjectAndEmptiesAFullFile) {
  for (const char* broken : {"[1,2]", "{\"a\":", "", "\"text\""}) {
    std::ofstream(file) << broken;
    ASSERT_TRUE(add_wanted(file, 1, "a", 2));
    EXPECT_EQ(text(), R"({"1":{"name":"a","at":2}})") << broken;
  }

  json::Object full;
  // Fills the file to 500 entries. Adding id 500 again changes nothing because it is found first;
  // id 501 is new, so the full file is emptied and holds only that one.
  for (int id = 1; id <= 500; ++id) full.append(std::to_string(id), json::Object());
  std::ofstream(file, std::ios::trunc) << json::to_text(json::Value(full));
  ASSERT_TRUE(add_wanted(file, 500, "old", 1));  // already there: nothing changes
  EXPECT_EQ(text().size(), json::to_text(json::Value(full)).size());
  ASSERT_TRUE(add_wanted(file, 501, "new", 2));
  EXPECT_EQ(text(), R"({"501":{"name":"new","at":2}})");
}

// The parent folder is not created, so the write fails and the caller gets an error instead of an
// exception.
TEST_F(AddWanted, AFolderThatCannotHoldTheFileIsAnError) {
  EXPECT_FALSE(add_wanted(dir.path() / "missing" / kWantedFile, 1, "a", 2));
}

}  // namespace
}  // namespace show_out::gift_powers
