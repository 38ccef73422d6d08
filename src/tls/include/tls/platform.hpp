#pragma once
// LIVE Zovuzo as this machine sees it: whether it is installed and at which
// version, whether it runs, closing it, and the ports of its connections.
// Processes are found through /proc and signalled by process id, only the
// current user's: the kernel keeps only 15 bytes of a process's own name, so
// LIVE Zovuzo is known by the base name of its executable or of its argv[0].
// No call raises an error or keeps state; each runs on the calling thread.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tls/locations.hpp"
#include "tls/vocabulary.hpp"

namespace tls::platform {

inline constexpr std::string_view kProcessName = "TikTok LIVE Zovuzo";

class Probes {
 public:
  explicit Probes(Locations locations) : locations_(std::move(locations)) {}

  // The version text in "Contents/Info.plist" of the program folder, with the
  // folder as bundle path; nothing when that is not a readable XML property
  // list whose top-level dictionary holds "CFBundleShortVersionString" as a
  // string.
  std::optional<flow::Installed> install() const;
  bool running() const;
  // SIGTERM to each LIVE Zovuzo process.
  void close() const;
  // SIGKILL to each LIVE Zovuzo process and to every process of the user whose
  // executable lies inside the program folder (its helpers); never by a
  // command-line pattern, which would also hit programs that merely name the
  // folder.
  void force_close() const;
  // The remote ports of LIVE Zovuzo's established TCP connections as `lsof`
  // lists them; nothing when it does not run or `lsof` cannot be started.
  std::optional<std::vector<std::uint16_t>> established_ports() const;

 private:
  Locations locations_;
};

}  // namespace tls::platform
