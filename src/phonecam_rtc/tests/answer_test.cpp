// The answer on the fake engine: what each failure leaves, the gathering
// wait and trickled candidates, and answers and closes of one lane
// interleaved at every await point.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "lane_harness.hpp"
#include "phone_decode/phone_shared.hpp"
#include "phonecam_rtc/sdp_text.hpp"

namespace phonecam_rtc {
namespace {

using namespace testing;
using testing::Step;
using Event = Heard::Event;

using Answering = LaneTest;

TEST_F(Answering, AFailureLeavesTheLaneRetiredWithTheAnswersGeneration) {
  struct Case {
    const char* name;
    std::optional<std::string> engine_error;
    std::optional<std::string> creation_error;
    testing::FakePeerScript script;
    std::string message;
    bool peer_stays;
  };
  const Case cases[] = {
      {"engine", "the GStreamer plugin \"nice\" is missing", {}, {.held = {}}, "the GStreamer plugin \"nice\" is missing", false},
      {"peer", {}, "the stack refused a TURN server", {.held = {}}, "the stack refused a TURN server", false},
      {"offer", {}, {}, {.held = {}, .remote_error = "bad offer"}, "bad offer", true},
      {"answer", {}, {}, {.held = {}, .answer_error = "no codec"}, "no codec", true},
      {"local", {}, {}, {.held = {}, .apply_error = "bad answer"}, "bad answer", true},
      {"no description", {}, {}, {.held = {}, .no_local_description = true}, "no local answer", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lane holds a peer and a picture before.
    h.fresh_engine();
    h.engine_error.reset();
    ASSERT_TRUE(h.answer(1));
    const auto previous = h.fake_in(1);
    auto surface = camcore::SharedSurface::create(64, 64);
    ASSERT_TRUE(surface);
    h.lanes->pictures->lane(1).store(camcore::SurfaceLease(std::move(*surface)), {64, 64});

    h.engine->script(c.script);
    h.engine->fail_creation(c.creation_error);
    h.engine_error = c.engine_error;
    h.heard.forget();
    const auto failed = h.run(phonecam_rtc_answer(h.stack(), h.heard.emitter(), "v=0\r\n", std::nullopt, 1));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), c.message);
    // The decoder the earlier answer started says it is ready from its own
    // thread, at any time: only the answer's lines count here.
    auto lines = h.heard.lines();
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("phone decoder: "); });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "phonecam answer failed: " + c.message);
    EXPECT_TRUE(previous->closed());
    EXPECT_FALSE(h.lanes->pictures->lane(1).last_frame());
    EXPECT_EQ(h.lanes->live[1], h.lanes->gen) << "the answer's own generation";
    EXPECT_EQ(lane_busy(*h.lanes, 1), c.peer_stays);
    if (c.peer_stays) {
      EXPECT_EQ(h.fake_in(1), h.engine->peers().back()) << "the new, wired peer";
    }
    EXPECT_TRUE(h.heard.events().empty()) << "no event reports a failure";
  }
  h.engine_error.reset();
}

// An offer past the stated size is refused before the lane is touched: the
// peer already on it stays, and no engine is asked for a new one.
TEST_F(Answering, AnOversizedOfferLeavesTheLaneAsItWas) {
  ASSERT_TRUE(h.answer(1));
  const auto previous = h.fake_in(1);
  const auto peers = h.engine->peers().size();
  const std::string offer = "v=0\r\n" + std::string(kMaxOfferBytes, 'a');
  const auto refused = h.run(phonecam_rtc_answer(h.stack(), h.heard.emitter(), offer, std::nullopt, 1));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "offer too large: 65541 bytes, at most 65536");
  EXPECT_FALSE(previous->closed());
  EXPECT_EQ(h.fake_in(1), previous);
  EXPECT_EQ(h.engine->peers().size(), peers);
}

TEST_F(Answering, AnAnswerWithoutCandidatesIsStillReturned) {
  const auto answered = h.run(phonecam_rtc_answer(h.stack(), h.heard.emitter(), "v=0\r\n", std::nullopt, 2));
  ASSERT_TRUE(answered) << answered.error();
  const auto gen = h.lanes->live[2].load();
  EXPECT_EQ(h.heard.lines(),
            (std::vector<std::string>{
                fmt::format("phonecam offer in gen={} lane=2 lan=true relay=false remote=none", gen),
                fmt::format("phonecam step gen={} peer made", gen), fmt::format("phonecam step gen={} remote set", gen),
                fmt::format("phonecam step gen={} answer made", gen), fmt::format("phonecam step gen={} local set", gen),
                fmt::format("phonecam step gen={} gather wait over", gen),
                fmt::format("phonecam answer out gen={} local_candidates=0 local=none", gen),
                "phonecam no route: the answer carries no candidate, the phone cannot connect"}));
  EXPECT_EQ(h.heard.events(),
            (std::vector<Event>{{"phonecam-rtc-state", R"({"state":"connecting","reason":null,"lane":2})"}}));
}

TEST_F(Answering, ALateGatheringReturnsWhatWasFoundAndTricklesTheRest) {
  testing::FakePeerScript script{.held = {Step::Gathering}};
  script.local_description = "v=0\r\na=candidate:1 1 udp 2 10.0.0.2 5000 typ host\r\n";
  h.fresh_engine(script);
  auto answered = h.start(imp::answer(h.stack(), "v=0\r\n", {}, h.heard.emitter(), 3, true));
  ASSERT_TRUE(h.drive_until([&] {
    return !h.engine->peers().empty() && h.engine->peers().back()->waiting() == std::vector{Step::Gathering};
  }));
  const auto handlers = h.engine->peers().back()->handlers();
  // Found before the wait is over: the phone gets it inside the answer.
  handlers.local_candidate(LocalCandidate{"candidate:1 1 udp 2 10.0.0.2 5000 typ host", "video0", 0});
  ASSERT_TRUE(h.drive_until([&] { return answered.wait_for(0s) == std::future_status::ready; }));
  const auto result = answered.get();
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->sdp, *script.local_description);
  EXPECT_EQ(h.heard.lines_with("phonecam answer out").back(),
            fmt::format("phonecam answer out gen={} local_candidates=1 local=host=1", result->gen));

  h.heard.forget();
  handlers.local_candidate(LocalCandidate{"candidate:2 1 udp 2 1.2.3.4 6000 typ srflx raddr 10.0.0.2 rport 5000", "video0", 1});
  handlers.local_candidate(LocalCandidate{"candidate:3 1 udp 2 1.2.3.4 6001", "audio1", 1});
  handlers.local_candidate(std::nullopt);
  EXPECT_EQ(h.heard.events(),
            (std::vector<Event>{
                {"phonecam-rtc-ice",
                 R"({"candidate":"candidate:2 1 udp 2 1.2.3.4 6000 typ srflx raddr 10.0.0.2 rport 5000","sdpMid":"","sdpMLineIndex":0,"lane":3})"},
                {"phonecam-rtc-ice", R"({"candidate":"candidate:3 1 udp 2 1.2.3.4 6001","sdpMid":"","sdpMLineIndex":0,"lane":3})"}}));
  EXPECT_EQ(h.heard.lines(), (std::vector<std::string>{fmt::format("phonecam local candidate gen={} typ=srflx", result->gen),
                                                        fmt::format("phonecam local candidate gen={} typ=?", result->gen)}));
  // Once the lane is retired its candidates go nowhere.
  h.run(phonecam_rtc_close(h.lanes, 3));
  h.heard.forget();
  handlers.local_candidate(LocalCandidate{"candidate:4 1 udp 2 1.2.3.4 6002 typ srflx", "video0", 0});
  EXPECT_TRUE(h.heard.events().empty());
}

// Two operations on lane 1, each paused by the fake at every await point and
// released in an order the schedule's bits choose, from a lane that holds a
// peer. Whatever the order, the slot ends with the live generation's peer or
// nothing, and every other peer was closed.
class Interleaved : public LaneTest {
 protected:
  static constexpr std::size_t kLane = 1;

  // Runs one schedule: answer A against answer B, or against a close started
  // after `close_after` releases; returns the order of releases it took.
  std::string run_schedule(unsigned bits, std::optional<int> close_after = std::nullopt) {
    const bool second_is_close = close_after.has_value();
    h.fresh_engine({.held = {Step::Close}});
    EXPECT_TRUE(h.answer(kLane, "v=0\r\no=first\r\n"));
    h.engine->script({.held = {Step::Offer, Step::Answer, Step::Apply, Step::Close}});
    auto a = h.start(imp::answer(h.stack(), "v=0\r\no=A\r\n", {}, h.heard.emitter(), kLane, true));
    std::future<std::expected<Answer, std::string>> b;
    std::future<void> closed;
    if (!second_is_close) b = h.start(imp::answer(h.stack(), "v=0\r\no=B\r\n", {}, h.heard.emitter(), kLane, true));
    h.settle();

    std::string order;
    int releases = 0;
    const auto ready = [](auto& f) { return f.valid() && f.wait_for(0s) == std::future_status::ready; };
    for (;;) {
      if (second_is_close && !closed.valid() && (releases >= *close_after || ready(a))) {
        order += "close ";
        closed = h.start(phonecam_rtc_close(h.lanes, kLane));
        h.settle();
      }
      if (ready(a) && (second_is_close ? ready(closed) : ready(b))) break;
      std::vector<std::pair<std::shared_ptr<testing::FakePeer>, Step>> waiting;
      for (const auto& peer : h.engine->peers())
        for (Step step : peer->waiting()) waiting.emplace_back(peer, step);
      if (waiting.empty()) {
        ADD_FAILURE() << "nothing waits but the operations have not ended";
        break;
      }
      const std::size_t pick = waiting.size() > 1 ? (bits & 1u) : 0;
      bits >>= 1;
      waiting[pick].first->release(waiting[pick].second);
      ++releases;
      order += fmt::format("{}{} ", pick, static_cast<int>(waiting[pick].second));
      h.settle();
    }

    const auto live = h.lanes->live[kLane].load();
    const auto held = h.fake_in(kLane);
    const auto gen_of = [&](std::future<std::expected<Answer, std::string>>& f) {
      auto result = f.get();
      return result ? result->gen : 0;
    };
    const imp::Gen gen_a = gen_of(a);
    const imp::Gen gen_b = second_is_close ? 0 : gen_of(b);
    if (held) {
      EXPECT_FALSE(held->closed()) << order;
      const std::string offer = held->offer();
      EXPECT_TRUE(offer.ends_with("o=A\r\n") || offer.ends_with("o=B\r\n")) << order;
      EXPECT_EQ(offer.ends_with("o=A\r\n") ? gen_a : gen_b, live) << order << "the slot's peer is the live one";
    } else {
      EXPECT_TRUE(second_is_close) << order << "two answers leave one of them in place";
    }
    for (const auto& peer : h.engine->peers()) {
      if (peer != held) {
        EXPECT_TRUE(peer->closed()) << order << peer->offer();
      }
    }
    release_all();
    h.run(close_all(h.lanes));
    return order;
  }
};

TEST_F(Interleaved, TwoAnswersOnOneLane) {
  std::set<std::string> orders;
  for (unsigned bits = 0; bits < 512; ++bits) orders.insert(run_schedule(bits));
  EXPECT_GT(orders.size(), 20u) << "the schedules reach many different orders";
}

TEST_F(Interleaved, AnAnswerAndACloseOnOneLane) {
  std::set<std::string> orders;
  for (int close_after = 0; close_after < 7; ++close_after)
    for (unsigned bits = 0; bits < 16; ++bits) orders.insert(run_schedule(bits, close_after));
  EXPECT_GT(orders.size(), 10u);
}

// Between taking its generation and storing its peer an answer runs without
// a pause, but not alone: another thread may answer or close the same lane
// meanwhile (making an engine takes time). The later generation keeps the lane.
TEST_F(Answering, AnAnswerOvertakenBeforeItsStoreLosesTheLane) {
  for (const bool overtaken_by_answer : {true, false}) {
    SCOPED_TRACE(overtaken_by_answer ? "answer" : "close");
    h.fresh_engine();
    std::promise<void> entered, go_on;
    auto entered_future = entered.get_future();
    auto go_on_future = go_on.get_future().share();
    bool first = true;
    Stack slow = h.stack();
    slow.engine = [&, made = slow.engine]() {
      if (std::exchange(first, false)) {
        entered.set_value();
        go_on_future.wait();
      }
      return made();
    };
    auto a = h.start(imp::answer(slow, "v=0\r\no=A\r\n", {}, h.heard.emitter(), 1, true));
    // A thread of its own runs answer A into its engine making, and holds it there.
    std::thread runner([&] {
      h.context.restart();
      h.context.run_one();
    });
    ASSERT_EQ(entered_future.wait_for(20s), std::future_status::ready);
    const imp::Gen gen_a = h.lanes->live[1];
    imp::Gen winner = 0;
    if (overtaken_by_answer) {
      const auto b = h.answer(1, "v=0\r\no=B\r\n");
      ASSERT_TRUE(b);
      winner = b->gen;
    } else {
      h.run(phonecam_rtc_close(h.lanes, 1));
      winner = h.lanes->live[1];
    }
    go_on.set_value();
    runner.join();
    ASSERT_TRUE(h.drive_until([&] { return a.wait_for(0s) == std::future_status::ready; }));
    EXPECT_EQ(a.get()->gen, gen_a);
    EXPECT_GT(winner, gen_a);
    EXPECT_EQ(h.lanes->live[1], winner);
    const auto peers = h.engine->peers();
    const auto peer_a = std::ranges::find_if(peers, [](auto& p) { return p->offer().ends_with("o=A\r\n"); });
    ASSERT_NE(peer_a, peers.end());
    EXPECT_TRUE((*peer_a)->closed()) << "the overtaken answer's peer is closed, not left in the slot";
    const auto held = h.fake_in(1);
    if (overtaken_by_answer) {
      ASSERT_TRUE(held);
      EXPECT_TRUE(held->offer().ends_with("o=B\r\n"));
      EXPECT_FALSE(held->closed());
    } else {
      EXPECT_FALSE(held) << "the close leaves the lane empty";
    }
  }
}

}  // namespace
}  // namespace phonecam_rtc
