#pragma once
// Short names of the transition reasons that the tests' clips carry.
#include "show_trans/reason.hpp"

namespace show_trans_test {

inline constexpr show_trans::TransitionReason kCut = show_trans::TransitionReason::CameraSwitch;
inline constexpr show_trans::TransitionReason kWorld = show_trans::TransitionReason::WorldChange;
inline constexpr show_trans::TransitionReason kRandom = show_trans::TransitionReason::Random;

}  // namespace show_trans_test
