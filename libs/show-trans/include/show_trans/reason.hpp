#pragma once
// The reasons a stinger may be played for, matched by name however a person
// spelled it.
#include <optional>
#include <string_view>

#include "showdirector/types.hpp"

namespace show_trans {

using showdirector::types::TransitionReason;

// Keeps only the ASCII letters and digits of `name`, lower-cased, and matches
// them against each reason's name without its underscores, in the reasons'
// order: "Camera-Switch", "camera switch" and "CAMERASWITCH" all give
// camera_switch; no match (an empty text included) gives nothing.
std::optional<TransitionReason> reason_from_name(std::string_view name);

// Round ends and random flourishes are decorative and served only by accent
// clips; camera switches and world changes are cuts, covered by ordinary ones.
constexpr bool is_accent_reason(TransitionReason reason) {
  return reason == TransitionReason::RoundEnd || reason == TransitionReason::Random;
}

}  // namespace show_trans
