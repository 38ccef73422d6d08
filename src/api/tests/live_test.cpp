/*
 * Round trips for the records of the live service, each read from JSON text and written back as a
 * string. One parameterized suite serves all these record types, because each row carries a
 * pointer to the round-trip function for its own type. Parsing uses an option that keeps repeated
 * keys, and the rows check that a repeat makes the read fail. A last test calls the body writers
 * directly, for values that the read tests do not produce.
 */
#include <gtest/gtest.h>

#include "api/live.hpp"
#include "read_back.hpp"

namespace api {
namespace {

using testing::RoundTrip;

// Live answers are parsed keeping repeated keys, so that their readers can refuse them.
template <typename T>
std::string live_round_trip(std::string_view text) {
  // The option decides the outcome for repeated keys: with the default options, the job rows show
  // the last value winning instead of a failed read.
  return testing::round_trip<T>(text, json::kBufferedTree);
}

// A row of its own kind, since RoundTrip has no room for the function that selects the record
// type. The string views point at string literals, which outlive the rows.
struct LiveRow {
  std::string_view name;
  std::string (*round_trip)(std::string_view);
  std::string_view in;
  std::string_view out;  // "unreadable" when the read fails
};

class LiveRows : public ::testing::TestWithParam<LiveRow> {};

TEST_P(LiveRows, ReadAndWriteBack) { EXPECT_EQ(GetParam().round_trip(GetParam().in), GetParam().out); }

// Each pointer names one instance of the template. They all have the same signature, which is what
// lets rows for different records stand in one table.
constexpr auto kConnect = &live_round_trip<LiveConnect>;
constexpr auto kStatus = &live_round_trip<LiveStatus>;
constexpr auto kGifter = &live_round_trip<Gifter>;
constexpr auto kGenerate = &live_round_trip<LiveGenerate>;
constexpr auto kQueued = &live_round_trip<LiveQueued>;
// The list is read as a whole, so one bad gift makes the entire answer unreadable.
constexpr auto kGifts = &live_round_trip<std::vector<LiveGift>>;
constexpr auto kRecent = &live_round_trip<std::vector<RecentGifter>>;

// Absent values are written differently by record, and the rows pin this down: connect leaves
// ownerUserId out, status writes roomId as null, and queued writes reused as false and matchedBy
// as null. In generate, newVideo has three states: null leaves the key out, while false is kept as
// false. A missing reused reads as false, but an explicit null fails. An iconPath in the input is
// dropped and comes back as null, and gifts keep the order they arrived in, here 9 before 1.
INSTANTIATE_TEST_SUITE_P(
    Live, LiveRows,
    ::testing::Values(
        LiveRow{"ConnectWithoutLinked", kConnect,
                R"({"ownerUserId":null,"serverNow":2,"expiresAt":1,"url":"wss://h/x","uniqueId":"u","extra":1})",
                R"({"uniqueId":"u","url":"wss://h/x","expiresAt":1,"serverNow":2,"linked":false})"},
        LiveRow{"ConnectWithOwner", kConnect,
                R"({"uniqueId":"u","url":"w","expiresAt":18446744073709551615,"serverNow":0,"linked":true,"ownerUserId":"o"})",
                R"({"uniqueId":"u","url":"w","expiresAt":18446744073709551615,"serverNow":0,"linked":true,"ownerUserId":"o"})"},
        LiveRow{"ConnectWithoutServerNow", kConnect, R"({"uniqueId":"u","url":"w","expiresAt":1})", "unreadable"},
        LiveRow{"ConnectFraction", kConnect, R"({"uniqueId":"u","url":"w","expiresAt":1.5,"serverNow":2})", "unreadable"},
        LiveRow{"ConnectNegative", kConnect, R"({"uniqueId":"u","url":"w","expiresAt":-1,"serverNow":2})", "unreadable"},
        LiveRow{"ConnectRepeatedKey", kConnect, R"({"uniqueId":"u","url":"w","expiresAt":1,"serverNow":2,"url":"v"})",
                "unreadable"},
        LiveRow{"StatusWithoutRoom", kStatus, R"({"isLive":true,"uniqueId":"u"})",
                R"({"uniqueId":"u","isLive":true,"roomId":null})"},
        LiveRow{"StatusWithoutIsLive", kStatus, R"({"uniqueId":"u"})", "unreadable"},
        LiveRow{"StatusRepeatedKey", kStatus, R"({"uniqueId":"u","isLive":true,"isLive":false})", "unreadable"},
        LiveRow{"StatusNotAnObject", kStatus, R"(["u",true])", "unreadable"},
        LiveRow{"GifterWithoutThumbnail", kGifter,
                R"({"matchedBy":"m","status":"ready","jobId":"j","uniqueId":"u","tiktokUserId":"7"})",
                R"({"tiktokUserId":"7","uniqueId":"u","jobId":"j","status":"ready","thumbnailUrl":null,"matchedBy":"m"})"},
        LiveRow{"GifterWithoutMatchedBy", kGifter, R"({"status":"ready","jobId":"j","uniqueId":"u","tiktokUserId":"7"})",
                "unreadable"},
        LiveRow{"GifterRepeatedKey", kGifter,
                R"({"matchedBy":"m","status":"ready","jobId":"j","uniqueId":"u","tiktokUserId":"7","jobId":"k"})",
                "unreadable"},
        LiveRow{"GenerateMinimal", kGenerate, R"({"newVideo":null,"avatarUrl":"a","uniqueId":"u","tiktokUserId":"7"})",
                R"({"tiktokUserId":"7","uniqueId":"u","avatarUrl":"a"})"},
        LiveRow{"GenerateNewVideoFalse", kGenerate,
                R"({"tiktokUserId":"7","uniqueId":"u","nickname":"n","avatarUrl":"a","newVideo":false})",
                R"({"tiktokUserId":"7","uniqueId":"u","nickname":"n","avatarUrl":"a","newVideo":false})"},
        LiveRow{"GenerateWithoutAvatar", kGenerate, R"({"tiktokUserId":"7","uniqueId":"u"})", "unreadable"},
        LiveRow{"GenerateRepeatedKey", kGenerate, R"({"tiktokUserId":"7","uniqueId":"u","avatarUrl":"a","uniqueId":"v"})",
                "unreadable"},
        LiveRow{"QueuedWithoutReused", kQueued, R"({"status":"queued","id":"j"})",
                R"({"id":"j","status":"queued","reused":false,"matchedBy":null})"},
        LiveRow{"QueuedReusedNull", kQueued, R"({"status":"queued","id":"j","reused":null})", "unreadable"},
        LiveRow{"QueuedRepeatedKey", kQueued, R"({"status":"queued","id":"j","id":"k"})", "unreadable"},
        LiveRow{"GiftIconPathNeverRead", kGifts, R"([{"id":5,"name":"Rose","diamonds":1,"iconPath":"/etc/passwd"}])",
                R"([{"id":5,"name":"Rose","iconUrl":null,"diamonds":1,"iconPath":null}])"},
        LiveRow{"GiftsKeepOrder", kGifts, R"([{"id":9,"name":"B","diamonds":2,"iconUrl":"i"},{"id":1,"name":"A","diamonds":1}])",
                R"([{"id":9,"name":"B","iconUrl":"i","diamonds":2,"iconPath":null},{"id":1,"name":"A","iconUrl":null,"diamonds":1,"iconPath":null}])"},
        LiveRow{"GiftWithoutDiamondsFailsTheList", kGifts,
                R"([{"id":9,"name":"B","diamonds":2},{"id":1,"name":"A"}])", "unreadable"},
        LiveRow{"GiftRepeatedKey", kGifts, R"([{"id":9,"name":"B","diamonds":2,"diamonds":3}])", "unreadable"},
        LiveRow{"GiftsNotAList", kGifts, R"({"id":9,"name":"B","diamonds":2})", "unreadable"},
        LiveRow{"RecentGifterOnlyHandle", kRecent, R"([{"uniqueId":"u"},{"uniqueId":"v","avatar":"a","displayName":"V"}])",
                R"([{"uniqueId":"u","displayName":""},{"uniqueId":"v","displayName":"V","avatar":"a"}])"},
        LiveRow{"RecentGifterNullName", kRecent, R"([{"uniqueId":"u","displayName":null}])", "unreadable"},
        LiveRow{"RecentGifterRepeatedKey", kRecent, R"([{"uniqueId":"u","uniqueId":"v"}])", "unreadable"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LiveBodies, NoGifterIsNullAndFilledIconPathsAreWritten) {
  // Without a gifter the body is the JSON value null, not an empty string or object.
  EXPECT_EQ(gifter_body(std::nullopt), "null");
  // An icon path set in memory is written out, though the same key is ignored when a gift is read.
  EXPECT_EQ(gifts_body({{5, "Rose", std::nullopt, 1, "/cache/gift-5.icon"}}),
            R"([{"id":5,"name":"Rose","iconUrl":null,"diamonds":1,"iconPath":"/cache/gift-5.icon"}])");
  // No gifts still make a JSON list, so the receiver gets [] and not null.
  EXPECT_EQ(gifts_body({}), "[]");
}

}  // namespace
}  // namespace api
