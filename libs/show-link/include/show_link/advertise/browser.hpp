#pragma once
// Stage discovery: browsing the local network for "_stagelink._tcp.local."
// on the interfaces `lan_interface` accepts, with a live table of the Stage
// machines resolved so far.
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mdns/engine.hpp"
#include "show_link/advertise/found.hpp"

namespace show_link::advertise {

inline constexpr std::string_view kServiceType = "_stagelink._tcp.local.";

// The resolved machines under their instances' full names. The collecting
// thread is the only writer.
struct FoundTable {
  std::mutex mutex;
  std::map<std::string, Found> entries;
};

class Browser {
 public:
  Browser(std::shared_ptr<mdns::Engine> daemon, mdns::EventChannel events, std::shared_ptr<FoundTable> table,
          std::thread collector);
  Browser(Browser&&) noexcept = default;
  Browser& operator=(Browser&&) = delete;
  // A browser dropped without `stop` stops the same way.
  ~Browser();

  // A copy of every machine in the table, in no defined order; never waits
  // on the network.
  std::vector<Found> found() const;
  // Stops browsing and shuts the daemon down, waiting at most 250 ms for it.
  void stop() &&;

 private:
  void stop_now();

  std::shared_ptr<mdns::Engine> daemon_;
  mdns::EventChannel events_;  // closed on stop, which ends the collector
  std::shared_ptr<FoundTable> table_;
  std::thread collector_;
};

// An mDNS daemon that uses only the interface addresses `lan_interface` accepts.
std::expected<std::shared_ptr<mdns::Engine>, std::string> daemon();

// Asks the daemon to shut down and waits up to 250 ms for its confirmation.
void stop_daemon(mdns::Engine& daemon);

// Starts a daemon, browses for Stage machines and collects them on the thread
// "stagelink-browse".
std::expected<Browser, std::string> browse();

}  // namespace show_link::advertise
