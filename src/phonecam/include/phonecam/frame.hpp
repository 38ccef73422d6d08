#pragma once
// One already decoded phone frame sent with a command: the pixels as the raw
// body, the size, format and rotation in the "x-w", "x-h", "x-fmt" and
// "x-rot" headers. Stored in the phone frame slot, as the local frame
// receiver's frames are. Failures are plain texts.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "player_pool/phone_slot.hpp"
#include "shell/command.hpp"

namespace phonecam {

struct FrameMeta {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  player_pool::phone::PhoneFormat format = player_pool::phone::PhoneFormat::Bgra;
  std::uint16_t rotation = 0;
};

// The four headers read as visible ASCII; an absent or unreadable "x-rot" is 0.
std::expected<FrameMeta, std::string> frame_meta(const std::vector<shell::Header>& headers);

// Stores the body's frame in `slot`.
std::expected<void, std::string> phonecam_frame(player_pool::phone::PhoneSlot& slot, const shell::Body& body);

}  // namespace phonecam
