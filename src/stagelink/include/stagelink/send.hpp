#pragma once
// What the studio sends through the show link: light cues and single
// messages. The link service installs itself when it connects a stage and
// removes itself when the stage goes; without it every send fails with
// "Stage not connected".
//
// Contract for the link service: it calls back into the show (a cue's
// acknowledgement, `show_out::on_ack`) with none of its own locks held, since
// the show holds its output lock while it sends through here.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "show_link/msg/control.hpp"
#include "show_link/msg/msg.hpp"

namespace stagelink {

inline constexpr std::string_view kNotConnected = "Stage not connected";

class Link {
 public:
  virtual ~Link() = default;
  // Takes the link's next cue sequence number and sends the "cue" message.
  virtual std::expected<std::uint64_t, std::string> send_cue_seq(std::string_view cue_id, show_link::msg::At at,
                                                                 std::optional<std::uint32_t> hold_ms,
                                                                 std::string_view source) = 0;
  virtual std::expected<void, std::string> send_msg(const show_link::msg::Msg& message) = 0;
};

// Installs the connected link, or none. The previous one is released.
void install_link(std::shared_ptr<Link> link);

std::expected<std::uint64_t, std::string> send_cue_seq(std::string_view cue_id, show_link::msg::At at,
                                                       std::optional<std::uint32_t> hold_ms, std::string_view source);
std::expected<void, std::string> send_msg(const show_link::msg::Msg& message);

}  // namespace stagelink
