#pragma once
// The built-in nickname scene: a black sky and the cinematic path, so that
// the engine layer, keyed by brightness, shows only the lit 3-D text over the
// background.
#include <expected>
#include <string>
#include <string_view>

#include "core/scene.hpp"

namespace renderer {

// Its 3-D text cue lasts this many bars: for good.
inline constexpr float kNicknameCueBars = 1.0e9f;

// One scene document read from JSON text; only white space may follow it.
std::expected<core::scene::Scene, std::string> scene_from_text(std::string_view text);

// The nickname scene, read from its document.
std::expected<core::scene::Scene, std::string> nickname_scene();

}  // namespace renderer
