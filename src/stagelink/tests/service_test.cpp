// The link service against a test Stage on loopback: states, pinning across
// links, the sends with their sequence numbers, the cue sink's messages and
// the scene that outlives the links.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "json/write.hpp"
#include "mixer/seams.hpp"
#include "show/feed.hpp"
#include "show_link/testing/fake_stage.hpp"
#include "show_link/testing/sound_sender.hpp"
#include "stagelink/events.hpp"
#include "stagelink/send.hpp"
#include "stagelink/sink.hpp"
#include "stagelink/testing/link.hpp"
#include "test_support/hang_wait.hpp"
#include "test_support/temp_dir.hpp"

namespace stagelink {
namespace {

namespace msg = show_link::msg;
using show_link::testing::FakeStage;
using show_link::testing::StageScript;
using testing::MemorySecrets;
using testing::RecordedEvents;

// Different numbers give different Stage identities, so a test can bring up a second Stage that
// does not match the pinned key.
show_link::crypto::Key secret(std::uint8_t n) {
  show_link::crypto::Key key{};
  key.fill(static_cast<std::uint8_t>(0x40 + n));
  return key;
}

// The messages of kind T the Stage received on one connection.
template <typename T>
std::vector<T> received_in(const FakeStage::Seen& seen, std::size_t connection) {
  std::vector<T> out;
  // A connection that has not happened yet counts as no messages, so a wait may name it in
  // advance.
  if (connection >= seen.size()) return out;
  for (const auto& message : seen[connection].messages)
    if (const auto* body = std::get_if<T>(&message.body)) out.push_back(*body);
  return out;
}

// Works on a snapshot of what the Stage has seen so far; wait for the messages first where the
// count matters.
template <typename T>
std::vector<T> received(const FakeStage& stage, std::size_t connection = 0) {
  return received_in<T>(stage.seen(), connection);
}

// Satisfied by `count` or more, so a test that forbids extra messages has to compare the whole
// list afterwards.
template <typename T>
bool wait_received(const FakeStage& stage, std::size_t count, std::size_t connection = 0) {
  return stage.wait_until(
      [&](const FakeStage::Seen& seen) { return received_in<T>(seen, connection).size() >= count; });
}

// The secrets, the recorded events and the service outlive each link a test starts, which is what
// lets a test stop and start again and still find the pinned key. A new test begins with none of
// it.
struct LinkService : ::testing::Test {
  std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();
  std::shared_ptr<RecordedEvents> events = std::make_shared<RecordedEvents>();
  std::shared_ptr<show::Feed> show_feed = std::make_shared<show::Feed>();
  std::shared_ptr<mixer::seams::Seams> mixer_seams = std::make_shared<mixer::seams::Seams>();
  std::shared_ptr<Service> service = std::make_shared<Service>();

  void start(const FakeStage& stage, std::optional<std::filesystem::path> path = std::nullopt) {
    follow_with(*service, true, [&] {
      auto deps = testing::deps_to(stage.address(), secrets, testing::recording(events));
      // Moves the path out of the capture, so the lambda can hand it over just once per `start`.
      deps.path = std::move(path);
      deps.show = show_feed;
      deps.mixer = mixer_seams;
      return deps;
    });
  }
  // The FakeStage is a local of the test body and already destroyed here, so this stop must work
  // without a Stage at the other end. Stopping needs no dependencies, hence the empty argument.
  void TearDown() override { follow_with(*service, false, {}); }
};

TEST_F(LinkService, WithoutALinkTheStatusIsOffAndSendsFail) {
  EXPECT_EQ(json::to_text(status(*service)), R"({"state":"off","name":""})");
  EXPECT_EQ(send_msg(*service, msg::Msg{msg::Msg::Live{"x"}}), std::unexpected(std::string("Stage not connected")));
  EXPECT_EQ(send_cue_seq(*service, "strobe", std::nullopt, msg::At::Now, "deck"),
            std::unexpected(std::string("Stage not connected")));
  EXPECT_FALSE(StageLinkSink(service).connected());
}

TEST_F(LinkService, TheFirstLinkPinsTheStageAndTheNextOneRunsIK) {
  FakeStage stage({.static_secret = secret(1)});
  start(stage);
  ASSERT_TRUE(events->wait_for_state("connected"));
  // "allow" appears because no key is stored yet; the second link below goes from "finding"
  // straight to "connected".
  EXPECT_EQ(events->states(), (std::vector<std::string>{"finding", "allow", "connected"}));
  EXPECT_EQ(json::to_text(status(*service)), R"({"state":"connected","name":"Test Stage"})");
  EXPECT_EQ(secrets->get(kStageKeyAccount), stage.public_key());
  EXPECT_TRUE(secrets->get(kIdentityAccount)) << "the identity made for the first link is kept";
  const auto identity = secrets->get(kIdentityAccount);
  ASSERT_TRUE(stage.wait_until([](const auto& seen) { return seen.size() == 1 && seen[0].hello(); }));
  EXPECT_EQ(std::get<msg::Hello>(stage.seen()[0].messages[0].body), studio_hello());

  follow_with(*service, false, {});
  EXPECT_EQ(events->states().back(), "off");
  EXPECT_EQ(json::to_text(status(*service)), R"({"state":"off","name":""})");

  start(stage);
  ASSERT_TRUE(stage.wait_until([](const auto& seen) { return seen.size() == 2 && seen[1].hello(); }));
  EXPECT_EQ(stage.seen()[1].mode, 2) << "IK against the pinned key";
  EXPECT_EQ(stage.seen()[1].studio_key, stage.seen()[0].studio_key) << "the same identity";
  // The record still holds the "connected" of the first link, so the wait is for the last state.
  ASSERT_TRUE(events->wait_for_last_state("connected"));
  EXPECT_EQ(events->states(), (std::vector<std::string>{"finding", "allow", "connected", "off", "finding", "connected"}));
  EXPECT_EQ(secrets->sets(kStageKeyAccount), 1u) << "the same key is not stored again";
  EXPECT_EQ(secrets->get(kIdentityAccount), identity);
  follow_with(*service, false, {});

  // This Stage has another key than the pinned one. Waiting for the end of its second connection
  // makes sure that at least one attempt has failed completely and was followed by another. No
  // handshake completes, the state stays "finding", and the stored key is not replaced.
  FakeStage other({.static_secret = secret(2)});
  start(other);
  ASSERT_TRUE(other.wait_until([](const auto& seen) { return seen.size() >= 2 && seen[1].ended; }));
  for (const auto& seen : other.seen()) EXPECT_FALSE(seen.handshaken);
  EXPECT_EQ(json::to_text(status(*service)), R"({"state":"finding","name":""})");
  EXPECT_EQ(secrets->get(kStageKeyAccount), stage.public_key());
}

TEST_F(LinkService, AKeyThatCannotBeStoredIsTriedAgainAtTheNextHello) {
  // Failing to store the key does not keep the link from connecting; it only leaves the Stage
  // unpinned.
  secrets->fail_sets = true;
  FakeStage stage({.static_secret = secret(3)});
  start(stage);
  ASSERT_TRUE(events->wait_for_state("connected"));
  EXPECT_FALSE(secrets->get(kStageKeyAccount));
  secrets->fail_sets = false;
  stage.send(msg::Msg{msg::Hello{1, "stage", "1.0.0", "Test Stage", {}}});
  // The studio handles the hello some time after `send` returns. The predicate therefore ignores
  // what the Stage saw and looks into the store until the key is there.
  ASSERT_TRUE(stage.wait_until([this](const auto&) { return secrets->get(kStageKeyAccount).has_value(); }));
  EXPECT_EQ(secrets->get(kStageKeyAccount), stage.public_key());
}

TEST_F(LinkService, CuesAreNumberedPerLinkAndTheSinkSendsSignals) {
  // Without a version the Stage sends no hello, which holds the link in "allow": a connection
  // exists, but cues are still refused.
  FakeStage stage({.static_secret = secret(4), .hello_v = std::nullopt});
  start(stage);
  ASSERT_TRUE(events->wait_for_state("allow"));
  EXPECT_EQ(send_cue_seq(*service, "early", std::nullopt, msg::At::Now, "deck"),
            std::unexpected(std::string(kNotConnected)))
      << "no hello yet: the first number is used up";

  // The new script is set before the drop, so the reconnection already runs with it and gets a
  // hello. From here on the messages are on connection 1, the index used in the checks below.
  stage.set_script({.static_secret = secret(4)});
  stage.drop();
  ASSERT_TRUE(events->wait_for_state("connected"));
  // The number is 2 because the refused cue took 1, and the numbering runs on across connections
  // of the same link.
  EXPECT_EQ(send_cue_seq(*service, "strobe", std::nullopt, msg::At::Bar, "deck"), 2u);

  StageLinkSink sink(service);
  EXPECT_TRUE(sink.connected());
  // Cues from the sink draw from the same counter as `send_cue_seq`, so this one goes out as
  // number 3.
  sink.cue({.id = "haze", .src = "gift:5", .hold_ms = 1500, .quantize = stagerules::Quantize::Now});
  namespace ev = stagerules::event;
  const auto gift = [](std::uint64_t coins) { return stagerules::Event{ev::Gift{.gift = 5, .coins = coins}}; };
  // A gift is big from 500 coins: 499 gives a plain signal, 500 a big one plus a "big_gift"
  // message. 5,000,000,000 does not fit in 32 bits and is held to 4,294,967,295 rather than
  // wrapped. Hands and Section send nothing, and BattleLose gives a message without a signal.
  // Eight events thus make five signals and three Live messages.
  for (const auto& event : {gift(499), gift(500), gift(5'000'000'000), stagerules::Event{ev::Like{.count = 7}},
                            stagerules::Event{ev::Hands{}}, stagerules::Event{ev::Follow{}},
                            stagerules::Event{ev::Section{.name = "drop"}}, stagerules::Event{ev::BattleLose{}}})
    sink.signal(event);

  ASSERT_TRUE(wait_received<msg::Cue>(stage, 2, 1));
  EXPECT_EQ(received<msg::Cue>(stage, 1),
            (std::vector<msg::Cue>{{.id = "strobe", .hold_ms = std::nullopt, .at = msg::At::Bar, .section = std::nullopt, .seq = 2, .src = "deck"},
                                   {.id = "haze", .hold_ms = 1500, .at = msg::At::Now, .section = std::nullopt, .seq = 3, .src = "gift:5"}}));
  ASSERT_TRUE(wait_received<msg::Signal>(stage, 5, 1));
  auto signals = received<msg::Signal>(stage, 1);
  // The time differs from run to run, so it is checked against a lower bound and then zeroed,
  // which lets the signals be compared whole.
  for (auto& signal : signals) {
    EXPECT_GT(signal.t_ms, 1'600'000'000'000u);
    signal.t_ms = 0;
  }
  using msg::SignalKind;
  EXPECT_EQ(signals, (std::vector<msg::Signal>{{SignalKind::Gift, 499, false, 0},
                                               {SignalKind::Gift, 500, true, 0},
                                               {SignalKind::Gift, 4'294'967'295, true, 0},
                                               {SignalKind::Like, 7, false, 0},
                                               {SignalKind::Follow, 1, false, 0}}));
  ASSERT_TRUE(wait_received<msg::Msg::Live>(stage, 3, 1));
  EXPECT_EQ(received<msg::Msg::Live>(stage, 1),
            (std::vector<msg::Msg::Live>{{"big_gift"}, {"big_gift"}, {"battle_lose"}}));

  // Stopping and starting makes a new link, unlike the drop above, and with it a new counter. It
  // is the Stage's third connection, hence index 2.
  follow_with(*service, false, {});
  start(stage);
  ASSERT_TRUE(events->wait_for_last_state("connected"));
  EXPECT_EQ(send_cue_seq(*service, "strobe", std::nullopt, std::nullopt, std::nullopt), 1u)
      << "a new link counts from 1";
  ASSERT_TRUE(wait_received<msg::Cue>(stage, 1, 2));
  EXPECT_EQ(received<msg::Cue>(stage, 2)[0], (msg::Cue{.id = "strobe", .seq = 1}));
}

TEST_F(LinkService, TheSceneIsRememberedAndSentOncePerConnection) {
  // The name is cut to 80 code points: 79 a and one é. That is 81 bytes in UTF-8, so a cut by
  // bytes would split the é.
  const std::string long_name = std::string(79, 'a') + "\u00e9\u00e9" + std::string(19, 'b');  // 100 code points
  // No link exists yet. The scene is kept in the service, not in a link, and goes out once one is
  // connected.
  send_scene(*service, long_name);
  {
    std::lock_guard lock(service->scene->mutex);
    EXPECT_EQ(service->scene->name, std::string(79, 'a') + "\u00e9");
  }
  // With a show in the feed, a Stage's hello is answered with a Want; the test takes the feed away
  // again before the last connection.
  const std::shared_ptr<show::Channel> show_channel = std::make_shared<show::Channel>(0);
  show::set_feed(*show_feed, show::Sender(show_channel));

  test_support::TempDir dir;
  FakeStage stage({.static_secret = secret(5)});
  start(stage, dir.path() / "stage-link.json");
  ASSERT_TRUE(events->wait_for_state("connected"));
  ASSERT_TRUE(wait_received<msg::Msg::Want>(stage, 1));
  // A repeated hello brings another Want but not another scene. Waiting for the second Want proves
  // the hello was handled before the next scene is sent, so the exact list of scenes below would
  // show a repeat.
  stage.send(msg::Msg{msg::Hello{1, "stage", "1.0.0", "Test Stage", {}}});
  ASSERT_TRUE(wait_received<msg::Msg::Want>(stage, 2));
  send_scene(*service, "Studio B");
  ASSERT_TRUE(wait_received<msg::Msg::Scene>(stage, 2));
  show::set_feed(*show_feed, std::nullopt);

  EXPECT_EQ(received<msg::Msg::Scene>(stage),
            (std::vector<msg::Msg::Scene>{{std::string(79, 'a') + "\u00e9"}, {"Studio B"}}));
  EXPECT_EQ(received<msg::Msg::Want>(stage), (std::vector<msg::Msg::Want>{{true}, {true}}));
  EXPECT_EQ(events->states(), (std::vector<std::string>{"finding", "allow", "connected"})) << "a second hello changes no state";
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "stage-link.json")) << "a Stage on loopback is not remembered";

  // The link itself goes on and connects again. The scene is due once per connection, and the one
  // sent is the latest name, not the first.
  stage.drop();
  ASSERT_TRUE(wait_received<msg::Msg::Scene>(stage, 1, 1)) << "the next connection hears the scene again";
  EXPECT_EQ(received<msg::Msg::Scene>(stage, 1), (std::vector<msg::Msg::Scene>{{"Studio B"}}));
  EXPECT_TRUE(received<msg::Msg::Want>(stage, 1).empty()) << "no show runs any more";
}

using testing::sound_threads;

// Whether every thread of `ids` ended before the hang deadline. By thread, not
// by count: the next connection may start its own before a look sees none.
bool wait_sound_threads_end(const std::vector<std::string>& ids) {
  // The deadline bounds the wait, so a thread that never ends fails the test instead of hanging
  // it.
  const auto deadline = std::chrono::steady_clock::now() + test_support::kHangWait;
  const auto any_left = [&] {
    const auto running = testing::sound_thread_ids();
    return std::ranges::any_of(ids, [&](const std::string& id) { return std::ranges::find(running, id) != running.end(); });
  };
  while (any_left() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // Looks once more instead of reporting the timeout, so threads that end right at the deadline
  // still count as ended.
  return !any_left();
}

TEST_F(LinkService, TheStagesHelloStartsOneSoundStreamThatADisconnectEndsQuietlyAndAStopEndsAloud) {
  using show_link::media::MediaAsk;
  // The mixer's side gets the writer and the test keeps the reader, so the test sees the sound
  // just as the mixer's stage input would deliver it.
  auto [writer, reader] = mixer::ring::ring(4096);
  {
    std::lock_guard lock(mixer_seams->mutex);
    mixer_seams->stage = std::move(writer);
  }
  FakeStage stage({.static_secret = secret(6)});
  start(stage);
  ASSERT_TRUE(wait_received<MediaAsk>(stage, 1));
  const MediaAsk ask = received<MediaAsk>(stage).front();
  EXPECT_TRUE(ask.audio);
  EXPECT_FALSE(ask.video);
  stage.send(msg::Msg{msg::Hello{1, "stage", "1.0.0", "Test Stage", {}}});
  // The second ask also gives the repeated hello time to take effect before the threads are
  // counted.
  ASSERT_TRUE(wait_received<MediaAsk>(stage, 2)) << "asked again a second later";
  EXPECT_EQ(sound_threads(), 1u) << "a second hello starts no second stream";
  // Repeats carry the same key and port as the first ask, so a Stage that missed one can answer
  // any other.
  for (const MediaAsk& again : received<MediaAsk>(stage)) EXPECT_EQ(again, ask);

  // The Stage answers the ask: its sound reaches the mixer's stage input.
  const show_link::testing::SoundSender sound(ask.key, show_link::net::Address::loopback(ask.port));
  const std::vector<float> block = {0.1F, -0.1F, 0.2F, -0.2F};
  for (const auto& datagram : sound.message(1, 0, show_link::testing::audio_block(48000, 2, block))) sound.send(datagram);
  // If the sound never arrives, the loop ends after five seconds and the read below comes up
  // short, which fails the test. The samples are compared exactly, so any gain or rounding on the
  // way would show.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (reader.unread() < block.size() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  std::vector<float> heard(block.size());
  EXPECT_EQ(reader.read(heard), block.size());
  EXPECT_EQ(heard, block);
  mixer::seams::detach(*mixer_seams);

  // Taken before the drop, while the ids can only mean the old stream; afterwards the next
  // connection may already have its own thread running.
  const auto streaming = testing::sound_thread_ids();
  stage.drop();
  EXPECT_TRUE(wait_sound_threads_end(streaming)) << "the link went down";
  ASSERT_TRUE(wait_received<MediaAsk>(stage, 1, 1)) << "the next connection asks with a new key and port";
  const MediaAsk next = received<MediaAsk>(stage, 1).front();
  EXPECT_NE(next.key, ask.key);
  EXPECT_EQ(sound_threads(), 1u);
  // A quiet end means that connection 0 never got an ask with audio off, in contrast to the stop
  // further down.
  for (const MediaAsk& sent : received<MediaAsk>(stage, 0)) EXPECT_TRUE(sent.audio) << "a disconnect tells the Stage nothing";

  follow_with(*service, false, {});
  // Checked without waiting: the sound thread must have ended by the time `follow_with` returns.
  EXPECT_EQ(sound_threads(), 0u);
  ASSERT_TRUE(stage.wait_until([](const auto& seen) {
    const auto asks = received_in<MediaAsk>(seen, 1);
    return !asks.empty() && !asks.back().audio;
  })) << "a stop asks the Stage to stop sending";
  // The closing ask repeats the key and port of the running stream and changes nothing but
  // `audio`, so the Stage can tell which stream is meant.
  MediaAsk quiet = next;
  quiet.audio = false;
  EXPECT_EQ(received<MediaAsk>(stage, 1).back(), quiet);
}

}  // namespace
}  // namespace stagelink
