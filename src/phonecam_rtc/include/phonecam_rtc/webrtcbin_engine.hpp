#pragma once
// The engine on GStreamer's webrtcbin: one pipeline per peer.
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "phonecam_rtc/engine.hpp"
#include "phonecam_rtc/peer_ends.hpp"

namespace phonecam_rtc {

struct EngineOptions {
  // The only local addresses the peers gather on; empty: every interface but
  // loopback. Tests pin 127.0.0.1, which is left out otherwise.
  std::vector<std::string> local_addresses;
  // Where the peers start the threads that stop and release their pipelines;
  // the intake's owner (the studio's phone stack, or a test) joins them. A peer
  // that ends after the owner has gone leaves its pipeline to the process's end.
  std::shared_ptr<PeerEnds::Intake> peer_ends;
};

namespace imp {
// A fresh engine whose peers run their handlers on `tasks` and their closes
// on `blocking`. Fails, naming it, when a GStreamer plugin the engine needs is
// missing.
std::expected<std::shared_ptr<Engine>, std::string> api(boost::asio::any_io_executor tasks,
                                                         boost::asio::any_io_executor blocking,
                                                         EngineOptions options = {});
}  // namespace imp

}  // namespace phonecam_rtc
