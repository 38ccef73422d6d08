#pragma once
// Reading the renderer's reply lines.
#include <optional>
#include <string>
#include <string_view>

namespace stage_output {

struct Reply {
  bool ready = false;                // {"ready": true}
  std::optional<std::string> error;  // {"error": text}, as shown: 160 printable characters
  bool closed_by_user = false;       // {"event": "closed_by_user"}
};

// Nothing for a line that is not JSON (or not valid UTF-8). A reply carrying
// both "ready" true and an error counts only as ready.
std::optional<Reply> read_reply(std::string_view line);

}  // namespace stage_output
