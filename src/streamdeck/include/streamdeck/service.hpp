#pragma once
// The Stream Deck service as start-up registers it and exit stops it. Keypads
// over HID are not in this build: no runner thread is started, so stopping
// only sets the stop flag.
#include <atomic>
#include <memory>

#include "streamdeck/shared.hpp"

namespace shell {
class App;
}

namespace streamdeck {

class DeckService {
 public:
  // Sets the stop flag and waits (at most 0.5 s) for the runner; safe to repeat.
  void stop() { stop_.store(true); }
  bool stopping() const { return stop_.load(); }

  // The keypad state the commands, listeners and runner share.
  Guarded& shared() { return shared_; }

 private:
  Guarded shared_;
  std::atomic<bool> stop_{false};
};

// Starts the runner and its listeners and gives the service to register.
std::shared_ptr<DeckService> start(shell::App& app);

}  // namespace streamdeck
