// A guest's phone answered for real, in the test's own network namespace: the
// guest is invited against the fake web service, the test offerer's offer is
// answered on the guest's lane, the peer connects and the service receives
// the answer for the guest's session.
#include <gtest/gtest.h>

#include <algorithm>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "api/testing/fake_service.hpp"
#include "fixtures.hpp"
#include "heard.hpp"
#include "json/write.hpp"
#include "offerer/offerer.hpp"
#include "phonecam_rtc/webrtcbin_engine.hpp"
#include "podcast_guests/commands.hpp"
#include "shell/runtime.hpp"
#include "token_store/testing/test_stores.hpp"

namespace podcast_guests {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;

// Takes one guest from invitation to a connected peer over loopback. Main fills the optional below
// first; when it holds a message, SetUp skips the test with that text. Otherwise SetUp gives the
// fake service its replies, podcast_invite stores a guest in the registry, and podcast_answer
// finds that guest again by id and answers the offer on its lane. Both commands get a fresh
// Context, but the contexts share the fixture's registry and lanes, which is what carries the
// guest from one call to the next.
std::optional<std::string> no_private_network;

const std::string kSession = "0123456789abcdef0123456789abcdef";
const std::string kPrefix = "/app/studio/v1/phonecam";

// The handler keeps its own copy of the body, since it runs on later requests, after this call has
// returned.
void answer_with(api::testing::FakeService& fake, const std::string& path, std::string body) {
  fake.route("api.zarnell.app", path, [body](const httplib::Request&, httplib::Response& response) {
    response.status = 200;
    response.set_content(body, "application/json");
  });
}

class LiveGuest : public api::testing::ServiceTest {
 protected:
  // The session reply leaves 8,000 ms between serverNow and expiresAt, and its device token is the
  // one the memory store already holds.
  void SetUp() override {
    if (no_private_network) GTEST_SKIP() << *no_private_network;
    answer_with(fake, "/app/znq/v1/device", R"({"deviceToken":"tok"})");
    answer_with(fake, kPrefix + "/session",
                R"({"sessionId":")" + kSession +
                    R"(","joinUrl":"https://zarnell.app/studio/cam#t=j","expiresAt":9000,"serverNow":1000,"iceServers":[]})");
    answer_with(fake, kPrefix + "/signal", "{}");
  }
  void TearDown() override {
    // gtest calls TearDown after a skipped SetUp too, hence the check. Closing the peers is itself
    // a task on the runtime, so it has to finish before the runtime stops.
    if (!no_private_network) run(phonecam_rtc::close_all(lanes));
    runtime.stop();
  }

  // Starts the task on the runtime and blocks the test's thread for at most 60 seconds. An
  // exception thrown inside the task comes out of get() here.
  template <typename T>
  T run(asio::awaitable<T> task) {
    auto result = asio::co_spawn(runtime.executor(), std::move(task), asio::use_future);
    if (result.wait_for(60s) != std::future_status::ready) throw std::runtime_error("the task did not end");
    return result.get();
  }

  Context context() {
    // Peers are offered the loopback address alone, and the callback for decoded sound drops its
    // samples.
    const phonecam_rtc::Stack stack{
        [this] {
          return phonecam_rtc::imp::api(runtime.executor(), runtime.blocking_executor(),
                                        {.local_addresses = {"127.0.0.1"}, .peer_ends = peer_ends.intake()});
        },
        runtime.executor(), [](unsigned, std::span<const float>, unsigned) {}, lanes};
    return Context{{*studio, runtime.blocking_executor(), {}}, phone_lanes(stack, heard.emitter()), system_entropy, clean.guests};
  }

  testing::CleanRegistry clean;
  std::shared_ptr<token_store::testing::MemoryStore> store = std::make_shared<token_store::testing::MemoryStore>("tok");
  std::shared_ptr<library::Zovuzo> studio = std::make_shared<library::Zovuzo>(service, store);
  // Declared first, so that it outlives the peers and joins their pipelines' ends.
  phonecam_rtc::PeerEnds peer_ends;
  // Declared before the runtime, so that it outlives the track readers.
  std::shared_ptr<phone_decode::Decoders> decoders = std::make_shared<phone_decode::Decoders>();
  // The test's own lanes, as the studio's state owns its.
  phonecam_rtc::LanesPtr lanes =
      std::make_shared<phonecam_rtc::Lanes>(std::make_shared<phone_decode::PhoneStores>(), decoders);
  // Members are destroyed in reverse order, so the runtime goes before the lanes, decoders and
  // peer ends declared above it.
  shell::Runtime runtime{2, 2};
  phonecam_rtc::testing::Heard heard;
};

TEST_F(LiveGuest, TheGuestsPhoneConnectsOnItsLaneAndTheServiceGetsTheAnswer) {
  const auto invite = run(podcast_invite(context(), "Ann"));
  ASSERT_TRUE(invite) << invite.error().debug_text();
  // The registry starts empty and no lane has a peer, so the first free lane is 1; the ice call
  // and the expected event below rely on that number.
  ASSERT_EQ(invite->lane, 1u);

  phonecam_rtc::testing::Offerer phone;
  const auto answered = run(podcast_answer(context(), invite->guestId, phone.create_offer()));
  ASSERT_TRUE(answered) << answered.error();
  const std::string sdp(answered->if_object()->find("sdp")->if_string()->view());
  phone.set_answer(sdp);
  // The candidates are read once gathering has ended, so the loop hands over the whole list.
  ASSERT_TRUE(phone.wait_gathered(20s));
  for (const auto& c : phone.candidates()) {
    const auto added =
        run(phonecam_rtc::phonecam_rtc_ice(lanes, c.candidate, std::nullopt, std::uint16_t(c.line_index), 1));
    EXPECT_TRUE(added) << added.error();
  }
  // The event is matched as exact JSON text, key order included. The connection comes up on other
  // threads, so the test waits for it.
  const phonecam_rtc::testing::Heard::Event connected{"phonecam-rtc-state",
                                                     R"({"state":"connected","reason":null,"lane":1})"};
  EXPECT_TRUE(heard.wait([&](auto& events) { return std::ranges::find(events, connected) != events.end(); }));
  EXPECT_TRUE(phonecam_rtc::lane_busy(*lanes, 1));

  // The keys are set in the order the posted text must have, because the body is compared as a
  // string.
  json::Object message;
  message.set("type", json::Value(json::String("answer")));
  message.set("sdp", json::Value(json::String(sdp)));
  json::Object body;
  body.set("sessionId", json::Value(json::String(kSession)));
  body.set("msg", json::Value(std::move(message)));
  const std::string posted = json::to_text(json::Value(std::move(body)));
  const auto seen = fake.seen();
  EXPECT_TRUE(std::ranges::any_of(seen, [&](const api::testing::Seen& s) {
    return s.method == "POST" && s.target == kPrefix + "/signal" && s.body == posted;
  }));
}

}  // namespace
}  // namespace podcast_guests

int main(int argc, char** argv) {
  // Before any thread exists, so that every thread of the test is born inside.
  podcast_guests::no_private_network = phonecam_rtc::testing::enter_private_network();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
