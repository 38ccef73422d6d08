// The loopback listener with a scripted browser, and the whole TikTok
// sign-in against the fake web service.
#include <gtest/gtest.h>

#include <thread>

#include <boost/asio/this_coro.hpp>

#include "fake_browser.hpp"
#include "account/testing/fixture.hpp"

namespace account::testing {
namespace {

namespace asio = boost::asio;

// The sign-in tests that get past the browser use this request. Its code comes back in the
// completion body, where "fake-code" is looked for.
const std::string kCallback = "GET /tiktok?code=fake-code&state=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Short limits, so that time-outs are quick; the browser's own is long.
TiktokLimits short_limits() {
  // The completion limit is the one a held completion must outlast before the browser gets the
  // go-back page. The browser limit stays long so that a test which leaves a sign-in waiting does
  // not see it time out by itself.
  TiktokLimits limits;
  limits.request = 200ms;
  limits.completion = 200ms;
  limits.browser = 60s;
  return limits;
}

// The listener is used here without the rest of the sign-in: wait_code answers the requests that
// are no callback by itself and goes on accepting, until the last one brings a code.
TEST_F(AccountTest, TheListenerAnswersOtherRequestsAndWaitsForTheCallback) {
  FakeBrowser browser({"GET /favicon.ico HTTP/1.1\r\n\r\n", "GET /tiktok HTTP/1.1\r\n\r\n", "",
                       "POST /tiktok?code=abc HTTP/1.1\r\n\r\n", "GET /tiktok?foo=1 HTTP/1.1\r\n\r\n",
                       "GET /tiktok?code=a%2Bb HTTP/1.1\r\n\r\n"});
  // The lambda is called at once and its coroutine reads the captures through the lambda object.
  // That temporary lives until the end of this full expression, so run must finish the coroutine
  // before it returns.
  auto arrived = run([&]() -> asio::awaitable<std::expected<std::string, api::ApiError>> {
    const auto executor = co_await asio::this_coro::executor;
    auto listener = open_listener(executor);
    if (!listener) co_return std::unexpected(listener.error());
    EXPECT_EQ(listener->local_endpoint().address().to_string(), "127.0.0.1");
    EXPECT_GT(listener->local_endpoint().port(), 999);
    // The port is known once the listener is open, so the visit cannot be started earlier.
    browser.visit(listener->local_endpoint().port());
    // The arrival pairs the callback with its connection, still unanswered. The caller owes the
    // browser an answer, which is why the redirect is sent here and not by wait_code.
    auto arrival = co_await wait_code(*listener, 200ms);
    if (!arrival) co_return std::unexpected(arrival.error());
    co_await answer(arrival->second, redirect_answer(true));
    co_return arrival->first.code;
  }());
  // The browser's script must be finished before its answers are compared, or the last one could
  // still be on its way.
  browser.join();
  ASSERT_TRUE(arrived);
  EXPECT_EQ(*arrived, "a+b");
  EXPECT_EQ(browser.answers(), (std::vector<std::string>{not_found_answer(), not_found_answer(), "", not_found_answer(),
                                                          not_found_answer(), redirect_answer(true)}));
}

class TiktokTest : public AccountTest {
 protected:
  // These are the replies of a sign-in that succeeds. A test that needs another outcome sets the
  // route again under the same path before it starts the sign-in.
  void SetUp() override {
    fake.route("api.zarnell.app", kTiktokStart, reply(200, R"({"url":"https://tiktok.example/auth"})"));
    fake.route("api.zarnell.app", kTiktokComplete, reply(200, R"({"account":{"tiktok":{"username":"u"}}})"));
    fake.route("api.zarnell.app", kDevice, reply(200, R"({"deviceToken":"fake-new"})"));
  }

  // The browser visits the loopback address the sign-in gave the service.
  void browse_with(FakeBrowser& browser) {
    // The function keeps a reference to the browser, so the browser must outlive any sign-in that
    // may still open it. The newest start request is read, because that one names the listener now
    // waiting.
    services.browser = [this, &browser](const std::string&) -> std::expected<void, std::string> {
      browser.visit(redirect_port(requests(kTiktokStart).back()));
      return {};
    };
  }

  static std::uint16_t redirect_port(const api::testing::Seen& start) {
    const json::Value body = parsed(start.body);
    const std::string redirect = *body.if_object()->find("redirect")->if_string();
    const std::string prefix = "http://127.0.0.1:";
    EXPECT_TRUE(redirect.starts_with(prefix) && redirect.ends_with("/tiktok")) << redirect;
    return static_cast<std::uint16_t>(std::stoi(redirect.substr(prefix.size())));
  }

  // The sign-in runs on the runtime's executor while the test goes on, so a test can look at the
  // browser or start another sign-in before it waits for the result.
  std::future<std::expected<AccountStatus, api::ApiError>> start(std::optional<std::string> mode,
                                                                 TiktokLimits limits = short_limits()) {
    return asio::co_spawn(runtime.executor(), tiktok_sign_in(context(), std::move(mode), limits), asio::use_future);
  }
  // A sign-in that never ends fails the test after a minute instead of blocking the whole run. The
  // future is spent by get, so each one can be waited for here once.
  static std::expected<AccountStatus, api::ApiError> wait(
      std::future<std::expected<AccountStatus, api::ApiError>>& answer) {
    if (answer.wait_for(60s) != std::future_status::ready) throw std::runtime_error("sign-in hung");
    return answer.get();
  }
};

TEST_F(TiktokTest, ASignInEndsSignedInWithTheBrowserRedirected) {
  store->put("fake-token");
  FakeBrowser browser({"GET /favicon.ico HTTP/1.1\r\n\r\n", kCallback});
  browse_with(browser);
  auto answer = start("signin");
  auto state = wait(answer);
  browser.join();
  ASSERT_TRUE(state) << state.error().debug_text();
  // The account reply holds nothing but a TikTok user name, so this also fixes the defaults:
  // missing texts are written as null and missing switches as false.
  EXPECT_EQ(json_text(*state),
            R"({"signedIn":true,"email":null,"tiktok":{"username":"u","avatarUrl":null},"isAdmin":false,)"
            R"("liveCaptions":false,"phoneSend":false,"labs":{"roomfx":false,"stage":false},"upload":false})");
  EXPECT_EQ(browser.answers(), (std::vector<std::string>{not_found_answer(), redirect_answer(true)}));

  // The verifier sent with the code is the one whose hash went out as the challenge.
  const json::Value start_body = parsed(requests(kTiktokStart).at(0).body);
  const json::Value complete_body = parsed(requests(kTiktokComplete).at(0).body);
  const auto& start_object = *start_body.if_object();
  const auto& complete_object = *complete_body.if_object();
  // The sizes are asserted before the members are indexed, since an index past the end would be
  // undefined. The checks also fix the order in which the members are sent.
  ASSERT_EQ(start_object.size(), 3u);
  EXPECT_EQ(start_object[0].key, "challenge");
  EXPECT_EQ(start_object[1].key, "redirect");
  EXPECT_EQ(json::to_text(start_object[2].value), R"("signin")");
  EXPECT_EQ(start_object[2].key, "mode");
  ASSERT_EQ(complete_object.size(), 2u);
  EXPECT_EQ(complete_object[0].key, "code");
  EXPECT_EQ(*complete_object[0].value.if_string(), "fake-code");
  EXPECT_EQ(complete_object[1].key, "verifier");
  const std::string verifier = *complete_object[1].value.if_string();
  // The verifier is turned back into its bytes, two digits at a time up to the pair at offset 62,
  // so that pkce_from can work out the challenge again from what was sent.
  std::array<std::uint8_t, 32> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(std::stoi(verifier.substr(i * 2, 2), nullptr, 16));
  EXPECT_EQ(*start_object[0].value.if_string(), pkce_from(bytes).challenge);
  EXPECT_EQ(bearer(requests(kTiktokComplete).at(0)), "Bearer fake-token");

  // The order matters: the main window is raised once the browser part is over, and the followers
  // hear of the new account after that. Battles are forgotten last, here because the mode is
  // "signin".
  EXPECT_EQ(services.calls(),
            (std::vector<std::string>{"open_in_browser", "raise_main", "follow_remote(true)",
                                      "stagelink_follow(signed in)", "scenes_follow(signed in)",
                                      "show_out_allow(false)", "show_out_sync", "forget_battles"}));
}

// Modes are compared in exact case, so "SignIn" counts as a plain link, like "link" or no mode at
// all, and adds nothing to the start body.
TEST_F(TiktokTest, TheModeDecidesTheStartBodyAndWhetherBattlesAreForgotten) {
  struct Case {
    std::optional<std::string> mode;
    std::string extra;  // the start body's third member, or "" for none
    bool forgets_battles;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "", false}, {"SignIn", "", false}, {"link", "", false},
      {"signin", R"("mode":"signin")", true}, {"replace", R"("replace":true)", true},
  };
  store->put("fake-token");
  for (const auto& c : cases) {
    // Each row has its own recorder, so the last call read below belongs to this row. The studio
    // and the fake service are shared, which is why the newest start request is the one examined.
    RecordingServices recorder;
    FakeBrowser browser({kCallback});
    recorder.browser = [this, &browser](const std::string&) -> std::expected<void, std::string> {
      browser.visit(redirect_port(requests(kTiktokStart).back()));
      return {};
    };
    auto answer = asio::co_spawn(runtime.executor(),
                                 tiktok_sign_in(Context{*studio, recorder, runtime.blocking_executor()}, c.mode,
                                                short_limits()),
                                 asio::use_future);
    ASSERT_TRUE(wait(answer)) << c.mode.value_or("(none)");
    browser.join();
    const json::Value body = parsed(requests(kTiktokStart).back().body);
    const json::Object& members = *body.if_object();
    // The third member is put together as JSON text, key and value, to compare it with the row in
    // one go: the key mode and the value signin give "mode":"signin" with its quotes.
    const std::string third =
        members.size() == 3 ? json::to_text(json::Value(members[2].key)) + ":" + json::to_text(members[2].value) : "";
    EXPECT_EQ(members.size(), c.extra.empty() ? 2u : 3u) << json::to_text(body);
    EXPECT_EQ(third, c.extra) << json::to_text(body);
    const auto calls = recorder.calls();
    // Calling back needs a list that is not empty. The sign-in has succeeded by now, so at least
    // the opening of the browser is recorded.
    EXPECT_EQ(calls.back() == "forget_battles", c.forgets_battles) << c.mode.value_or("(none)");
  }
}

TEST_F(TiktokTest, ARefusedStoredTokenRegistersOnceAndKeepsTheNewToken) {
  store->put("fake-old");
  // The route judges by token: the old one gets 401 and the newly registered one gets the address.
  // A second start that still carried the old token would therefore fail.
  fake.route("api.zarnell.app", kTiktokStart, [](const httplib::Request& request, httplib::Response& response) {
    if (request.get_header_value("Authorization") != "Bearer fake-new") {
      response.status = 401;
      return;
    }
    response.set_content(R"({"url":"https://tiktok.example/auth"})", "application/json");
  });
  FakeBrowser browser({kCallback});
  browse_with(browser);
  auto answer = start(std::nullopt);
  ASSERT_TRUE(wait(answer));
  browser.join();
  // One start is refused and one accepted, with a single registration between them. The completion
  // must use the new token as well, not the one read at the beginning.
  EXPECT_EQ(requests(kTiktokStart).size(), 2u);
  EXPECT_EQ(requests(kDevice).size(), 1u);
  EXPECT_EQ(bearer(requests(kTiktokComplete).at(0)), "Bearer fake-new");
  EXPECT_EQ(store->stored(), "fake-new");

  // Refused again: the second refusal is the answer, with no third start.
  fake.route("api.zarnell.app", kTiktokStart, reply(401));
  auto again = start(std::nullopt);
  EXPECT_EQ(wait(again).error().code, "signed_out");
  // The counts run on from the first sign-in: two starts and one registration before, then a
  // refused start, a registration and a refused retry, which makes four and two.
  EXPECT_EQ(requests(kTiktokStart).size(), 4u);
  EXPECT_EQ(requests(kDevice).size(), 2u);
}

// Nothing is put in the store, so the device registration has to be the very first request, and
// the start already carries the token it returned.
TEST_F(TiktokTest, NoStoredTokenRegistersBeforeTheStart) {
  FakeBrowser browser({kCallback});
  browse_with(browser);
  auto answer = start(std::nullopt);
  ASSERT_TRUE(wait(answer));
  browser.join();
  EXPECT_EQ(fake.seen().at(0).target, kDevice);
  EXPECT_EQ(bearer(requests(kTiktokStart).at(0)), "Bearer fake-new");
}

// Each failure here ends the sign-in before any callback, so no FakeBrowser is needed. An address
// that is not https is turned down like one that is not text, and the empty call list shows that
// neither was opened.
TEST_F(TiktokTest, FailuresBeforeTheBrowser) {
  store->put("fake-token");
  fake.route("api.zarnell.app", kTiktokStart, reply(200, R"({"url":"http://tiktok.example/auth"})"));
  auto plain_http = start(std::nullopt);
  EXPECT_EQ(wait(plain_http).error(), api::ApiError::local("bad_response", "Something went wrong. Please try again."));
  fake.route("api.zarnell.app", kTiktokStart, reply(200, R"({"url":5})"));
  auto not_text = start(std::nullopt);
  EXPECT_EQ(wait(not_text).error().code, "bad_response");
  EXPECT_TRUE(services.calls().empty());

  fake.route("api.zarnell.app", kTiktokStart, reply(200, R"({"url":"https://tiktok.example/auth"})"));
  services.browser = [](const std::string&) -> std::expected<void, std::string> {
    return std::unexpected("no browser");
  };
  auto no_browser = start(std::nullopt);
  EXPECT_EQ(wait(no_browser).error(),
            api::ApiError::local("tiktok_failed", "Could not open the browser for TikTok sign-in."));
  // The attempt to open the browser is recorded even though it failed, and the main window is not
  // raised, since the user never left it.
  EXPECT_EQ(services.calls(), std::vector<std::string>{"open_in_browser"});

  // A store that cannot be read is not treated as an empty one: its error is the answer, and no
  // new device is registered in its place.
  studio = std::make_shared<library::Zovuzo>(service, std::make_shared<FailingStore>());
  auto no_keychain = start(std::nullopt);
  EXPECT_EQ(wait(no_keychain).error(), token_store::keychain_error());
}

// The request holds both an error and a code, and the error wins. The browser is still redirected
// and the main window raised, but the code is never sent to the completion.
TEST_F(TiktokTest, ADeniedSignInRedirectsWithTheFailureAndRaisesTheStudio) {
  store->put("fake-token");
  FakeBrowser browser({"GET /tiktok?error=access_denied&code=abc HTTP/1.1\r\n\r\n"});
  browse_with(browser);
  auto answer = start(std::nullopt);
  EXPECT_EQ(wait(answer).error(), api::ApiError::local("tiktok_denied", "TikTok sign-in did not finish. Try again."));
  browser.join();
  EXPECT_EQ(browser.answers(), std::vector<std::string>{redirect_answer(false)});
  EXPECT_EQ(services.calls(), (std::vector<std::string>{"open_in_browser", "raise_main"}));
  EXPECT_TRUE(requests(kTiktokComplete).empty());
}

// The completion succeeds as HTTP, but its reply holds no account object, so there is no view to
// return. The browser must hear of the failure too, and the stored token stays as it was.
TEST_F(TiktokTest, AFailedCompletionRedirectsWithTheFailure) {
  store->put("fake-token");
  fake.route("api.zarnell.app", kTiktokComplete, reply(200, R"({"account":null})"));
  FakeBrowser browser({kCallback});
  browse_with(browser);
  auto answer = start(std::nullopt);
  EXPECT_EQ(wait(answer).error().code, "bad_response");
  browser.join();
  EXPECT_EQ(browser.answers(), std::vector<std::string>{redirect_answer(false)});
  EXPECT_EQ(store->stored(), "fake-token");
}

TEST_F(TiktokTest, ASlowCompletionSendsTheGoBackPageAndAnswersWhenItEnds) {
  store->put("fake-token");
  // The handler blocks in hold until the test releases it, so the completion outlasts its 200 ms
  // limit however fast the machine is.
  fake.route("api.zarnell.app", kTiktokComplete, [this](const httplib::Request&, httplib::Response& response) {
    fake.hold();
    response.set_content(R"({"account":{"email":"a@b.c"}})", "application/json");
  });
  FakeBrowser browser({kCallback});
  browse_with(browser);
  auto answer = start(std::nullopt);
  ASSERT_TRUE(browser.wait_answers(1));  // the browser has its page while the completion is held
  EXPECT_EQ(browser.answers(), std::vector<std::string>{go_back_answer()});
  // A wait of zero just looks at the state: the page has gone out, yet the sign-in is still
  // running. The limit ends the browser's wait, not the completion.
  EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout);
  fake.release();
  auto state = wait(answer);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->email, "a@b.c");
  EXPECT_EQ(services.calls().at(1), "raise_main");
}

// No browser is scripted, so nothing ever visits the listener and the 300 ms limit ends the
// sign-in. The main window is not raised in this case.
TEST_F(TiktokTest, TheBrowsersTimeRunsOut) {
  store->put("fake-token");
  TiktokLimits limits = short_limits();
  limits.browser = 300ms;
  auto answer = start(std::nullopt, limits);
  EXPECT_EQ(wait(answer).error(), api::ApiError::local("timeout", "TikTok sign-in timed out. Try again."));
  EXPECT_EQ(services.calls(), std::vector<std::string>{"open_in_browser"});
}

TEST_F(TiktokTest, ASecondSignInCancelsTheFirstAndTiktokCancelTheSecond) {
  store->put("fake-token");
  auto first = start(std::nullopt);
  // Sign-ins run on a pool: the second starts once the first holds the slot
  // (it opens the browser after taking it), or their order is a race.
  for (const auto until = std::chrono::steady_clock::now() + 60s;
       services.calls().empty() && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(1ms);
  // The second waits for its browser too; the first ends as cancelled.
  auto second = start(std::nullopt);
  EXPECT_EQ(wait(first).error(), api::ApiError::local("cancelled", "TikTok sign-in cancelled."));
  // Cancelling the first must not reach the second, which has to be still waiting after 100 ms.
  // Neither has a visitor, and the browser limit of 60 s is far off, so cancelling is what ends
  // them.
  EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
  library::tiktok_cancel(*studio);
  EXPECT_EQ(wait(second).error().code, "cancelled");
  EXPECT_TRUE(requests(kTiktokComplete).empty());
}

// Unlike a sign-in, unlinking does not register a device when no token is stored: it reports
// signed out without a request.
TEST_F(TiktokTest, UnlinkWithoutATokenSendsNothing) {
  auto answer = run(tiktok_unlink(context()));
  EXPECT_EQ(answer.error(), api::signed_out());
  EXPECT_TRUE(fake.seen().empty());
}

// The 204 reply has no account in it, so the new state comes from a second request. The followers
// are told of it, but the main window is not raised, as no browser was involved.
TEST_F(TiktokTest, UnlinkSendsAnEmptyObjectThenReadsTheAccount) {
  store->put("fake-token");
  fake.route("api.zarnell.app", kTiktokUnlink, reply(204));
  fake.route("api.zarnell.app", kMe, reply(200, R"({"account":{"email":"a@b.c"}})"));
  auto state = run(tiktok_unlink(context()));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->tiktok, std::nullopt);
  const auto sent = requests(kTiktokUnlink);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, "{}");
  EXPECT_EQ(bearer(sent[0]), "Bearer fake-token");
  EXPECT_EQ(services.calls(),
            (std::vector<std::string>{"stagelink_follow(signed in)", "scenes_follow(signed in)",
                                      "show_out_allow(false)", "show_out_sync", "forget_battles"}));

  fake.route("api.zarnell.app", kTiktokUnlink, reply(500));
  EXPECT_EQ(run(tiktok_unlink(context())).error().code, "server_error");
  // The count is still the one from the successful unlink above: after a failed unlink the account
  // is not read again.
  EXPECT_EQ(requests(kMe).size(), 1u);
}

}  // namespace
}  // namespace account::testing
