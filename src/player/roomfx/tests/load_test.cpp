// Finding pack folders and the cache of loaded packs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "pack_folder.hpp"
#include "player/roomfx/load.hpp"

namespace player::roomfx {
namespace {

using test::pack_json;

// A name has 1 to 64 characters. Since dots and slashes are refused, a name cannot step out of the
// fxpacks folder; bytes outside ASCII are refused too.
TEST(PackDir, NamesOfLettersDigitsHyphensAndUnderscoresOnly) {
  const std::filesystem::path data = "/data";
  EXPECT_EQ(dir(data, "Fire-ring_2"), std::filesystem::path("/data/fxpacks/Fire-ring_2.fxpack"));
  EXPECT_EQ(dir(data, std::string(64, 'a')), data / "fxpacks" / (std::string(64, 'a') + ".fxpack"));
  for (const std::string& bad : std::vector<std::string>{"", "a b", "a.b", "a/b", "..", std::string(65, 'a'), std::string("caf\xc3\xa9")})
    EXPECT_EQ(dir(data, bad), std::nullopt) << bad;
}

// Each test starts with its own temporary folder and an empty cache.
class Cached : public ::testing::Test {
 protected:
  test_support::TempDir temp;
  PackCache cache;

  // Calling this again with the same name overwrites pack.json in the same folder.
  std::filesystem::path pack(const std::string& name, const std::string& json = pack_json("")) {
    const auto dir = temp / (name + ".fxpack");
    test::write_file(dir / "pack.json", json);
    return dir;
  }
  // Gives pack.json a modification time of its own, whatever the clock's grain.
  static void set_time(const std::filesystem::path& dir, long seconds) {
    // The first entry is the access time and the second the modification time.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "pack.json").c_str(), times, 0), 0);
  }
};

// The cache goes by the modification time of pack.json, not its content. Broken JSON under the old
// time still gives the first pack, while a time one second later forces a new read.
TEST_F(Cached, TheSameFolderGivesTheSamePackUntilPackJsonChanges) {
  const auto dir = pack("a");
  set_time(dir, 1'000'000);
  const auto first = cache.load(dir);
  ASSERT_TRUE(first) << first.error();
  // A broken pack.json with the old time is not read again.
  test::write_file(dir / "pack.json", "{");
  set_time(dir, 1'000'000);
  const auto again = cache.load(dir);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);

  test::write_file(dir / "pack.json", pack_json(R"({"kind":"fill","aura":{}})"));
  set_time(dir, 1'000'001);
  const auto reloaded = cache.load(dir);
  ASSERT_TRUE(reloaded);
  EXPECT_NE(*reloaded, *first);
  EXPECT_EQ((*reloaded)->layers.size(), 1u);
}

TEST_F(Cached, LoadsThroughOneCacheShareAPackAndTwoCachesDoNot) {
  const auto dir = pack("a");
  const auto first = cache.load(dir);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*cache.load(dir), *first);
  PackCache other;
  const auto apart = other.load(dir);
  ASSERT_TRUE(apart) << apart.error();
  // Both packs come from the same unchanged folder, so unequal here means separately loaded, not
  // different in content.
  EXPECT_NE(*apart, *first);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(other.size(), 1u);
}

// A failed reload returns its own error and leaves the cached entry in place.
TEST_F(Cached, AFailedLoadKeepsTheOldPackCachedButReturnsTheFailure) {
  const auto dir = pack("a");
  set_time(dir, 1'000'000);
  const auto first = cache.load(dir);
  ASSERT_TRUE(first);
  test::write_file(dir / "pack.json", R"({"v":2,"id":"a","ms":1})");
  set_time(dir, 1'000'001);
  EXPECT_EQ(cache.load(dir).error(), "pack version 2");
  EXPECT_EQ(cache.size(), 1u);
  test::write_file(dir / "pack.json", pack_json(""));
  // Restoring the first time makes the kept entry match again, so the original pack comes back
  // without a reload.
  set_time(dir, 1'000'000);
  EXPECT_EQ(*cache.load(dir), *first);
}

// The cache holds up to 16 packs. Loading one more drops all of them before the new one is stored,
// so the size goes from 16 to 1.
TEST_F(Cached, TheSeventeenthPackEmptiesAFullCache) {
  std::vector<std::filesystem::path> dirs;
  std::vector<Shared> packs;
  for (int i = 0; i < 17; ++i) {
    dirs.push_back(pack("p" + std::to_string(i)));
    packs.push_back(*cache.load(dirs.back()));
    EXPECT_EQ(cache.size(), i < 16 ? i + 1u : 1u);
  }
  // Must come before the loop below: reloading folders 0 to 14 fills the cache to 1 + 15 = 16, and
  // folder 15 then empties it, pack 16 included.
  EXPECT_EQ(*cache.load(dirs[16]), packs[16]);
  for (int i = 0; i < 16; ++i) EXPECT_NE(*cache.load(dirs[i]), packs[i]) << i;
}

TEST_F(Cached, MissingOrBrokenPackJsonGivesItsMessage) {
  const auto empty = temp / "empty.fxpack";
  std::filesystem::create_directories(empty);
  EXPECT_EQ(cache.load(empty).error(), "No such file or directory");
  // The text is seven characters long, hence column 7.
  EXPECT_EQ(cache.load(pack("broken", R"({"v":1,)")).error(), "EOF while parsing a value at line 1 column 7");
  const auto linked = temp / "linked.fxpack";
  std::filesystem::create_directories(linked);
  test::write_file(temp / "outside.json", pack_json(""));
  // The link's own name is plain, so the refusal comes from where it leads.
  std::filesystem::create_symlink(temp / "outside.json", linked / "pack.json");
  EXPECT_EQ(cache.load(linked).error(), "path pack.json leaves the pack");
  const auto piped = temp / "piped.fxpack";
  std::filesystem::create_directories(piped);
  ASSERT_EQ(::mkfifo((piped / "pack.json").c_str(), 0600), 0);
  EXPECT_EQ(cache.load(piped).error(), "not a regular file") << "a named pipe with no writer";
  // A wrong type is reported at the end of the value: the closing quote of "1" is the eighth
  // character.
  EXPECT_EQ(cache.load(pack("typed", R"({"v":"1"})")).error(),
            "invalid type: string \"1\", expected u32 at line 1 column 8");
}

// A fill or a front clip sets the flag by itself, and so does "mask" in the needs list, matched
// with its exact case. A clip behind does not.
TEST_F(Cached, TheMaskFlagFollowsFillsFrontClipsAndTheNeedsList) {
  struct Case {
    const char* what;
    std::string json;
    bool mask;
  };
  // The clips name a video that is not in the folder; the packs load all the same.
  const Case cases[] = {
      {"an aura-only fill", pack_json(R"({"kind":"fill","aura":{}})"), true},
      {"a behind clip alone", pack_json(R"({"kind":"clip","src":"a.mp4","z":"behind"})"), false},
      {"a front clip", pack_json(R"({"kind":"clip","src":"a.mp4","z":"front"})"), true},
      {"needs mask", pack_json("", R"("needs":["glow","mask"],)"), true},
      {"needs Mask", pack_json("", R"("needs":["Mask"],)"), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder name per case, m0, m1 and so on, so that no case can be given the cached pack
    // of an earlier one.
    const auto loaded = cache.load(pack("m" + std::to_string(n++), c.json));
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ((*loaded)->mask, c.mask);
  }
}

}  // namespace
}  // namespace player::roomfx
