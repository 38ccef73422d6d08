// What plays for a gift or a cue: name matching, the clip ids of a gift, the
// power names by value, the pick among candidates and the waiting clip lists.
#include "show_out/gift_choice.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "gift_lists.hpp"
#include "test_support/temp_dir.hpp"

namespace show_out::gift_powers {
namespace {

namespace fs = std::filesystem;
using testing::clip;
using testing::GiftListsTest;

// Only the ends are trimmed and only ASCII letters are folded, so a hyphen is not a space and É
// differs from é.
TEST(Same, TrimsReadsUnderscoresAsSpacesAndIgnoresAsciiCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  for (const auto& [a, b, expected] : std::vector<Case>{{"Money_Gun", "money gun", true},
                                                       {"  Rose\t", "Rose", true},
                                                       {"Money-Gun", "money gun", false},
                                                       {"ÉCLAIR", "éclair", false},
                                                       {"Rose", "Roses", false}})
    EXPECT_EQ(same(a, b), expected) << a << " / " << b;
}

using ClipIds = GiftListsTest;

TEST_F(ClipIds, ShippedClipFirstThenTheManifestClip) {
  // Rose has both a shipped clip and a manifest clip, so both are candidates, in that order. Comet
  // is only in the manifest, and money_gun only among the shipped ones.
  set_clips({clip(9001, "Rose"), clip(42, "Comet")});
  EXPECT_EQ(clip_ids(*gifts, "Rose"), (std::vector<std::string>{"Rose Power", "gift-9001"}));
  EXPECT_EQ(clip_ids(*gifts, " comet "), (std::vector<std::string>{"gift-42"}));
  EXPECT_EQ(clip_ids(*gifts, "Nothing"), std::vector<std::string>{});
  EXPECT_TRUE(has_clip(*gifts, "money_gun"));
  EXPECT_TRUE(has_clip(*gifts, "COMET"));
  EXPECT_FALSE(has_clip(*gifts, "Nothing"));
}

TEST_F(ClipIds, ALearnedIdDecidesOverTheNames) {
  set_clips({clip(42, "Comet"), clip(77, "Red Rose")});
  // Until an id is learned, names decide: Red Rose is no shipped name, but it is the name of
  // manifest clip 77.
  EXPECT_EQ(clip_for(*gifts, "Red Rose"), std::nullopt);
  EXPECT_EQ(manifest_clip(*gifts, "Red Rose"), "gift-77");

  heard(*gifts, "Red Rose", 5655);
  EXPECT_EQ(clip_for(*gifts, "red_rose"), "Rose Power");
  // Learned under a shipped id the manifest never lists: no manifest clip,
  // and its names are not tried.
  EXPECT_EQ(manifest_clip(*gifts, "Red Rose"), std::nullopt);
  EXPECT_EQ(clip_ids(*gifts, "Red Rose"), (std::vector<std::string>{"Rose Power"}));

  // Neither source has a clip 43, and the learned id rules out the match by name, so Comet loses
  // its clip even though the manifest lists that name under 42. Hearing it again with 42 replaces
  // the learned id.
  heard(*gifts, "Comet", 43);
  EXPECT_FALSE(has_clip(*gifts, "Comet"));
  heard(*gifts, "Comet", 42);
  EXPECT_TRUE(has_clip(*gifts, "Comet"));
}

// A named gift such as Galaxy keeps its power at any price. For other names the coins choose the
// tier: abc gives Rose at 50 and Lion at 20000. Names are normalised first, so spaces around abc
// do not change the result.
TEST(PowerFor, NamedGiftsThenTheTierNameByHash) {
  struct Case {
    const char* gift;
    std::uint32_t coins;
    const char* power;
  };
  for (const auto& [gift, coins, power] : std::vector<Case>{{"Galaxy", 1, "Rocket"},
                                                           {"galaxy", 4'294'967'295u, "Rocket"},
                                                           {"Money_Gun", 500, "Cash Stack"},
                                                           {"abc", 50, "Rose"},
                                                           {" abc ", 50, "Rose"},
                                                           {"abc", 20000, "Lion"},
                                                           {"abc", 4'294'967'295u, "Lion"}})
    EXPECT_EQ(power_for(gift, coins), power) << gift << " at " << coins;
}

// Both folders start empty, and each test writes the files it wants found.
class PickTest : public ::testing::Test {
 protected:
  PickTest() {
    fs::create_directories(shipped);
    fs::create_directories(cache);
  }
  test_support::TempDir dir;
  fs::path shipped = dir.path() / "gifts";
  fs::path cache = dir.path() / "clips";
};

TEST_F(PickTest, PowersByIdOrNameThenShippedThenCachedElseTheLastCandidate) {
  // The odd capitals show that a cue's power name is matched without regard to case.
  const std::vector<powers::model::Power> powers = {{"p1", "Star"}, {"p2", "rOcKeT"}};
  std::ofstream(shipped / "11046.mp4") << "x";
  std::ofstream(cache / "gift-77.mp4") << "x";
  using Candidates = std::vector<std::string>;
  struct Case {
    std::string name;
    std::vector<powers::model::Power> powers;
    Candidates candidates;
    std::optional<gift_powers::Pick> expected;
  };
  // Candidates are tried in order, and the first that leads to a listed power or an existing file
  // wins. In the missing-file case Rose Power has no file in the folder, so the cached gift-77 is
  // taken. If nothing matches, the last candidate is returned as a power, unchanged: " Last "
  // keeps its spaces.
  const std::vector<Case> cases = {
      {"no candidates", powers, {}, std::nullopt},
      {"cue to power name", powers, {"show_hype"}, PowerPick{"p2"}},
      {"power id", powers, {"p1"}, PowerPick{"p1"}},
      {"no power matches", {}, {"show_hype"}, PowerPick{"show_hype"}},
      {"shipped file", {}, {"galaxy power"}, ClipPick{"gift-11046", shipped / "11046.mp4"}},
      {"shipped file missing", {}, {"Rose Power", "gift-77"}, ClipPick{"gift-77", cache / "gift-77.mp4"}},
      {"cached only gift ids", {}, {"gift-78", "x"}, PowerPick{"x"}},
      {"first match wins", {}, {"Galaxy Power", "nope", "last"}, ClipPick{"gift-11046", shipped / "11046.mp4"}},
      {"fallback unchanged", {}, {"nope", " Last "}, PowerPick{" Last "}},
  };
  for (const auto& [name, with, candidates, expected] : cases)
    EXPECT_EQ(pick(with, candidates, shipped, cache), expected) << name;

  // Without the folders the files are not looked at.
  EXPECT_EQ(pick({}, Candidates{"Galaxy Power", "gift-77"}, std::nullopt, std::nullopt), gift_powers::Pick{PowerPick{"gift-77"}});
}

TEST(ClipQueueNext, AgesOutOldListsAndTakesTheHighestPriorityEarliestFirst) {
  const auto queue = [] {
    ClipQueue q;
    // Each entry is a priority, the time it was queued in microseconds, and its clip ids.
    q.entries = {{1, 5'000'000, {"a"}}, {2, 3'000'000, {"b"}}, {2, 1'000'000, {"c"}}};
    return q;
  };
  ClipQueue at8 = queue();
  // With true as the second argument nothing is handed out and the queue keeps all three lists,
  // ready for a later call.
  EXPECT_EQ(at8.next(8'000'000, true), std::nullopt);
  EXPECT_EQ(at8.entries.size(), 3u);
  // Lists c and b share the higher priority, so the older one, c at 1 s, goes first.
  EXPECT_EQ(at8.next(8'000'000, false), std::vector<std::string>{"c"});
  EXPECT_EQ(at8.next(8'000'000, false), std::vector<std::string>{"b"});

  ClipQueue at12 = queue();
  // At 12 s the lists are 7, 9 and 11 s old. The oldest, c, is dropped, b is returned by priority,
  // and only a is left.
  EXPECT_EQ(at12.next(12'000'000, false), std::vector<std::string>{"b"});
  EXPECT_EQ(at12.entries.size(), 1u);

  ClipQueue ties;
  ties.entries = {{1, 9'000'000, {"later"}}, {1, 2'000'000, {"first"}}, {1, 2'000'000, {"second"}}};
  // The time asked for is earlier than every entry's, and none may be aged out for that. Two lists
  // equal in priority and time leave in the order they were added.
  EXPECT_EQ(ties.next(1'000'000, false), std::vector<std::string>{"first"});
  EXPECT_EQ(ties.next(1'000'000, false), std::vector<std::string>{"second"});
  EXPECT_EQ(ClipQueue{}.next(0, false), std::nullopt);
}

TEST(WaitCached, FindsAClipThatArrivesWhileItWaits) {
  test_support::TempDir dir;
  std::thread arrival([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::ofstream(dir.path() / "gift-7.mp4") << "x";
  });
  const auto start = std::chrono::steady_clock::now();
  // Blocks this thread, so the file has to be written by another one.
  const auto found = wait_cached(dir.path(), "gift-7");
  // Joined before the checks, because a std::thread destroyed while still joinable ends the
  // program.
  arrival.join();
  EXPECT_EQ(found, dir.path() / "gift-7.mp4");
  // A wide bound that leaves room for a slow machine; the file itself lands after about 200 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
}

}  // namespace
}  // namespace show_out::gift_powers
