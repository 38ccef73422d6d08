#pragma once
// A set-up host for tests: LIVE Zovuzo's state comes from the functions the
// test gives; every other operation gives a fixed, harmless answer.
#include <functional>

#include "tls/host.hpp"

namespace tls::testing {

class AnsweringHost : public flow::Host {
 public:
  using Ports = std::optional<std::vector<std::uint16_t>>;
  AnsweringHost(std::function<bool()> running, std::function<Ports()> ports)
      : running_(std::move(running)), ports_(std::move(ports)) {}

  std::optional<flow::Installed> install() const override { return std::nullopt; }
  bool running() const override { return running_(); }
  Ports established_ports() const override { return ports_(); }
  void close() const override {}
  void force_close() const override {}
  std::expected<void, flow::LaunchError> launch(const flow::Installed&) const override {
    return std::unexpected(flow::LaunchError::Failed);
  }
  std::optional<std::filesystem::path> config() const override { return std::nullopt; }
  void wait(std::chrono::milliseconds) const override {}
  unsigned __int128 stamp_ms() const override { return 0; }
  void step(flow::Step, flow::Status, std::string_view) const override {}
  void report(std::string_view, Kind, const std::vector<std::string>&) const override {}
  flow::MicPick mic() const override { return flow::NoMicrophone{}; }
  void phase(flow::Phase, std::string_view, std::string_view) const override {}
  std::optional<flow::Action> action(std::chrono::milliseconds) const override { return std::nullopt; }
  flow::Busy busy() const override { return flow::Busy::Idle; }
  void open_page() const override {}
  bool prompt_open() const override { return false; }
  flow::Seen camera() const override { return {}; }

 private:
  std::function<bool()> running_;
  std::function<Ports()> ports_;
};

}  // namespace tls::testing
