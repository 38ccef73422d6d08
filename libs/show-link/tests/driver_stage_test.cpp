// The client against the test Stage machine on loopback: hello first,
// pinning, keep-alives, the idle limit, ack timing, stopping and back-off.
#include <gtest/gtest.h>

#include <thread>

#include "driver_harness.hpp"
#include "show_link/crypto/x25519.hpp"
#include "show_link/testing/fake_stage.hpp"

namespace show_link::testing {
namespace {

// Looks only at which alternative the body holds, so a hello with any contents passes; the exact
// contents are compared separately where they matter.
bool is_hello(const msg::Msg& message) { return std::holds_alternative<msg::Hello>(message.body); }

// The next ack the Stage sent, passing over its other messages.
std::optional<msg::Ack> next_ack(EventLog& events) {
  // The messages passed over are taken out of the log as well, so a test that still needs them
  // must read them before asking for an ack.
  while (const auto message = events.next<driver::Message>())
    if (const auto* ack = std::get_if<msg::Ack>(&message->message.body)) return *ack;
  // Reached when the log has no further message to give. Callers assert on the result before they
  // read it.
  return std::nullopt;
}

// One client goes through two connections to the same Stage. The first has no pinned key and uses
// mode 1 (XX); the hello then pins the Stage's key, so after the drop the second uses mode 2 (IK).
TEST(LinkClient, ConnectsWithXXPinsOnHelloAndReconnectsWithIK) {
  LinkedClient linked({.static_secret = stage_secret(1)});
  // The names are bound by reference to the members of linked, so linked must live as long as they
  // are used.
  auto& [stage, targets, client, events] = linked;

  const auto first = events.next<driver::Connected>();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->fresh);
  EXPECT_EQ(first->remote, stage.public_key());
  const auto hello = events.next<driver::Message>();
  ASSERT_TRUE(hello);
  EXPECT_TRUE(is_hello(hello->message));
  // Read after the hello event has been taken. At Connected alone the pin may not be there yet,
  // since it is the hello that sets it.
  EXPECT_EQ(client.pinned(), stage.public_key());

  // The client's events say nothing about how far the Stage has read, so its own record is waited
  // for. The hello() test also makes messages[0] below valid to read.
  ASSERT_TRUE(stage.wait_until([](const auto& seen) { return seen.size() == 1 && seen[0].hello(); }));
  EXPECT_EQ(stage.seen()[0].mode, 1);
  EXPECT_EQ(std::get<msg::Hello>(stage.seen()[0].messages[0].body), kStudioHello);

  stage.drop();
  ASSERT_TRUE(events.next<driver::Disconnected>());
  const auto second = events.next<driver::Connected>();
  ASSERT_TRUE(second);
  // The key was pinned during the first connection, so this one is no longer a first contact.
  EXPECT_FALSE(second->fresh);
  ASSERT_TRUE(stage.wait_until([](const auto& seen) { return seen.size() == 2 && seen[1].hello(); }));
  EXPECT_EQ(stage.seen()[1].mode, 2);

  // A stop during a live connection must still give its Disconnected event. It is taken before the
  // join, and the pairing check comes when the client can add nothing more.
  client.stop();
  ASSERT_TRUE(events.next<driver::Disconnected>()) << "a stop while connected";
  client.join();
  events.expect_paired();
}

// The Stage holds secret 2 while the client is told to expect the public key of secret 3. The IK
// handshake therefore cannot complete, and the client must neither report a connection nor give up
// dialling.
TEST(LinkClient, AStageWithAnotherKeyThanThePinnedOneIsRefused) {
  LinkedClient linked({.static_secret = stage_secret(2)}, [](driver::ClientConfig& config) {
    config.pinned = crypto::x25519_public(stage_secret(3)).value();
  });
  auto& [stage, targets, client, events] = linked;
  ASSERT_TRUE(stage.wait_until([](const auto& seen) { return seen.size() >= 2 && seen[1].ended; }))
      << "tried again the next round";
  // Covers every attempt made so far, so a later round that got through would fail here too.
  for (const auto& seen : stage.seen()) EXPECT_FALSE(seen.handshaken);
  // A pinned client opens with IK; a mode of 1 here would mean it had gone back to accepting any
  // key.
  EXPECT_EQ(stage.seen()[0].mode, 2);
  client.stop();
  client.join();
  // The client has been joined, so nothing new can arrive and a short wait is enough to show that
  // no Connected was queued.
  EXPECT_FALSE(events.next<driver::Connected>(10ms));
}

TEST(LinkClient, TheHelloGoesFirstEvenWhenTheOwnerSendsAtConnected) {
  // Without a value for hello_v the Stage sends no hello of its own, which is what leaves the pin
  // empty at the end.
  LinkedClient linked({.static_secret = stage_secret(1), .hello_v = std::nullopt});
  auto& [stage, targets, client, events] = linked;
  ASSERT_TRUE(events.next<driver::Connected>());
  // Sent as soon as the owner learns of the connection, the earliest moment at which an owner's
  // message could get ahead of the client's hello.
  EXPECT_TRUE(client.send(msg::Msg{msg::Msg::Live{"big_gift"}}));
  ASSERT_TRUE(stage.wait_until([](const auto& seen) { return !seen.empty() && seen[0].messages.size() == 2; }));
  // Copies the record, so the checks below work on one fixed state while the Stage may go on
  // adding to its own.
  const auto seen = stage.seen()[0];
  EXPECT_TRUE(is_hello(seen.messages[0]));
  EXPECT_EQ(seen.messages[1], msg::Msg{msg::Msg::Live{"big_gift"}});
  EXPECT_FALSE(client.pinned()) << "the Stage said no hello";
  linked.finish();
}

TEST(LinkClient, SendingWithoutAConnectionIsRefused) {
  Targets targets;  // nothing to dial
  auto client = driver::Client::start(config_for(targets));
  // No connection has been made, so send answers false at once rather than keeping the message for
  // a later one.
  EXPECT_FALSE(client.send(msg::Msg{msg::Msg::Keyframe{}}));
  client.stop();
  // The refusal has to hold after the stop too, when the client may already be winding down.
  EXPECT_FALSE(client.send(msg::Msg{msg::Msg::Keyframe{}}));
  client.join();
}

// The client's own times (half a second for a keep-alive, two seconds of
// silence) are shortened here; they are its settings.
TEST(LinkClient, AKeepAliveGoesOutAfterItsTimeWithoutInput) {
  constexpr auto keep_alive = 250ms;
  LinkedClient linked({.static_secret = stage_secret(1)},
                      [&](driver::ClientConfig& config) { config.timings.keep_alive = keep_alive; });
  auto& [stage, targets, client, events] = linked;
  // Two keep-alives are needed because two gaps are measured: from the hello to the first, and
  // from the first to the second.
  ASSERT_TRUE(stage.wait_until([](const auto& seen) { return !seen.empty() && seen[0].keep_alives.size() >= 2; }));
  const auto seen = stage.seen()[0];
  const auto first_gap = seen.keep_alives[0] - seen.message_times[0];  // the hello was the last frame before
  // With 250 ms set, the first gap must lie from 200 ms up to 750 ms. The margin below absorbs
  // jitter in when the Stage notes a frame, the wider one above a busy machine.
  EXPECT_GE(first_gap, keep_alive - 50ms);
  EXPECT_LT(first_gap, keep_alive + 500ms);
  // The second gap counts from the previous keep-alive, which shows that a keep-alive restarts the
  // wait like any other frame.
  EXPECT_GE(seen.keep_alives[1] - seen.keep_alives[0], keep_alive - 50ms);
  // A keep-alive has an empty plaintext, so all that is left of the frame is the 16-byte
  // authentication tag.
  EXPECT_EQ(seen.frame_sizes.back(), 16u);
  linked.finish();
}

TEST(LinkClient, ASilentStageIsDisconnectedAfterTheIdleTime) {
  constexpr auto idle = 600ms;
  // The Stage's own keep-alives are turned off; they would count as input and keep the connection
  // from going idle.
  LinkedClient linked({.static_secret = stage_secret(1), .keep_alive_every = std::nullopt},
                      [&](driver::ClientConfig& config) { config.timings.idle = idle; });
  auto& [stage, targets, client, events] = linked;
  ASSERT_TRUE(events.next<driver::Connected>());
  // Must be read before the next event is taken, because last_taken then moves on to that one.
  const auto connected_at = events.last_taken();
  // Asking for one type of event passes over the others, so the Stage's hello in between does not
  // get in the way.
  ASSERT_TRUE(events.next<driver::Disconnected>());
  const auto silent_for = events.last_taken() - connected_at;
  // For 600 ms of idle time the measured silence may be 500 ms up to 2600 ms, since it is taken
  // from the events and not from the client's own timer.
  EXPECT_GE(silent_for, idle - 100ms);
  EXPECT_LT(silent_for, idle + 2000ms);
  linked.finish();
}

TEST(LinkClient, AcksCarryTheRoundTripOfTheirCue) {
  // The Stage waits 3 ms before it acks a cue, which gives the round trip a known lower bound.
  LinkedClient linked({.static_secret = stage_secret(1), .ack_cues_after = 3ms});
  auto& [stage, targets, client, events] = linked;
  ASSERT_TRUE(events.next<driver::Connected>());
  ASSERT_TRUE(client.send(msg::Msg{msg::Cue{.id = "strobe", .seq = 7}}));
  const auto answer = next_ack(events);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->seq, 7u);
  ASSERT_TRUE(answer->link_us);
  // The 3 ms delay is 3000 microseconds, so a smaller value could not include the whole trip. The
  // upper bound of 100 ms catches a wrong unit or a wrong starting time.
  EXPECT_GE(*answer->link_us, 3000u);
  EXPECT_LT(*answer->link_us, 100000u);

  // No cue with seq 99 was sent, so there is no sending time to measure from. The ack is still
  // passed on, with link_us left empty.
  stage.send(msg::Msg{msg::Ack{.seq = 99, .ok = true}});
  const auto unasked = next_ack(events);
  ASSERT_TRUE(unasked);
  EXPECT_EQ(unasked->seq, 99u);
  EXPECT_FALSE(unasked->link_us) << "an ack for a cue never sent";
  linked.finish();
}

TEST(LinkClient, TheStagesOtherMessagesArePassedOn) {
  // One message of each further kind. The order matters, because the events are compared with this
  // list one by one.
  const std::vector<msg::Msg> news = {
      msg::Msg{msg::Msg::Clock{4, 2, 128.0f, 1000}},
      msg::Msg{msg::Fire{msg::Fire::Key{"k1"}}},
      msg::Msg{msg::Status{msg::StageStatus{.playing = true, .bpm = 120}}},
      msg::Msg{msg::Catalog{}},
  };
  LinkedClient linked({.static_secret = stage_secret(1), .after_hello = news});
  auto& [stage, targets, client, events] = linked;
  ASSERT_TRUE(events.next<driver::Message>());  // the hello
  for (const auto& want : news) {
    const auto got = events.next<driver::Message>();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->message, want);
    EXPECT_EQ(got->remote, stage.public_key());
  }
  linked.finish();
}

TEST(LinkClient, AFullEventQueueHoldsTheClientBackAndLosesNothing) {
  std::vector<msg::Msg> flood;
  // Each message carries its own number, so a lost, repeated or reordered one shows up as a
  // mismatch at its place.
  for (int i = 0; i < 1500; ++i) flood.push_back(msg::Msg{msg::Msg::Live{std::to_string(i)}});
  LinkedClient linked({.static_secret = stage_secret(1), .after_hello = flood});
  auto& [stage, targets, client, events] = linked;
  // Nothing is taken until the queue is full; reading earlier would make room and the client might
  // never be held back. The deadline keeps a client that stalls from hanging the test.
  const auto until = Clock::now() + 10s;
  while (events.waiting() < driver::kEventQueue && Clock::now() < until) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(events.waiting(), driver::kEventQueue);

  ASSERT_TRUE(events.next<driver::Message>());  // the hello
  for (const auto& want : flood) {
    // Each event taken makes room for one that was held back, so the whole flood of 1500 must come
    // out although the queue could not hold it at once.
    const auto got = events.next<driver::Message>();
    ASSERT_TRUE(got);
    ASSERT_EQ(got->message, want);
  }
  linked.finish();
}

TEST(LinkClient, AStopDuringBackOffEndsTheDialThreadAtOnce) {
  Targets targets;  // empty: every round goes straight to back-off
  auto client = driver::Client::start(config_for(targets));
  EventLog events(client.take_events());
  // The first request for targets shows that the dial thread is running. As the list is empty,
  // that round fails at once and the back-off follows.
  const auto until = Clock::now() + 10s;
  while (targets.call_times().empty() && Clock::now() < until) std::this_thread::sleep_for(1ms);
  const auto stopping = Clock::now();
  client.stop();
  client.join();
  // With the default timings the first back-off lasts at least 250 ms, so ending within 50 ms
  // shows that the stop woke the thread instead of letting it sleep on.
  EXPECT_LT(Clock::now() - stopping, 50ms);
  // A second call would mean that another round had begun after the stop.
  EXPECT_EQ(targets.call_times().size(), 1u);
  EXPECT_FALSE(events.next<driver::Connected>(10ms));
}

// How long the Stage keeps each connection, and the range in which the back-off after it must
// fall; at_least belongs to the range, below does not.
struct BackOffCase {
  const char* name;
  std::chrono::milliseconds connection_lasts;
  std::chrono::milliseconds at_least;
  std::chrono::milliseconds below;
};

class BackOffAfterAConnection : public ::testing::TestWithParam<BackOffCase> {};

TEST_P(BackOffAfterAConnection, ResetsOnlyAfterAStableConnection) {
  // "Stable" is shortened to half a second; each connection is dropped by the Stage.
  LinkedClient linked({.static_secret = stage_secret(1), .drop_after = GetParam().connection_lasts},
                      [](driver::ClientConfig& config) { config.timings.stable = 500ms; });
  auto& [stage, targets, client, events] = linked;
  // The second connection's back-off: the first round has not failed yet either way.
  for (int round = 0; round < 2; ++round) ASSERT_TRUE(events.next<driver::Disconnected>());
  // Noted before the next Connected is taken, since that would overwrite the time.
  const auto disconnected_at = events.last_taken();
  ASSERT_TRUE(events.next<driver::Connected>());
  // The targets are asked for once a round: calls[0] and calls[1] belong to the two dropped
  // connections and calls[2] to the dial that ends the measured back-off. Waiting for the third
  // Connected ensures that calls[2] exists.
  const auto calls = targets.call_times();
  ASSERT_GE(calls.size(), 3u);
  const auto backoff = calls[2] - disconnected_at;
  EXPECT_GE(backoff, GetParam().at_least);
  EXPECT_LT(backoff, GetParam().below);
  linked.finish();
}

// A connection of 700 ms passes the 500 ms limit and resets the count, so the back-off is the
// first step of 250 to 312.5 ms. One of 100 ms does not; its second failure in a row gives 500 to
// 625 ms. The bounds leave a little room below and more above, and they do not overlap.
INSTANTIATE_TEST_SUITE_P(Stability, BackOffAfterAConnection,
                         ::testing::Values(BackOffCase{"stable", 700ms, 240ms, 480ms},
                                           BackOffCase{"short", 100ms, 490ms, 900ms}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace show_link::testing
