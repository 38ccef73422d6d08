#pragma once
#include <memory>

#include "peer_core.hpp"

namespace phonecam_rtc::gst {

class WebrtcbinPeer : public Peer {
 public:
  explicit WebrtcbinPeer(std::shared_ptr<PeerCore> core) : core_(std::move(core)) {}

  void set_handlers(PeerHandlers handlers) override;
  asio::awaitable<Done> set_remote_offer(std::string sdp) override;
  asio::awaitable<std::expected<std::string, std::string>> create_answer() override;
  asio::awaitable<Done> apply_answer(std::string sdp) override;
  std::optional<std::string> local_description() override;
  asio::awaitable<void> gathering_complete() override;
  asio::awaitable<Done> add_remote_candidate(RemoteCandidate candidate) override;
  asio::awaitable<Stats> stats() override;
  asio::awaitable<void> close() override;

 private:
  std::shared_ptr<PeerCore> core_;
};

}  // namespace phonecam_rtc::gst
