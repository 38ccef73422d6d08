#pragma once
#include <memory>

#include "phonecam_rtc/answer.hpp"
#include "shell/app.hpp"

namespace app {

// Where the phone answers' peers come from: a webrtcbin engine on the studio's runtime.
std::shared_ptr<phonecam_rtc::Stack> phone_stack(shell::App& app);

// Retires every phone lane, so that no peer, handler or track reader runs
// past the runtime; waits at most a few seconds.
void close_phone_lanes(shell::App& app);

}  // namespace app
