// The engine against a real offerer, inside a network namespace of the test's
// own: connection, candidates and path, both tracks, the control channel, and
// the feedback the phone gets (NACK, PLI, transport-wide).
#include <gtest/gtest.h>

#include <regex>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>

#include "offerer/offerer.hpp"
#include "phonecam_rtc/pairs.hpp"
#include "phonecam_rtc/sdp_text.hpp"
#include "phonecam_rtc/webrtcbin_engine.hpp"
#include "shell/runtime.hpp"

namespace phonecam_rtc {
namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testing::Offerer;

// Filled in by main before the tests run. A value is the reason why the namespace could not be
// entered, and SetUp then skips each test with it.
std::optional<std::string> no_private_network;

// Starts the task on the runtime and blocks the calling thread for its result, at most 30 s. An
// exception thrown in the task comes out of get(). Call it from the test thread, not from the
// runtime's own threads, which have to carry the task.
template <typename T>
T run(shell::Runtime& runtime, asio::awaitable<T> task) {
  auto result = asio::co_spawn(runtime.executor(), std::move(task), asio::use_future);
  if (result.wait_for(30s) != std::future_status::ready) throw std::runtime_error("the task did not end");
  return result.get();
}

// Everything the handlers saw, for the test thread to wait on.
struct Seen {
  // Shared between the task that reads the track and the test that waits on it; packets and ended
  // change under Seen's mutex.
  struct TrackLog {
    std::shared_ptr<Track> track;
    std::vector<RtpPacket> packets;
    bool ended = false;
  };

  // Guards all the fields below, which handlers fill from the runtime's threads while the test
  // thread reads.
  std::mutex mutex;
  std::condition_variable change;
  // An empty entry marks the end of gathering.
  std::vector<std::optional<LocalCandidate>> local_candidates;
  std::vector<std::string> connection_states;
  std::vector<std::string> ice_states;
  std::vector<std::string> pairs;
  std::shared_ptr<DataChannel> control;
  std::vector<std::vector<std::uint8_t>> messages;
  std::vector<std::shared_ptr<TrackLog>> tracks;

  // Changes the fields under the lock and wakes the waiting test. The mutex is not recursive, so
  // fn must not call update() or wait() itself.
  template <typename Fn>
  void update(Fn fn) {
    std::lock_guard lock(mutex);
    fn();
    change.notify_all();
  }
  // The condition runs with the mutex held, so it may read the fields directly but must not lock
  // again. The result is false if the condition still fails when the limit is up.
  bool wait(const std::function<bool()>& condition, std::chrono::seconds limit = 20s) {
    std::unique_lock lock(mutex);
    return change.wait_for(lock, limit, condition);
  }
  // Takes no lock of its own: call it with the mutex held, as the condition in flowing() does.
  // Null means no such track yet.
  std::shared_ptr<TrackLog> track(std::string_view mime) {
    for (const auto& log : tracks)
      if (log->track->mime_type() == mime) return log;
    return nullptr;
  }
  // True as soon as one recorded state equals one of the wanted ones, even if later states
  // followed it. Like track(), it relies on the caller's lock.
  bool has(const std::vector<std::string>& states, std::initializer_list<std::string_view> any) {
    for (const auto& state : states)
      for (auto wanted : any)
        if (state == wanted) return true;
    return false;
  }
};

// Both pointers come by value, so the log and the record stay alive in the coroutine across its
// waits. The loop ends when next_packet() yields nothing, and ended is set only then.
asio::awaitable<void> read_track(std::shared_ptr<Seen> seen, std::shared_ptr<Seen::TrackLog> log) {
  while (auto packet = co_await log->track->next_packet()) seen->update([&] { log->packets.push_back(std::move(*packet)); });
  seen->update([&] { log->ended = true; });
}

// The handlers share ownership of the record but hold the runtime by reference, so the runtime
// must outlive them.
PeerHandlers recording(const std::shared_ptr<Seen>& seen, shell::Runtime& runtime) {
  PeerHandlers handlers;
  handlers.local_candidate = [seen](std::optional<LocalCandidate> c) {
    seen->update([&] { seen->local_candidates.push_back(std::move(c)); });
  };
  handlers.connection_state = [seen](std::string s) { seen->update([&] { seen->connection_states.push_back(s); }); };
  handlers.ice_state = [seen](std::string s) { seen->update([&] { seen->ice_states.push_back(s); }); };
  handlers.selected_pair = [seen](std::string s) { seen->update([&] { seen->pairs.push_back(s); }); };
  handlers.data_channel = [seen](std::shared_ptr<DataChannel> channel) {
    // Set before the channel is put on record: a test that sees control set can send at once
    // without losing the message.
    channel->on_message([seen](std::vector<std::uint8_t> m) { seen->update([&] { seen->messages.push_back(m); }); });
    seen->update([&] { seen->control = channel; });
  };
  handlers.track = [seen, &runtime](std::shared_ptr<Track> track) {
    auto log = std::make_shared<Seen::TrackLog>();
    log->track = std::move(track);
    // Listed before the reader starts, so its packets go into a log the test can already find.
    seen->update([&] { seen->tracks.push_back(log); });
    runtime.spawn(read_track(seen, log));
  };
  return handlers;
}

// Waits for gathering as the answer does: at most 1.5 s.
asio::awaitable<void> gathering_wait(Peer& peer) {
  using namespace asio::experimental::awaitable_operators;
  asio::steady_timer limit(co_await asio::this_coro::executor, 1500ms);
  // Whichever ends first cancels the other. Slow gathering is therefore no error; the caller
  // simply goes on after the limit.
  co_await (peer.gathering_complete() || limit.async_wait(asio::use_awaitable));
}

// Gives each test a runtime, engine, peer and record of its own. SetUp gets the peer ready with
// recording handlers, and connect() makes the offerer and carries out the exchange, so a test
// calls it before it waits for anything.
class Live : public ::testing::Test {
 protected:
  void SetUp() override {
    // TearDown still runs after a skip, which is why it checks for a peer first.
    if (no_private_network) GTEST_SKIP() << *no_private_network;
    // Pinned to loopback, the address the path test looks for in the candidates and in the chosen
    // pair.
    auto made = imp::api(runtime.executor(), runtime.blocking_executor(), {.local_addresses = {"127.0.0.1"}});
    ASSERT_TRUE(made) << made.error();
    engine = *made;
    auto created = engine->create_peer({});
    ASSERT_TRUE(created) << created.error();
    peer = *created;
    // Set before any offer is applied, so the first candidates and states are recorded too.
    peer->set_handlers(recording(seen, runtime));
  }

  void TearDown() override {
    // The close is a task on the runtime, so it has to finish before the runtime is stopped.
    if (peer) run(runtime, peer->close());
    offerer.reset();
    runtime.stop();
  }

  // Offer, answer and trickle as the phone path does.
  void connect() {
    offerer = std::make_unique<Offerer>();
    ASSERT_TRUE(run(runtime, peer->set_remote_offer(offerer->create_offer())));
    ASSERT_TRUE(run(runtime, peer->answer()));
    // The local description is read only after this wait, so that gathering has had its time.
    run(runtime, gathering_wait(*peer));
    const auto local = peer->local_description();
    ASSERT_TRUE(local);
    offerer->set_answer(tune_answer(*local));
    // The list of candidates is read once below, so the offerer has to have finished gathering by
    // then.
    ASSERT_TRUE(offerer->wait_gathered(20s));
    const auto candidates = offerer->candidates();
    ASSERT_FALSE(candidates.empty());
    for (const auto& c : candidates) {
      // No media id is given, so the line index alone tells which media section the candidate
      // belongs to.
      const auto added = run(runtime, peer->add_remote_candidate({c.candidate, std::nullopt, std::uint16_t(c.line_index)}));
      ASSERT_TRUE(added) << added.error();
    }
  }

  // Waits until the track has delivered the given number of packets. After the time limit it
  // returns what there is: null without such a track, or a log that is still short.
  std::shared_ptr<Seen::TrackLog> flowing(std::string_view mime, std::size_t packets = 20) {
    std::shared_ptr<Seen::TrackLog> log;
    seen->wait([&] { return (log = seen->track(mime)) && log->packets.size() >= packets; });
    return log;
  }

  // Declared first and so destroyed last, after the engine, peer and offerer below it.
  shell::Runtime runtime{2, 2};
  std::shared_ptr<Engine> engine;
  std::shared_ptr<Peer> peer;
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  std::unique_ptr<Offerer> offerer;
};

TEST_F(Live, ConnectsReportsItsPathAndClosesCompletely) {
  connect();
  ASSERT_TRUE(seen->wait([&] { return seen->has(seen->connection_states, {"connected"}); }));
  ASSERT_TRUE(seen->wait([&] { return seen->has(seen->ice_states, {"connected", "completed"}); }));
  ASSERT_TRUE(seen->wait([&] { return !seen->pairs.empty(); }));
  {
    // Handlers may still be adding entries, so the record is read under the lock.
    std::lock_guard lock(seen->mutex);
    // Candidates first, then the one end of gathering.
    ASSERT_GE(seen->local_candidates.size(), 2u);
    EXPECT_TRUE(seen->local_candidates.front());
    const auto is_end = [](const std::optional<LocalCandidate>& c) { return !c; };
    const auto end = std::ranges::find_if(seen->local_candidates, is_end);
    ASSERT_NE(end, seen->local_candidates.end());
    // Counts over the whole list, so a second end mark anywhere fails the test.
    EXPECT_EQ(std::ranges::count_if(seen->local_candidates, is_end), 1);
    for (auto c = seen->local_candidates.begin(); c != end; ++c) {
      EXPECT_TRUE((*c)->candidate.starts_with("candidate:")) << (*c)->candidate;
      EXPECT_EQ(candidate_type((*c)->candidate), "host");
      EXPECT_NE((*c)->candidate.find("127.0.0.1"), std::string::npos);
      EXPECT_EQ((*c)->mid, "video0") << "webrtcbin names its media ids itself";
    }
    const std::regex end_form(R"((udp|tcp) (host|srflx|prflx|relay) [0-9a-f.:]+:[0-9]+( related [0-9a-f.:]+:[0-9]+)?)");
    const std::string& pair = seen->pairs.back();
    const auto split = pair.find(" <-> ");
    ASSERT_NE(split, std::string::npos) << pair;
    ASSERT_TRUE(pair.starts_with("(local) ")) << pair;
    ASSERT_EQ(pair.substr(split + 5, 9), "(remote) ") << pair;
    EXPECT_TRUE(std::regex_match(pair.substr(8, split - 8), end_form)) << pair;
    EXPECT_TRUE(std::regex_match(pair.substr(split + 14), end_form)) << pair;
    EXPECT_TRUE(pair.starts_with("(local) udp host 127.0.0.1:")) << pair;
  }
  // Both logs are fetched while media flows, so that the last check can watch them end.
  const auto video = flowing("video/H264");
  const auto audio = flowing("audio/OPUS");
  const Stats stats = run(runtime, peer->stats());
  EXPECT_FALSE(stats.pairs.empty());
  EXPECT_NE(run(runtime, imp::pairs(*peer)), "none");
  // TearDown closes the same peer again, so a second close has to be harmless.
  run(runtime, peer->close());
  EXPECT_TRUE(seen->wait([&] { return video->ended && audio->ended; }));
}

TEST_F(Live, BothTracksDeliverRtpWithTheirCodecAndSsrc) {
  connect();
  const auto video = flowing("video/H264");
  const auto audio = flowing("audio/OPUS");
  ASSERT_TRUE(video && audio);
  EXPECT_EQ(video->track->ssrc(), Offerer::video_ssrc);
  EXPECT_EQ(audio->track->ssrc(), Offerer::audio_ssrc);
  // Packets keep arriving during the checks, and a growing vector would invalidate the references
  // into it.
  std::lock_guard lock(seen->mutex);
  for (const auto& log : {video, audio}) {
    for (std::size_t i = 1; i < log->packets.size(); ++i) {
      EXPECT_FALSE(log->packets[i].payload.empty());
      // Equal times are allowed, since packets can arrive within one tick of the clock.
      EXPECT_GE(log->packets[i].arrival, log->packets[i - 1].arrival);
    }
  }
  // A video frame ends with the marker; the timestamps run at 90 kHz.
  EXPECT_TRUE(std::ranges::any_of(video->packets, &RtpPacket::marker));
  // The cast keeps the difference in 16 bits, so a step from 65535 to 0 also counts as 1.
  EXPECT_EQ(std::uint16_t(video->packets[1].sequence - video->packets[0].sequence), 1);
}

TEST_F(Live, ControlChannelCarriesMessagesBothWays) {
  connect();
  ASSERT_TRUE(seen->wait([&] { return seen->control != nullptr; }));
  EXPECT_EQ(seen->control->label(), "ctl");
  ASSERT_TRUE(offerer->wait_channel_open(20s));
  // Each side reports the channel open on its own, so both are waited for before anything is sent.
  ASSERT_TRUE(seen->wait([&] { return seen->control->ready_state() == ReadyState::Open; }, 20s));
  offerer->send_text(R"({"type":"second","t":"ABC123"})");
  // 0xFF cannot occur in UTF-8, so this message gets through unchanged only if it is carried as
  // plain bytes.
  offerer->send_binary({0x00, 0xFF, 0x7B});
  ASSERT_TRUE(seen->wait([&] { return seen->messages.size() >= 2; }));
  {
    std::lock_guard lock(seen->mutex);
    const std::string text = R"({"type":"second","t":"ABC123"})";
    // Text and binary both reach the handler as bytes, in the order they were sent.
    EXPECT_EQ(seen->messages[0], std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(seen->messages[1], (std::vector<std::uint8_t>{0x00, 0xFF, 0x7B}));
  }
  const auto sent = run(runtime, seen->control->send_text(R"({"type":"focus","x":0.5,"y":0.25})"));
  ASSERT_TRUE(sent) << sent.error();
  EXPECT_TRUE(offerer->wait_for([&] { return !offerer->texts_received().empty(); }, 20s));
  // Compares the whole list, so an extra or repeated text fails as well.
  EXPECT_EQ(offerer->texts_received(), std::vector<std::string>{R"({"type":"focus","x":0.5,"y":0.25})"});
}

TEST_F(Live, ADroppedPacketIsAskedForAgain) {
  connect();
  // The stream has to be running first, so that the missing packet leaves a gap between received
  // ones.
  ASSERT_TRUE(flowing("video/H264"));
  offerer->drop_next_video_packet();
  // The drop happens when the next video packet is sent, and only then is its number known.
  ASSERT_TRUE(offerer->wait_for([&] { return offerer->dropped_sequence().has_value(); }, 20s));
  const std::uint16_t dropped = *offerer->dropped_sequence();
  EXPECT_TRUE(offerer->wait_for([&] { return std::ranges::count(offerer->nacked_sequences(), dropped) > 0; }, 20s))
      << "NACKs seen: " << offerer->nacked_sequences().size();
}

TEST_F(Live, AWrittenPliBringsAKeyFrame) {
  connect();
  const auto video = flowing("video/H264");
  ASSERT_TRUE(video);
  // Taken before the first request, so that only key frames made afterwards count.
  const int before = offerer->key_frames();
  ASSERT_GE(before, 1);
  // The session limits how often it sends a request; one may be held back.
  bool key_frame = false;
  // Ten tries of up to 2 s each, which makes 20 s at most; the loop ends at the first new key
  // frame.
  for (int tries = 0; tries < 10 && !key_frame; ++tries) {
    const auto written = run(runtime, video->track->write_pli());
    ASSERT_TRUE(written) << written.error();
    key_frame = offerer->wait_for([&] { return offerer->key_frames() > before; }, 2s);
  }
  EXPECT_TRUE(key_frame);
  const auto senders = offerer->pli_senders();
  ASSERT_FALSE(senders.empty());
  EXPECT_NE(senders.front(), 0u) << "this stack sends its own SSRC as the PLI's sender";
}

TEST_F(Live, TheOffererGetsTransportWideFeedback) {
  connect();
  ASSERT_TRUE(flowing("video/H264"));
  // One report is enough; how many arrive is left open.
  EXPECT_TRUE(offerer->wait_for([&] { return offerer->transport_feedback_count() > 0; }, 20s));
}

}  // namespace
}  // namespace phonecam_rtc

int main(int argc, char** argv) {
  // Before any thread exists, so that every thread of the test is born inside.
  phonecam_rtc::no_private_network = phonecam_rtc::testing::enter_private_network();
  ::testing::InitGoogleTest(&argc, argv);
  // Runs after the namespace attempt whether it worked or not, so a machine that does not allow it
  // reports skipped tests instead of failures.
  return RUN_ALL_TESTS();
}
