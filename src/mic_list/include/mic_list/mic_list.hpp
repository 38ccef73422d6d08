#pragma once
// The microphones the streamer can pick: virtual and loopback devices left
// out, capture cards set apart, the system's default first, and whether the
// studio's own virtual microphone is installed.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "mic_list/endpoint.hpp"

namespace mic_list {

// The studio's own virtual microphone, recognised by this name alone.
inline constexpr std::string_view kOwnMicName = "Zarnell Zovuzo Mic";

enum class MicKind { Mic, Capture };

struct Mic {
  std::string id;
  std::string name;
  MicKind kind = MicKind::Mic;
  bool is_default = false;
  friend bool operator==(const Mic&, const Mic&) = default;
};

struct MicList {
  std::vector<Mic> mics;
  bool phone_mic = false;
  json::Value to_value() const;
};

// `lower` is a device name already lower-cased (full Unicode lower-casing).
bool is_ours(std::string_view lower);

// The present endpoint a saved choice stands for: "phone" is the studio's own
// microphone, anything else an id compared ignoring ASCII case.
std::optional<Endpoint> resolve(std::string_view saved, const std::vector<Endpoint>& endpoints);

// Sorts the endpoints into the list the page shows.
MicList classify(const Endpoints& endpoints);

// Asks the system (or the given source of endpoints) afresh. A listing that
// fails writes "mic list failed: {}" to the log and gives an empty list.
// Blocks on the sound server up to its time limit.
MicList mic_list();
MicList mic_list(const std::function<Listing()>& list_endpoints);

}  // namespace mic_list
