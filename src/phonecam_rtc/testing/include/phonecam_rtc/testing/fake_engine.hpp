#pragma once
// An engine without a network for the tests of what is built on the engine:
// the test sees every call and fires the stack's events itself.
#include <map>
#include <mutex>
#include <set>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>

#include "phonecam_rtc/engine.hpp"

namespace phonecam_rtc::testing {

class FakeDataChannel : public DataChannel {
 public:
  explicit FakeDataChannel(std::string label, ReadyState state = ReadyState::Open) : label_(std::move(label)), state_(state) {}
  std::string label() const override { return label_; }
  ReadyState ready_state() const override;
  void on_message(std::function<void(std::vector<std::uint8_t>)> handler) override;
  boost::asio::awaitable<Done> send_text(std::string text) override;

  void set_state(ReadyState state);
  // Sending fails with this text while set.
  void fail_sends(std::optional<std::string> error);
  // A message from the phone, handed to the handler on the calling thread.
  void receive(const std::vector<std::uint8_t>& message);
  std::vector<std::string> sent();

 private:
  const std::string label_;
  mutable std::mutex mutex_;
  ReadyState state_;
  std::optional<std::string> send_error_;
  std::function<void(std::vector<std::uint8_t>)> handler_;
  std::vector<std::string> sent_;
};

class FakeTrack : public Track {
 public:
  FakeTrack(boost::asio::any_io_executor executor, std::string mime_type, std::uint32_t ssrc);
  std::string mime_type() const override { return mime_type_; }
  std::uint32_t ssrc() const override { return ssrc_; }
  boost::asio::awaitable<std::optional<RtpPacket>> next_packet() override;
  boost::asio::awaitable<Done> write_pli() override;

  void push(RtpPacket packet);
  // Ends the packet stream, as a closed peer does.
  void end();
  int plis_written() const { return plis_; }

 private:
  const std::string mime_type_;
  const std::uint32_t ssrc_;
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code, RtpPacket)> packets_;
  std::atomic<int> plis_ = 0;
};

// The awaited steps of a peer; a held step waits until the test releases it.
enum class Step { Offer, Answer, Apply, Gathering, Candidate, Close };

// Every call a peer got, and what it answers. Failures hold the error text a
// step returns.
struct FakePeerScript {
  // Steps that wait for `FakePeer::release`; gathering waits by default.
  std::set<Step> held = {Step::Gathering};
  std::optional<std::string> remote_error;
  std::optional<std::string> answer_error;
  std::optional<std::string> apply_error;
  std::string answer = "v=0\r\n";
  std::optional<std::string> candidate_error;
  // What the local description reads once an answer was applied; the applied answer when none.
  std::optional<std::string> local_description;
  // The local description reads none even after an answer was applied.
  bool no_local_description = false;
  Stats stats;
};

class FakePeer : public Peer {
 public:
  explicit FakePeer(FakePeerScript script) : script_(std::move(script)) {}
  void set_handlers(PeerHandlers handlers) override;
  boost::asio::awaitable<Done> set_remote_offer(std::string sdp) override;
  boost::asio::awaitable<std::expected<std::string, std::string>> create_answer() override;
  boost::asio::awaitable<Done> apply_answer(std::string sdp) override;
  std::optional<std::string> local_description() override;
  boost::asio::awaitable<void> gathering_complete() override;
  boost::asio::awaitable<Done> add_remote_candidate(RemoteCandidate candidate) override;
  boost::asio::awaitable<Stats> stats() override;
  boost::asio::awaitable<void> close() override;

  // The handlers as installed, for the test to fire events through.
  PeerHandlers handlers();
  // Lets every call of `step`, waiting now or to come, go on.
  void release(Step step);
  // Lets `gathering_complete` return (it waits until then).
  void complete_gathering() { release(Step::Gathering); }
  // The held steps calls are waiting at now, one entry per waiting call.
  std::vector<Step> waiting();
  std::string offer();
  // The answer applied as the local description, if any.
  std::optional<std::string> applied_answer();
  bool closed();
  std::vector<RemoteCandidate> remote_candidates();
  // Tracks whose streams the close ends.
  void keep_track(std::shared_ptr<FakeTrack> track);

 private:
  struct Waiter;
  // Returns once `step` is not held.
  boost::asio::awaitable<void> pass(Step step);

  std::mutex mutex_;
  FakePeerScript script_;
  std::vector<std::shared_ptr<Waiter>> waiters_;
  PeerHandlers handlers_;
  std::string offer_;
  std::optional<std::string> applied_;
  bool closed_ = false;
  std::vector<RemoteCandidate> candidates_;
  std::vector<std::shared_ptr<FakeTrack>> tracks_;
};

class FakeEngine : public Engine {
 public:
  std::expected<std::shared_ptr<Peer>, std::string> create_peer(const std::vector<IceServer>& servers) override;

  // What the next peers answer; a set error makes creation fail.
  void script(FakePeerScript script);
  void fail_creation(std::optional<std::string> error);
  std::vector<std::shared_ptr<FakePeer>> peers();
  std::vector<std::vector<IceServer>> servers_given();

 private:
  std::mutex mutex_;
  FakePeerScript script_;
  std::optional<std::string> creation_error_;
  std::vector<std::shared_ptr<FakePeer>> peers_;
  std::vector<std::vector<IceServer>> servers_;
};

}  // namespace phonecam_rtc::testing
