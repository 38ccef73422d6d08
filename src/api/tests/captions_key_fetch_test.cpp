// The key request through the web API client's HTTP layer, against its fake
// web service over https.
#include "live_captions/http_key_fetch.hpp"

#include <gtest/gtest.h>

#include "api/captions_key_http.hpp"
#include "api/testing/fake_service.hpp"

namespace live_captions {
namespace {

// The studio's key request, whose time limit a test may shorten to `cap`.
class CappedKeyHttp final : public KeyHttp {
 public:
  CappedKeyHttp(api::Api api, std::optional<std::chrono::milliseconds> cap) : inner_(std::move(api)), cap_(cap) {}
  boost::asio::awaitable<std::optional<KeyHttpReply>> post(KeyHttpRequest request) const override {
    // Checked before the cap is applied, so each fetch in these tests also confirms that
    // HttpKeyFetch itself asks for 15 seconds.
    EXPECT_EQ(request.time_limit, std::chrono::seconds(15));
    // The request was taken by value, so shortening the limit changes this copy alone.
    if (cap_) request.time_limit = *cap_;
    co_return co_await inner_.post(std::move(request));
  }

 private:
  api::CaptionsKeyHttp inner_;
  std::optional<std::chrono::milliseconds> cap_;
};

// Distinctive enough to search for in the headers and the target without matching anything else
// there.
constexpr const char* kToken = "device-token-7";

class HttpKeyFetchTest : public api::testing::ServiceTest {
 protected:
  // The same base goes to the client and to HttpKeyFetch, so the bases with trailing slashes
  // exercise both. `source` stays alive until run() has returned the outcome.
  KeyOutcome fetch(std::string_view base, std::optional<std::chrono::milliseconds> limit = {}) {
    HttpKeyFetch source(std::make_shared<CappedKeyHttp>(make_api(base), limit), base, kToken);
    return tasks.run(source.fetch());
  }
  // Copies its arguments into the handler, which runs later. An empty retry_after sends no header
  // at all, which is how the "" row below tests a missing one.
  void answer(int status, std::string body, std::string retry_after = "") {
    fake.route("api.zarnell.app", "/app/studio/v1/captions/key",
               [=](const httplib::Request&, httplib::Response& response) {
                 response.status = status;
                 if (!retry_after.empty()) response.set_header("Retry-After", retry_after);
                 response.set_content(body, "application/json");
               });
  }
};

TEST_F(HttpKeyFetchTest, PostsTheTokenAndTheEmptyObjectToTheKeyPath) {
  answer(200, R"({"key":"k1","expiresAt":1000000,"ttlSec":600})");
  for (const char* base : {"https://api.zarnell.app", "https://api.zarnell.app/", "https://api.zarnell.app//"})
    EXPECT_EQ(fetch(base), KeyOutcome(IssuedKey{"k1", 1000000, 600})) << base;

  const auto seen = fake.seen();
  // Three bases and three requests: one for each fetch, with no retry.
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& request : seen) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/app/studio/v1/captions/key");
    EXPECT_EQ(request.body, "{}");
    ASSERT_EQ(request.headers.count("Authorization"), 1u);
    EXPECT_EQ(request.headers.find("Authorization")->second, std::string("Bearer ") + kToken);
    ASSERT_EQ(request.headers.count("Content-Type"), 1u);
    EXPECT_EQ(request.headers.find("Content-Type")->second, "application/json");
    // Collects the name of each header whose value contains the token. A second holder, or a
    // repeated Authorization header, would lengthen the list and fail the comparison.
    std::string token_holders;
    for (const auto& [name, value] : request.headers)
      if (value.find(kToken) != std::string::npos) token_holders += name + ";";
    EXPECT_EQ(token_holders, "Authorization;");  // the token nowhere else
    EXPECT_EQ(request.target.find(kToken), std::string::npos);
  }
}

// Blanks around the number are accepted here, so " 7 " counts as 7, whereas retry_after_seconds
// refuses " 7". A unit, a sign of minus or a fraction still leaves the time unknown, and the
// failure stays KeyRateLimited.
TEST_F(HttpKeyFetchTest, RetryAfterCountsOnlyAsWholeSecondsWithWhiteSpaceTrimmed) {
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"+7", 7}, {" 7 ", 7}, {"7", 7}, {"7s", {}}, {"-1", {}}, {"1.5", {}}, {"", {}},
  };
  for (const auto& [value, seconds] : cases) {
    answer(429, "", value);
    EXPECT_EQ(fetch("https://api.zarnell.app"), KeyOutcome(KeyFailure{KeyRateLimited{seconds}})) << '"' << value << '"';
  }
}

TEST_F(HttpKeyFetchTest, StatusesAndBodiesAreClassified) {
  // The 401 with this error text has an outcome of its own. The plain text body of the 500 is not
  // reported: the failure names just the status.
  answer(401, R"({"error":"not_enabled"})");
  EXPECT_EQ(fetch("https://api.zarnell.app"), KeyOutcome(KeyFailure{KeyNotEnabled{}}));
  answer(500, "oops");
  EXPECT_EQ(fetch("https://api.zarnell.app"), KeyOutcome(KeyFailure{KeyOther{"status 500"}}));
  answer(302, "");  // a redirect is not followed with the token
  EXPECT_EQ(fetch("https://api.zarnell.app"), KeyOutcome(KeyFailure{KeyOther{"status 302"}}));
}

TEST_F(HttpKeyFetchTest, AReplyLaterThanTheLimitIsANetworkFailure) {
  fake.route("api.zarnell.app", "/app/studio/v1/captions/key", [this](const httplib::Request&, httplib::Response& response) {
    fake.hold();
    response.status = 200;
  });
  // The cap of 300 ms replaces the 15 seconds so that the test need not wait. The handler is
  // released after the outcome is known, because an earlier reply would be a valid answer.
  EXPECT_EQ(fetch("https://api.zarnell.app", std::chrono::milliseconds(300)), KeyOutcome(KeyFailure{KeyOther{"network"}}));
  fake.release();
}

}  // namespace
}  // namespace live_captions
