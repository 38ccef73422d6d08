#pragma once
// The updater facility's slot. The shell only carries an updater: checking,
// downloading, verifying and installing belong to the plugin placed here.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

namespace shell {

struct UpdaterConfig {
  std::vector<std::string> endpoints;  // may hold the "{{target}}" placeholder
  std::string public_key;              // minisign public key, base64
};

struct UpdateOffer {
  std::string version;
};

class Updater {
 public:
  // Called once per received chunk with its length and the full size when known.
  using OnChunk = std::function<void(std::size_t chunk, std::optional<std::uint64_t> total)>;
  using OnDownloaded = std::function<void()>;

  virtual ~Updater() = default;
  // Nothing when no newer version is offered.
  virtual boost::asio::awaitable<std::expected<std::optional<UpdateOffer>, std::string>> check() = 0;
  // Downloads, verifies the signature against the public key and installs in place.
  virtual boost::asio::awaitable<std::expected<void, std::string>> download_and_install(
      const UpdateOffer& offer, OnChunk on_chunk, OnDownloaded on_downloaded) = 0;
};

// Prepares an updater from the configuration. `before_exit` is the hook the
// updater calls, from any thread, when it must end the program itself before
// installing.
using UpdaterFactory = std::function<std::expected<std::unique_ptr<Updater>, std::string>(
    const UpdaterConfig& config, std::function<void()> before_exit)>;

}  // namespace shell
