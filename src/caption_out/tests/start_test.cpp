// `captions_start` against the fake web service: the account checks in their
// order, and a run with a synthetic microphone installed.
#include "host_fixture.hpp"
#include "test_support/log_lines.hpp"

namespace caption_out::testing {
namespace {

using account::testing::kMe;
using account::testing::reply;


// Each test gets its own log capture beside the fakes of `HostTest`, so it can check a start's
// answer and also that a refused start wrote nothing.
class StartTest : public HostTest {
 protected:
  // Gives the error code alone, or "(started)" when the start succeeds, so that a wrong success
  // shows up readably in EXPECT_EQ.
  std::string failure(std::string mic = "Built-in") {
    const auto outcome = run(captions_start(host(), studio, std::move(mic)));
    return outcome ? "(started)" : outcome.error().code;
  }
  void account(std::string body) { fake.route("api.zarnell.app", kMe, reply(200, std::move(body))); }
  test_support::LogLines log;
};

constexpr const char* kWithCaptions = R"({"liveCaptions":true,"account":{"email":"a@b.c"}})";

TEST_F(StartTest, TheAccountIsCheckedBeforeTheMicrophone) {
  // The microphone opens here, so none of the refusals below can come from the microphone.
  run_setups->install({.open_mic = [](std::string_view) { return std::make_unique<Silence>(); }, .endpoint = {}});
  // Signed out: the state has no right, so no request and no "signed_out".
  EXPECT_EQ(failure(), "not_enabled");
  // Checked before a token is stored: a signed-out start must be refused without asking the
  // service.
  EXPECT_TRUE(requests(kMe).empty());

  store->put("fake-token");
  // A failed account request must not turn into "not_enabled", which carries status 0; the
  // non-zero status tells the two apart.
  fake.route("api.zarnell.app", kMe, reply(500, R"({"error":"oops"})"));
  const auto failed = run(captions_start(host(), studio, "Built-in"));
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error().status, 0) << "the account's own error, unchanged";

  account(R"({"liveCaptions":false,"account":{"email":"a@b.c"}})");
  const auto refused = run(captions_start(host(), studio, "Built-in"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(json::to_text(refused.error().to_value()),
            R"({"status":0,"code":"not_enabled","message":"Live captions are not on for this account."})");

  // The token goes while the account is asked.
  fake.route("api.zarnell.app", kMe, [this](const httplib::Request&, httplib::Response& response) {
    // The handler drops the token and then answers that captions are on. The reply alone would
    // allow the start, so "signed_out" shows that the sign-in is looked at again after the answer.
    store->put(std::nullopt);
    response.status = 200;
    response.set_content(kWithCaptions, "application/json");
  });
  EXPECT_EQ(failure(), "signed_out");

  // None of the four refusals may leave a trace: no log line, no event and no output switched on.
  EXPECT_EQ(log.take(), "");
  EXPECT_TRUE(events->take().empty());
  EXPECT_FALSE(output.on());
}

TEST_F(StartTest, WithoutAMicrophoneSourceItIsUnsupportedAndNothingStarts) {
  store->put("fake-token");
  account(kWithCaptions);
  // No run setup is installed yet, so the answer must be the same for a plain, an empty and a
  // path-like name.
  for (const char* mic : {"Built-in", "", "../../etc"}) {
    const auto outcome = run(captions_start(host(), studio, mic));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(json::to_text(outcome.error().to_value()),
              R"({"status":0,"code":"unsupported","message":"Live captions run on Windows for now."})");
  }
  // An opener that returns null must give the same code as having no opener at all.
  run_setups->install({.open_mic = [](std::string_view) { return nullptr; }, .endpoint = {}});
  EXPECT_EQ(failure(), "unsupported") << "a microphone that cannot open";
  EXPECT_FALSE(output.on());
  EXPECT_EQ(text_of(captions_settings(host())), R"({"translate":true,"language":"en","on":false,"lastBox":null})");
  EXPECT_EQ(log.take(), "");
  EXPECT_TRUE(events->take().empty());
}

TEST_F(StartTest, ARunStartsWithTheSettingsTargetAndStopsOnce) {
  store->put("fake-token");
  account(kWithCaptions);
  fake.route("api.zarnell.app", "/app/studio/v1/captions/key", reply(200, R"({"key":"k","expiresAt":1,"ttlSec":600})"));
  std::string opened;
  // The opener writes to `opened` by reference, so that string has to outlive both starts in this
  // test.
  run_setups->install({.open_mic = [&opened](std::string_view mic) {
                       opened = mic;
                       return std::make_unique<Silence>();
                     },
                     .endpoint = "wss://127.0.0.1:9/"});
  // The nullopt leaves translate as it was: the state below still has it true, with the language
  // now "es".
  ASSERT_TRUE(captions_set(host(), std::nullopt, std::string("es")));
  // Drops whatever the settings change queued, so the check after the start sees only the start's
  // own event.
  events->take();

  const auto started = run(captions_start(host(), studio, "USB mic"));
  ASSERT_TRUE(started) << started.error().code;
  EXPECT_EQ(text_of(*started), R"({"translate":true,"language":"es","on":true,"lastBox":null})");
  EXPECT_EQ(opened, "USB mic");
  EXPECT_EQ(log.take(), "live captions start, target Some(\"es\")\n");
  EXPECT_EQ(events->take(), std::vector<std::string>{"captions://state " + text_of(*started)});

  const CaptionsState stopped = run(captions_stop(host()));
  EXPECT_FALSE(stopped.on);
  EXPECT_EQ(log.take(), "live captions stop\n");
  EXPECT_EQ(run(captions_stop(host())).on, false);
  EXPECT_EQ(log.take(), "") << "a second stop finds no run";

  // With translate off the logged target is None, although "es" was set earlier. This second start
  // also shows that a stopped host can run again.
  ASSERT_TRUE(captions_set(host(), false, std::nullopt));
  ASSERT_TRUE(run(captions_start(host(), studio, "USB mic")));
  EXPECT_EQ(log.take(), "live captions start, target None\n");
  run(captions_stop(host()));
  EXPECT_EQ(log.take(), "live captions stop\n");
}

}  // namespace
}  // namespace caption_out::testing
