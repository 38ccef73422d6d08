#pragma once
// The window library backend: SDL2 with Vulkan surfaces. The event loop runs
// on the main thread; other threads reach it only through its proxy, whose
// events are handed to the application in sending order. Redraw requests are
// dispatched once no other event is waiting.
#include <expected>
#include <memory>
#include <string>

#include "renderer/input.hpp"
#include "renderer/window/window_system.hpp"

namespace renderer::window {

class SdlEventLoop {
 public:
  // The error is SDL's text.
  static std::expected<std::unique_ptr<SdlEventLoop>, std::string> create();
  ~SdlEventLoop();
  SdlEventLoop(const SdlEventLoop&) = delete;
  SdlEventLoop& operator=(const SdlEventLoop&) = delete;

  // Sends to the loop from any thread; refuses once the loop has ended.
  EventProxy proxy();

  // Runs until a handler asks the loop to exit.
  void run(ApplicationHandler& app);

  struct Shared;

 private:
  explicit SdlEventLoop(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
};

}  // namespace renderer::window
