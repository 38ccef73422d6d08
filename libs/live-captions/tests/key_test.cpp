/*
 * Checks the key functions that work on plain values: reading a server reply, timing the renewal
 * and the back-off, building the request address and parsing a retry header. No connection or
 * clock is involved, so each test is a table or a short list of inputs with exact results. The
 * failure messages carry the case name or input where a loop runs through them.
 */
#include "live_captions/key.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace live_captions {
namespace {

struct ClassifyCase {
  std::string name;
  std::uint16_t status;
  // Seconds already parsed from the header; empty stands for a reply that named no usable wait.
  std::optional<std::uint64_t> retry_after;
  std::string body;
  KeyOutcome expected;
};

TEST(KeyClassify, ReadsEveryStatusAndBody) {
  const KeyOutcome bad_body = KeyFailure{KeyOther{"bad body"}};
  const KeyOutcome not_enabled = KeyFailure{KeyNotEnabled{}};
  const KeyOutcome signed_out = KeyFailure{KeySignedOut{}};
  // The status decides first: a well-formed key in a 429 or 500 body is ignored, and 403 means not
  // enabled whatever the body says. In a 200 reply the key and expiry must be valid, while an
  // unusable ttlSec merely becomes 0. A 401 counts as not enabled only if its error member matches
  // exactly; a trailing space already makes it signed out.
  const std::vector<ClassifyCase> cases = {
      {"good key", 200, {}, R"({"key":"k","expiresAt":1000000,"ttlSec":600})", IssuedKey{"k", 1000000, 600}},
      {"no ttl", 200, {}, R"({"key":"k","expiresAt":5})", IssuedKey{"k", 5, 0}},
      {"string ttl", 200, {}, R"({"key":"k","expiresAt":5,"ttlSec":"600"})", IssuedKey{"k", 5, 0}},
      {"negative ttl", 200, {}, R"({"key":"k","expiresAt":5,"ttlSec":-1})", IssuedKey{"k", 5, 0}},
      {"largest expiry", 200, {}, R"({"key":"k","expiresAt":18446744073709551615})",
       IssuedKey{"k", 18446744073709551615ull, 0}},
      {"fractional expiry", 200, {}, R"({"key":"k","expiresAt":1000000.5})", bad_body},
      {"negative expiry", 200, {}, R"({"key":"k","expiresAt":-1})", bad_body},
      {"string expiry", 200, {}, R"({"key":"k","expiresAt":"1000000"})", bad_body},
      {"expiry beyond 64 bits", 200, {}, R"({"key":"k","expiresAt":18446744073709551616})", bad_body},
      {"missing expiry", 200, {}, R"({"key":"k"})", bad_body},
      {"empty key", 200, {}, R"({"key":"","expiresAt":5})", bad_body},
      {"missing key", 200, {}, R"({"expiresAt":5})", bad_body},
      {"number key", 200, {}, R"({"key":7,"expiresAt":5})", bad_body},
      {"not json", 200, {}, "key=k", bad_body},
      {"array", 200, {}, "[]", bad_body},
      {"401 not enabled", 401, {}, R"({"error":"not_enabled"})", not_enabled},
      {"401 other text", 401, {}, R"({"error":"not_enabled "})", signed_out},
      {"401 no error member", 401, {}, R"({"message":"not_enabled"})", signed_out},
      {"401 without a document", 401, {}, "not_enabled", signed_out},
      {"403 with any body", 403, {}, R"({"error":"expired"})", not_enabled},
      {"403 without a body", 403, {}, "", not_enabled},
      {"429 with a wait", 429, 7, "", KeyFailure{KeyRateLimited{7}}},
      {"429 without a wait", 429, {}, R"({"key":"k","expiresAt":5})", KeyFailure{KeyRateLimited{}}},
      {"204", 204, {}, "", KeyFailure{KeyOther{"status 204"}}},
      {"500", 500, {}, R"({"key":"k","expiresAt":5})", KeyFailure{KeyOther{"status 500"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(key::classify(c.status, c.retry_after, c.body), c.expected) << c.name;
}

TEST(KeyRefreshAt, RenewsAFifthOfTheLifetimeAndAtLeastTenSecondsEarly) {
  // A fifth of 600 s is 120 s, or 120000 ms, before the expiry.
  EXPECT_EQ(key::refresh_at({"k", 1000000, 600}), 880000u);
  EXPECT_EQ(key::refresh_at({"k", 1000000, 0}), 990000u);
  EXPECT_EQ(key::refresh_at({"k", 1000000, 10}), 990000u);  // a fifth is 2 s: the 10 s floor holds
  EXPECT_EQ(key::refresh_at({"k", 9999, 0}), 0u);           // expiry below the lead: due at once
  EXPECT_EQ(key::refresh_at({"k", 1000000, 18446744073709551615ull}), 0u);  // the lifetime overflows
}

TEST(KeyBackoff, DoublesFromOneSecondUpToAMinute) {
  // The index is the number of failures: 0 and 1 both give 1 s, and the seventh would give 64 s
  // but is capped at 60.
  const std::vector<std::int64_t> expected = {1, 1, 2, 4, 8, 16, 32, 60, 60};
  for (std::uint32_t n = 0; n < expected.size(); ++n) EXPECT_EQ(key::backoff(n).count(), expected[n]) << n;
  // A count this large would overflow a plain doubling or shift, so the cap has to hold without
  // computing the power.
  EXPECT_EQ(key::backoff(4'000'000'000u).count(), 60);
}

TEST(KeyUrl, DropsEveryTrailingSlashOfTheBase) {
  // With no, one or two slashes at the end of the base, the result has a single slash before the
  // path.
  for (const char* base : {"https://api.zarnell.app", "https://api.zarnell.app/", "https://api.zarnell.app//"})
    EXPECT_EQ(key::url(base), "https://api.zarnell.app/app/studio/v1/captions/key") << base;
}

TEST(KeyRetryAfter, TrimsWhiteSpaceAroundWholeSeconds) {
  // A leading plus is accepted but needs digits after it. The control character is not trimmed as
  // white space, and 2^64, one past the largest value, gives no result instead of wrapping to 0.
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"7", 7}, {"+7", 7}, {" 7 ", 7}, {"\t7", 7}, {"7s", {}}, {"-1", {}}, {"1.5", {}},
      {"", {}}, {"  ", {}}, {"+", {}}, {"-", {}}, {"7\x01", {}}, {"18446744073709551616", {}},
  };
  // The quotes make blanks and tabs in a failing input visible.
  for (const auto& [text, seconds] : cases) EXPECT_EQ(key::retry_after(text), seconds) << '"' << text << '"';
}

}  // namespace
}  // namespace live_captions
