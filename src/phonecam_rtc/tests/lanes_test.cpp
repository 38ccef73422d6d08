// The lane table on the fake engine: generations, retiring and claiming a
// lane, the state and path events, the control channel and the commands.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include <fmt/format.h>

#include "camcore/surface.hpp"
#include "json/parse.hpp"
#include "lane_harness.hpp"
#include "phone_decode/nal.hpp"
#include "phone_decode/phone_shared.hpp"
#include "phone_decode/testing/pattern_stream.hpp"
#include "phonecam_rtc/sdp_text.hpp"

namespace phonecam_rtc {
namespace {

using namespace testing;
using testing::Step;
using Event = Heard::Event;

// Within this namespace the fixture's name hides the lane table's type, which is why the tests
// below spell that one phonecam_rtc::Lanes.
class Lanes : public LaneTest {
 protected:
  // The reason goes in as raw JSON, so a text needs its own quotes: "failed", 2 and R"("decoder
  // stopped")" give {"state":"failed","reason":"decoder stopped","lane":2}, while the default
  // gives a bare null. The key order matters, since events are compared as text.
  std::string state_event(std::string_view state, std::size_t lane, std::string_view reason = "null") {
    return fmt::format(R"({{"state":"{}","reason":{},"lane":{}}})", state, reason, lane);
  }
};

TEST(LaneNumbers, AbsentIsLaneZeroAndAboveThreeIsLaneThree) {
  // The last row is the largest size_t, which would show a lane number that wraps or is narrowed
  // before it is limited to 3.
  const std::pair<std::optional<std::size_t>, std::size_t> cases[] = {
      {std::nullopt, 0}, {0, 0}, {2, 2}, {3, 3}, {7, 3}, {9, 3}, {~std::size_t{0}, 3}};
  for (const auto& [given, lane] : cases) EXPECT_EQ(lane_of(given), lane) << given.value_or(99);
}

// Retiring the lane takes generation 1 and the new peer takes 2, even though the lane was empty.
// The bare harness is used because the fixture's SetUp retires every lane first, which would move
// the counter on.
TEST(GenerationsDeathTest, TheFirstAnswerInAFreshProcessGetsGenerationTwo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LaneHarness h;
        const auto answered = h.answer(1);
        std::_Exit(answered && answered->gen == 2 && h.lanes->live[1] == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Lanes, AnswersOnAnyLanesGetStrictlyIncreasingGenerations) {
  imp::Gen last = 0;
  // The order covers a first answer, an answer on a lane still occupied (3 twice running) and a
  // return to an earlier lane (0). One counter serves all the lanes, so the numbers rise across
  // them and not just within each.
  for (std::size_t lane : {0, 3, 3, 1, 2, 0}) {
    const auto answered = h.answer(lane);
    ASSERT_TRUE(answered) << answered.error();
    EXPECT_GT(answered->gen, last);
    EXPECT_EQ(answered->gen, h.lanes->live[lane]);
    EXPECT_EQ(answered->gen, h.lanes->gen) << "the retirement and the peer take one each";
    last = answered->gen;
  }
}

TEST_F(Lanes, TheCommandAnswersOnTheNormalisedLaneAndReturnsSdpAndGen) {
  testing::FakePeerScript script{.held = {}};
  script.answer = "v=0\r\na=rtcp-fb:96 goog-remb\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=candidate:1 1 udp 2 10.0.0.2 5000 typ host\r\n";
  h.fresh_engine(script);
  json::Array ice;
  ice.push_back(json::Value(json::String("not an entry")));
  // An absent lane becomes 0 and 7 becomes 3, and the generation, the busy flag and the event are
  // all looked up under the lane actually used.
  for (const auto& [lane, used] : std::vector<std::pair<std::optional<std::size_t>, std::size_t>>{{std::nullopt, 0}, {7, 3}}) {
    const auto answered = h.run(phonecam_rtc_answer(h.stack(), h.heard.emitter(), "v=0\r\n", ice, lane));
    ASSERT_TRUE(answered) << answered.error();
    const std::string text = json::to_text(*answered);
    // The expected SDP is the scripted answer passed through tune_answer(), so this checks that
    // the command applies the tuning, not what the tuning does.
    EXPECT_EQ(text, fmt::format(R"({{"sdp":{},"gen":{}}})",
                                json::to_text(json::Value(json::String(tune_answer(script.answer)))),
                                h.lanes->live[used].load()));
    EXPECT_TRUE(lane_busy(*h.lanes, used));
    EXPECT_EQ(h.heard.events().back(), (Event{"phonecam-rtc-state", state_event("connecting", used)}));
  }
  EXPECT_EQ(h.heard.lines_with("phonecam offer in").front(),
            fmt::format("phonecam offer in gen={} lane=0 lan=true relay=false remote=none", h.lanes->live[0].load()));
  // The single a=candidate line of the scripted answer, of type host, accounts for both
  // local_candidates=1 and local=host=1.
  EXPECT_EQ(h.heard.lines_with("phonecam answer out").front(),
            fmt::format("phonecam answer out gen={} local_candidates=1 local=host=1", h.lanes->live[0].load()));
  EXPECT_TRUE(h.heard.lines_with("phonecam no route").empty());
  // One empty server list for each of the two peers made: an entry that is not an object is left
  // out and does not fail the answer.
  EXPECT_EQ(h.engine->servers_given(), (std::vector<std::vector<IceServer>>{{}, {}})) << "the bad entry is dropped";
}

TEST_F(Lanes, IceServerEntriesReachThePeerAndRelayIsLogged) {
  auto entries = json::parse(R"([{"urls":"stun:s.example.org"},{"urls":["turn:t.example.org",5],"username":"u","credential":"c"}])");
  ASSERT_TRUE(entries);
  ASSERT_TRUE(h.run(phonecam_rtc_answer(h.stack(), h.heard.emitter(), "v=0\r\n", *entries->if_array(), 2)));
  // The second entry lists a string and the number 5 as its urls. Only the string survives, and
  // the entry itself is kept with its username and credential.
  EXPECT_EQ(h.engine->servers_given().back(),
            (std::vector<IceServer>{{{"stun:s.example.org"}, "", ""}, {{"turn:t.example.org"}, "u", "c"}}));
  EXPECT_NE(h.heard.lines_with("phonecam offer in").back().find(" relay=true "), std::string::npos);
}

TEST_F(Lanes, ClosingANeverUsedLaneStillRetiresIt) {
  auto channel = std::make_shared<testing::FakeDataChannel>("ctl");
  h.lanes->control.put(2, channel);
  auto surface = camcore::SharedSurface::create(1080, 1920);
  ASSERT_TRUE(surface);
  h.lanes->pictures->lane(2).store(camcore::SurfaceLease(std::move(*surface)), {1080, 1920});
  // Each close below takes one number from the shared counter, whichever lane it acts on: lane 2
  // gets before + 1, lane 3 before + 2 and lane 0 before + 3. The close also drops the control
  // channel and the last picture, although no peer was ever there.
  const imp::Gen before = h.lanes->gen;
  h.run(phonecam_rtc_close(h.lanes, 2));
  EXPECT_EQ(h.lanes->live[2], before + 1);
  EXPECT_FALSE(h.lanes->control.get(2));
  EXPECT_FALSE(h.lanes->pictures->lane(2).last_frame());
  EXPECT_FALSE(lane_busy(*h.lanes, 2));
  EXPECT_TRUE(h.heard.events().empty());
  // "lane" 9 acts on lane 3.
  h.run(phonecam_rtc_close(h.lanes, 9));
  EXPECT_EQ(h.lanes->live[3], before + 2);
  h.run(phonecam_rtc_close(h.lanes, std::nullopt));
  EXPECT_EQ(h.lanes->live[0], before + 3);
}

TEST_F(Lanes, AClosedPeerFallsSilent) {
  ASSERT_TRUE(h.answer(1));
  const auto peer = h.fake_in(1);
  ASSERT_TRUE(peer);
  // A copy of the handlers lets the test call them after the close, as a late callback from the
  // engine would. They must then find that their generation is no longer the live one and do
  // nothing.
  const auto handlers = peer->handlers();
  h.heard.forget();
  handlers.connection_state("connected");
  EXPECT_EQ(h.heard.events(), (std::vector<Event>{{"phonecam-rtc-state", state_event("connected", 1)}}));
  EXPECT_EQ(h.heard.lines_with("phonecam peer").size(), 1u);

  h.run(phonecam_rtc_close(h.lanes, 1));
  EXPECT_TRUE(peer->closed());
  EXPECT_FALSE(lane_busy(*h.lanes, 1));
  h.heard.forget();
  handlers.connection_state("closed");
  handlers.selected_pair("(local) udp host 10.0.0.2:5000 <-> (remote) udp host 10.0.0.3:6000");
  handlers.ice_state("closed");
  // A handler may leave work on the context, so it is run to rest before the silence is checked.
  h.settle();
  EXPECT_TRUE(h.heard.events().empty());
  EXPECT_TRUE(h.heard.lines().empty());
}

// The peer's handlers hold the lanes weakly: lanes whose owner lets go are
// freed with a peer still in them, and the peer's handlers then fall silent.
TEST_F(Lanes, LanesAreFreedWithAPeerInThemOnceTheirOwnerLetsGo) {
  ASSERT_TRUE(h.answer(1));
  const auto peer = h.fake_in(1);
  ASSERT_TRUE(peer);
  const auto handlers = peer->handlers();
  // The peer is still alive here, held by the test and by the fake engine. A strong reference to
  // the lanes in any of its handlers would therefore keep this from expiring; in real use it would
  // form a cycle, lanes to peer to handler to lanes.
  const std::weak_ptr<phonecam_rtc::Lanes> watched = h.lanes;
  // A new table takes the old one's place, since TearDown closes the lanes of whatever h.lanes
  // points to.
  h.lanes = std::make_shared<phonecam_rtc::Lanes>(std::make_shared<phone_decode::PhoneStores>(), h.decoders);
  EXPECT_TRUE(watched.expired()) << "something of the peer still holds the lanes";
  h.heard.forget();
  handlers.data_channel(std::make_shared<testing::FakeDataChannel>("ctl"));
  handlers.connection_state("connected");
  handlers.selected_pair("(local) udp host 10.0.0.2:5000 <-> (remote) udp host 10.0.0.3:6000");
  handlers.ice_state("failed");
  handlers.local_candidate(LocalCandidate{"candidate:1 1 udp 2 10.0.0.2 5000 typ host", "0", 0});
  h.settle();
  EXPECT_TRUE(h.heard.events().empty());
  EXPECT_TRUE(h.heard.lines().empty());
}

TEST_F(Lanes, AFailedDecoderKeepsItsGenerationFromReportingConnected) {
  const auto first = h.answer(2);
  ASSERT_TRUE(first);
  const auto handlers = h.fake_in(2)->handlers();
  // Marks this generation as one whose decoder has failed. Of the five states sent next, both
  // "connected" ones are swallowed and the other three pass with a null reason.
  h.lanes->dead[2] = first->gen;
  h.heard.forget();
  for (const char* state : {"connected", "disconnected", "failed", "connected", "closed"}) handlers.connection_state(state);
  EXPECT_EQ(h.heard.events(), (std::vector<Event>{{"phonecam-rtc-state", state_event("disconnected", 2)},
                                                 {"phonecam-rtc-state", state_event("failed", 2)},
                                                 {"phonecam-rtc-state", state_event("closed", 2)}}));
  // The decoder's own report carries its reason.
  imp::state(*h.lanes, h.heard.emitter(), 2, first->gen, "failed", "decoder stopped");
  EXPECT_EQ(h.heard.events().back(), (Event{"phonecam-rtc-state", state_event("failed", 2, R"("decoder stopped")")}));

  // The new answer has a higher generation, so the mark left in dead[2] no longer matches and
  // "connected" is reported again.
  ASSERT_TRUE(h.answer(2));
  h.heard.forget();
  h.fake_in(2)->handlers().connection_state("connected");
  EXPECT_EQ(h.heard.events(), (std::vector<Event>{{"phonecam-rtc-state", state_event("connected", 2)}}));
}

TEST_F(Lanes, ASecondAnswerClosesTheFirstPeerBeforeTheSecondExists) {
  h.fresh_engine({.held = {Step::Close}});
  ASSERT_TRUE(h.answer(3));
  const auto first = h.fake_in(3);
  const auto old_handlers = first->handlers();
  EXPECT_TRUE(lane_busy(*h.lanes, 3));
  // The new script applies to the next peer, while the first keeps its own and still holds its
  // close. The two waits can thus be released one after the other, with the state between them
  // checked.
  h.engine->script({.held = {Step::Offer}});
  auto second = h.start(imp::answer(h.stack(), "v=0\r\n", {}, h.heard.emitter(), 3, true));
  h.settle();
  // Inside the retirement: the first peer is taken out and closing, the second not made yet.
  EXPECT_EQ(first->waiting(), std::vector{Step::Close});
  EXPECT_EQ(h.engine->peers().size(), 1u);
  EXPECT_FALSE(lane_busy(*h.lanes, 3));
  h.heard.forget();
  // The first peer's close has not finished, yet its handlers are already silent: the lane's
  // generation is retired before the close is awaited, not after it.
  old_handlers.connection_state("connected");
  old_handlers.selected_pair("(local) udp host 10.0.0.2:5000 <-> (remote) udp host 10.0.0.3:6000");
  EXPECT_TRUE(h.heard.events().empty());

  first->release(Step::Close);
  h.settle();
  ASSERT_EQ(h.engine->peers().size(), 2u);
  EXPECT_EQ(h.engine->peers().back()->waiting(), std::vector{Step::Offer});
  EXPECT_TRUE(lane_busy(*h.lanes, 3)) << "the new peer is stored before its offer is applied";
  EXPECT_EQ(h.fake_in(3), h.engine->peers().back());
  h.engine->peers().back()->release(Step::Offer);
  ASSERT_TRUE(h.drive_until([&] { return second.wait_for(0s) == std::future_status::ready; }));
  EXPECT_TRUE(second.get());
  EXPECT_TRUE(lane_busy(*h.lanes, 3));
  old_handlers.connection_state("closed");
  // The one event comes from the second answer. The "closed" from the first peer must not show, or
  // it would read as the end of the new connection on the same lane.
  EXPECT_EQ(h.heard.events(), (std::vector<Event>{{"phonecam-rtc-state", state_event("connecting", 3)}}));
}

TEST_F(Lanes, RemoteCandidatesReachTheLanesPeer) {
  // Without a peer the candidate is refused before anything is logged, so the log lists only
  // candidates that had a peer to go to.
  const auto refused = h.run(phonecam_rtc_ice(h.lanes, "candidate:1 1 udp 2 10.0.0.3 6000 typ host", "0", 0, 2));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no phone peer");
  EXPECT_TRUE(h.heard.lines().empty());

  ASSERT_TRUE(h.answer(2));
  h.heard.forget();
  // The logged type is the word after "typ", here srflx. The next two candidates lack "typ"
  // altogether or end right after it, and both are logged as "?" but still handed to the peer.
  ASSERT_TRUE(h.run(phonecam_rtc_ice(h.lanes, "candidate:1 1 udp 2 10.0.0.3 6000 typ srflx raddr 0.0.0.0", "0", 0, 2)));
  ASSERT_TRUE(h.run(phonecam_rtc_ice(h.lanes, "candidate:2 1 udp 2 10.0.0.3 6001", std::nullopt, std::nullopt, 2)));
  ASSERT_TRUE(h.run(phonecam_rtc_ice(h.lanes, "candidate:3 1 udp 2 10.0.0.3 6002 typ", std::nullopt, 1, 2)));
  EXPECT_EQ(h.heard.lines(), (std::vector<std::string>{"phonecam remote candidate typ=srflx",
                                                        "phonecam remote candidate typ=?",
                                                        "phonecam remote candidate typ=?"}));
  const auto given = h.fake_in(2)->remote_candidates();
  ASSERT_EQ(given.size(), 3u);
  EXPECT_EQ(given[0].mid, "0");
  EXPECT_EQ(given[0].line_index, 0);
  EXPECT_EQ(given[1].candidate, "candidate:2 1 udp 2 10.0.0.3 6001");
  EXPECT_FALSE(given[1].mid);
  EXPECT_EQ(given[2].line_index, 1);

  // The stack's refusal is the command's failure.
  h.fresh_engine({.held = {}, .candidate_error = "bad candidate"});
  ASSERT_TRUE(h.answer(2));
  EXPECT_EQ(h.run(phonecam_rtc_ice(h.lanes, "candidate:1 1 udp 2 10.0.0.3 6000 typ host", std::nullopt, 0, 2)).error(),
            "bad candidate");
  // A refused candidate fails its own command only; the peer stays in its lane.
  EXPECT_TRUE(lane_busy(*h.lanes, 2));
}

TEST(PairPath, CandidateEndsAndPaths) {
  struct Case {
    std::string_view pair;
    std::optional<std::string_view> local, remote;
  };
  // Host and prflx ends lose their port at the last colon, so fe80::9:6000 becomes fe80::9 with
  // the address's own colons intact. Srflx and relay ends keep the whole text, related address
  // included. The rows after them lack the arrow, a side's marker, or a usable place.
  const Case cases[] = {
      {"(local) udp host 192.168.1.4:50000 <-> (remote) udp host 192.168.1.9:6000", "host 192.168.1.4",
       "host 192.168.1.9"},
      {"(local) udp host fe80::1:2:3:4:50000 <-> (remote) udp prflx fe80::9:6000", "host fe80::1:2:3:4",
       "prflx fe80::9"},
      {"(local) udp srflx 1.2.3.4:6000 related 10.0.0.2:6000 <-> (remote) udp relay 5.6.7.8:3478 related 9.9.9.9:1",
       "srflx 1.2.3.4:6000 related 10.0.0.2:6000", "relay 5.6.7.8:3478 related 9.9.9.9:1"},
      {"(local) udp host 192.168.1.4:50000 (remote) udp host 192.168.1.9:6000", std::nullopt, std::nullopt},
      {"udp host 192.168.1.4:50000 <-> (remote) udp host 192.168.1.9:6000", std::nullopt, std::nullopt},
      {"(local) udp host 192.168.1.4:50000 <-> udp host 192.168.1.9:6000", std::nullopt, std::nullopt},
      {"(local) udp host 192.168.1.4 <-> (remote) udp host 192.168.1.9:6000", "host 192", std::nullopt},
      {"(local) udp <-> (remote) udp host 192.168.1.9:6000", std::nullopt, std::nullopt},
      {"(local) udp host nocolon <-> (remote) udp host 192.168.1.9:6000", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair);
    const auto found = imp::path(c.pair);
    // A path needs both ends. Where either is nullopt no path is expected, and the loop goes on
    // without comparing the other end.
    ASSERT_EQ(found.has_value(), c.local.has_value() && c.remote.has_value());
    if (!found) continue;
    EXPECT_EQ(found->local.type + ' ' + found->local.place, *c.local);
    EXPECT_EQ(found->remote.type + ' ' + found->remote.place, *c.remote);
  }
  EXPECT_FALSE(imp::end("udp"));
  EXPECT_FALSE(imp::end("udp host"));
}

TEST_F(Lanes, ASelectedPairIsReportedWithItsPlacesAndLoggedWithItsTypes) {
  const auto answered = h.answer(1);
  ASSERT_TRUE(answered);
  const auto handlers = h.fake_in(1)->handlers();
  h.heard.forget();
  // Host to host counts as direct. The next pair has a srflx end and does not, and the last cannot
  // be parsed, so it gives neither an event nor a line.
  handlers.selected_pair("(local) udp host 192.168.1.4:50000 <-> (remote) udp host 192.168.1.9:6000");
  handlers.selected_pair("(local) udp srflx 1.2.3.4:6000 related 10.0.0.2:6000 <-> (remote) udp host 10.1.1.1:5");
  handlers.selected_pair("garbage");
  EXPECT_EQ(h.heard.events(),
            (std::vector<Event>{
                {"phonecam-rtc-path", fmt::format(R"({{"direct":true,"local":"host 192.168.1.4","remote":"host )"
                                                  R"(192.168.1.9","gen":{},"lane":1}})",
                                                  answered->gen)},
                {"phonecam-rtc-path",
                 fmt::format(R"({{"direct":false,"local":"srflx 1.2.3.4:6000 related 10.0.0.2:6000","remote":"host )"
                             R"(10.1.1.1","gen":{},"lane":1}})",
                             answered->gen)}}));
  // The log lines carry the candidate types alone; the addresses appear only in the events above.
  EXPECT_EQ(h.heard.lines(),
            (std::vector<std::string>{fmt::format("phonecam path gen={} direct=true local=host remote=host", answered->gen),
                                      fmt::format("phonecam path gen={} direct=false local=srflx remote=host", answered->gen)}));
}

TEST_F(Lanes, IceStatesAreLoggedAndAFailureListsThePairs) {
  testing::FakePeerScript script{.held = {}};
  // The pair refers to its candidates by id, and the log resolves them: a is host and b is srflx,
  // so the failed pair is written as host>srflx:failed.
  script.stats = {{{"a", "host"}, {"b", "srflx"}}, {{"a", "b", "failed"}}};
  h.fresh_engine(script);
  const auto answered = h.answer(0);
  ASSERT_TRUE(answered);
  const auto handlers = h.fake_in(0)->handlers();
  h.heard.forget();
  handlers.ice_state("checking");
  h.settle();
  handlers.ice_state("failed");
  // The pairs line follows the state line, and only for "failed"; settling lets any work the
  // handler started finish before the lines are compared.
  h.settle();
  EXPECT_EQ(h.heard.lines(), (std::vector<std::string>{fmt::format("phonecam ice gen={} state=checking", answered->gen),
                                                        fmt::format("phonecam ice gen={} state=failed", answered->gen),
                                                        fmt::format("phonecam pairs gen={} host>srflx:failed", answered->gen)}));
  EXPECT_TRUE(h.heard.events().empty()) << "ICE states are not events";
}

TEST_F(Lanes, OnlyTheChannelNamedCtlIsTheControlChannel) {
  ASSERT_TRUE(h.answer(1));
  const auto handlers = h.fake_in(1)->handlers();
  // The label must match exactly: a longer word, another case and a trailing blank are each turned
  // away.
  for (const char* label : {"control", "CTL", "ctl "}) {
    auto channel = std::make_shared<testing::FakeDataChannel>(label);
    handlers.data_channel(channel);
    EXPECT_FALSE(h.lanes->control.get(1)) << label;
  }
  auto control = std::make_shared<testing::FakeDataChannel>("ctl");
  handlers.data_channel(control);
  EXPECT_EQ(h.lanes->control.get(1), control);
  h.heard.forget();
  control->receive({'{', '}'});
  EXPECT_TRUE(h.heard.events().empty()) << "not a request";
  const std::string second = R"({"type":"second","facing":"user"})";
  control->receive({second.begin(), second.end()});
  // The lane in the event comes from the handler's own peer, not from the message, which names
  // none.
  EXPECT_EQ(h.heard.events(), (std::vector<Event>{{"phonecam-ctl", R"({"type":"second","lane":1,"facing":"user"})"}}));

  // A stale generation's channel is not stored.
  h.run(phonecam_rtc_close(h.lanes, 1));
  // The lane was closed, so this handler belongs to a retired generation. Storing its channel
  // would leave a control channel on a lane without a peer.
  handlers.data_channel(std::make_shared<testing::FakeDataChannel>("ctl"));
  EXPECT_FALSE(h.lanes->control.get(1));
}

TEST_F(Lanes, TrackReadersEndWithTheirPeer) {
  ASSERT_TRUE(h.answer(2));
  const auto peer = h.fake_in(2);
  auto track = std::make_shared<testing::FakeTrack>(h.context.get_executor(), "video/H264", 7);
  peer->keep_track(track);
  peer->handlers().track(track);
  track->push({});
  h.settle();
  // The test and the peer's kept list account for two references, so a third can only belong to a
  // reader.
  EXPECT_GT(track.use_count(), 2) << "a reader holds the track";
  h.run(phonecam_rtc_close(h.lanes, 2));
  // The close ends the track, but the reader sees that only when the context runs again and its
  // pending read comes back empty. After that the test's own reference is the last one.
  h.settle();
  EXPECT_EQ(track.use_count(), 1) << "the reader ended when the close ended the track";
}


// A decoder that stops reaches its lanes from its own thread, and holds them
// there while it reports; when their owner let go meanwhile, the lanes go on
// that thread, and their decoder threads are still joined by the decoders'
// owner, none from itself.
TEST_F(Lanes, LanesLetGoOnAStoppedDecodersThreadLeaveItsThreadToTheDecodersOwner) {
  // Shared with the peer's handlers, which the fake engine keeps past the test.
  struct Report {
    std::mutex mutex;
    std::condition_variable changed;
    bool reporting = false;
    bool let_go = false;
  };
  const auto report = std::make_shared<Report>();
  // These names refer into the shared object and serve the test body only. The emitter captures
  // the shared pointer itself, because the handlers may outlive this scope.
  auto& [mutex, changed, reporting, let_go] = *report;
  // Records each event, then parks the thread that reports "failed" until let_go is set. That
  // thread still holds the lanes meanwhile. Other events return at once, so the "connecting" sent
  // while the test thread runs the answer does not block it.
  const Emitter emit = [report, heard = h.heard.emitter()](std::string_view name, json::Value payload) {
    const bool failed = name == "phonecam-rtc-state" && json::to_text(payload).find("failed") != std::string::npos;
    heard(name, std::move(payload));
    if (!failed) return;
    std::unique_lock lock(report->mutex);
    report->reporting = true;
    report->changed.notify_all();
    report->changed.wait(lock, [&] { return report->let_go; });
  };
  ASSERT_TRUE(h.run(imp::answer(h.stack(), "v=0\r\n", {}, emit, 2, true)));
  const auto peer = h.fake_in(2);
  auto track = std::make_shared<testing::FakeTrack>(h.context.get_executor(), "video/H264", 7);
  peer->keep_track(track);
  peer->handlers().track(track);
  // One access unit whose sequence parameter set names no allowed one.
  const auto stream = phone_decode::testing::pattern_stream({.width = 64, .height = 64, .frames = 1});
  std::vector<std::vector<std::uint8_t>> nals{{0x67, 0x42, 0xC0, 0x1E, 0x00, 0x00, 0x03, 0x00, 0x01}};
  // Takes only the picture parameter set (type 8) and the IDR slice (type 5) from the good stream.
  // Its own sequence parameter set must stay out, or the decoder would have a usable one.
  for (const auto nal : phone_decode::split_nal(stream[0]))
    if (const auto type = phone_decode::nal_type(nal); type == 8 || type == 5) nals.emplace_back(nal.begin(), nal.end());
  // All packets share one timestamp and the last alone has the marker, which makes them one access
  // unit. With three NAL units the sequence numbers are 100, 101 and 102, and 102 is marked.
  for (std::uint16_t i = 0; i < nals.size(); ++i)
    track->push({.sequence = static_cast<std::uint16_t>(100 + i), .timestamp = 9000, .marker = i + 1u == nals.size(),
                 .payload = nals[i], .arrival = std::chrono::steady_clock::now()});
  h.settle();
  const std::weak_ptr<phonecam_rtc::Lanes> watched = h.lanes;
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return reporting; }));
    // The test gives up its reference while the decoder's thread waits inside the emitter with its
    // own, so the last one is dropped on that thread. Setting let_go before this line could let
    // the thread finish first and move the release to the test thread.
    h.lanes = std::make_shared<phonecam_rtc::Lanes>(std::make_shared<phone_decode::PhoneStores>(), h.decoders);
    let_go = true;
    changed.notify_all();
  }
  // The release happens on another thread some time after the wake-up, so it is waited for and not
  // checked once.
  ASSERT_TRUE(h.drive_until([&] { return watched.expired(); })) << "the decoder's report let the lanes go";
  // TearDown closes only the new lanes, which never held this peer, so the track is ended here to
  // let its reader finish.
  track->end();
  h.settle();
  // Joining from the test thread is the point: a thread cannot join itself, so the lanes freed on
  // the decoder's thread must have left it to the decoders. A count of zero shows that none
  // remains.
  h.decoders->join_retired();
  EXPECT_EQ(h.decoders->unjoined(), 0u);
}

}  // namespace
}  // namespace phonecam_rtc
