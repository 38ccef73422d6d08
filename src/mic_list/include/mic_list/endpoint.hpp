#pragma once
// An audio input of the system as the sound server or ALSA names it.
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace mic_list {

struct Endpoint {
  std::string id;    // stable across restarts: the source (or PCM) name
  std::string name;  // what people see: its description
  friend bool operator==(const Endpoint&, const Endpoint&) = default;
};

struct Endpoints {
  std::vector<Endpoint> list;
  std::optional<std::string> default_id;
};

// The inputs, or why they could not be listed.
using Listing = std::expected<Endpoints, std::string>;

}  // namespace mic_list
