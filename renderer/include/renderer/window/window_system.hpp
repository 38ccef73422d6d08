#pragma once
// What the stage needs of the window library, as interfaces: the running
// event loop (monitors, windows, the drawing side of a window, exit), the
// stage window, and the application handler the loop drives. The SDL backend
// (sdl_event_loop.hpp) is the real one; tests drive the handler with fakes.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gpu/gpu.hpp"
#include "gpu/pipeline_cache.hpp"
#include "renderer/stage_message.hpp"

namespace renderer::window {

struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Position&, const Position&) = default;
};
struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The window library's handle of a monitor.
using MonitorHandle = int;

// One monitor as the window library reports it: bounds in points, where
// physical pixels are points times `scale`. `handle` is absent for a display
// the system lists but the window library cannot place windows on.
struct MonitorFacts {
  std::optional<MonitorHandle> handle;
  std::optional<std::string> name;
  double x = 0, y = 0, width = 0, height = 0;
  double scale = 1.0;
  bool primary = false;
};

// Borderless full screen on a monitor, or on the one the window is on.
struct Fullscreen {
  std::optional<MonitorHandle> monitor;
};

struct WindowAttributes {
  std::string title;
  Size inner_size;
  std::optional<Position> position;
  std::optional<Fullscreen> fullscreen;
};

// The window's events that the stage handles; the rest never reach it.
struct Resized {
  Size size;  // physical pixels
};
struct CloseRequested {};
struct EscapePressed {};  // key repeats too
struct RedrawRequested {};
using WindowEvent = std::variant<Resized, CloseRequested, EscapePressed, RedrawRequested>;

class Window {
 public:
  virtual ~Window() = default;
  virtual Size inner_size() const = 0;
  // None when the platform cannot tell.
  virtual std::optional<Position> outer_position() const = 0;
  virtual Size outer_size() const = 0;
  virtual std::optional<MonitorHandle> current_monitor() const = 0;
  virtual void set_fullscreen(std::optional<Fullscreen> fullscreen) = 0;  // none: leave full screen
  virtual void request_inner_size(Size size) = 0;
  virtual void set_outer_position(Position position) = 0;
  virtual void set_always_on_top(bool on_top) = 0;
  virtual void set_cursor_visible(bool visible) = 0;
  // A redraw event follows once the loop has no other event waiting.
  virtual void request_redraw() = 0;
  virtual void pre_present_notify() = 0;
};

// A frame's target: a view of the surface texture, or why there is none.
struct SurfaceFrame {
  gpu::SurfaceTextureStatus status = gpu::SurfaceTextureStatus::Validation;
  gpu::TextureView view;  // set for Success and Suboptimal
};

// The window's GPU surface.
class StageSurface {
 public:
  virtual ~StageSurface() = default;
  virtual std::optional<gpu::SurfaceConfiguration> default_config(const gpu::Gpu& gpu, Size size) = 0;
  virtual std::expected<void, std::string> configure(const gpu::Gpu& gpu, const gpu::SurfaceConfiguration& config) = 0;
  // The next texture, viewed in `format`.
  virtual SurfaceFrame current_frame(gpu::TextureFormat format) = 0;
  virtual void present() = 0;
};

// The surface of a window and the device that draws to it, with the
// pipeline cache its pipelines are built with (none for a device without one).
struct Drawing {
  std::unique_ptr<StageSurface> surface;
  gpu::Gpu gpu;
  std::optional<gpu::PipelineCache> pipelines = std::nullopt;
};

// The running event loop, as handlers see it. Main thread only.
class ActiveEventLoop {
 public:
  virtual ~ActiveEventLoop() = default;
  // Every monitor, in the system's display order.
  virtual std::vector<MonitorFacts> monitors() = 0;
  // The window library's error text on failure.
  virtual std::expected<std::shared_ptr<Window>, std::string> create_window(const WindowAttributes& attributes) = 0;
  // A GPU instance with the window library's surface extensions, the
  // window's surface and a device that presents to it; the error text of
  // the step that failed.
  virtual std::expected<Drawing, std::string> open_drawing(const std::shared_ptr<Window>& window) = 0;
  // The loop returns once the current handler has.
  virtual void exit() = 0;
};

class ApplicationHandler {
 public:
  virtual ~ApplicationHandler() = default;
  // Once, when the loop starts.
  virtual void resumed(ActiveEventLoop&) {}
  virtual void user_event(ActiveEventLoop&, StageEvent) {}
  virtual void window_event(ActiveEventLoop&, WindowEvent) {}
};

}  // namespace renderer::window
