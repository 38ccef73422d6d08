#pragma once
// The scene the editor page is changing, handed from the command side to the
// compose thread, and the picture slot its preview is published in.
#include <cstdint>
#include <optional>

#include "player_engine/locked.hpp"
#include "scenes/scene.hpp"

namespace player_engine::editor {

struct Draft {
  std::uint64_t changes = 0;           // one more on every hand-over
  std::optional<scenes::Scene> scene;  // cleaned; none: no scene is edited
};
using DraftCell = Locked<Draft>;

}  // namespace player_engine::editor
