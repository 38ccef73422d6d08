#pragma once
// The rim light as start-up and the window layer use it. The edge-light
// windows and "rim.json" are later work: start registers the state with its
// stop flag and no display poll thread runs.
#include <atomic>

namespace shell {
class App;
}

namespace rim {

struct Rim {
  std::atomic<bool> stop{false};  // set when the pop-outs close; ends the display poll
};

// Registers `Rim` as managed state.
void start(shell::App& app);

}  // namespace rim
