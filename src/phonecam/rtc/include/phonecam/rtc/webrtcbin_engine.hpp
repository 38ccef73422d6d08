#pragma once
// The engine on GStreamer's webrtcbin: one pipeline per peer.
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "phonecam/rtc/engine.hpp"

namespace base {
class ThreadKeeper;
}  // namespace base

namespace phonecam::rtc {

struct EngineOptions {
  // The only local addresses the peers gather on; empty: every interface but
  // loopback. Tests pin 127.0.0.1, which is left out otherwise.
  std::vector<std::string> local_addresses;
  // Owns the threads that stop and release the peers' pipelines. A peer's last
  // reference may go on one of its pipeline's streaming threads, which stopping
  // the pipeline waits for, so a thread of its own does it; the owner (the
  // phone stack, which outlives the peers) joins those threads. Peers only
  // point at it: a peer that outlives it leaves its pipeline to the process's end.
  std::shared_ptr<base::ThreadKeeper> peer_ends;
};

namespace imp {
// A fresh engine whose peers run their handlers on `tasks` and their closes
// on `blocking`. Fails, naming it, when a GStreamer plugin the engine needs is
// missing.
std::expected<std::shared_ptr<Engine>, std::string> api(boost::asio::any_io_executor tasks,
                                                         boost::asio::any_io_executor blocking,
                                                         EngineOptions options = {});
}  // namespace imp

}  // namespace phonecam::rtc
