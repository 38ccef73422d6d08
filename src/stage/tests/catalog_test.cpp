// Reading a downloaded stage catalogue: its version, the acceptance rules of
// its entries and the list limit; the local copy's record.
#include "stage/catalog.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/read.hpp"
#include "json/write_record.hpp"

namespace stage {
namespace {

// Right length and valid hex digits, which is what the rules look at; no file has to match it.
const std::string kSha(64, 'a');

std::string link(std::string_view rest) { return media_base() + std::string(rest); }

// One loop entry as JSON, with `field` set to the raw JSON `value` (or the
// field left out when `value` is empty).
std::string item(std::string_view id, std::string_view field = {}, std::string_view value = {}) {
  // The values are raw JSON: texts bring their own quotes, numbers have none. That lets a test put
  // in a value of the wrong type, such as null for the name.
  const std::pair<std::string, std::string> fields[] = {
      {"id", "\"" + std::string(id) + "\""},   {"name", R"("Sunset")"},
      {"url", "\"" + link("loops/a.mp4") + "\""}, {"thumb", "\"" + link("thumbs/a.jpg") + "\""},
      {"sha256", "\"" + kSha + "\""},          {"size", "10"},
      {"w", "1920"},                           {"h", "1080"},
  };
  std::string text = "{";
  for (const auto& [key, json] : fields) {
    const bool replaced = key == field;
    // With the default arguments the field is empty and matches no key, so the entry comes out
    // complete.
    if (replaced && value.empty()) continue;
    // Tests for text after the opening brace and not for the first round, so the commas stay right
    // even when the first field is left out.
    if (text.size() > 1) text += ",";
    text += "\"" + key + "\":" + (replaced ? std::string(value) : json);
  }
  return text + "}";
}

std::string catalog_of(const std::string& loops) { return R"({"v":1,"loops":[)" + loops + "]}"; }

// Whether a catalogue with only this loop keeps it.
bool kept(const std::string& entry) {
  // The catalogue itself must be accepted even when its entry is bad: a bad entry costs only
  // itself.
  const auto catalog = read_catalog(catalog_of(entry));
  EXPECT_TRUE(catalog);
  return catalog && catalog->loops.size() == 1;
}

std::string text_of(std::string_view text) { return "\"" + std::string(text) + "\""; }

TEST(ReadCatalog, TheVersionMustBeTheInteger1) {
  // The lists may be missing; they read as empty.
  const auto empty = read_catalog(R"({"v": 1})");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Catalog{});
  // 1.0 equals 1 as a number but is not written as an integer, so it is refused like the text "1".
  for (const char* text : {R"({"v": 1.0})", R"({"v": "1"})", R"({"v": 2})", "{}", "not json", "[1]"})
    EXPECT_FALSE(read_catalog(text)) << text;
}

TEST(ReadCatalog, EntryAcceptanceRules) {
  struct Case {
    std::string entry;
    bool ok;
  };
  // The limits are tried from both sides: 64 and 65 characters for an id, 80 and 81 for a name,
  // 4294967295 (the largest 32-bit unsigned value) and one more for the width. A link must go on
  // below the media base, without empty or ".." segments, query, fragment, percent escapes, "@" or
  // backslash. The four backslashes in the source are two in the JSON and one in the link that is
  // read.
  const Case cases[] = {
      {item("a-Z_09"), true},
      {item(std::string(64, 'i')), true},
      {item(std::string(65, 'i')), false},
      {item(""), false},
      {item("a b"), false},
      {item("a.b"), false},
      {item("x", "name", R"("   ")"), false},
      {item("x", "name", text_of(std::string(80, 'n'))), true},
      {item("x", "name", text_of(std::string(81, 'n'))), false},
      {item("x", "url", text_of(link("dir/file.mp4"))), true},
      {item("x", "url", text_of(media_base())), false},
      {item("x", "url", text_of(link("/a.mp4"))), false},
      {item("x", "thumb", text_of(link("a/../b.jpg"))), false},
      {item("x", "url", text_of(link("a//b.mp4"))), false},
      {item("x", "url", text_of(link("a.mp4?x=1"))), false},
      {item("x", "url", text_of(link("a%20.mp4"))), false},
      {item("x", "url", text_of(link("a.mp4#t"))), false},
      {item("x", "url", text_of(link("a@b.mp4"))), false},
      {item("x", "url", text_of(link("a\\\\b.mp4"))), false},
      {item("x", "url", R"("https://elsewhere.example/battles-media/ai-studio/stage/a.mp4")"), false},
      {item("x", "sha256", text_of(std::string(64, 'F'))), true},
      {item("x", "sha256", text_of(std::string(63, 'f'))), false},
      {item("x", "sha256", text_of(std::string(63, 'f') + "g")), false},
      {item("x", "size", "-1"), false},
      {item("x", "size", "1.5"), false},
      {item("x", "w", ""), true},
      {item("x", "w", "4294967295"), true},
      {item("x", "w", "4294967296"), false},
      {item("x", "name", ""), false},
      {item("x", "name", "null"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(kept(c.entry), c.ok) << c.entry;
}

TEST(ReadCatalog, AnOmittedSizeReadsAsZeroAndUnknownKeysAreNotKept) {
  const auto catalog = read_catalog(catalog_of(item("x", "w", "")));
  ASSERT_TRUE(catalog && catalog->loops.size() == 1);
  EXPECT_EQ(catalog->loops[0].w, 0u);
  // The unknown key does not cost the first design its place, while the space in the second id
  // does.
  const auto extra = read_catalog(R"({"v":1,"designs":[{"id":"neon","extra":1},{"id":"bad id"}]})");
  ASSERT_TRUE(extra);
  EXPECT_EQ(extra->designs, std::vector<Design>{{"neon"}});
  // The version is checked on reading but is no part of the record, so it is not written back.
  EXPECT_EQ(json::write(*extra), R"({"loops":[],"worlds":[],"designs":[{"id":"neon"}]})");
}

TEST(ReadCatalog, EachListKeepsItsFirst500GoodEntries) {
  // The bad entries come first and share the index with the good ones: list(100, 500) gives 100
  // bad entries and then ok100 to ok599.
  const auto list = [](int bad, int good) {
    std::string entries;
    for (int i = 0; i < bad + good; ++i) {
      if (!entries.empty()) entries += ",";
      entries += i < bad ? item("bad id") : item("ok" + std::to_string(i));
    }
    return entries;
  };
  const auto full = read_catalog(R"({"v":1,"worlds":[)" + list(0, 600) + "]}");
  ASSERT_TRUE(full);
  ASSERT_EQ(full->worlds.size(), kCatalogListLimit);
  // Of ok0 to ok599 the first 500 stay, so the last one is ok499.
  EXPECT_EQ(full->worlds.back().id, "ok499");

  // The limit counts the entries kept, not those read. If the 100 bad ones used up places, the
  // list would end at ok499 with 400 entries.
  const auto mixed = read_catalog(catalog_of(list(100, 500)));
  ASSERT_TRUE(mixed);
  ASSERT_EQ(mixed->loops.size(), 500u);
  EXPECT_EQ(mixed->loops.front().id, "ok100");
  EXPECT_EQ(mixed->loops.back().id, "ok599");
}

TEST(ReadCatalog, AnEntryWithARepeatedKeyIsDropped) {
  // The value closes the first size and brings a second one, so the entry holds "size":1,"size":2.
  EXPECT_FALSE(kept(item("x", "size", R"(1,"size":2)")));
}

TEST(CatalogCacheRecord, OneBadEntryMakesTheFileUnreadable) {
  // The stored copy is read more strictly than a download: here the incomplete loop fails the
  // whole record, where read_catalog would drop just that entry.
  const auto cache = json::read<CatalogCache>(R"({"etag":null,"catalog":{"loops":[{"id":"x"}]}})");
  EXPECT_FALSE(cache);
  // A missing tag reads as null and missing lists as empty; writing the record spells them all
  // out.
  const auto good = json::read<CatalogCache>(R"({"catalog":{}})");
  ASSERT_TRUE(good);
  EXPECT_EQ(json::write(*good), R"({"etag":null,"catalog":{"loops":[],"worlds":[],"designs":[]}})");
}

}  // namespace
}  // namespace stage
