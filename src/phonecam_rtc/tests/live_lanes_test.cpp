// The answer and the lanes on the real engine against the test offerer, in the
// test's own network namespace: a phone answered on lane 2 connects, its path
// is reported, a close silences it and a second answer replaces it; a phone on
// lane 1 is seen, heals after a lost packet, is heard and talks over "ctl".
#include <gtest/gtest.h>

#include <algorithm>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <fmt/format.h>

#include "heard.hpp"
#include "json/parse.hpp"
#include "mixer/people.hpp"
#include "mixer/run.hpp"
#include "offerer/offerer.hpp"
#include "phone_decode/phone_shared.hpp"
#include "phonecam_rtc/answer.hpp"
#include "phonecam_rtc/control.hpp"
#include "phonecam_rtc/webrtcbin_engine.hpp"
#include "private_network.hpp"
#include "shell/runtime.hpp"
#include "test_support/temp_dir.hpp"
#include "vmic/attach.hpp"

namespace phonecam_rtc {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testing::Heard;
using testing::Offerer;

constexpr std::size_t kLane = 2;

bool has_event(const std::vector<Heard::Event>& events, std::string_view name, std::string_view payload) {
  return std::ranges::any_of(events, [&](const Heard::Event& e) { return e.name == name && e.payload == payload; });
}

class LiveLanes : public ::testing::Test {
 protected:
  void SetUp() override {
    if (no_private_network) GTEST_SKIP() << *no_private_network;
  }
  void TearDown() override {
    if (!no_private_network) run(close_all(lanes));
    runtime.stop();
  }

  template <typename T>
  T run(asio::awaitable<T> task) {
    auto result = asio::co_spawn(runtime.executor(), std::move(task), asio::use_future);
    if (result.wait_for(60s) != std::future_status::ready) throw std::runtime_error("the task did not end");
    return result.get();
  }

  Stack stack() {
    return {[this] { return imp::api(runtime.executor(), runtime.blocking_executor(), {.local_addresses = {"127.0.0.1"}, .peer_ends = peer_ends.intake()}); },
            runtime.executor(),
            [mix = mix](unsigned lane, std::span<const float> samples, unsigned channels) {
              mix->push_phone_pcm(lane, samples, channels);
            },
            lanes};
  }

  // Answers `phone`'s offer on the lane, gives it the answer and hands its
  // candidates on, as the page does; the answer's generation.
  imp::Gen connect(Offerer& phone, std::size_t lane = kLane) {
    const auto answered = run(phonecam_rtc_answer(stack(), heard.emitter(), phone.create_offer(), std::nullopt, lane));
    EXPECT_TRUE(answered) << answered.error();
    if (!answered) return 0;
    const json::Object& result = *answered->if_object();
    EXPECT_EQ(result[0].key.view(), "sdp");
    const std::string sdp(result.find("sdp")->if_string()->view());
    EXPECT_EQ(sdp.find("goog-remb"), std::string::npos) << "the answer is tuned";
    EXPECT_NE(sdp.find("x-google-max-bitrate"), std::string::npos);
    phone.set_answer(sdp);
    EXPECT_TRUE(phone.wait_gathered(20s));
    for (const auto& c : phone.candidates()) {
      const auto added = run(phonecam_rtc_ice(lanes, c.candidate, std::nullopt, std::uint16_t(c.line_index), lane));
      EXPECT_TRUE(added) << added.error();
    }
    return *result.find("gen")->if_unsigned();
  }

  // The mixer the phones' sound goes to; it outlives the track readers.
  std::shared_ptr<mixer::run::Runner> mix = std::make_shared<mixer::run::Runner>();
  // Declared early, so that it outlives the peers and joins their pipelines' ends.
  PeerEnds peer_ends;
  // Declared before the runtime, so that it outlives the track readers.
  std::shared_ptr<phone_decode::Decoders> decoders = std::make_shared<phone_decode::Decoders>();
  // The test's own lanes, as the studio's state owns its.
  LanesPtr lanes = std::make_shared<Lanes>(std::make_shared<phone_decode::PhoneStores>(), decoders);
  shell::Runtime runtime{2, 2};
  Heard heard;
};

TEST_F(LiveLanes, APhoneConnectsOnItsLaneAndAnotherReplacesIt) {
  auto phone = std::make_unique<Offerer>();
  const imp::Gen gen = connect(*phone);
  ASSERT_EQ(gen, lanes->live[kLane]);
  const std::string connecting = R"({"state":"connecting","reason":null,"lane":2})";
  const std::string connected = R"({"state":"connected","reason":null,"lane":2})";
  ASSERT_TRUE(heard.wait([&](auto& events) { return has_event(events, "phonecam-rtc-state", connected); }));
  ASSERT_TRUE(heard.wait([&](auto& events) {
    return std::ranges::any_of(events, [](auto& e) { return e.name == "phonecam-rtc-path"; });
  }));
  {
    const auto events = heard.events();
    const auto first = std::ranges::find(events, Heard::Event{"phonecam-rtc-state", connecting});
    const auto later = std::ranges::find(events, Heard::Event{"phonecam-rtc-state", connected});
    EXPECT_LT(first, later) << "connecting, then connected";
    const auto path = std::ranges::find_if(events, [](auto& e) { return e.name == "phonecam-rtc-path"; });
    EXPECT_EQ(path->payload, fmt::format(R"({{"direct":false,"local":"host 127.0.0.1","remote":"host 127.0.0.1","gen":{},"lane":2}})", gen))
        << "loopback is not the local network";
  }
  EXPECT_TRUE(lane_busy(*lanes, kLane));

  // A second phone on the same lane: the first peer is closed and let go.
  std::weak_ptr<Peer> first_peer = lanes->peers.get(kLane);
  heard.forget();
  auto second_phone = std::make_unique<Offerer>();
  const imp::Gen second = connect(*second_phone);
  EXPECT_GT(second, gen + 1);
  EXPECT_TRUE(heard.wait([&](auto&) { return first_peer.expired(); })) << "the replaced peer is gone";
  ASSERT_TRUE(heard.wait([&](auto& events) { return has_event(events, "phonecam-rtc-state", connected); }));
  for (const auto& event : heard.events()) {
    if (event.name == "phonecam-rtc-path") {
      EXPECT_NE(event.payload.find(fmt::format(R"("gen":{},)", second)), std::string::npos) << event.payload;
    }
  }

  // The close silences the lane at once: not even the peer's own "closed" is heard.
  heard.forget();
  run(phonecam_rtc_close(lanes, kLane));
  EXPECT_FALSE(lane_busy(*lanes, kLane));
  second_phone.reset();
  phone.reset();
  EXPECT_TRUE(heard.events().empty());
  const auto pairs =
      run(phonecam_rtc_ice(lanes, "candidate:1 1 UDP 1 127.0.0.1 5000 typ host", std::nullopt, 0, kLane));
  EXPECT_EQ(pairs.error(), "no phone peer");
}

TEST_F(LiveLanes, NoLogLineNamesACandidateAddress) {
  auto phone = std::make_unique<Offerer>();
  connect(*phone);
  ASSERT_TRUE(heard.wait([&](auto& events) {
    return has_event(events, "phonecam-rtc-state", R"({"state":"connected","reason":null,"lane":2})");
  }));
  run(phonecam_rtc_close(lanes, kLane));
  const auto lines = heard.lines();
  EXPECT_FALSE(lines.empty());
  EXPECT_FALSE(heard.lines_with("phonecam path gen=").empty());
  EXPECT_FALSE(heard.lines_with("phonecam peer gen=").empty());
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("127.0.0.1"), std::string::npos) << line;
  }
}

// The newest picture of `store` once it is newer than `after`.
std::optional<phone_decode::Newer> next_picture(const phone_decode::PhoneShared& store, std::uint64_t after) {
  return store.wait_newer(after, 30s);
}

TEST_F(LiveLanes, APhoneIsSeenHealsAfterALossIsHeardAndTalksOverCtl) {
  test_support::TempDir ring_folder;
  mix->configure({.open_ring = [path = ring_folder.path()] { return vmic::open_in(path); }});
  auto& store = lanes->pictures->lane(1);
  const std::uint64_t before = store.wait_newer(~std::uint64_t{0}, 0s)->seq;
  auto phone = std::make_unique<Offerer>(320, 240);
  const imp::Gen gen = connect(*phone, 1);

  // Its test picture arrives as BGRA pictures of its size.
  const auto first = next_picture(store, before);
  ASSERT_TRUE(first) << "no picture from the phone";
  EXPECT_EQ(first->size, (phone_decode::Size{320, 240}));
  EXPECT_TRUE(store.with_frame([](auto view) { return view && view->surface->pixelFormat() == camcore::kPixelBGRA; }));

  // One lost packet: a key-frame request, a new key frame, pictures again.
  const int keys_before = phone->key_frames();
  phone->drop_next_video_packet();
  ASSERT_TRUE(phone->wait_for([&] { return phone->dropped_sequence().has_value(); }, 20s));
  ASSERT_TRUE(phone->wait_for([&] { return !phone->pli_senders().empty(); }, 20s)) << "no key-frame request";
  ASSERT_TRUE(phone->wait_for([&] { return phone->key_frames() > keys_before; }, 20s));
  const std::uint64_t healed_from = store.wait_newer(~std::uint64_t{0}, 0s)->seq;
  EXPECT_TRUE(next_picture(store, healed_from)) << "pictures resume";
  EXPECT_GE(store.stats.pli, 1u);

  // Its tone reaches the mixer's lane 1, with level events about every 100 ms.
  ASSERT_TRUE(heard.wait([](const auto& events) {
    return std::ranges::count_if(events, [](auto& e) { return e.name == "phone-mic-level"; }) >= 5;
  }));
  const auto levels = mixer::people::guest_levels(mix->people());
  ASSERT_TRUE(levels[1]);
  EXPECT_GT(*levels[1], 0.01f);
  for (const auto& event : heard.events()) {
    if (event.name == "phone-mic-level") {
      EXPECT_TRUE(event.payload.ends_with(fmt::format(R"("gen":{},"lane":1}})", gen))) << event.payload;
    }
  }

  // Its second-camera request becomes an event; the studio's code reaches it.
  ASSERT_TRUE(phone->wait_channel_open(20s));
  phone->send_text(R"({"type":"second","facing":"user"})");
  EXPECT_TRUE(heard.wait([](const auto& events) {
    return has_event(events, "phonecam-ctl", R"({"type":"second","lane":1,"facing":"user"})");
  }));
  const std::string code = "zqx_" + std::string(43, 'A');
  const auto limit = std::chrono::steady_clock::now() + 20s;
  while (!run(phonecam_second(lanes, 1, code)).value_or(false)) ASSERT_LT(std::chrono::steady_clock::now(), limit);
  EXPECT_TRUE(phone->wait_for(
      [&] { return std::ranges::count(phone->texts_received(), *second_msg(code)) == 1; }, 20s));

  run(phonecam_rtc_close(lanes, 1));
  phone.reset();
  mix->shutdown();
  mix->configure({});
}

}  // namespace
}  // namespace phonecam_rtc
