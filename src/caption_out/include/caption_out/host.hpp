#pragma once
// What the caption commands and the follow task use of the running studio:
// its data folder, its events, its two pools and the caption output. Tests
// fill one of their own.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>

#include "caption_out/output.hpp"

namespace shell {
class App;
}

namespace caption_out {

struct Host {
  // None when the data folder cannot be found.
  std::function<std::optional<std::filesystem::path>()> data_dir = [] { return std::optional<std::filesystem::path>{}; };
  // To every window; failures are ignored.
  std::function<void(std::string_view event, std::string_view payload)> emit = [](auto, auto) {};
  boost::asio::any_io_executor executor;
  boost::asio::any_io_executor blocking;
  std::shared_ptr<Output> output = std::make_shared<Output>();
};

// The studio's own: its data folder, events and runtime, and its caption output.
Host host_of(shell::App& app);

}  // namespace caption_out
