#pragma once
// The engine on GStreamer's webrtcbin: one pipeline per peer.
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "phonecam/rtc/engine.hpp"

namespace phonecam::rtc {

struct EngineOptions {
  // The only local addresses the peers gather on; empty: every interface but
  // loopback. Tests pin 127.0.0.1, which is left out otherwise.
  std::vector<std::string> local_addresses;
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
