/*
 * Checks how battle and now-playing records are read from JSON and written back. Text is parsed to
 * a tree and then read into records, where absent battle keys take defaults and wrong types give
 * an exact error message. Writing uses a fixed key order, leaves some optional keys out and puts
 * unknown keys last. The round trips join both halves: what was read, written and read again must
 * be equal.
 */
#include <gtest/gtest.h>

#include <limits>

#include "json/parse.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"
#include "stage_overlay/battle.hpp"

namespace stage_overlay::model {
namespace {

// Trees keep repeated keys here so that the reader's own refusal shows.
std::expected<BattleState, json::Error> read(std::string_view text) {
  auto tree = json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::Keep});
  // A text that does not parse fails here, apart from the reader's errors, which go back to the
  // caller.
  EXPECT_TRUE(tree) << text;
  return read_battle(*tree);
}

TEST(BattleDefaults, EmptyObjectIsAnInactiveBattle) {
  auto b = read("{}");
  ASSERT_TRUE(b) << b.error().message;
  EXPECT_EQ(*b, BattleState{});
  // Plain keys are written even at their defaults, a whole double keeps its ".0", and a missing
  // gift is written as null.
  EXPECT_EQ(battle_text(*b), R"({"active":false,"battleId":"","endsAtMs":0.0,"teams":[],"lastGift":null})");
}

// An empty object is a present record full of defaults, so "lastGift":{} gives a Gift where null
// would give none. The hosts key is written here because the list has an entry; an empty host list
// is left out, while an empty top list is written as [].
TEST(BattleDefaults, EveryRecordFillsAbsentKeys) {
  auto b = read(R"({"teams":[{"top":[{}],"hosts":[{}]}],"lastGift":{}})");
  ASSERT_TRUE(b) << b.error().message;
  ASSERT_EQ(b->teams.size(), 1u);
  const Team& t = b->teams[0];
  EXPECT_EQ(t.side, Side::Left);
  EXPECT_EQ(t.host_id, "");
  EXPECT_EQ(t.score, 0.0);
  EXPECT_EQ(t.top, std::vector<Supporter>{Supporter{}});
  EXPECT_EQ(t.hosts, std::vector<Host>{Host{}});
  EXPECT_EQ(b->last_gift, Gift{});
  EXPECT_EQ(battle_text(*b),
            R"({"active":false,"battleId":"","endsAtMs":0.0,"teams":[{"side":"left","hostId":"","name":"",)"
            R"("avatar":"","score":0.0,"top":[{"id":"","name":"","avatar":"","score":0.0}],)"
            R"("hosts":[{"id":"","name":"","avatar":""}]}],)"
            R"("lastGift":{"user":"","giftName":"","icon":"","diamonds":0.0,"side":"left"}})");
}

struct BattleCase {
  const char* name;
  const char* text;
  const char* error;  // nullptr: reads
};

class BattleReading : public testing::TestWithParam<BattleCase> {};

// The whole message is compared, so the wording of an error is part of what callers can rely on.
TEST_P(BattleReading, FollowsTheRules) {
  auto b = read(GetParam().text);
  if (GetParam().error == nullptr) {
    EXPECT_TRUE(b) << b.error().message;
  } else {
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error().message, GetParam().error);
  }
}

// Null is accepted for lastGift, atMs and bigFrom but refused for plain texts, numbers, booleans,
// lists and list entries. A side may be a string or an object with one key whose value is null, so
// {"right":null} reads and {"left":0} does not. In SecondTeamFails the good first team does not
// save the battle: one bad entry fails the whole read.
const BattleCase kBattleCases[] = {
    {"IntegerScore", R"({"teams":[{"score":12}]})", nullptr},
    {"FractionScore", R"({"teams":[{"score":12.5}]})", nullptr},
    {"TextScore", R"({"teams":[{"score":"12"}]})", R"(invalid type: string "12", expected f64)"},
    {"NullLastGift", R"({"lastGift":null})", nullptr},
    {"NumberLastGift", R"({"lastGift":5})", "invalid type: integer `5`, expected struct Gift"},
    {"ArrayBattle", "[]", "invalid type: sequence, expected struct BattleState"},
    {"ArrayTeam", R"({"teams":[[]]})", "invalid type: sequence, expected struct Team"},
    {"NullText", R"({"battleId":null})", "invalid type: null, expected a string"},
    {"NullBoolean", R"({"active":null})", "invalid type: null, expected a boolean"},
    {"NullNumber", R"({"endsAtMs":null})", "invalid type: null, expected f64"},
    {"NullList", R"({"teams":null})", "invalid type: null, expected a sequence"},
    {"NullSupporter", R"({"teams":[{"top":[null]}]})", "invalid type: null, expected struct Supporter"},
    {"NullHost", R"({"teams":[{"hosts":[null]}]})", "invalid type: null, expected struct Host"},
    {"NullAtMs", R"({"lastGift":{"atMs":null,"bigFrom":null}})", nullptr},
    {"RightSide", R"({"teams":[{"side":"right"}]})", nullptr},
    {"SideUnitObject", R"({"teams":[{"side":{"right":null}}]})", nullptr},
    {"CapitalSide", R"({"teams":[{"side":"Left"}]})", "unknown variant `Left`, expected `left` or `right`"},
    {"NullSide", R"({"lastGift":{"side":null}})", "invalid type: null, expected string or map"},
    {"NumberSide", R"({"lastGift":{"side":0}})", "invalid type: integer `0`, expected string or map"},
    {"EmptySideObject", R"({"lastGift":{"side":{}}})", "invalid value: map, expected map with a single key"},
    {"TwoKeySideObject", R"({"lastGift":{"side":{"left":null,"right":null}}})",
     "invalid value: map, expected map with a single key"},
    {"SideWithData", R"({"lastGift":{"side":{"left":0}}})", "invalid type: integer `0`, expected unit"},
    {"RepeatedTeams", R"({"teams":[],"teams":[]})", "duplicate field `teams`"},
    {"SecondTeamFails", R"({"teams":[{},{"name":1}]})", "invalid type: integer `1`, expected a string"},
    {"GiftId", R"({"lastGift":{"giftId":5655}})", nullptr},
    {"TextGiftId", R"({"lastGift":{"giftId":"5655"}})", R"(invalid type: string "5655", expected u64)"},
};

// The name field becomes part of the test's name, and GoogleTest needs those to be unique and made
// of letters and digits, so a new row must follow that.
INSTANTIATE_TEST_SUITE_P(Cases, BattleReading, testing::ValuesIn(kBattleCases),
                         [](const testing::TestParamInfo<BattleCase>& info) { return info.param.name; });

// Null, false and an empty handle all count as unset for these keys. The searched text runs up to
// the gift's closing brace, so an extra key written after side would make the search fail.
TEST(BattleWriting, LeavesOutConditionalKeys) {
  auto b = read(R"({"lastGift":{"user":"u","atMs":null,"clip":false,"handle":""}})");
  ASSERT_TRUE(b) << b.error().message;
  EXPECT_EQ(b->last_gift->at_ms, std::nullopt);
  std::string text = battle_text(*b);
  EXPECT_NE(text.find(R"("lastGift":{"user":"u","giftName":"","icon":"","diamonds":0.0,"side":"left"})"),
            std::string::npos)
      << text;
}

// Fields are set in a different order from the expected text, which shows that the writer fixes
// the order. The gift id is an integer and has no ".0", unlike the times and diamonds. The unknown
// key k comes after all known ones.
TEST(BattleWriting, WritesConditionalKeysInTheirPlace) {
  Gift g;
  g.user = "u";
  g.side = Side::Right;
  g.at_ms = 1500;
  g.avatar = "a";
  g.handle = "@h";
  g.gift_id = 5655;
  g.big_from = 1000;
  g.clip = true;
  g.diamonds = 48250;
  g.extra.set("k", json::Value(1));
  EXPECT_EQ(json::write(g), R"({"user":"u","giftName":"","icon":"","diamonds":48250.0,"side":"right",)"
                            R"("atMs":1500.0,"avatar":"a","handle":"@h","giftId":5655,"bigFrom":1000.0,"clip":true,"k":1})");
  // The team's handle goes between top and hosts, not next to its name, and a host's own handle
  // follows its avatar.
  Team t;
  t.handle = "h";
  t.hosts.push_back(Host{"1", "n", "a", "@x", {}});
  EXPECT_EQ(json::write(t), R"({"side":"left","hostId":"","name":"","avatar":"","score":0.0,"top":[],)"
                            R"("handle":"h","hosts":[{"id":"1","name":"n","avatar":"a","handle":"@x"}]})");
  // 0.1 has to come out in its short form, not with the long tail of digits its binary value has.
  Supporter s{"1", "n", "", 0.1, "@s", {}};
  EXPECT_EQ(json::write(s), R"({"id":"1","name":"n","avatar":"","score":0.1,"handle":"@s"})");
}

// Each level has an unknown key of its own: level in a supporter, scoreFrom in a team, x in the
// gift, recentGifts and sinceMs in the battle. Each must stay in its own record, and the two in
// the battle keep their input order.
TEST(BattleRoundTrip, UnknownKeysSurviveAfterTheKnownOnes) {
  const std::string text =
      R"({"recentGifts":[{"user":"a"}],"active":true,"sinceMs":5,"teams":[{"scoreFrom":1,"top":[{"level":3,"id":"7"}],)"
      R"("side":"right"}],"battleId":"b","lastGift":{"x":{"y":[1,2]},"giftName":"Rose","atMs":12}})";
  auto b = read(text);
  ASSERT_TRUE(b) << b.error().message;
  const std::string written = battle_text(*b);
  // Known keys move to their fixed places and gain defaults, and 12 becomes 12.0, so the text
  // differs from the input although no data is lost.
  EXPECT_EQ(written,
            R"({"active":true,"battleId":"b","endsAtMs":0.0,"teams":[{"side":"right","hostId":"","name":"",)"
            R"("avatar":"","score":0.0,"top":[{"id":"7","name":"","avatar":"","score":0.0,"level":3}],"scoreFrom":1}],)"
            R"("lastGift":{"user":"","giftName":"Rose","icon":"","diamonds":0.0,"side":"left","atMs":12.0,)"
            R"("x":{"y":[1,2]}},"recentGifts":[{"user":"a"}],"sinceMs":5})");
  // The rewritten text is already in its final form: reading and writing it once more must give
  // the same bytes.
  auto again = read(written);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *b);
  EXPECT_EQ(battle_text(*again), written);
}

// The sample has scores, supporters and a timed gift, so it exercises more fields than the small
// records above.
TEST(BattleRoundTrip, SampleWritesAndReadsBack) {
  BattleState sample = BattleState::sample(1'700'000'000'000);
  std::string text = battle_text(sample);
  EXPECT_NE(text.find(R"("score":48250.0,)"), std::string::npos);
  EXPECT_EQ(*read(text), sample);
}

// JSON has no infinity, so the score is written as null. A score does not accept null, so this is
// a state that can be written but not read back.
TEST(BattleWriting, NonFiniteNumbersBecomeNullAndDoNotReadBack) {
  BattleState b;
  b.teams.emplace_back();
  b.teams[0].score = std::numeric_limits<double>::infinity();
  std::string text = battle_text(b);
  EXPECT_NE(text.find(R"("score":null)"), std::string::npos) << text;
  EXPECT_EQ(read(text).error().message, "invalid type: null, expected f64");
}

// No track is JSON null, both as text and as a value, not an empty object.
TEST(NowPlayingRecord, WritesTitleThenArtistOrNull) {
  EXPECT_EQ(now_playing_text(NowPlaying{"Song", "Band"}), R"({"title":"Song","artist":"Band"})");
  EXPECT_EQ(now_playing_text(std::nullopt), "null");
  EXPECT_EQ(now_playing_value(std::nullopt), json::Value(nullptr));
  EXPECT_EQ(json::to_text(now_playing_value(NowPlaying{"a", "b"})), R"({"title":"a","artist":"b"})");
}

// Keys may come in any order, but unlike battle records nothing is filled in: a missing artist is
// an error, and so is a null one.
TEST(NowPlayingRecord, ReadsBothKeysAndSkipsOthers) {
  auto track = json::read<NowPlaying>(*json::parse(R"({"album":"x","artist":"B","title":"S"})"));
  ASSERT_TRUE(track) << track.error().message;
  EXPECT_EQ(*track, (NowPlaying{"S", "B"}));
  EXPECT_EQ(json::read<NowPlaying>(*json::parse(R"({"title":"S"})")).error().message, "missing field `artist`");
  EXPECT_EQ(json::read<NowPlaying>(*json::parse(R"({"title":"S","artist":null})")).error().message,
            "invalid type: null, expected a string");
}

}  // namespace
}  // namespace stage_overlay::model
