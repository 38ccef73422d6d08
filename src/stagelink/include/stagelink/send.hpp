#pragma once
// What the rest of the studio sends to the Stage machine through the
// service's running link, from any thread. Without a link every send fails with
// kNotConnected; a failed message is dropped, never queued for later.
//
// Contract for the show: a cue's acknowledgement reaches it (`on_ack`) with
// none of the link's locks held, since the show holds its output lock while
// it sends through here.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "show_link/msg/control.hpp"
#include "show_link/msg/msg.hpp"
#include "stagelink/service.hpp"

namespace stagelink {

std::expected<void, std::string> send_msg(Service& service, show_link::msg::Msg message);

// Sends the cue with the link's next sequence number (1 for a link's first
// cue; a number is used up even when the send fails) and gives that number.
// "hold_ms", "at" and "src" are left out when none.
std::expected<std::uint64_t, std::string> send_cue_seq(Service& service, std::string_view cue_id,
                                                       std::optional<std::uint32_t> hold_ms,
                                                       std::optional<show_link::msg::At> at,
                                                       std::optional<std::string> source);

// Remembers the live scene's name (its first 80 code points) across links and
// tells the Stage when connected; failures are dropped.
void send_scene(Service& service, std::string_view name);

inline constexpr std::size_t kSceneNameMax = 80;

}  // namespace stagelink
