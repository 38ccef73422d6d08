#pragma once
// What the page learns of the virtual microphone: whether the outside driver
// waits for a restart of the sound system. Nothing in this system sets it.
#include "json/record.hpp"

namespace vmic {

struct VmicState {
  bool restart_pending = false;
};

}  // namespace vmic

template <>
inline constexpr auto json::shape<vmic::VmicState> =
    json::record("VmicState", json::field("restartPending", &vmic::VmicState::restart_pending));
