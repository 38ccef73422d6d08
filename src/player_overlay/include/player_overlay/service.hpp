#pragma once
// The painter's thread, owned by the application as managed state: started
// once at start-up, stopped and joined by the exit teardown so that it never
// runs into static destruction.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "player/compose/overlay_slot.hpp"
#include "player_overlay/painter.hpp"

namespace shell {
class App;
}

namespace player_overlay {

class Service {
 public:
  // Runs the painter's passes on a thread of its own until `stop`; `wake`
  // ends a stage wait (a touch of the stage).
  static std::expected<std::shared_ptr<Service>, std::string> run(std::unique_ptr<Painter> painter,
                                                                  std::function<void()> wake);
  ~Service();

  // Ends the loop after its current pass and joins the thread. Safe to call more than once.
  void stop();

 private:
  Service(std::unique_ptr<Painter> painter, std::function<void()> wake)
      : painter_(std::move(painter)), wake_(std::move(wake)) {}

  std::unique_ptr<Painter> painter_;
  std::function<void()> wake_;
  std::jthread thread_;
};

// Starts the studio's painter into `slot`, with the stage, the picture cache
// ("stage-images" in the data folder), the powers board, the show's cards and
// its theme, and manages it. A thread that cannot start is an error.
std::expected<void, std::string> start(shell::App& app, std::shared_ptr<player::compose::OverlaySlot> slot);

// Stops the managed painter, if one runs.
void stop(shell::App& app);

}  // namespace player_overlay
