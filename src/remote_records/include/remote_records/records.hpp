#pragma once
// Remote play's answers from the web service: one long poll of the remote
// channel, and the link of the layer page that shows the played clips.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace remote_records {

// One command of the remote channel; "play", "stop" and "stage" are run,
// other words are read and left alone.
struct Command {
  std::uint64_t seq = 0;
  std::string type;
  std::optional<std::string> jobId;       // "play": the clip to play
  std::optional<std::uint64_t> rev;       // "stage": the service's settings revision
};

struct Listen {
  std::uint64_t seq = 0;  // the channel's newest sequence number
  std::vector<Command> commands;
  bool reset = false;  // take the cursor from `seq` and run none of the commands
};

struct LayerLink {
  std::string url;
  bool connected = false;
};

}  // namespace remote_records
template <>
inline constexpr auto json::shape<remote_records::Command> =
    json::record("Command", json::field("seq", &remote_records::Command::seq).required(),
                 json::field("type", &remote_records::Command::type).required(), json::field("jobId", &remote_records::Command::jobId),
                 json::field("rev", &remote_records::Command::rev))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<remote_records::Listen> =
    json::record("Listen", json::field("seq", &remote_records::Listen::seq).required(),
                 json::field("commands", &remote_records::Listen::commands), json::field("reset", &remote_records::Listen::reset))
        .ignore_unknown()
        .objects_only();

template <>
inline constexpr auto json::shape<remote_records::LayerLink> =
    json::record("LayerLink", json::field("url", &remote_records::LayerLink::url).required(),
                 json::field("connected", &remote_records::LayerLink::connected))
        .ignore_unknown()
        .objects_only();
