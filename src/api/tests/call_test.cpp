// Api::call and api::answer against the fake web service over https.
#include <gtest/gtest.h>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "api/answer.hpp"
#include "api/messages.hpp"
#include "api/testing/fake_service.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"

namespace api {
namespace {

using testing::ServiceTest;
using Outcome = std::expected<std::optional<json::Value>, ApiError>;

// Keeps document order and repeated keys, so an expected {"a":1,"a":2} holds both members. The
// result is dereferenced unchecked, so the text must be valid JSON.
json::Value parsed(std::string_view text) {
  return *json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::Keep});
}

// One answer of the fake service and what call() must make of it: an empty optional for success
// without JSON, a value for success with JSON, or an ApiError.
struct AnswerCase {
  std::string name;
  int status;
  std::string body;
  std::string content_type;
  std::string retry_after;  // header, when not empty
  Outcome expected;
};

// Expected error for an answer that did arrive, so it carries the HTTP status. Errors made by
// ApiError::local have status 0.
ApiError remote(std::uint16_t status, std::string code, std::string message,
                std::optional<std::uint64_t> retry = std::nullopt) {
  return ApiError{status, std::move(code), std::move(message), retry};
}

// Expected when a failed answer brings no usable error text, which includes an empty string. A 429
// without its own text gets kLimit instead.
const char* const kGeneral = "Something went wrong. Please try again.";
const char* const kLimit = "You have reached the limit for now. Wait a little and try again.";

TEST_F(ServiceTest, CallReadsEveryKindOfAnswer) {
  // Statuses 401 and 402 have fixed codes and messages, whatever the body says. Other failures
  // take `code` and `error` from the body where these are not empty, and of a repeated key the
  // last value counts: "a" then "gone" gives "gone". A whole retryAfter in the body beats the
  // header (5 over 30), but 2.5 is ignored and the header's 9 stands. On success the bytes decide,
  // not the content type: a byte order mark overrides the named charset, and a byte that does not
  // decode becomes U+FFFD.
  const std::vector<AnswerCase> cases = {
      {"no content", 204, "", "", "", std::nullopt},
      {"plain text", 200, "hello", "text/plain", "", std::nullopt},
      {"json", 200, R"({"a":1,"a":2})", "application/json", "", parsed(R"({"a":1,"a":2})")},
      {"401 keeps nothing of the body", 401, R"({"code":"expired","error":"Token expired"})", "application/json", "",
       std::unexpected(remote(401, "signed_out", sign_in_message()))},
      {"402", 402, R"({"code":"x","error":"y"})", "application/json", "",
       std::unexpected(remote(402, "insufficient_credits", "You have no credits left for this kind of video."))},
      {"429 header 30", 429, "", "", "30", std::unexpected(remote(429, "server_error", kLimit, 30))},
      {"429 body 5 wins", 429, R"({"retryAfter":5})", "application/json", "30",
       std::unexpected(remote(429, "server_error", kLimit, 5))},
      {"429 own text", 429, R"({"error":"Slow down"})", "application/json", "",
       std::unexpected(remote(429, "server_error", "Slow down"))},
      {"500 empty code and error", 500, R"({"code":"","error":""})", "application/json", "",
       std::unexpected(remote(500, "server_error", kGeneral))},
      {"404 own code, last value", 404, R"({"code":"a","code":"gone","error":"Not here"})", "application/json", "",
       std::unexpected(remote(404, "gone", "Not here"))},
      {"retry +7", 503, "", "", "+7", std::unexpected(remote(503, "server_error", kGeneral, 7))},
      {"retry 7.5", 503, "", "", "7.5", std::unexpected(remote(503, "server_error", kGeneral))},
      {"retry date", 503, "", "", "Wed, 21 Oct 2015 07:28:00 GMT",
       std::unexpected(remote(503, "server_error", kGeneral))},
      {"body retryAfter 2.5 ignored", 429, R"({"retryAfter":2.5})", "application/json", "9",
       std::unexpected(remote(429, "server_error", kLimit, 9))},
      {"utf-16le with bom", 200, std::string("\xFF\xFE\x22\x00\xE9\x00\x22\x00", 8), "application/json", "",
       parsed("\"\xC3\xA9\"")},
      {"utf-16be with bom", 200, std::string("\xFE\xFF\x00\x22\x00\xE9\x00\x22", 8), "text/plain; charset=utf-8", "",
       parsed("\"\xC3\xA9\"")},
      {"latin-1 charset", 200, "\"caf\xE9\"", "application/json; charset=ISO-8859-1", "",
       parsed("\"caf\xC3\xA9\"")},
      {"bytes that do not decode", 200, "\"a\xFF" "b\"", "application/json", "", parsed("\"a\xEF\xBF\xBD" "b\"")},
  };
  for (const auto& c : cases) {
    // The handler refers to `c` in the vector, which outlives the requests of this loop.
    // Registering "/case" again replaces the handler of the previous round.
    fake.route("api.zarnell.app", "/case", [&c](const httplib::Request&, httplib::Response& response) {
      response.status = c.status;
      if (!c.retry_after.empty()) response.set_header("Retry-After", c.retry_after);
      // With an empty body no content is set, so those rows also test an answer without a JSON
      // content type.
      if (!c.body.empty()) response.set_content(c.body, c.content_type.c_str());
    });
    EXPECT_EQ(tasks.run(service.call("GET", "/case", std::nullopt, std::nullopt)), c.expected) << c.name;
  }
}

TEST(RetryAfter, ReadsWholeSecondsOnly) {
  // A leading plus is accepted, but white space, a fraction, a minus or a trailing control byte
  // spoils the whole text. The largest 64-bit number still reads, and one more gives nothing
  // instead of wrapping round to 0.
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"30", 30}, {"+7", 7}, {" 7", std::nullopt}, {"7 ", std::nullopt}, {"7.5", std::nullopt},
      {"", std::nullopt}, {"+", std::nullopt}, {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt}, {"-1", std::nullopt}, {"7\x01", std::nullopt},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(retry_after_seconds(text), seconds) << text;
}

// One request as the caller describes it, and the complete set of headers that may reach the
// server.
struct HeaderCase {
  std::string name;
  std::string base;
  std::string method;
  std::optional<std::string> token;
  std::optional<json::Value> body;
  httplib::Headers expected;  // besides Host
};

// Whole header maps are compared, so an extra header fails the test just as a missing one does.
TEST_F(ServiceTest, SendsExactlyItsOwnHeaders) {
  const std::string big(2 << 20, 'x');  // large enough that curl would ask "Expect: 100-continue"
  // A POST without a body still states a length of 0, while a GET states none. The lengths count
  // the written JSON: the empty object is 2 bytes, and the large string gains two quotes, so
  // 2097152 letters make 2097154 bytes.
  const std::vector<HeaderCase> cases = {
      {"get", "https://api.zarnell.app", "GET", std::nullopt, std::nullopt,
       {{"User-Agent", "ZarnellStudio/0.1.0"}, {"Accept", "*/*"}}},
      {"token", "https://api.zarnell.app/", "GET", "t0k", std::nullopt,
       {{"User-Agent", "ZarnellStudio/0.1.0"}, {"Accept", "*/*"}, {"Authorization", "Bearer t0k"}}},
      {"empty post", "https://api.zarnell.app//", "POST", std::nullopt, std::nullopt,
       {{"User-Agent", "ZarnellStudio/0.1.0"}, {"Accept", "*/*"}, {"Content-Length", "0"}}},
      {"body and token", "https://api.zarnell.app", "PUT", "t", json::Value(json::Object{}),
       {{"User-Agent", "ZarnellStudio/0.1.0"}, {"Accept", "*/*"}, {"Authorization", "Bearer t"},
        {"Content-Type", "application/json"}, {"Content-Length", "2"}}},
      {"large body", "https://api.zarnell.app", "POST", std::nullopt, json::Value(big),
       {{"User-Agent", "ZarnellStudio/0.1.0"}, {"Accept", "*/*"}, {"Content-Type", "application/json"},
        {"Content-Length", std::to_string(big.size() + 2)}}},
  };
  fake.route("api.zarnell.app", "/app/studio/v1/x", [](const httplib::Request&, httplib::Response& response) {
    response.status = 204;
  });
  for (const auto& c : cases) {
    // The fake's list of requests grows from row to row, so the check is on the increase.
    const auto before = fake.seen().size();
    const Api api = make_api(c.base);
    // An answer of 204 counts as success even though it holds no value, so this tests for the
    // absence of an error.
    EXPECT_TRUE(tasks.run(api.call(c.method, "/app/studio/v1/x?q=1", c.token, c.body))) << c.name;
    const auto seen = fake.seen();
    // Stops here if the request did not arrive or was sent twice, since back() would then show the
    // wrong one or, on an empty list, nothing valid.
    ASSERT_EQ(seen.size(), before + 1) << c.name;
    const auto& request = seen.back();
    EXPECT_EQ(request.method, c.method) << c.name;
    EXPECT_EQ(request.target, "/app/studio/v1/x?q=1") << c.name;  // one and two trailing slashes dropped
    // Works on a copy because the recorded request is const. Host is removed since the expected
    // sets leave it out.
    httplib::Headers headers = request.headers;
    headers.erase("Host");
    EXPECT_EQ(headers, c.expected) << c.name;
    if (c.body) {
      EXPECT_EQ(request.body, json::to_text(*c.body)) << c.name;
    }
  }
}

TEST_F(ServiceTest, CopiesShareOneClientThatKeepsItsConnections) {
  fake.route("api.zarnell.app", "/ok", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
  // The copy is made before the first request, so sharing cannot depend on a connection being open
  // already.
  const Api copy = service;
  EXPECT_TRUE(tasks.run(service.call("GET", "/ok", std::nullopt, std::nullopt)));
  EXPECT_TRUE(tasks.run(copy.call("GET", "/ok", std::nullopt, std::nullopt)));
  const auto seen = fake.seen();
  ASSERT_EQ(seen.size(), 2u);
  // Equal client ports mean that the second request travelled over the connection opened by the
  // first.
  EXPECT_EQ(seen[0].remote_port, seen[1].remote_port);
}

TEST_F(ServiceTest, TheTokenStaysWithItsOriginAcrossARedirect) {
  fake.route("api.zarnell.app", "/away", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("https://elsewhere.example/landing", 302);
  });
  fake.route("elsewhere.example", "/landing", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("{}", "application/json");
  });
  // The value comes from the landing page, which proves that the redirect was followed. The second
  // request must then lack the token because its host differs.
  EXPECT_EQ(tasks.run(service.call("GET", "/away", "secret", std::nullopt)), parsed("{}"));
  const auto seen = fake.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].headers.count("Authorization"), 1u);
  EXPECT_EQ(seen[1].host, "elsewhere.example");
  EXPECT_EQ(seen[1].headers.count("Authorization"), 0u);
}

TEST_F(ServiceTest, NoAnswerIsNetwork) {
  // Too many redirects, a forbidden scheme, an unknown authority and a refused connection must all
  // look the same to the caller.
  const Outcome network = std::unexpected(ApiError::local("network", unreachable_message()));
  // Eleven redirects in a row.
  for (int hop = 0; hop < 11; ++hop)
    fake.route("api.zarnell.app", "/r" + std::to_string(hop), [hop](const httplib::Request&, httplib::Response& r) {
      r.set_redirect("/r" + std::to_string(hop + 1), 302);
    });
  fake.route("api.zarnell.app", "/r11", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
  // From /r1 the chain passes r1 to r10, ten redirects, and reaches the 204 at /r11. Starting at
  // /r0 adds one more and goes over the limit.
  EXPECT_EQ(tasks.run(service.call("GET", "/r1", std::nullopt, std::nullopt)), Outcome(std::nullopt));  // ten
  EXPECT_EQ(tasks.run(service.call("GET", "/r0", std::nullopt, std::nullopt)), network);  // eleven
  // Redirects lead only to http or https.
  fake.route("api.zarnell.app", "/to-ftp", [](const httplib::Request&, httplib::Response& r) {
    r.set_redirect("ftp://elsewhere.example/x", 302);
  });
  EXPECT_EQ(tasks.run(service.call("GET", "/to-ftp", std::nullopt, std::nullopt)), network);

  // A server whose authority the client does not know.
  testing::TlsAuthority stranger(dir.path(), "stranger");
  // It still connects to the same fake server but trusts just the stranger's authority, so the
  // check of the server's certificate is what fails. /r11 answered above, so the route is not to
  // blame.
  const Api distrusting(
      "https://api.zarnell.app", http::TestNetwork{fake.connect_to(), stranger.ca_file().string(), std::nullopt});
  EXPECT_EQ(tasks.run(distrusting.call("GET", "/r11", std::nullopt, std::nullopt)), network);

  // Nothing listens.
  const Api nowhere("https://api.zarnell.app",
                    http::TestNetwork{{"api.zarnell.app:443:127.0.0.1:1"}, authority.ca_file().string(), std::nullopt});
  // The connection entry sends the service's port 443 to loopback port 1, and the proper authority
  // is trusted, which leaves the connection itself as the cause.
  EXPECT_EQ(tasks.run(nowhere.call("GET", "/r11", std::nullopt, std::nullopt)), network);
}

TEST_F(ServiceTest, TheTimeLimitCoversTheWholeExchange) {
  fake.route("api.zarnell.app", "/late", [this](const httplib::Request&, httplib::Response& response) {
    // Keeps the answer back until release(), so not even the response head arrives within the 700
    // ms.
    fake.hold();
    response.status = 204;
  });
  fake.route("api.zarnell.app", "/streaming", [this](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
    // Announces 100 bytes, sends 11 and then stalls. The client has the status and an unfinished
    // body when its time runs out.
    response.set_content_provider(100, "application/json", [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("{\"code\":\"x\"", 11);
      fake.hold();
      return false;
    });
  });
  // One limit serves both cases. What differs is how far the exchange got: without a head the
  // result is a network error, and with one the status counts. The code "x" from the partial body
  // must not show up.
  const Api impatient = make_api("https://api.zarnell.app", std::chrono::milliseconds(700));
  EXPECT_EQ(tasks.run(impatient.call("GET", "/late", std::nullopt, std::nullopt)),
            Outcome(std::unexpected(ApiError::local("network", unreachable_message()))));
  // The head arrived: an answer with an empty body, so the general error.
  EXPECT_EQ(tasks.run(impatient.call("GET", "/streaming", std::nullopt, std::nullopt)),
            Outcome(std::unexpected(remote(500, "server_error", kGeneral))));
  // Lets the held handlers finish after both results are in. Releasing earlier would let the
  // answers arrive and spoil the test.
  fake.release();
}

TEST_F(ServiceTest, ACallerThatGivesUpRemovesItsTransfer) {
  using namespace boost::asio::experimental::awaitable_operators;
  fake.route("api.zarnell.app", "/poll", [this](const httplib::Request&, httplib::Response& response) {
    fake.hold();
    response.status = 204;
  });
  // The Api is a parameter and not a capture, so the coroutine's frame holds its own copy. A
  // capture would live in the temporary lambda object instead.
  const bool gave_up = tasks.run([](Api api) -> boost::asio::awaitable<bool> {
    boost::asio::steady_timer limit(co_await boost::asio::this_coro::executor, std::chrono::milliseconds(300));
    // Whichever operation finishes first cancels the other. Index 0 would be the answer and index
    // 1 is the timer, which wins after 300 ms because the handler is held.
    auto first = co_await (api.call("GET", "/poll", std::nullopt, std::nullopt) || limit.async_wait(boost::asio::use_awaitable));
    co_return first.index() == 1;
  }(service));
  EXPECT_TRUE(gave_up);
  fake.release();
  // The client goes on serving requests.
  fake.route("api.zarnell.app", "/ok", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
  // A later request on the same client must still be served, which would fail if the cancelled
  // transfer had left it stuck or broken.
  EXPECT_EQ(tasks.run(service.call("GET", "/ok", std::nullopt, std::nullopt)), Outcome(std::nullopt));
}

}  // namespace
}  // namespace api
