// The stage records: "stage.json", the web service's settings record, the
// support mark and the snapshot's form.
#include "stage/records.hpp"

#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"

namespace stage {
namespace {

// Checks how the stage's records pass between JSON and C++ types: which keys may be absent, which
// input is refused and with what message, and the exact text written back. The cache tests read
// straight from text, while the web service's records are read from an already parsed value. The
// last two tests cover the gift thresholds that gift_mins takes from the settings and the form
// they have in a snapshot.
TEST(CacheRecord, OptionalKeysReadAsNoneAndAllSixAreWrittenBack) {
  const auto cache = json::read<Cache>(R"({"settings": {"v": 1}, "rev": 3, "extra": true})");
  ASSERT_TRUE(cache) << cache.error().message;
  EXPECT_FALSE(cache->pending);
  EXPECT_FALSE(cache->conflict);
  EXPECT_FALSE(cache->refused);
  EXPECT_FALSE(cache->support_rev);
  EXPECT_EQ(json::write(*cache),
            R"({"settings":{"v":1},"rev":3,"pending":null,"conflict":false,"refused":false,"support_rev":null})");
}

TEST(CacheRecord, ReadingFailures) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A missing "conflict" reads as false, but an explicit null is refused. A repeated key, a
  // negative revision and a second object after the first are errors too.
  const Case cases[] = {
      {R"({"rev": 1})", "missing field `settings`"},
      {R"({"settings": {}, "rev": 1, "rev": 2})", "duplicate field `rev`"},
      {R"({"settings": {}, "rev": 1, "conflict": null})", "invalid type: null, expected a boolean"},
      {R"({"settings": {}, "rev": -1})", "invalid value"},
      {R"({"settings": {}, "rev": 1} {})", "trailing characters"},
  };
  for (const Case& c : cases) {
    const auto cache = json::read<Cache>(c.text);
    ASSERT_FALSE(cache) << c.text;
    // Only a part of the message is compared, so the reader may add more text around it.
    EXPECT_NE(cache.error().message.find(c.error), std::string::npos) << c.text << ": " << cache.error().message;
  }
}

TEST(CacheRecord, TheArrayFormReadsInDeclarationOrder) {
  // The positions stand for settings, rev, pending, conflict, refused and support_rev, so the
  // first 9 is rev and the last is support_rev. Reordering the fields would change how such an
  // array is read.
  const auto cache = json::read<Cache>(R"([{"v": 1}, 9, {"a": 1}, true, false, 9])");
  ASSERT_TRUE(cache) << cache.error().message;
  EXPECT_EQ(cache->rev, 9u);
  EXPECT_TRUE(cache->pending);
  EXPECT_TRUE(cache->conflict);
  EXPECT_EQ(cache->support_rev, 9u);
}

TEST(RemoteRecord, Cases) {
  const auto bare = json::read<stage_remote::Remote>(*json::parse(R"({"rev": 7})"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->rev, 7u);
  EXPECT_FALSE(bare->settings);
  EXPECT_FALSE(bare->support);

  // A null "settings" reads the same as an absent one, while "rev" is required.
  const auto marked = json::read<stage_remote::Remote>(*json::parse(R"({"settings": null, "rev": 7, "support": {"rev": 6}})"));
  ASSERT_TRUE(marked);
  EXPECT_FALSE(marked->settings);
  ASSERT_TRUE(marked->support);
  EXPECT_EQ(marked->support->rev, 6u);

  const auto missing = json::read<stage_remote::Remote>(*json::parse(R"({"settings": {}})"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "missing field `rev`");
}

TEST(SupportMarkRecord, TheRevisionIsACount) {
  for (const char* text : {R"({"rev": -1})", R"({"rev": 2.5})", R"({"rev": null})", "{}"})
    EXPECT_FALSE(json::read<stage_remote::SupportMark>(*json::parse(text))) << text;
  // Zero is the lowest revision accepted; negative, fractional, null and missing ones are refused
  // above.
  EXPECT_TRUE(json::read<stage_remote::SupportMark>(*json::parse(R"({"rev": 0})")));
}

TEST(SnapshotRecord, KeysInOrderAndGiftNumbersAsFloats) {
  Snapshot snapshot;
  snapshot.settings = *json::parse(R"({"v":1})");
  // 100 is a popup choice and is kept, written as 100.0. 7 is not a stream choice, so streamFrom
  // falls back to 500.0.
  snapshot.gifts = gift_mins(*json::parse(R"({"gifts":{"popupFrom":100,"streamFrom":7}})"));
  snapshot.rev = 4;
  snapshot.display = "HDMI-1";
  snapshot.output.message = "m";
  // The whole text is compared, so the order of the keys and the form of the numbers both count.
  EXPECT_EQ(json::write(snapshot),
            R"({"settings":{"v":1},"gifts":{"popupFrom":100.0,"streamFrom":500.0,)"
            R"("popupChoices":[0.0,100.0,500.0,1000.0,5000.0],"streamChoices":[100.0,500.0,1000.0,5000.0],)"
            R"("testFrom":500.0},"rev":4,"synced":true,"conflict":false,"refused":false,"display":"HDMI-1",)"
            R"("support":false,"windowed":false,)"
            R"("output":{"running":false,"starting":false,"download":null,"message":"m"}})");
  // An unset display is written as null; the key is not left out.
  snapshot.display.reset();
  EXPECT_NE(json::write(snapshot).find(R"("display":null)"), std::string::npos);
}

TEST(GiftMins, ThresholdsOutsideTheChoicesFallBack) {
  struct Case {
    const char* settings;
    double popup;
    double stream;
  };
  // A threshold counts only if it is a number among its own choices. 0 is a popup choice but not a
  // stream choice, so streamFrom 0 gives 500. The text "100" is not converted, and a "gifts" that
  // is no object gives both defaults, 0 and 500.
  const Case cases[] = {
      {"{}", 0, 500},
      {R"({"gifts":{"popupFrom":5000,"streamFrom":100.0}})", 5000, 100},
      {R"({"gifts":{"popupFrom":1,"streamFrom":0}})", 0, 500},
      {R"({"gifts":{"popupFrom":"100","streamFrom":null}})", 0, 500},
      {R"({"gifts":[100]})", 0, 500},
  };
  for (const Case& c : cases) {
    const GiftMins mins = gift_mins(*json::parse(c.settings));
    EXPECT_EQ(mins.popup_from, c.popup) << c.settings;
    EXPECT_EQ(mins.stream_from, c.stream) << c.settings;
  }
}

}  // namespace
}  // namespace stage
