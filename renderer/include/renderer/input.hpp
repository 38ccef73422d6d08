#pragma once
// The input thread: reads the renderer link's lines from standard input and
// hands each as an event to the event loop.
#include <chrono>
#include <functional>

#include "renderer/stage_message.hpp"

namespace renderer {

inline constexpr std::chrono::milliseconds kExitPause{700};

// Sends an event to the event loop; false once the loop has ended.
using EventProxy = std::function<bool(StageEvent)>;

// Reads lines from `fd` until its end, a quit line, or a refused send. Returns
// then; the caller ends the process (see `read_input_lines`).
void pump_input_lines(int fd, const EventProxy& proxy);

// The input thread's body: pumps standard input, then pauses 0.7 s and ends
// the process with status 0. Never returns.
[[noreturn]] void read_input_lines(const EventProxy& proxy);

}  // namespace renderer
