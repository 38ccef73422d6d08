/*
 * Turns a phone's SDP offer into the answer for one lane and builds the peer behind it. The lane
 * is closed and given a new generation first; engine, peer, handlers, remote offer, answer and
 * local description then follow in a fixed order, and a failed step ends the attempt with its
 * error text. The generation ties log lines, handlers and trickled candidates to this one attempt.
 * A shared flag splits the local candidates: those found before it is set are left to the answer's
 * own text, later ones go out as events.
 */
#include "phonecam_rtc/answer.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>

#include "base/first_of.hpp"
#include "base/log.hpp"
#include "phonecam_rtc/ice_servers.hpp"
#include "phonecam_rtc/sdp_text.hpp"

namespace phonecam_rtc {
namespace {

namespace asio = boost::asio;

// Candidates gathered after this reach the phone as trickled events.
constexpr auto kGatherWait = std::chrono::milliseconds(1500);

// Every log line of one attempt carries its generation, so attempts that overlap in the log can be
// told apart.
void step(imp::Gen gen, std::string_view what) { base::log_info(fmt::format("phonecam step gen={} {}", gen, what)); }

// Sends each candidate gathered once the answer has been returned, while the lane is live for `gen`.
// Held by the peer, which the lanes hold: the lanes are held weakly.
std::function<void(std::optional<LocalCandidate>)> trickle(std::weak_ptr<Lanes> owner, Emitter emit,
                                                           std::shared_ptr<std::atomic<bool>> after_answer,
                                                           std::size_t lane, imp::Gen gen) {
  // The callback owns all it uses, because the peer keeps it long after `trickle` has returned.
  // Only the flag is shared with `answer`, which sets it later.
  return [owner = std::move(owner), emit = std::move(emit), after_answer = std::move(after_answer), lane,
          gen](std::optional<LocalCandidate> found) {
    // A candidate that comes while the flag is still false is dropped here, because `answer` reads
    // the local description after setting the flag and sends it from there.
    if (!found || found->candidate.empty() || !after_answer->load()) return;
    // Checked anew for each candidate: the lanes may be gone, or a newer offer may have taken the
    // lane, and a candidate of the old connection is of no use to the new one.
    if (const auto lanes = owner.lock(); !lanes || !imp::live(*lanes, lane, gen)) return;
    const std::string_view typ = candidate_type(found->candidate);
    base::log_info(fmt::format("phonecam local candidate gen={} typ={}", gen, typ.empty() ? "?" : typ));
    // The phone takes the candidate on the bundled transport: the first
    // section, whatever media line the stack reported.
    json::Object payload;
    payload.set("candidate", json::Value(json::String(found->candidate)));
    payload.set("sdpMid", json::Value(json::String("")));
    payload.set("sdpMLineIndex", json::Value(0));
    payload.set("lane", json::Value(lane));
    emit("phonecam-rtc-ice", json::Value(std::move(payload)));
  };
}

// Waits for the end of gathering or for 1500 ms, whichever comes first. The result is dropped
// because both ways lead on to the same step: the answer goes out with what has been found by
// then.
asio::awaitable<void> gathered_or_late(Peer& peer) {
  asio::steady_timer limit(co_await asio::this_coro::executor, kGatherWait);
  (void)co_await base::first_of(peer.gathering_complete(), limit.async_wait(asio::use_awaitable));
}

std::size_t candidate_lines(std::string_view sdp) {
  return std::ranges::count_if(sdp_lines(sdp), [](std::string_view line) { return line.starts_with("a=candidate:"); });
}

}  // namespace

namespace imp {

// The parameters are taken by value because the coroutine frame must own them across its
// suspensions.
asio::awaitable<std::expected<Answer, std::string>> answer(Stack stack, std::string offer, json::Array ice,
                                                           Emitter emit, std::size_t lane, bool lan) {
  // Refused before the lane is touched: shaping an answer to a huge offer
  // takes the signalling path for seconds.
  if (auto refused = offer_refusal(offer)) co_return std::unexpected(std::move(*refused));
  // `stack` lives in the coroutine frame and its lanes pointer is only copied below, so this
  // reference holds across every co_await.
  auto& lanes = *stack.lanes;
  // Awaited before a new generation is drawn: `close` is given the lane and no generation, so it
  // has to be through before the new peer is stored there.
  co_await close(stack.lanes, lane);
  const Gen gen = next_gen(lanes);
  // From here `live` holds for this attempt until another one writes its own number. `at` throws
  // on a lane out of range.
  lanes.live.at(lane) = gen;
  base::log_info(fmt::format("phonecam offer in gen={} lane={} lan={} relay={} remote={}", gen, lane, lan,
                             has_relay(ice), candidate_types(offer)));
  const std::vector<IceServer> servers = ice_servers(ice);

  auto engine = stack.engine();
  if (!engine) co_return std::unexpected(std::move(engine.error()));
  auto created = (*engine)->create_peer(servers);
  if (!created) co_return std::unexpected(std::move(created.error()));
  std::shared_ptr<Peer> peer = std::move(*created);

  // The handlers are collected first, completed with the candidate callback, and set in one go
  // before the remote offer, so that events of the negotiation find them in place.
  PeerHandlers handlers = wire(stack.lanes, emit, peer, lane, gen, stack.tasks, stack.mic);
  if (auto refused = store_peer(lanes, lane, gen, peer)) co_await refused->close();
  auto after_answer = std::make_shared<std::atomic<bool>>(false);
  handlers.local_candidate = trickle(stack.lanes, emit, after_answer, lane, gen);
  peer->set_handlers(std::move(handlers));
  step(gen, "peer made");

  if (auto set = co_await peer->set_remote_offer(std::move(offer)); !set) co_return std::unexpected(std::move(set.error()));
  step(gen, "remote set");
  auto made = co_await peer->create_answer();
  if (!made) co_return std::unexpected(std::move(made.error()));
  step(gen, "answer made");
  // Applying the answer as the local description is what starts the gathering, so the wait for
  // candidates can only come after it.
  if (auto applied = co_await peer->apply_answer(std::move(*made)); !applied)
    co_return std::unexpected(std::move(applied.error()));
  step(gen, "local set");
  co_await gathered_or_late(*peer);
  step(gen, "gather wait over");
  // Set before the description is read. A candidate found between the two steps may go out twice,
  // in the text and as an event; the other order would leave a gap in which it went out in
  // neither.
  after_answer->store(true);

  const auto local = peer->local_description();
  if (!local) co_return std::unexpected(std::string("no local answer"));
  std::string tuned = tune_answer(*local);
  // Counted on the tuned text, since that is what the phone receives. A count of zero is only
  // logged: the answer is still returned, and later candidates can follow as events.
  const std::size_t candidates = candidate_lines(tuned);
  base::log_info(fmt::format("phonecam answer out gen={} local_candidates={} local={}", gen, candidates,
                             candidate_types(tuned)));
  if (candidates == 0)
    base::log_info("phonecam no route: the answer carries no candidate, the phone cannot connect");
  state(lanes, emit, lane, gen, "connecting", std::nullopt);
  co_return Answer{std::move(tuned), gen};
}

}  // namespace imp

// A missing ICE list counts as an empty one. The `true` is the `lan` flag, which `answer` uses for
// its log line alone.
asio::awaitable<std::expected<json::Value, std::string>> phonecam_rtc_answer(Stack stack, Emitter emit,
                                                                            std::string offer,
                                                                            std::optional<json::Array> ice,
                                                                            std::optional<std::size_t> lane) {
  json::Array entries = ice ? std::move(*ice) : json::Array{};
  auto answered = co_await imp::answer(std::move(stack), std::move(offer), std::move(entries), std::move(emit),
                                       lane_of(lane), true);
  if (!answered) {
    // The stack's errors carry no further causes.
    base::log_info(fmt::format("phonecam answer failed: {}", answered.error()));
    co_return std::unexpected(std::move(answered.error()));
  }
  json::Object result;
  result.set("sdp", json::Value(json::String(answered->sdp)));
  result.set("gen", json::Value(answered->gen));
  co_return json::Value(std::move(result));
}

}  // namespace phonecam_rtc
