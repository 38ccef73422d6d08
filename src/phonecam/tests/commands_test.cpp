// The phone camera session commands against the fake web service, with a
// token store in memory and a microphone list the test fills: what reaches
// the service, what the page gets back, and the log lines.
#include <gtest/gtest.h>

#include <set>

#include "api/testing/fake_service.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "mic_list/mic_list.hpp"
#include "phonecam/commands.hpp"
#include "phonecam/sink.hpp"
#include "shell/runtime.hpp"
#include "test_support/log_lines.hpp"
#include "token_store/testing/test_stores.hpp"

namespace phonecam {
namespace {

// An id the commands accept: 32 hex digits in lower case. The send test changes some to upper case
// and is refused.
const std::string kSession = "0123456789abcdef0123456789abcdef";
const std::string kPrefix = "/app/studio/v1/phonecam";
const std::string kJoin = "https://zarnell.app/studio/cam#t=abc";
// The two iceServers entries are what the start test later finds in the log as ice_servers=2.
const std::string kSessionAnswer = R"({"sessionId":")" + kSession + R"(","joinUrl":")" + kJoin +
                                   R"(","expiresAt":100,"serverNow":50,"iceServers":[{"urls":"stun:s"},{"urls":"turn:t"}]})";
const std::string kCodeAnswer =
    R"({"sessionId":")" + kSession + R"(","joinUrl":")" + kJoin + R"(","expiresAt":100,"serverNow":50})";

// Status and body are captured by value, since the route runs long after this call has returned.
api::testing::Route reply(int status, std::string body = {}) {
  return [status, body](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    if (!body.empty()) response.set_content(body, "application/json");
  };
}

template <typename T>
std::string shown(const std::expected<T, api::ApiError>& outcome) {
  // Folds a failure, an empty success and a value into one string, so that tests can compare any
  // outcome with a single check. The void case needs its own branch because it has no value to
  // write.
  if (!outcome) return outcome.error().debug_text();
  if constexpr (std::is_void_v<T>) return "ok";
  else return json::to_text(json::to_value(*outcome));
}

class CommandsTest : public api::testing::ServiceTest {
 protected:
  // Device registration answers with the same "tok" the store starts with, so the tests that don't
  // empty the store need no registration.
  void SetUp() override { fake.route("api.zarnell.app", "/app/znq/v1/device", reply(200, R"({"deviceToken":"tok"})")); }
  // Stopping `frames` joins the receiver's threads, so none of them outlives its test.
  void TearDown() override {
    runtime.stop();
    frames->stop();
  }

  Context context() {
    // The lambda reads `inputs` when it is called, so a microphone added later is seen.
    // `last_poll`, `frames` and `posted` are shared by the contexts of one test, which lets one
    // command build on the state an earlier one left.
    return Context{*studio, runtime.blocking_executor(), [this]() -> mic_list::Listing { return inputs; }, last_poll,
                   frames, posted};
  }
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return tasks.run(std::move(task));
  }
  // Routing the same path again replaces its answer, which the poll test uses to move from one
  // reply to the next.
  void route(const std::string& path, int status, std::string body = {}) {
    fake.route("api.zarnell.app", kPrefix + path, reply(status, std::move(body)));
  }
  // "METHOD target body" of every phone camera request the service saw.
  std::vector<std::string> sent() const {
    std::vector<std::string> found;
    // Other requests, such as the device registration, are left out. A request without a body ends
    // in a space, as in "&wait=25 ".
    for (const auto& seen : fake.seen())
      if (seen.target.starts_with(kPrefix)) found.push_back(seen.method + " " + seen.target + " " + seen.body);
    return found;
  }
  void with_own_mic() {
    inputs.list.push_back({"zz-mic", std::string(mic_list::kOwnMicName)});
  }

  std::shared_ptr<token_store::testing::MemoryStore> store = std::make_shared<token_store::testing::MemoryStore>("tok");
  std::shared_ptr<library::Zovuzo> studio = std::make_shared<library::Zovuzo>(service, store);
  // Starts without the studio's own microphone; with_own_mic adds it.
  mic_list::Endpoints inputs{{{"usb", "USB Microphone"}}, "usb"};
  std::shared_ptr<LastPoll> last_poll = std::make_shared<LastPoll>();
  // The test's own receiver and the slot it posts into, as a studio's state keeps its.
  std::shared_ptr<sink::Service> frames = std::make_shared<sink::Service>();
  std::shared_ptr<player_pool::phone::PhoneSlot> posted = std::make_shared<player_pool::phone::PhoneSlot>();
  shell::Runtime runtime{2, 2};
  test_support::LogLines log;
};

TEST_F(CommandsTest, StartCapsTheLaneMarksTheSessionNativeAndLogsIt) {
  route("/session", 200, kSessionAnswer);
  // Lane 7 is asked for and lane 3 is sent, which shows the cap.
  const auto session = run(phonecam_start(context(), 7, std::nullopt));
  ASSERT_TRUE(session) << session.error().debug_text();
  EXPECT_TRUE(session->native);
  EXPECT_EQ(session->joinUrl, kJoin);
  EXPECT_EQ(sent(), std::vector<std::string>{"POST " + kPrefix + R"(/session {"lane":3})"});
  EXPECT_EQ(log.take(), "phonecam session made lane=3 second=false native=true ice_servers=2\n");

  const auto second = run(phonecam_start(context(), std::nullopt, std::nullopt));
  ASSERT_TRUE(second);
  // Values that were not given are left out of the body, although the log line below shows them as
  // lane=0 and second=false.
  EXPECT_EQ(sent().back(), "POST " + kPrefix + "/session {}");
  EXPECT_EQ(log.take(), "phonecam session made lane=0 second=false native=true ice_servers=2\n");
  // One receiver for the studio: both sessions carry its address, which is never logged.
  ASSERT_TRUE(session->frameUrl);
  EXPECT_TRUE(session->frameUrl->starts_with("http://127.0.0.1:"));
  EXPECT_EQ(second->frameUrl, session->frameUrl);
  // Asking the fixture's own service gives the same address again, so the command used this
  // receiver and started no other.
  EXPECT_EQ(second->frameUrl, frames->url(posted));
}

TEST_F(CommandsTest, TheOwnMicrophoneAsksThePhoneForItsMicrophone) {
  route("/session", 200, kSessionAnswer);
  route("/code", 200, kCodeAnswer);
  EXPECT_EQ(run(phonecam_start(context(), 1, true))->joinUrl, kJoin);
  EXPECT_EQ(run(phonecam_code(context(), kSession))->joinUrl, kJoin);
  with_own_mic();
  // The join address already has a "#" part, so "&mic=1" extends that part. A browser keeps it to
  // itself and does not send it to the server.
  EXPECT_EQ(run(phonecam_start(context(), 1, true))->joinUrl, kJoin + "&mic=1");
  EXPECT_EQ(run(phonecam_code(context(), kSession))->joinUrl, kJoin + "&mic=1");
  EXPECT_EQ(sent().front(), "POST " + kPrefix + R"(/session {"lane":1,"second":true})");
  EXPECT_EQ(sent()[1], "POST " + kPrefix + R"(/code {"sessionId":")" + kSession + R"("})");
}

TEST_F(CommandsTest, NoTokenStoredRegistersTheDeviceFirst) {
  store->put(std::nullopt);
  route("/pairings", 200, R"({"pairings":[]})");
  EXPECT_EQ(shown(run(phonecam_pairings(context()))), "[]");
  EXPECT_EQ(store->stored(), "tok");
  const auto seen = fake.seen();
  // First the registration, then the pairings request, which already carries the new token.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].headers.find("Authorization")->second, "Bearer tok");
}

TEST_F(CommandsTest, PollLogsOnlyChangesAndFailures) {
  const std::string waiting = R"({"seq":1,"state":"waiting","serverNow":9})";
  route("/signal", 200, waiting);
  const auto poll = run(phonecam_poll(context(), kSession, 4, 60));
  // The answer had no "msgs" and no "phone"; the page gets an empty list and null for them. In the
  // request below, the wait of 60 has become 25.
  EXPECT_EQ(shown(poll), R"({"seq":1,"msgs":[],"state":"waiting","serverNow":9,"phone":null})");
  EXPECT_EQ(sent(), std::vector<std::string>{"GET " + kPrefix + "/signal?sessionId=" + kSession + "&after=4&wait=25 "});
  // Empties the log, so that the next check covers the second poll alone.
  log.take();
  // The same state comes again, and the shared `last_poll` lets the command see that nothing
  // changed.
  run(phonecam_poll(context(), kSession, 4, 1));
  EXPECT_EQ(log.take(), "");
  route("/signal", 200, R"({"seq":2,"state":"waiting","serverNow":9,"msgs":[{"seq":2,"msg":{"type":"ice"}}]})");
  // The state is still "waiting", but a message came along, and that is enough for a line.
  run(phonecam_poll(context(), kSession, 1, 1));
  EXPECT_EQ(log.take(), "phonecam poll state=waiting phone=false msgs=[ice]\n");

  route("/signal", 404, R"({"code":"not_found","message":"gone"})");
  EXPECT_FALSE(run(phonecam_poll(context(), kSession, 2, 1)));
  EXPECT_EQ(log.take(), "phonecam poll failed: not_found\n");
  route("/signal", 200, R"({"seq":"x"})");
  // The service answered 200, but a "seq" that is text can't be read, so the command itself makes
  // this error.
  EXPECT_EQ(run(phonecam_poll(context(), kSession, 2, 1)).error().code, "bad_response");
  EXPECT_EQ(log.take(), "phonecam poll failed: bad_response\n");
}

TEST_F(CommandsTest, SendLogsAllButDeliveredCandidates) {
  route("/signal", 200);
  const auto message = [](std::string_view text) { return *json::parse(text); };
  // A delivered candidate is silent and an offer is logged. The last two cases are refused before
  // sending, and a type that is not text is logged as "?".
  const struct {
    std::string session, message, outcome, line;
  } cases[] = {
      {kSession, R"({"type":"ice","candidate":"c"})", "ok", ""},
      {kSession, R"({"type":"offer","sdp":"v=0"})", "ok", "phonecam sent offer ok=true\n"},
      {"0123456789ABCDEF0123456789abcdef", R"({"type":"ice","candidate":"c"})",
       api::ApiError::local("invalid_request", "bad session id").debug_text(), "phonecam sent ice ok=false\n"},
      {kSession, R"({"type":7})", api::ApiError::local("invalid_request", "bad signal message").debug_text(),
       "phonecam sent ? ok=false\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(run(phonecam_send(context(), c.session, message(c.message)))), c.outcome) << c.message;
    EXPECT_EQ(log.take(), c.line) << c.message;
  }
  // Four calls but two requests: the bad session id and the bad message never reached the service.
  EXPECT_EQ(sent(), (std::vector<std::string>{
                        "POST " + kPrefix + R"(/signal {"sessionId":")" + kSession + R"(","msg":{"type":"ice","candidate":"c"}})",
                        "POST " + kPrefix + R"(/signal {"sessionId":")" + kSession + R"(","msg":{"type":"offer","sdp":"v=0"}})"}));
}

TEST_F(CommandsTest, StopForgetAndPairingsPassTheServiceAnswersOn) {
  route("/session", 404, R"({"code":"not_found","message":"no such session"})");
  route("/pairings", 200, R"({"pairings":[{"pairingId":"p","seen":5,"label":"Pixel"}]})");
  const std::string pairing = "fedcba9876543210fedcba9876543210";
  EXPECT_EQ(run(phonecam_stop(context(), kSession)).error().status, 404);
  // The /pairings route answers this DELETE too, with a list in the body, and the outcome is still
  // a plain "ok".
  EXPECT_EQ(shown(run(phonecam_forget(context(), pairing))), "ok");
  // Without its first digit the id has 31 characters and is refused locally, so the requests
  // checked below hold only one DELETE for pairings.
  EXPECT_EQ(shown(run(phonecam_forget(context(), pairing.substr(1)))),
            api::ApiError::local("invalid_request", "bad pairing id").debug_text());
  // The service's "seen" reaches the page as "lastSeenAt", and the missing "connected" becomes
  // false.
  EXPECT_EQ(shown(run(phonecam_pairings(context()))),
            R"([{"pairingId":"p","label":"Pixel","lastSeenAt":5,"connected":false}])");
  EXPECT_EQ(sent(), (std::vector<std::string>{"DELETE " + kPrefix + "/session?sessionId=" + kSession + " ",
                                              "DELETE " + kPrefix + "/pairings?pairingId=" + pairing + " ",
                                              "GET " + kPrefix + "/pairings "}));
  // An answer without "pairings" is an error and not an empty list, so the page can tell a broken
  // reply from having no phones.
  route("/pairings", 200, R"({"phones":[]})");
  EXPECT_EQ(run(phonecam_pairings(context())).error().code, "bad_response");
}

}  // namespace
}  // namespace phonecam
