// The recent-gifters list: noting battle gifts, seeding, clearing, and its
// file on disk.
#include "recent_gifters/store.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "base/files.hpp"
#include "test_support/temp_dir.hpp"

namespace recent_gifters {
namespace {

namespace fs = std::filesystem;

std::string avatar(const std::string& key) { return "https://p16-sign.tiktokcdn.com/" + key + ".webp"; }

stage_battle::Gift gift(std::string user, std::string handle, std::string picture) {
  stage_battle::Gift g;
  g.user = std::move(user);
  g.handle = std::move(handle);
  g.avatar = std::move(picture);
  return g;
}

class Gifters : public ::testing::Test {
 protected:
  fs::path file() const { return dir_ / "recent-gifters.json"; }
  std::shared_ptr<RecentGifters> open() { return RecentGifters::open(file()); }
  void write(const std::string& text) { std::ofstream(file()) << text; }

  test_support::TempDir dir_;
};

TEST_F(Gifters, NoteAddsNewGiftersInFrontAndReplacesKnownOnesInPlace) {
  auto list = open();
  EXPECT_TRUE(list->note(gift("Ana", "ana", avatar("a"))));
  EXPECT_TRUE(list->note(gift("Bo", "@bo ", avatar("b"))));
  EXPECT_EQ(list->faces(), (std::vector<Face>{{"Bo", "bo", avatar("b")}, {"Ana", "ana", avatar("a")}}));

  // A changed avatar replaces the entry where it stands, and is saved.
  EXPECT_TRUE(list->note(gift("Ana", "ana", avatar("a2"))));
  EXPECT_EQ(list->faces()[1], (Face{"Ana", "ana", avatar("a2")}));
  EXPECT_EQ(open()->faces(), list->faces());

  // The same face again saves nothing.
  fs::remove(file());
  EXPECT_FALSE(list->note(gift("Ana", "ana", avatar("a2"))));
  EXPECT_FALSE(fs::exists(file()));

  // A gifter without a handle is the entry of the same name, whose handle goes.
  EXPECT_TRUE(list->note(gift("Bo", "", avatar("b3"))));
  EXPECT_EQ(list->faces()[0], (Face{"Bo", "", avatar("b3")}));
  EXPECT_EQ(list->faces().size(), 2u);

  EXPECT_FALSE(list->note(gift("Cy", "cy", "http://p16-sign.tiktokcdn.com/c.webp")));
  EXPECT_EQ(list->faces().size(), 2u);
}

TEST_F(Gifters, FiftyFacesAndANewOneDropTheLast) {
  auto list = open();
  for (int i = 0; i < 50; ++i) list->note(gift("", "g" + std::to_string(i), avatar(std::to_string(i))));
  ASSERT_EQ(list->faces().size(), 50u);
  list->note(gift("", "new", avatar("new")));
  const auto faces = list->faces();
  ASSERT_EQ(faces.size(), 50u);
  EXPECT_EQ(faces.front().handle, "new");
  EXPECT_EQ(faces.back().handle, "g1");  // g0 was the oldest
}

TEST_F(Gifters, TheFileIsCompactPrivateAndReadBack) {
  auto list = open();
  list->note(gift("A\"na", "ana", avatar("a")));
  EXPECT_EQ(base::read_file(file()),
            R"([{"name":"A\"na","handle":"ana","avatar":"https://p16-sign.tiktokcdn.com/a.webp"}])");
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_EQ(open()->faces(), list->faces());
}

TEST_F(Gifters, FileForms) {
  const std::string a = avatar("a");
  struct Case {
    std::string what;
    std::string text;
    std::size_t faces;
  };
  const std::vector<Case> cases = {
      {"keys in any order, others ignored",
       R"([{"avatar":")" + a + R"(","extra":1,"handle":"h","name":"N"}])", 1},
      {"an array of three strings", R"([["N","h",")" + a + R"("]])", 1},
      {"both forms", R"([["N","h",")" + a + R"("],{"name":"M","handle":"m","avatar":")" + a + R"("}])", 2},
      {"a face that breaks a rule is left out", R"([["N","h","http://x/a.png"],["M","m",")" + a + R"("]])", 1},
      {"a missing key", R"([{"name":"N","handle":"h"}])", 0},
      {"a repeated key", R"([{"name":"N","name":"M","handle":"h","avatar":")" + a + R"("}])", 0},
      {"a value that is no string", R"([{"name":1,"handle":"h","avatar":")" + a + R"("}])", 0},
      {"an array of two strings", R"([["N","h"]])", 0},
      {"an element of another kind", R"(["N"])", 0},
      {"text after the array", R"([["N","h",")" + a + R"("]] x)", 0},
      {"white space after the array", "[[\"N\",\"h\",\"" + a + "\"]] \n", 1},
      {"not an array", R"({"name":"N"})", 0},
  };
  for (const Case& c : cases) {
    write(c.text);
    EXPECT_EQ(open()->faces().size(), c.faces) << c.what;
  }
}

TEST_F(Gifters, OpenKeepsTheFirstFifty) {
  std::string text = "[";
  for (int i = 0; i < 60; ++i) text += std::string(i ? "," : "") + R"(["","h)" + std::to_string(i) + R"(",")" + avatar("x") + "\"]";
  write(text + "]");
  const auto faces = open()->faces();
  ASSERT_EQ(faces.size(), 50u);
  EXPECT_EQ(faces.back().handle, "h49");
}

TEST_F(Gifters, SeedFillsOnlyAnEmptyList) {
  std::vector<Face> given;
  for (int i = 0; i < 60; ++i) given.push_back({"", "s" + std::to_string(i), avatar("s")});
  given.insert(given.begin() + 1, Face{"", "s0", avatar("again")});  // the same gifter twice
  given.insert(given.begin() + 2, Face{"", "luna-beats4", avatar("demo")});

  auto list = open();
  list->seed(given);
  const auto faces = list->faces();
  ASSERT_EQ(faces.size(), 50u);
  EXPECT_EQ(faces.front(), (Face{"", "s0", avatar("s")}));
  EXPECT_EQ(faces.back().handle, "s49");
  EXPECT_EQ(open()->faces(), faces);

  auto one = RecentGifters::open(dir_ / "other.json");
  one->note(gift("Ana", "ana", avatar("a")));
  one->seed(given);
  EXPECT_EQ(one->faces().size(), 1u);
}

TEST_F(Gifters, ClearEmptiesTheListAndTheNextStartFindsNothing) {
  auto list = open();
  list->note(gift("Ana", "ana", avatar("a")));
  list->clear();
  EXPECT_TRUE(list->faces().empty());
  EXPECT_FALSE(fs::exists(file()));
  EXPECT_TRUE(open()->faces().empty());
}

TEST_F(Gifters, AClearRacingNotesNeverLeavesAnOlderFileBehind) {
  for (int round = 0; round < 20; ++round) {
    auto list = open();
    std::thread noting([&] {
      for (int i = 0; i < 30; ++i) list->note(gift("", "n" + std::to_string(i), avatar("n")));
    });
    list->clear();
    noting.join();
    // Whatever won, the file holds exactly the list in memory, or is gone with it.
    const auto faces = list->faces();
    if (faces.empty()) EXPECT_FALSE(fs::exists(file()));
    else EXPECT_EQ(open()->faces(), faces);
    list->clear();
  }
}

}  // namespace
}  // namespace recent_gifters
