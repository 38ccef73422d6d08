/*
 * Carries the Peer interface over a PeerCore that it holds by shared pointer and takes ready-made
 * from its creator.
 */
#pragma once
#include <memory>

#include "peer_core.hpp"

namespace phonecam_rtc::gst {

class WebrtcbinPeer : public Peer {
 public:
  explicit WebrtcbinPeer(std::shared_ptr<PeerCore> core) : core_(std::move(core)) {}

  void set_handlers(PeerHandlers handlers) override;
  asio::awaitable<Done> set_remote_offer(std::string sdp) override;
  asio::awaitable<Done> answer() override;
  std::optional<std::string> local_description() override;
  asio::awaitable<void> gathering_complete() override;
  asio::awaitable<Done> add_remote_candidate(RemoteCandidate candidate) override;
  asio::awaitable<Stats> stats() override;
  asio::awaitable<void> close() override;

 private:
  // Shared ownership: the core lives on while another holder keeps a reference, even once this
  // object is gone.
  std::shared_ptr<PeerCore> core_;
};

}  // namespace phonecam_rtc::gst
