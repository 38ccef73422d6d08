// The manifest's rules, clip ids and the order of the clips fetched ahead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gift_lists.hpp"
#include "show_out/gift_powers.hpp"

namespace show_out::gift_powers {
namespace {

using testing::clip;

// version and clips are put in as raw JSON, so a test can pass 1.0, a quoted "1" or a list. The
// extra member x shows that unknown members are ignored.
std::string manifest(const std::string& version, const std::string& clips) {
  return R"({"v":)" + version + R"(,"x":true,"clips":)" + clips + "}";
}

// key and url get their quotes here, while name and bytes are raw JSON. That is why names are
// passed with their own quotes, and bytes can be 5.0.
std::string entry(const std::string& key, const std::string& name, const std::string& url, const std::string& bytes) {
  return "\"" + key + R"(":{"name":)" + name + R"(,"url":")" + url + R"(","bytes":)" + bytes + R"(,"extra":1})";
}

const std::string kUrl = "https://media.zarnell.app/a.mp4";

// A wrong version, a clips value that is no object or broken JSON refuses the whole text. A bad
// entry is only left out, and the good entry beside it must survive.
TEST(ParseManifest, RefusesTheWholeTextOrDropsSingleEntries) {
  const std::string good = entry("7", "\" Seven \"", kUrl, "2000");
  // The entry's name is " Seven " with spaces, so the expected name also shows the trimming.
  const std::vector<GiftClip> seven = {GiftClip{"Seven", kUrl, 7, 2000}};
  struct Case {
    std::string name;
    std::string text;
    std::optional<std::vector<GiftClip>> expected;
  };
  // The numbers sit just past their limits: 18446744073709551616 is 2 to the power 64, one more
  // than an id can hold, and 16777217 is 16 MiB plus one byte.
  const std::vector<Case> cases = {
      {"accepted", manifest("1", "{" + good + "}"), seven},
      {"version 2", manifest("2", "{" + good + "}"), std::nullopt},
      {"version 1.0", manifest("1.0", "{" + good + "}"), std::nullopt},
      {"version text", manifest("\"1\"", "{" + good + "}"), std::nullopt},
      {"no version", R"({"clips":{}})", std::nullopt},
      {"clips a list", manifest("1", "[]"), std::nullopt},
      {"not json", "{\"v\":1,", std::nullopt},
      {"not an object", "[1]", std::nullopt},
      {"empty clips", manifest("1", "{}"), std::vector<GiftClip>{}},
      {"key 0", manifest("1", "{" + entry("0", "\"a\"", kUrl, "1") + "," + good + "}"), seven},
      {"key not digits", manifest("1", "{" + entry("+8", "\"a\"", kUrl, "1") + "," + good + "}"), seven},
      {"key over 64 bits", manifest("1", "{" + entry("18446744073709551616", "\"a\"", kUrl, "1") + "," + good + "}"),
       seven},
      {"shipped id", manifest("1", "{" + entry("5655", "\"Rose\"", kUrl, "1") + "," + good + "}"), seven},
      {"name of 65", manifest("1", "{" + entry("8", "\"" + std::string(65, 'n') + "\"", kUrl, "1") + "," + good + "}"),
       seven},
      {"blank name", manifest("1", "{" + entry("8", "\"  \"", kUrl, "1") + "," + good + "}"), seven},
      {"http url", manifest("1", "{" + entry("8", "\"a\"", "http://media.zarnell.app/a.mp4", "1") + "," + good + "}"),
       seven},
      {"upper-case scheme", manifest("1", "{" + entry("8", "\"a\"", "HTTPS://media.zarnell.app/a", "1") + "," + good + "}"),
       seven},
      {"bytes 16 MiB and one", manifest("1", "{" + entry("8", "\"a\"", kUrl, "16777217") + "," + good + "}"), seven},
      {"bytes 0", manifest("1", "{" + entry("8", "\"a\"", kUrl, "0") + "," + good + "}"), seven},
      {"bytes a float", manifest("1", "{" + entry("8", "\"a\"", kUrl, "5.0") + "," + good + "}"), seven},
      {"entry not an object", manifest("1", R"({"8":[],)" + good + "}"), seven},
  };
  for (const auto& [name, text, expected] : cases) EXPECT_EQ(parse_manifest(text), expected) << name;

  // The limits that are kept: a name of 64 characters (multi-byte ones
  // count once), 16 MiB, 2048 bytes of address.
  const std::string name64 = std::string(62, 'n') + "éé";
  // The scheme takes 8 bytes, so 2040 more give exactly the 2048 allowed. name64 has 64 characters
  // but 66 bytes, which would fail if bytes were counted.
  const std::string long_url = "https://" + std::string(2040, 'u');
  const auto edges = parse_manifest(manifest("1", "{" + entry("9", "\"" + name64 + "\"", long_url, "16777216") + "}"));
  ASSERT_TRUE(edges);
  EXPECT_EQ(*edges, (std::vector<GiftClip>{{name64, long_url, 9, 16777216}}));
}

// Tests both size limits at their edge: the length of the text and the number of entries kept.
TEST(ParseManifest, TextOverTwoMebibytesIsRefusedAndTenThousandEntriesAreKept) {
  std::string big = manifest("1", "{}");
  // The spaces go in before the closing brace, so the text stays valid JSON and only its length,
  // one byte over, can refuse it.
  big.insert(big.size() - 1, std::string(kManifestLimit + 1 - big.size(), ' '));
  ASSERT_EQ(big.size(), kManifestLimit + 1);
  EXPECT_FALSE(parse_manifest(big));
  big.erase(big.size() - 2, 1);  // one space less: exactly 2 MiB
  EXPECT_TRUE(parse_manifest(big));

  std::string many;
  // Ids run from 100001 to 110001, one entry too many. The manifest is still accepted: the first
  // kMaxClips entries are kept and the last one, 110001, is left out.
  for (int id = 1; id <= 10'001; ++id) many += (id > 1 ? "," : "") + entry(std::to_string(100'000 + id), "\"g\"", kUrl, "1");
  const auto kept = parse_manifest(manifest("1", "{" + many + "}"));
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), kMaxClips);
  EXPECT_EQ(kept->back().id, 110'000u);
}

// The two functions undo each other. Reading back is strict: the prefix must be in lower case, and
// what follows must be digits that fit in 64 bits.
TEST(CacheId, IsGiftAndTheIdInDecimal) {
  EXPECT_EQ(cache_id(5655), "gift-5655");
  EXPECT_EQ(gift_id_of("gift-5655"), 5655u);
  for (const char* text : {"gift-", "gift-x", "gift--1", "Gift-1", "gift-18446744073709551616", "5655"})
    EXPECT_FALSE(gift_id_of(text)) << text;
}

// Gift 1 was learned but has no clip, so it is skipped. Gift 2 moves to the front because it was
// learned, and it is not repeated when the manifest's order follows with 3 and 4.
TEST(Prefetch, LearnedGiftsWithAClipComeFirstThenTheManifest) {
  Giftq lists;
  lists.learned = {{"A", 1}, {"B", 2}};
  lists.clips = {clip(3, "C"), clip(2, "B"), clip(4, "D")};
  EXPECT_EQ(lists.prefetch(), (std::vector<std::uint64_t>{2, 3, 4}));

  for (std::uint64_t id = 10; id < 30; ++id) lists.clips.push_back(clip(id, "x"));
  const auto ahead = lists.prefetch();
  // At most 12 are fetched ahead: 2, 3 and 4, then nine of the new ones, 10 to 18.
  ASSERT_EQ(ahead.size(), 12u);
  EXPECT_EQ(ahead.back(), 18u);
}

}  // namespace
}  // namespace show_out::gift_powers
