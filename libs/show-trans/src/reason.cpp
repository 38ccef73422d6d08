/*
 * Finds a transition reason by name, ignoring case and every character but ASCII letters and
 * digits.
 */
#include "show_trans/reason.hpp"

#include <array>
#include <string>

namespace show_trans {

std::optional<TransitionReason> reason_from_name(std::string_view name) {
  std::string folded;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') folded += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) folded += c;
  }
  constexpr std::array kReasons = {TransitionReason::CameraSwitch, TransitionReason::WorldChange,
                                   TransitionReason::RoundEnd, TransitionReason::Random};
  // "Camera Switch" and "camera_switch" both fold to "cameraswitch"; the known names lose only
  // their underscores, so they must already be lower case.
  for (TransitionReason reason : kReasons) {
    std::string bare;
    for (char c : showdirector::types::name(reason))
      if (c != '_') bare += c;
    if (bare == folded) return reason;
  }
  return std::nullopt;
}

}  // namespace show_trans
