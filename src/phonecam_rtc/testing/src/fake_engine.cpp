/*
 * In-memory peers, tracks and data channels whose calls are recorded under a mutex and whose
 * results come from what the test has set. The steps of a peer that a test can hold go through
 * `pass`, which parks the caller while the step is in the script's held set; `release` takes the
 * step out and wakes it, and only then is the scripted outcome read. The engine copies its current
 * script into each peer it makes, so a script has to be set before the peer is created. Tracks
 * handed to a peer end with its close, which lets their readers finish.
 */
#include "phonecam_rtc/testing/fake_engine.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace phonecam_rtc::testing {

namespace asio = boost::asio;

namespace {
// Only the presence of a text decides: a set but empty error is still a failure.
Done failure_or_done(const std::optional<std::string>& error) {
  if (error) return std::unexpected(*error);
  return Done();
}
}  // namespace

ReadyState FakeDataChannel::ready_state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void FakeDataChannel::on_message(std::function<void(std::vector<std::uint8_t>)> handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

asio::awaitable<Done> FakeDataChannel::send_text(std::string text) {
  std::lock_guard lock(mutex_);
  // A failed send leaves no record, so `sent` lists just the texts that went through. The ready
  // state is not looked at here, so a caller that must refuse a channel that is not open has to
  // check it itself.
  if (!send_error_) sent_.push_back(std::move(text));
  co_return failure_or_done(send_error_);
}

void FakeDataChannel::set_state(ReadyState state) {
  std::lock_guard lock(mutex_);
  state_ = state;
}

void FakeDataChannel::fail_sends(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  send_error_ = std::move(error);
}

void FakeDataChannel::receive(const std::vector<std::uint8_t>& message) {
  // The handler is copied out and called without the lock, so it may call back into this channel;
  // the mutex is not recursive and would deadlock otherwise.
  std::function<void(std::vector<std::uint8_t>)> handler;
  {
    std::lock_guard lock(mutex_);
    handler = handler_;
  }
  if (handler) handler(message);
}

std::vector<std::string> FakeDataChannel::sent() {
  std::lock_guard lock(mutex_);
  return sent_;
}

FakeTrack::FakeTrack(asio::any_io_executor executor, std::string mime_type, std::uint32_t ssrc)
    : mime_type_(std::move(mime_type)), ssrc_(ssrc), packets_(std::move(executor), 4096) {}

asio::awaitable<std::optional<RtpPacket>> FakeTrack::next_packet() {
  // `as_tuple` delivers the error as a value instead of an exception, so a closed channel reads as
  // the end of the stream.
  auto [error, packet] = co_await packets_.async_receive(asio::as_tuple(asio::use_awaitable));
  if (error) co_return std::nullopt;
  co_return std::move(packet);
}

asio::awaitable<Done> FakeTrack::write_pli() {
  ++plis_;
  co_return Done();
}

// Never waits: the channel buffers 4096 packets, so with no reader the 4097th is dropped, as is a
// packet pushed after `end`.
void FakeTrack::push(RtpPacket packet) { (void)packets_.try_send(boost::system::error_code(), std::move(packet)); }

void FakeTrack::end() { packets_.close(); }

void FakePeer::set_handlers(PeerHandlers handlers) {
  std::lock_guard lock(mutex_);
  handlers_ = std::move(handlers);
}

struct FakePeer::Waiter {
  Step step;
  asio::steady_timer wake;
};

// Each turn uses a fresh timer on the caller's own executor. Neither a cancel nor an expiry lets
// the call through by itself; only the held set, looked up again on the next turn, does.
asio::awaitable<void> FakePeer::pass(Step step) {
  for (;;) {
    auto waiter = std::make_shared<Waiter>(step, asio::steady_timer(co_await asio::this_coro::executor));
    {
      std::lock_guard lock(mutex_);
      if (!script_.held.contains(step)) co_return;
      // Checked and registered under one lock, so a `release` on another thread either empties the
      // set before the check or finds this waiter in the list.
      waiters_.push_back(waiter);
    }
    // Woken by `release`; the short expiry covers a wake that came before the wait began.
    waiter->wake.expires_after(std::chrono::milliseconds(20));
    (void)co_await waiter->wake.async_wait(asio::as_tuple(asio::use_awaitable));
    std::lock_guard lock(mutex_);
    std::erase(waiters_, waiter);
  }
}

// The step leaves the held set for good, so later calls pass without waiting. A woken call still
// shows in `waiting` until its coroutine has resumed.
void FakePeer::release(Step step) {
  std::lock_guard lock(mutex_);
  script_.held.erase(step);
  // The cancel is posted to the timer's executor because a timer must not be touched from two
  // threads at once. The lambda shares ownership, so the waiter outlives its removal from the
  // list.
  for (const auto& waiter : waiters_)
    if (waiter->step == step) asio::post(waiter->wake.get_executor(), [waiter] { waiter->wake.cancel(); });
}

std::vector<Step> FakePeer::waiting() {
  std::lock_guard lock(mutex_);
  std::vector<Step> steps;
  for (const auto& waiter : waiters_) steps.push_back(waiter->step);
  return steps;
}

asio::awaitable<Done> FakePeer::set_remote_offer(std::string sdp) {
  {
    std::lock_guard lock(mutex_);
    // Stored before the hold, so a test can tell peers apart by their offer while the step still
    // waits, and also after it fails.
    offer_ = std::move(sdp);
  }
  co_await pass(Step::Offer);
  std::lock_guard lock(mutex_);
  co_return failure_or_done(script_.remote_error);
}

asio::awaitable<std::expected<std::string, std::string>> FakePeer::create_answer() {
  co_await pass(Step::Answer);
  std::lock_guard lock(mutex_);
  if (script_.answer_error) co_return std::unexpected(*script_.answer_error);
  co_return script_.answer;
}

asio::awaitable<Done> FakePeer::apply_answer(std::string sdp) {
  co_await pass(Step::Apply);
  std::lock_guard lock(mutex_);
  // Set only once the step is released and succeeds; until then `local_description` reads none.
  if (!script_.apply_error) applied_ = std::move(sdp);
  co_return failure_or_done(script_.apply_error);
}

std::optional<std::string> FakePeer::local_description() {
  std::lock_guard lock(mutex_);
  if (!applied_ || script_.no_local_description) return std::nullopt;
  return script_.local_description ? script_.local_description : applied_;
}

asio::awaitable<void> FakePeer::gathering_complete() { co_await pass(Step::Gathering); }

asio::awaitable<Done> FakePeer::add_remote_candidate(RemoteCandidate candidate) {
  co_await pass(Step::Candidate);
  std::lock_guard lock(mutex_);
  if (!script_.candidate_error) candidates_.push_back(std::move(candidate));
  co_return failure_or_done(script_.candidate_error);
}

asio::awaitable<Stats> FakePeer::stats() {
  std::lock_guard lock(mutex_);
  co_return script_.stats;
}

asio::awaitable<void> FakePeer::close() {
  std::vector<std::shared_ptr<FakeTrack>> tracks;
  {
    std::lock_guard lock(mutex_);
    // The peer counts as closed from here, even while the close step is held. Swapping the tracks
    // out means a second close finds none of them, and their streams end only after the release.
    closed_ = true;
    tracks.swap(tracks_);
  }
  co_await pass(Step::Close);
  for (const auto& track : tracks) track->end();
}

PeerHandlers FakePeer::handlers() {
  std::lock_guard lock(mutex_);
  return handlers_;
}

std::string FakePeer::offer() {
  std::lock_guard lock(mutex_);
  return offer_;
}

std::optional<std::string> FakePeer::applied_answer() {
  std::lock_guard lock(mutex_);
  return applied_;
}

bool FakePeer::closed() {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::vector<RemoteCandidate> FakePeer::remote_candidates() {
  std::lock_guard lock(mutex_);
  return candidates_;
}

void FakePeer::keep_track(std::shared_ptr<FakeTrack> track) {
  std::lock_guard lock(mutex_);
  tracks_.push_back(std::move(track));
}

std::expected<std::shared_ptr<Peer>, std::string> FakeEngine::create_peer(const std::vector<IceServer>& servers) {
  std::lock_guard lock(mutex_);
  // Recorded before the error check, so a refused creation still shows in `servers_given` but adds
  // nothing to `peers`.
  servers_.push_back(servers);
  if (creation_error_) return std::unexpected(*creation_error_);
  auto peer = std::make_shared<FakePeer>(script_);
  peers_.push_back(peer);
  return peer;
}

void FakeEngine::script(FakePeerScript script) {
  std::lock_guard lock(mutex_);
  script_ = std::move(script);
}

void FakeEngine::fail_creation(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  creation_error_ = std::move(error);
}

std::vector<std::shared_ptr<FakePeer>> FakeEngine::peers() {
  std::lock_guard lock(mutex_);
  return peers_;
}

std::vector<std::vector<IceServer>> FakeEngine::servers_given() {
  std::lock_guard lock(mutex_);
  return servers_;
}

}  // namespace phonecam_rtc::testing
