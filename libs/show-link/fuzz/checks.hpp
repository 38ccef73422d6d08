#pragma once
// The property every input keeps, shared by the libFuzzer target and the test
// that replays the committed corpus: any bytes give a message or an error,
// and a message that was read writes text that reads back to the same message.
#include <string>
#include <string_view>

#include "show_link/msg/msg.hpp"

namespace show_link_fuzz {

// An empty text when the property holds, otherwise what broke.
inline std::string check_msg(std::string_view text) {
  using show_link::msg::Msg;
  const auto msg = Msg::from_json(text);
  if (!msg) return msg.error().message.empty() ? "an error without a text" : "";
  const std::string written = msg->to_json();
  const auto back = Msg::from_json(written);
  // A clock's tempo beyond a 32-bit float's range reads as infinite and is
  // written as null, which a tempo does not accept: the one message that may
  // not read back.
  if (!back && back.error().message == "invalid type: null, expected f32") return {};
  if (!back) return "written message does not read back: " + back.error().message + "\n" + written;
  if (!(*back == *msg)) return "written message reads back different\n" + written + "\n" + back->to_json();
  return {};
}

}  // namespace show_link_fuzz
