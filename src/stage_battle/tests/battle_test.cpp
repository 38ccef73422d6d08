// The battle record as the front end sends it, read by the report's rules and
// written as the renderer and the overlay read it back.
#include "stage_battle/battle.hpp"

#include <gtest/gtest.h>

#include "json/read.hpp"
#include "json/write_record.hpp"
#include "stage_overlay/battle.hpp"

namespace stage_battle {
namespace {

// Leaves out handle and hosts, so the bare-record test can check that they read as an empty string
// and an empty list.
constexpr const char* kTeam = R"({"side":"left","hostId":"h","name":"N","avatar":"a","score":1,"top":[]})";

// The gift is spliced in as raw JSON, not as a quoted string, so "null" gives a JSON null and an
// object or array text is read as such. The last brace closes the battle record, so the gift text
// must be complete in itself.
std::string battle_with_gift(const std::string& gift) {
  return R"({"active":true,"battleId":"b","endsAtMs":5,"teams":[],"lastGift":)" + gift + "}";
}

TEST(BattleRecord, BareRecordsWriteOnlyTheirAlwaysKeys) {
  const auto bare = json::read<Reported<BattleState>>(R"({"active":false,"battleId":"","endsAtMs":0,"teams":[]})");
  ASSERT_TRUE(bare) << bare.error().message;
  EXPECT_FALSE(bare->last_gift);
  // lastGift is written as null although the input lacked the key, and endsAtMs 0 comes out as 0.0
  // because it is written as a floating-point number.
  EXPECT_EQ(json::write<BattleState>(*bare), R"({"active":false,"battleId":"","endsAtMs":0.0,"teams":[],"lastGift":null})");

  // giftId 0, the empty avatar and handle, and clip false are all given here yet missing from the
  // written text. After a round trip, such a default can't be told from a key that was never sent.
  const auto gift = json::read<Reported<Gift>>(
      R"({"user":"u","giftName":"Rose","icon":"i","diamonds":1,"side":"right","giftId":0,"avatar":"","handle":"","clip":false})");
  ASSERT_TRUE(gift) << gift.error().message;
  EXPECT_EQ(json::write<Gift>(*gift), R"({"user":"u","giftName":"Rose","icon":"i","diamonds":1.0,"side":"right"})");

  const auto team = json::read<Reported<Team>>(kTeam);
  ASSERT_TRUE(team) << team.error().message;
  EXPECT_EQ(team->handle, "");
  EXPECT_TRUE(team->hosts.empty());
  EXPECT_EQ(json::write<Team>(*team), R"({"side":"left","hostId":"h","name":"N","avatar":"a","score":1.0,"top":[]})");
}

// The input is already in the writer's own form: scores and times carry a decimal (2.5, 3.0, 7.0)
// while giftId is a plain 12. With 3 instead of 3.0 the record would still read, but the text
// comparison would fail.
TEST(BattleRecord, FullRecordKeepsEveryKeyInOrder) {
  const char* text =
      R"({"active":true,"battleId":"b","endsAtMs":1.5,"teams":[{"side":"right","hostId":"h","name":"N","avatar":"a","score":2.5,)"
      R"("top":[{"id":"f","name":"F","avatar":"fa","score":3.0,"handle":"@f"}],"handle":"@h","hosts":[{"id":"o","name":"O","avatar":"oa","handle":"@o"}]}],)"
      R"("lastGift":{"user":"u","giftName":"Rose","icon":"i","diamonds":1.0,"side":"left","atMs":7.0,"avatar":"ua","handle":"@u",)"
      R"("giftId":12,"bigFrom":500.0,"clip":true}})";
  const auto battle = json::read<Reported<BattleState>>(text);
  ASSERT_TRUE(battle) << battle.error().message;
  EXPECT_EQ(json::write<BattleState>(*battle), text);
  // The renderer and the camera overlay read the same record back.
  const auto drawn = stage_overlay::model::read_battle(json::to_value<BattleState>(*battle));
  ASSERT_TRUE(drawn) << drawn.error().message;
  // Compares values rather than text, so a member that the two readers take differently shows up
  // here, down to the fans, hosts and gift.
  EXPECT_EQ(*drawn, *battle);
}

TEST(BattleRecord, ValuesReadByTheirKind) {
  struct Case {
    std::string text;
    // Matched as a substring of the message, so the text around it, such as a position, does not
    // matter.
    const char* error;  // none: reads
  };
  // Records may also come as arrays in member order, with optional members at the end left off. A
  // Team has 8 members: 5 elements stop before the required top and fail, 6 pass, and 9 leave one
  // over, reported as trailing characters. A Gift passes with 5 of its 11, ending at side. A side
  // may also be an object with the variant as its key and null as its value.
  const Case cases[] = {
      {battle_with_gift(R"({"user":"u","giftName":"g","icon":"i","diamonds":1,"side":"left","giftId":12})"), nullptr},
      {battle_with_gift(R"({"user":"u","giftName":"g","icon":"i","diamonds":1,"side":"left","giftId":12.5})"), "invalid type"},
      {battle_with_gift(R"({"user":"u","giftName":"g","icon":"i","diamonds":1,"side":"left","giftId":-1})"), "invalid value"},
      {battle_with_gift(R"({"user":"u","giftName":"g","icon":"i","diamonds":1,"side":"Left"})"), "unknown variant `Left`"},
      {battle_with_gift(R"({"user":"u","giftName":"g","icon":"i","diamonds":1,"side":"left","handle":null})"), "invalid type: null"},
      {battle_with_gift(R"({"user":"u","giftName":"g","icon":"i","diamonds":"1","side":"left"})"), "invalid type: string"},
      {battle_with_gift("null"), nullptr},
      {R"({"active":true,"battleId":"b","endsAtMs":5,"teams":[],"active":false})", "duplicate field `active`"},
      {R"({"active":true,"battleId":"b","endsAtMs":5,"teams":[{"side":"left","hostId":"h","name":"N","avatar":"a","score":1}]})",
       "missing field `top`"},
      {R"({"active":true,"battleId":"b","endsAtMs":5,"teams":[{"name":"N","avatar":"a","score":1}]})", "missing field `side`"},
      {R"({"active":true,"battleId":"b","endsAtMs":5,"teams":[{"side":{"left":null},"hostId":"h","name":"N","avatar":"a","score":1,"top":[]}]})",
       nullptr},
      {R"({"active":true,"battleId":"b","endsAtMs":5,"teams":[["left","h","N","a",1,[]]]})", nullptr},
      {R"({"active":true,"battleId":"b","endsAtMs":5,"teams":[["left","h","N","a",1]]})", "struct Team with 8 elements"},
      {R"({"active":true,"battleId":"b","endsAtMs":5,"teams":[["left","h","N","a",1,[],"",[],9]]})", "trailing characters"},
      {R"([true,"b",5])", "struct BattleState with 5 elements"},
      {battle_with_gift(R"(["u","g","i",1])"), "struct Gift with 11 elements"},
      {battle_with_gift(R"(["u","g","i",1,"left"])"), nullptr},
      {R"({"active":true,"battleId":"b","endsAtMs":5,"teams":[{"side":"left","hostId":"h","name":"N","avatar":"a","score":1,"top":[["f","F","a"]]}]})",
       "struct Fan with 5 elements"},
      {R"({"active":true,"battleId":"b","endsAtMs":5,"teams":[{"side":"left","hostId":"h","name":"N","avatar":"a","score":1,"top":[],"hosts":[["o"]]}]})",
       "struct Host with 4 elements"},
  };
  for (const Case& c : cases) {
    const auto battle = json::read<Reported<BattleState>>(c.text);
    if (!c.error) {
      EXPECT_TRUE(battle) << c.text << ": " << battle.error().message;
      continue;
    }
    // ASSERT ends the whole test here, because the next line needs an error to look at; the
    // accepted cases above use EXPECT and let the loop go on.
    ASSERT_FALSE(battle) << c.text;
    EXPECT_NE(battle.error().message.find(c.error), std::string::npos) << c.text << ": " << battle.error().message;
  }
}

TEST(BattleRecord, NumbersAndMissingGiftsReadAlike) {
  const auto integer = json::read<Reported<BattleState>>(R"({"active":true,"battleId":"b","endsAtMs":1700000000000,"teams":[]})");
  ASSERT_TRUE(integer) << integer.error().message;
  // A whole number is accepted for a floating-point member, and 1700000000000 is well below 2^53,
  // so the double holds it exactly and the comparison needs no tolerance.
  EXPECT_EQ(integer->ends_at_ms, 1700000000000.0);
  EXPECT_FALSE(integer->last_gift);
  const auto null_gift = json::read<Reported<BattleState>>(battle_with_gift("null"));
  ASSERT_TRUE(null_gift);
  EXPECT_FALSE(null_gift->last_gift);
  const auto id = json::read<Reported<BattleState>>(
      battle_with_gift(R"({"user":"u","giftName":"g","icon":"i","diamonds":1,"side":"left","giftId":12})"));
  ASSERT_TRUE(id);
  EXPECT_EQ(id->last_gift->gift_id, 12u);
}

TEST(BattleRecord, UnknownKeysAreDropped) {
  // The extra keys sit at two depths, sinceMs in the battle and color in a fan, so dropping them
  // must work in nested records too.
  const auto battle = json::read<Reported<BattleState>>(
      R"({"active":true,"battleId":"b","endsAtMs":5,"sinceMs":1,"teams":[{"side":"left","hostId":"h","name":"N","avatar":"a","score":1,)"
      R"("top":[{"id":"f","name":"F","avatar":"a","score":2,"color":"red"}]}]})");
  ASSERT_TRUE(battle) << battle.error().message;
  EXPECT_EQ(json::write<BattleState>(*battle),
            R"({"active":true,"battleId":"b","endsAtMs":5.0,"teams":[{"side":"left","hostId":"h","name":"N","avatar":"a","score":1.0,)"
            R"("top":[{"id":"f","name":"F","avatar":"a","score":2.0}]}],"lastGift":null})");
}

}  // namespace
}  // namespace stage_battle
