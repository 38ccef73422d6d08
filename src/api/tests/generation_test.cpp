/*
 * Checks how the API's JSON types are read and written, and how the style catalogue is cleaned for
 * the front end. Most tables send text through a read and a write and compare the exact result, so
 * key order and left-out keys count, and "unreadable" stands for a failed read. The catalogue
 * table puts the cleaning step between the two, while the CleanStyles tests call that step
 * directly on lists built in memory.
 */
#include <gtest/gtest.h>

#include "api/account.hpp"
#include "api/api_error.hpp"
#include "api/generation.hpp"
#include "read_back.hpp"

namespace api {
namespace {

using testing::round_trip;
using testing::RoundTrip;

// Each table has its own empty fixture class, because an instantiation feeds its rows to every
// TEST_P of the fixture it names.
class GenerationRows : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(GenerationRows, RequestReadsAndWritesBack) {
  EXPECT_EQ(round_trip<GenerateRequest>(GetParam().in), GetParam().out);
}

// A null prompt counts as absent, but a null image_base64 fails the read, and an empty image is
// left out when writing. In the row with all 14 keys the input runs in reverse and the values a to
// n follow the output order, so a misplaced key stands out. Row names become part of the test
// names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    GenerateRequest, GenerationRows,
    ::testing::Values(
        RoundTrip{"KindAndBoostOnly", R"({"boost":"fire","kind":"power"})", R"({"kind":"power","boost":"fire"})"},
        RoundTrip{"NullPromptIsAbsent", R"({"kind":"k","prompt":null})", R"({"kind":"k"})"},
        RoundTrip{"NullImageFails", R"({"kind":"k","image_base64":null})", "unreadable"},
        RoundTrip{"EmptyImageLeftOut", R"({"image_base64":""})", "{}"},
        RoundTrip{"BoostIsText", R"({"boost":true})", "unreadable"},
        RoundTrip{"UnknownKeyDropped", R"({"kind":"k","extra":1})", R"({"kind":"k"})"},
        RoundTrip{"All14InTableOrder",
                  R"({"creditType":"n","power_text":"m","boost":"l","power_style":"k","handle":"j","prompt":"i",
                      "style_id":"h","aspect":"g","bg_style":"f","idea":"e","shield_style":"d","name":"c","kind":"b",
                      "image_base64":"a"})",
                  R"({"image_base64":"a","kind":"b","name":"c","shield_style":"d","idea":"e","bg_style":"f","aspect":"g","style_id":"h","prompt":"i","handle":"j","power_style":"k","boost":"l","power_text":"m","creditType":"n"})"},
        RoundTrip{"NotAnObjectFails", R"("kind")", "unreadable"}),
    [](const auto& info) { return std::string(info.param.name); });

class QueuedRows : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(QueuedRows, ReadsAndWritesBack) { EXPECT_EQ(round_trip<Queued>(GetParam().in), GetParam().out); }

// A missing creditType reads as empty text and is still written out, whereas an explicit null
// fails.
INSTANTIATE_TEST_SUITE_P(
    Queued, QueuedRows,
    ::testing::Values(RoundTrip{"TwoKeys", R"({"status":"queued","id":"j1"})", R"({"id":"j1","status":"queued","creditType":""})"},
                      RoundTrip{"NullCreditTypeFails", R"({"id":"j1","status":"queued","creditType":null})", "unreadable"},
                      RoundTrip{"MissingStatusFails", R"({"id":"j1"})", "unreadable"}),
    [](const auto& info) { return std::string(info.param.name); });

class CreditsRows : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(CreditsRows, ReadsAndWritesBack) { EXPECT_EQ(round_trip<Credits>(GetParam().in), GetParam().out); }

// youbuild covers the signed 64-bit range: its lowest value survives the round trip, and one above
// the highest fails. welcomeRemaining must be a whole number from 0 to 255, and 2.0 is refused
// because of its fraction part.
INSTANTIATE_TEST_SUITE_P(
    Credits, CreditsRows,
    ::testing::Values(
        RoundTrip{"Full", R"({"youbuild":-9223372036854775808,"webuild":3,"welcomeRemaining":255})",
                  R"({"youbuild":-9223372036854775808,"webuild":3,"welcomeRemaining":255})"},
        RoundTrip{"WelcomeDefaultsToZero", R"({"youbuild":1,"webuild":2})", R"({"youbuild":1,"webuild":2,"welcomeRemaining":0})"},
        RoundTrip{"Welcome256Fails", R"({"youbuild":1,"webuild":2,"welcomeRemaining":256})", "unreadable"},
        RoundTrip{"WelcomeNegativeFails", R"({"youbuild":1,"webuild":2,"welcomeRemaining":-1})", "unreadable"},
        RoundTrip{"WelcomeFractionFails", R"({"youbuild":1,"webuild":2,"welcomeRemaining":2.0})", "unreadable"},
        RoundTrip{"YoubuildBeyond64BitsFails", R"({"youbuild":9223372036854775808,"webuild":2})", "unreadable"},
        RoundTrip{"MissingWebuildFails", R"({"youbuild":1})", "unreadable"}),
    [](const auto& info) { return std::string(info.param.name); });

class CatalogueRows : public ::testing::TestWithParam<RoundTrip> {};

// The catalogue as the front end receives it.
TEST_P(CatalogueRows, CleansForTheFrontEnd) {
  const auto catalogue = testing::read_answer<PowerStyles>(GetParam().in);
  // The catalogue is used only when the read succeeded; otherwise the row expects the same word
  // that round_trip gives for a failed read.
  EXPECT_EQ(catalogue ? power_choices(*catalogue).body() : "unreadable", GetParam().out);
}

// A missing list becomes an empty one, but a null list or a single entry without a name fails the
// whole read.
INSTANTIATE_TEST_SUITE_P(
    PowerStyles, CatalogueRows,
    ::testing::Values(
        RoundTrip{"NoLists", "{}", R"({"boosts":[],"styles":[]})"},
        RoundTrip{"NullListFails", R"({"powerStyles":null})", "unreadable"},
        RoundTrip{"EntryWithoutNameFails", R"({"powerStyles":[{"id":"a"}]})", "unreadable"},
        RoundTrip{"BoostsBeforeStyles", R"({"powerStyles":[{"id":"s","name":"S"}],"powerBoosts":[{"id":"b","name":"B"}]})",
                  R"({"boosts":[{"id":"b","name":"B"}],"styles":[{"id":"s","name":"S"}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

// The ids s0, s1 and so on are valid and distinct, so only a cap can shorten these lists.
std::vector<PowerStyle> numbered(std::size_t count) {
  std::vector<PowerStyle> styles;
  for (std::size_t i = 0; i < count; ++i) styles.push_back({"s" + std::to_string(i), "Style " + std::to_string(i)});
  return styles;
}

TEST(CleanStyles, DropsBadIdsBlankNamesAndRepeats) {
  // Two entries survive. "Fire" has a capital in its id, the third id is empty, the second "fire"
  // is a repeat, and the name for "ice" is blank once the no-break space is trimmed. Trimming also
  // removes the em space after the first name, but the double space inside "Wind  gust" stays.
  const std::vector<PowerStyle> six{{"fire", "  Fire\xE2\x80\x83"}, {"Fire", "Upper"}, {"", "Empty id"},
                                    {"fire", "Second fire"},        {"ice", " \xC2\xA0 "},  {"wind-1_x", "Wind  gust"}};
  EXPECT_EQ(clean_styles(six, 8), (std::vector<PowerStyle>{{"fire", "Fire"}, {"wind-1_x", "Wind  gust"}}));
}

// An id counts as taken only once its entry is kept. Marking it before the name check would lose
// "Later".
TEST(CleanStyles, BlankEntryLeavesItsIdToALaterValidOne) {
  EXPECT_EQ(clean_styles({{"a", " "}, {"a", "Later"}}, 8), (std::vector<PowerStyle>{{"a", "Later"}}));
}

TEST(CleanStyles, CutsNamesTo24ScalarValues) {
  // This is 30 characters in 31 bytes. Keeping the two-byte letter and 23 of the x's gives 24, so
  // the cut counts characters and not bytes.
  const std::string thirty = "\xC3\xA9" + std::string(29, 'x');
  // The second name has 25 characters, and the cut drops only the z. Trimming comes before the
  // cut, which is why the space stays.
  const auto kept = clean_styles({{"a", thirty}, {"b", std::string(23, 'y') + " z"}}, 8);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].name, "\xC3\xA9" + std::string(23, 'x'));
  EXPECT_EQ(kept[1].name, std::string(23, 'y') + " ");  // the cut may leave white space at the end
}

TEST(CleanStyles, IdsOfUpTo32Bytes) {
  EXPECT_EQ(clean_styles({{std::string(33, 'a'), "Long"}, {std::string(32, 'a'), "Fits"}}, 8).size(), 1u);
}

TEST(CleanStyles, Caps) {
  EXPECT_TRUE(clean_styles(numbered(3), 0).empty());
  // The two lists are capped separately. A last style of s7 shows that the first eight are kept in
  // their order.
  const auto choices = power_choices({numbered(20), numbered(20)});
  ASSERT_EQ(choices.boosts.size(), kBoostCap);
  ASSERT_EQ(choices.styles.size(), kStyleCap);
  EXPECT_EQ(choices.styles.back().id, "s7");
}

// Unlike GenerateRequest, which leaves absent keys out, this type writes both keys every time,
// with null for a missing value.
TEST(TiktokLink, AbsentValuesAreWrittenAsNull) {
  EXPECT_EQ(round_trip<TiktokLink>("{}"), R"({"username":null,"avatarUrl":null})");
  EXPECT_EQ(round_trip<TiktokLink>(R"({"avatarUrl":"a","username":"u"})"), R"({"username":"u","avatarUrl":"a"})");
  EXPECT_EQ(round_trip<TiktokLink>(R"({"username":1})"), "unreadable");
  EXPECT_EQ(json::write(Labs{true, false}), R"({"roomfx":true,"stage":false})");
}

TEST(Rev, IsAnUnsigned64BitNumber) {
  EXPECT_EQ(testing::read_answer<Rev>(R"({"rev":12})")->rev, 12u);
  // Text holding a number, a negative number, a missing key and null must all fail the read rather
  // than turn into 0.
  for (const std::string_view bad : {R"({"rev":"12"})", R"({"rev":-1})", "{}", R"({"rev":null})"})
    EXPECT_FALSE(testing::read_answer<Rev>(bad)) << bad;
}

}  // namespace
}  // namespace api
