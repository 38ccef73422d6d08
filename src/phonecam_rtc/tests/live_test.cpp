// The engine against a real offerer, inside a network namespace of the test's
// own: connection, candidates and path, both tracks, the control channel, and
// the feedback the phone gets (NACK, PLI, transport-wide).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>

#include "offerer/offerer.hpp"
#include "offers.hpp"
#include "phonecam_rtc/answer_media.hpp"
#include "phonecam_rtc/pairs.hpp"
#include "phonecam_rtc/sdp_text.hpp"
#include "phonecam_rtc/webrtcbin_engine.hpp"
#include "private_network.hpp"
#include "shell/runtime.hpp"

namespace phonecam_rtc {

// Filled in by main before the tests run: empty when the private network was entered, otherwise
// the text the fixtures pass to GTEST_SKIP. It stands outside the unnamed namespace because the
// LiveLanes fixture reads it too.
std::optional<std::string> no_private_network;

namespace {

namespace asio = boost::asio;
using namespace std::chrono_literals;
using testing::Offerer;

// Starts the task on the runtime's executor and blocks the calling test thread until it ends. An
// exception thrown inside the task comes out of get(). After 30 s it throws instead, but the task
// is not cancelled and may go on using whatever it refers to.
template <typename T>
T run(shell::Runtime& runtime, asio::awaitable<T> task) {
  auto result = asio::co_spawn(runtime.executor(), std::move(task), asio::use_future);
  if (result.wait_for(30s) != std::future_status::ready) throw std::runtime_error("the task did not end");
  return result.get();
}

// Everything the handlers saw, for the test thread to wait on.
struct Seen {
  // One track with what came out of it. Seen's list and the read_track coroutine share it, so it
  // stays valid for the reader whichever lets go first. The track is set before the log is listed
  // and then stays the same, so tests read it without the lock; the packets keep growing and need
  // it.
  struct TrackLog {
    std::shared_ptr<Track> track;
    std::vector<RtpPacket> packets;
    // Set once next_packet gives nothing more, which is how the tests notice that a close reached
    // the track.
    bool ended = false;
  };

  // Guards the fields below, which handlers and track readers change while the test thread looks
  // at them.
  std::mutex mutex;
  std::condition_variable change;
  // In order of arrival; an empty entry marks the end of gathering.
  std::vector<std::optional<LocalCandidate>> local_candidates;
  std::vector<std::string> connection_states;
  std::vector<std::string> ice_states;
  std::vector<std::string> pairs;
  std::shared_ptr<DataChannel> control;
  std::vector<std::vector<std::uint8_t>> messages;
  std::vector<std::shared_ptr<TrackLog>> tracks;

  // Changes the record under the lock and wakes the waiting test. The mutex is not recursive, so
  // fn must not call update or wait itself.
  template <typename Fn>
  void update(Fn fn) {
    std::lock_guard lock(mutex);
    fn();
    change.notify_all();
  }
  // The condition runs with the mutex held: it may read the fields directly but must not lock
  // again. It is checked at the start, after an update and once more when the limit passes, and
  // that last answer is returned. A condition on something that update does not touch is therefore
  // noticed only at those moments.
  bool wait(const std::function<bool()>& condition, std::chrono::seconds limit = 20s) {
    std::unique_lock lock(mutex);
    return change.wait_for(lock, limit, condition);
  }
  // Takes no lock itself, so the caller must hold the mutex, as a wait condition does. Gives the
  // first track of that type, or null while none has been reported.
  std::shared_ptr<TrackLog> track(std::string_view mime) {
    for (const auto& log : tracks)
      if (log->track->mime_type() == mime) return log;
    return nullptr;
  }
  // Searches the whole history, not just the latest state: "connected" still counts after a later
  // state has been added.
  bool has(const std::vector<std::string>& states, std::initializer_list<std::string_view> any) {
    for (const auto& state : states)
      for (auto wanted : any)
        if (state == wanted) return true;
    return false;
  }
};

// Takes both pointers by value, because the coroutine outlives the handler that starts it. The
// lock is taken only after a packet has arrived, not across the co_await, so a silent track does
// not block the other handlers.
asio::awaitable<void> read_track(std::shared_ptr<Seen> seen, std::shared_ptr<Seen::TrackLog> log) {
  while (auto packet = co_await log->track->next_packet()) seen->update([&] { log->packets.push_back(std::move(*packet)); });
  seen->update([&] { log->ended = true; });
}

// Builds handlers that only write to `seen`. They share ownership of it, so a late call still
// finds it after the test has replaced its own pointer. The runtime is held by reference and must
// outlive the peer.
PeerHandlers recording(const std::shared_ptr<Seen>& seen, shell::Runtime& runtime) {
  PeerHandlers handlers;
  handlers.local_candidate = [seen](std::optional<LocalCandidate> c) {
    seen->update([&] { seen->local_candidates.push_back(std::move(c)); });
  };
  handlers.connection_state = [seen](std::string s) { seen->update([&] { seen->connection_states.push_back(s); }); };
  handlers.ice_state = [seen](std::string s) { seen->update([&] { seen->ice_states.push_back(s); }); };
  handlers.selected_pair = [seen](std::string s) { seen->update([&] { seen->pairs.push_back(s); }); };
  // The message callback is registered before the channel is published, so a test that sees
  // `control` can count on its messages being recorded.
  handlers.data_channel = [seen](std::shared_ptr<DataChannel> channel) {
    channel->on_message([seen](std::vector<std::uint8_t> m) { seen->update([&] { seen->messages.push_back(m); }); });
    seen->update([&] { seen->control = channel; });
  };
  // The log is listed before its reader starts, so a test can find the track even when no packet
  // has come yet.
  handlers.track = [seen, &runtime](std::shared_ptr<Track> track) {
    auto log = std::make_shared<Seen::TrackLog>();
    log->track = std::move(track);
    seen->update([&] { seen->tracks.push_back(log); });
    runtime.spawn(read_track(seen, log));
  };
  return handlers;
}

// Waits for gathering as the answer does: at most 1.5 s.
asio::awaitable<void> gathering_wait(Peer& peer) {
  using namespace asio::experimental::awaitable_operators;
  // Whichever ends first, gathering or the timer, ends the wait and cancels the other. The caller
  // goes on either way and is not told which it was.
  asio::steady_timer limit(co_await asio::this_coro::executor, 1500ms);
  co_await (peer.gathering_complete() || limit.async_wait(asio::use_awaitable));
}

// Gives a test one engine, one peer with recording handlers and, after connect(), one offerer.
// Members are destroyed in reverse order, so the peer and the engine go before the runtime they
// run on.
class Live : public ::testing::Test {
 protected:
  // A skip or a failed assertion leaves early with `peer` still null, which TearDown allows for.
  // The handlers are set before any offer, so no early candidate or state is missed.
  void SetUp() override {
    if (no_private_network) GTEST_SKIP() << *no_private_network;
    auto made = imp::api(runtime.executor(), runtime.blocking_executor(), {.local_addresses = {"127.0.0.1"}, .peer_ends = peer_ends.intake()});
    ASSERT_TRUE(made) << made.error();
    engine = *made;
    auto created = engine->create_peer({});
    ASSERT_TRUE(created) << created.error();
    peer = *created;
    peer->set_handlers(recording(seen, runtime));
  }

  // GoogleTest calls this even after SetUp skipped or failed, and some tests have already reset
  // the peer, hence the null check. Some have closed it already, so close() has to accept a second
  // call. The runtime stops last because the close runs on it.
  void TearDown() override {
    if (peer) run(runtime, peer->close());
    offerer.reset();
    runtime.stop();
  }

  // Offer, answer and trickle as the phone path does.
  void connect() {
    // The assertions here return from connect() only; the test itself goes on and fails at its
    // next wait. The order matters: the remote offer comes first, since the answer is made from
    // it, and the offerer's candidates are added after both descriptions are set.
    offerer = std::make_unique<Offerer>();
    ASSERT_TRUE(run(runtime, peer->set_remote_offer(offerer->create_offer())));
    const auto answer = run(runtime, peer->create_answer());
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_TRUE(run(runtime, peer->apply_answer(*answer)));
    run(runtime, gathering_wait(*peer));
    const auto local = peer->local_description();
    ASSERT_TRUE(local);
    // Only the offerer gets the tuned text; the peer has already applied its own untuned answer.
    offerer->set_answer(tune_answer(*local));
    ASSERT_TRUE(offerer->wait_gathered(20s));
    const auto candidates = offerer->candidates();
    ASSERT_FALSE(candidates.empty());
    // The candidates name their media section by line index alone, without a media id.
    for (const auto& c : candidates) {
      const auto added = run(runtime, peer->add_remote_candidate({c.candidate, std::nullopt, std::uint16_t(c.line_index)}));
      ASSERT_TRUE(added) << added.error();
    }
  }

  // Waits up to 20 s for that many packets. Null means the track was not reported at all; a track
  // that has delivered fewer packets by then is still returned. The pointer is assigned inside the
  // condition, so it is looked up afresh at each check.
  std::shared_ptr<Seen::TrackLog> flowing(std::string_view mime, std::size_t packets = 20) {
    std::shared_ptr<Seen::TrackLog> log;
    seen->wait([&] { return (log = seen->track(mime)) && log->packets.size() >= packets; });
    return log;
  }

  // Declared first, so that it outlives the peers and joins their pipelines' ends.
  PeerEnds peer_ends;
  shell::Runtime runtime{2, 2};
  std::shared_ptr<Engine> engine;
  std::shared_ptr<Peer> peer;
  // Shared with the handlers and readers, which may still hold it after a test has put a new one
  // here.
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  std::unique_ptr<Offerer> offerer;
};

TEST_F(Live, ConnectsReportsItsPathAndClosesCompletely) {
  connect();
  ASSERT_TRUE(seen->wait([&] { return seen->has(seen->connection_states, {"connected"}); }));
  ASSERT_TRUE(seen->wait([&] { return seen->has(seen->ice_states, {"connected", "completed"}); }));
  ASSERT_TRUE(seen->wait([&] { return !seen->pairs.empty(); }));
  {
    // The block ends before flowing() is called: that locks the same mutex and would deadlock on
    // this thread.
    std::lock_guard lock(seen->mutex);
    // Candidates first, then the one end of gathering.
    ASSERT_GE(seen->local_candidates.size(), 2u);
    EXPECT_TRUE(seen->local_candidates.front());
    const auto is_end = [](const std::optional<LocalCandidate>& c) { return !c; };
    const auto end = std::ranges::find_if(seen->local_candidates, is_end);
    ASSERT_NE(end, seen->local_candidates.end());
    EXPECT_EQ(std::ranges::count_if(seen->local_candidates, is_end), 1);
    for (auto c = seen->local_candidates.begin(); c != end; ++c) {
      EXPECT_TRUE((*c)->candidate.starts_with("candidate:")) << (*c)->candidate;
      EXPECT_EQ(candidate_type((*c)->candidate), "host");
      EXPECT_NE((*c)->candidate.find("127.0.0.1"), std::string::npos);
      EXPECT_EQ((*c)->mid, "video0") << "the first media id of the offer";
    }
    const std::regex end_form(R"((udp|tcp) (host|srflx|prflx|relay) [0-9a-f.:]+:[0-9]+( related [0-9a-f.:]+:[0-9]+)?)");
    // The latest report, as the selected pair can be reported more than once.
    const std::string& pair = seen->pairs.back();
    const auto split = pair.find(" <-> ");
    ASSERT_NE(split, std::string::npos) << pair;
    ASSERT_TRUE(pair.starts_with("(local) ")) << pair;
    ASSERT_EQ(pair.substr(split + 5, 9), "(remote) ") << pair;
    EXPECT_TRUE(std::regex_match(pair.substr(8, split - 8), end_form)) << pair;
    EXPECT_TRUE(std::regex_match(pair.substr(split + 14), end_form)) << pair;
    EXPECT_TRUE(pair.starts_with("(local) udp host 127.0.0.1:")) << pair;
  }
  // Both tracks must be running before the close, since the last check follows these two logs to
  // their end.
  const auto video = flowing("video/H264");
  const auto audio = flowing("audio/OPUS");
  const Stats stats = run(runtime, peer->stats());
  EXPECT_FALSE(stats.pairs.empty());
  EXPECT_NE(run(runtime, imp::pairs(*peer)), "none");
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
  // The readers are still appending, and a growing vector may move its packets while the loop
  // reads them.
  std::lock_guard lock(seen->mutex);
  for (const auto& log : {video, audio}) {
    for (std::size_t i = 1; i < log->packets.size(); ++i) {
      EXPECT_FALSE(log->packets[i].payload.empty());
      EXPECT_GE(log->packets[i].arrival, log->packets[i - 1].arrival);
    }
  }
  // A video frame ends with the marker; the timestamps run at 90 kHz.
  EXPECT_TRUE(std::ranges::any_of(video->packets, &RtpPacket::marker));
  // The cast keeps the difference right across the wrap: 0 after 65535 gives -65535, which is 1 in
  // 16 bits.
  EXPECT_EQ(std::uint16_t(video->packets[1].sequence - video->packets[0].sequence), 1);
}

TEST_F(Live, ControlChannelCarriesMessagesBothWays) {
  connect();
  ASSERT_TRUE(seen->wait([&] { return seen->control != nullptr; }));
  EXPECT_EQ(seen->control->label(), "ctl");
  ASSERT_TRUE(offerer->wait_channel_open(20s));
  // No handler records the opening of the channel. The condition is looked at again whenever
  // something else is recorded, and the packets of the running tracks see to that.
  ASSERT_TRUE(seen->wait([&] { return seen->control->ready_state() == ReadyState::Open; }, 20s));
  offerer->send_text(R"({"type":"second","t":"ABC123"})");
  // A zero byte and 0xFF, which is not valid UTF-8, show that a binary message arrives whole and
  // is not treated as text.
  offerer->send_binary({0x00, 0xFF, 0x7B});
  ASSERT_TRUE(seen->wait([&] { return seen->messages.size() >= 2; }));
  {
    std::lock_guard lock(seen->mutex);
    const std::string text = R"({"type":"second","t":"ABC123"})";
    EXPECT_EQ(seen->messages[0], std::vector<std::uint8_t>(text.begin(), text.end()));
    EXPECT_EQ(seen->messages[1], (std::vector<std::uint8_t>{0x00, 0xFF, 0x7B}));
  }
  const auto sent = run(runtime, seen->control->send_text(R"({"type":"focus","x":0.5,"y":0.25})"));
  ASSERT_TRUE(sent) << sent.error();
  EXPECT_TRUE(offerer->wait_for([&] { return !offerer->texts_received().empty(); }, 20s));
  EXPECT_EQ(offerer->texts_received(), std::vector<std::string>{R"({"type":"focus","x":0.5,"y":0.25})"});
}

TEST_F(Live, ADroppedPacketIsAskedForAgain) {
  connect();
  ASSERT_TRUE(flowing("video/H264"));
  offerer->drop_next_video_packet();
  ASSERT_TRUE(offerer->wait_for([&] { return offerer->dropped_sequence().has_value(); }, 20s));
  const std::uint16_t dropped = *offerer->dropped_sequence();
  // At least one request is enough, as a receiver may ask for the same sequence number more than
  // once.
  EXPECT_TRUE(offerer->wait_for([&] { return std::ranges::count(offerer->nacked_sequences(), dropped) > 0; }, 20s))
      << "NACKs seen: " << offerer->nacked_sequences().size();
}

TEST_F(Live, AWrittenPliBringsAKeyFrame) {
  connect();
  const auto video = flowing("video/H264");
  ASSERT_TRUE(video);
  const int before = offerer->key_frames();
  ASSERT_GE(before, 1);
  // The session limits how often it sends a request; one may be held back.
  bool key_frame = false;
  // Up to ten requests with 2 s of waiting after each, so about 20 s at most; the loop stops at
  // the first new key frame. A successful write_pli alone does not prove that the phone was asked.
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
  EXPECT_TRUE(offerer->wait_for([&] { return offerer->transport_feedback_count() > 0; }, 20s));
}

// The handlers hold only `seen`, so resetting the fixture's pointer lets go of the test's hold on
// the peer without calling close(). The logs still hold the tracks, and their ending is the sign
// that the engine closed the peer.
TEST_F(Live, APeerDroppedWithoutACloseIsClosedByTheEngine) {
  connect();
  const auto video = flowing("video/H264");
  const auto audio = flowing("audio/OPUS");
  ASSERT_TRUE(video && audio);
  peer.reset();
  EXPECT_TRUE(seen->wait([&] { return video->ended && audio->ended; }));
}

// Nothing connects here; only the creation of peers is tested. The good credentials contain '@',
// '/' and ':', which separate the parts of a URI, so they must be escaped wherever they are put
// into one. The refusal may say what is wrong but must repeat neither the user name nor the
// password.
TEST_F(Live, IceServersReachTheStackAndRefusalsKeepTheirSecrets) {
  const std::vector<IceServer> good = {{{"stun:stun.example.org:3478", "stun:second.example.org"}, "", ""},
                                       {{"turn:turn.example.org:3478?transport=udp", "turns:turn.example.org:5349"},
                                        "me@home", "p/w:d"}};
  EXPECT_TRUE(engine->create_peer(good));
  const std::vector<IceServer> bad = {{{"turn:turn.example.org:notaport"}, "me@home", "s3cret"}};
  const auto refused = engine->create_peer(bad);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().find("s3cret"), std::string::npos) << refused.error();
  EXPECT_EQ(refused.error().find("me@home"), std::string::npos) << refused.error();
}

// The threads a webrtcbin of ours runs for as long as it exists ("webrtcbin0:pc", ...).
std::size_t webrtcbin_threads() {
  std::size_t count = 0;
  // Linux lists one directory per thread of the process here, so peers left over from earlier
  // tests in the same run are counted too.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    // A thread may end between the listing and this open. The read then leaves the name empty and
    // the thread is not counted.
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    count += name.starts_with("webrtcbin");
  }
  return count;
}

TEST_F(Live, ClosedPeersLeaveNoPipelineBehind) {
  for (int round = 0; round < 2; ++round) {
    // The first round uses the peer from SetUp. The second needs a new record as well as a new
    // peer, or flowing() would find the first round's track with its packets already there.
    if (round > 0) {
      seen = std::make_shared<Seen>();
      peer = *engine->create_peer({});
      peer->set_handlers(recording(seen, runtime));
    }
    connect();
    ASSERT_TRUE(flowing("video/H264"));
    // Shows that the count does see a live peer's threads, so that the zero at the end means
    // something.
    EXPECT_GE(webrtcbin_threads(), 2u);
    run(runtime, peer->close());
    peer.reset();
    offerer.reset();
  }
  // A thread that ends does not notify `seen`, so the count may be read again only when the 20 s
  // are over; the result is still right, just later.
  EXPECT_TRUE(seen->wait([&] { return webrtcbin_threads() == 0; }, 20s)) << webrtcbin_threads() << " left";
}

// Keeps the order of the text, so the comparisons below check the order of the lines as well as
// their content.
std::vector<std::string> lines_with(std::string_view sdp, std::string_view prefix) {
  std::vector<std::string> out;
  for (auto line : sdp_lines(sdp))
    if (line.starts_with(prefix)) out.emplace_back(line);
  return out;
}

// The format line expected in the answer: (102, "42002a", 1) gives "a=fmtp:102
// level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42002a".
std::string row_format(int pt, const char* profile, int mode) {
  return "a=fmtp:" + std::to_string(pt) + " level-asymmetry-allowed=1;packetization-mode=" + std::to_string(mode) +
         ";profile-level-id=" + profile;
}

TEST_F(Live, TheAnswerCarriesOurMediaAndOnlyTheReturnedTextIsTuned) {
  using namespace testing_offers;
  // An offer and what the peer's own answer must hold for it: the video line before the audio
  // line, and the format lines in the order of their payload types there. The data section of the
  // first case is not compared.
  struct Case {
    const char* name;
    std::string offer;
    std::vector<std::string> m_lines;
    std::vector<std::string> formats;
  };
  const std::string rtp = " 9 UDP/TLS/RTP/SAVPF ";
  // The last byte of the profile is the H.264 level times ten: 42001f offers level 3.1 (0x1f is
  // 31) and is answered with 42002a, level 4.2 (0x2a is 42), while 64001f becomes 640032, level
  // 5.0. Payload types keep their offered numbers and order. VP8, rtx, the 4d001f profile and
  // 640c1f are left out of the answer.
  const std::vector<Case> cases = {
      {"chrome-like",
       offer({media_section("video", 0,
                            {{96, "VP8", ""}, {97, "rtx", "apt=96"}, {102, "H264", h264("42001f", 1)},
                             {127, "H264", h264("42001f", 0)}, {125, "H264", h264("42e01f", 1)},
                             {108, "H264", h264("42e01f", 0)}, {35, "H264", h264("4d001f", 1)},
                             {123, "H264", h264("64001f", 1)}, {124, "rtx", "apt=123"}},
                            4),
              opus_section(1, 4), data_section(2)}),
       {"m=video" + rtp + "102 127 125 108 123", "m=audio" + rtp + "111"},
       {row_format(102, "42002a", 1), row_format(127, "42002a", 0), row_format(125, "42e02a", 1),
        row_format(108, "42e02a", 0), row_format(123, "640032", 1), "a=fmtp:111 minptime=10;useinbandfec=1"}},
      {"safari-like",
       offer({media_section("video", 0,
                            {{96, "H264", h264("640c1f", 1)}, {97, "rtx", "apt=96"}, {98, "H264", h264("42e01f", 1)},
                             {99, "rtx", "apt=98"}},
                            4),
              opus_section(1, 4)}),
       {"m=video" + rtp + "98", "m=audio" + rtp + "111"},
       {row_format(98, "42e02a", 1), "a=fmtp:111 minptime=10;useinbandfec=1"}},
      {"vp8-and-rtx-beside-h264",
       offer({media_section("video", 0,
                            {{96, "VP8", ""}, {97, "rtx", "apt=96"}, {102, "H264", h264("42e01f", 1)},
                             {103, "rtx", "apt=102"}},
                            4)}),
       {"m=video" + rtp + "102"},
       {row_format(102, "42e02a", 1)}},
      {"audio-only", offer({opus_section(0, 4)}), {"m=audio" + rtp + "111"}, {"a=fmtp:111 minptime=10;useinbandfec=1"}},
  };
  // Each case gets a peer of its own on the shared engine, closed before its text is checked. No
  // handlers are needed, as only the description is read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto created = engine->create_peer({});
    ASSERT_TRUE(created);
    auto answering = *created;
    const auto set = run(runtime, answering->set_remote_offer(c.offer));
    ASSERT_TRUE(set) << set.error();
    const auto answer = run(runtime, answering->create_answer());
    ASSERT_TRUE(answer) << answer.error();
    const auto applied = run(runtime, answering->apply_answer(*answer));
    ASSERT_TRUE(applied) << applied.error();
    run(runtime, gathering_wait(*answering));
    const std::string local = answering->local_description().value_or("");
    run(runtime, answering->close());

    std::vector<std::string> m_lines = lines_with(local, "m=video");
    for (auto& audio : lines_with(local, "m=audio")) m_lines.push_back(audio);
    EXPECT_EQ(m_lines, c.m_lines);
    EXPECT_EQ(lines_with(local, "a=fmtp:"), c.formats);
    for (const auto& format : c.formats) {
      // The prefix "a=fmtp:" is 7 characters long. In "a=fmtp:102 level..." the space is at 10, so
      // 3 characters are taken: "102".
      const std::string pt = format.substr(7, format.find(' ') - 7);
      const bool video = pt != "111";
      const std::vector<std::string> feedback =
          video ? std::vector<std::string>{"goog-remb", "ccm fir", "nack", "nack pli", "transport-cc"}
                : std::vector<std::string>{"transport-cc"};
      std::vector<std::string> expected;
      for (const auto& f : feedback) expected.push_back("a=rtcp-fb:" + pt + " " + f);
      EXPECT_EQ(lines_with(local, "a=rtcp-fb:" + pt + " "), expected);
    }
    // One line for each audio or video section, with the id 4 that the offer gave it.
    EXPECT_EQ(lines_with(local, "a=extmap:"),
              std::vector<std::string>(c.m_lines.size(), "a=extmap:4 " + std::string(transport_cc_uri)));
    EXPECT_EQ(lines_with(local, "a=recvonly").size(), c.m_lines.size());
    EXPECT_TRUE(lines_with(local, "a=sendrecv").empty());
    EXPECT_TRUE(lines_with(local, "a=rtpmap:97").empty());
    EXPECT_TRUE(lines_with(local, "a=rtpmap:96 VP8").empty());

    // The phone gets the tuned text; the peer keeps its own description.
    const std::string tuned = tune_answer(local);
    // Tuning drops one feedback line, goog-remb, for each H.264 type. The first case has 5 types
    // with 5 lines each and 1 line for audio: 26 before, 21 after.
    const auto h264_types = std::ranges::count_if(c.formats, [](auto& f) { return !f.starts_with("a=fmtp:111 "); });
    EXPECT_EQ(lines_with(tuned, "a=rtcp-fb:").size(), lines_with(local, "a=rtcp-fb:").size() - h264_types);
    for (const auto& line : lines_with(tuned, "a=rtcp-fb:")) EXPECT_EQ(line.find("goog-remb"), std::string::npos);
    // Compares two truths: a video format must end with the bitrate, and the audio format must
    // not.
    for (const auto& line : lines_with(tuned, "a=fmtp:"))
      EXPECT_EQ(line.ends_with("x-google-max-bitrate=10000"), !line.starts_with("a=fmtp:111 ")) << line;
    // Read after the close, so the description has to outlast it.
    const auto again = answering->local_description().value_or("");
    EXPECT_TRUE(again.find("x-google") == std::string::npos);
  }
}

}  // namespace
}  // namespace phonecam_rtc

// A failure to enter the network is not a test failure: the reason is kept, and the tests of both
// fixtures are skipped with it.
int main(int argc, char** argv) {
  // Before any thread exists, so that every thread of the test is born inside.
  phonecam_rtc::no_private_network = phonecam_rtc::testing::enter_private_network();
  ::testing::InitGoogleTest(&argc, argv);
  // Returns nonzero if a test failed; skipped tests do not count as failures.
  return RUN_ALL_TESTS();
}
