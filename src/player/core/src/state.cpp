/*
 * Writes the player's state as one JSON object by hand; strings pass through json_string, which
 * adds the quotes, and an unset optional becomes a bare null.
 */
#include "player/state.hpp"

#include <fmt/core.h>

namespace player {

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
        // escaped here.
        if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        else out += c;
    }
  }
  return out + "\"";
}

std::string PlayerState::to_json() const {
  const auto text = [](const std::optional<std::string>& t) { return t ? json_string(*t) : std::string("null"); };
  return fmt::format(R"({{"playing":{},"path":{},"error":{},"plays":{}}})", playing ? "true" : "false", text(path),
                     text(error), plays);
}

}  // namespace player
