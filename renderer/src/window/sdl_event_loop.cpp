/*
 * Runs the stage's window on SDL2: SDL events become handler calls, and windows and Vulkan
 * surfaces sit behind the renderer's own interfaces. A proxy queues a StageEvent under a mutex and
 * pushes an SDL wake event; run then takes the whole queue and hands the events to the handler.
 * Proxies, windows and loop share one reference-counted Shared block, so a proxy can outlive the
 * loop. SDL starts in create and stops in the destructor, so everything else has to happen between
 * the two.
 */
#include "renderer/window/sdl_event_loop.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

#include <deque>
#include <mutex>

#include "core/gpu_open.hpp"
#include "displays/displays.hpp"
#include "renderer/stage_pipelines.hpp"
#include "renderer/window/monitor_match.hpp"

namespace renderer::window {

// What the proxy, the windows and the loop share.
struct SdlEventLoop::Shared {
  // Set once in create, before the loop is handed out, so run reads it without the lock.
  std::uint32_t wake_event = 0;
  std::mutex mutex;
  std::deque<StageEvent> events;
  // Guarded by the mutex, as the queue is. Once it is set, proxies refuse events and return false.
  bool ended = false;
  // Main thread only.
  bool redraw_requested = false;
  // Ends run at its next check; events already taken from the queue but not yet delivered are
  // dropped.
  bool exit_requested = false;
};

namespace {

// Call this straight after the failure, since a later SDL call may replace the message.
std::string sdl_error() { return SDL_GetError(); }

// Owns the SDL window, which closes when the last shared pointer to this object goes.
class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* window, std::shared_ptr<SdlEventLoop::Shared> loop) : window_(window), loop_(std::move(loop)) {}
  ~SdlWindow() override { SDL_DestroyWindow(window_); }

  SDL_Window* sdl() const { return window_; }

  // Measured in pixels, the unit of a Vulkan surface. On a high-DPI display this differs from the
  // window units used by outer_size and request_inner_size.
  Size inner_size() const override {
    int w = 0, h = 0;
    SDL_Vulkan_GetDrawableSize(window_, &w, &h);
    return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
  }
  std::optional<Position> outer_position() const override {
    int x = 0, y = 0, top = 0, left = 0;
    // SDL reports the client area's position, so without the border sizes the outer corner is
    // unknown and nothing is returned.
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) != 0) return std::nullopt;
    SDL_GetWindowPosition(window_, &x, &y);
    return Position{x - left, y - top};
  }
  Size outer_size() const override {
    int w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A failure needs no check here: SDL then gives borders of 0, and the outer size equals the
    // client size.
    SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
    return {static_cast<std::uint32_t>(std::max(w + left + right, 0)),
            static_cast<std::uint32_t>(std::max(h + top + bottom, 0))};
  }
  std::optional<MonitorHandle> current_monitor() const override {
    const int index = SDL_GetWindowDisplayIndex(window_);
    return index < 0 ? std::nullopt : std::optional(index);
  }
  void set_fullscreen(std::optional<Fullscreen> fullscreen) override {
    if (!fullscreen) {
      SDL_SetWindowFullscreen(window_, 0);
      return;
    }
    // Borderless full screen covers the display the window is on: move it there first.
    if (fullscreen->monitor && current_monitor() != fullscreen->monitor) {
      // While full screen, SDL only remembers a new position, so the window has to leave it for
      // the move to happen.
      SDL_SetWindowFullscreen(window_, 0);
      // The macro packs the display index into a coordinate, so one value serves for both x and y.
      const int at = SDL_WINDOWPOS_CENTERED_DISPLAY(*fullscreen->monitor);
      SDL_SetWindowPosition(window_, at, at);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  void request_inner_size(Size size) override {
    SDL_SetWindowSize(window_, static_cast<int>(size.width), static_cast<int>(size.height));
  }
  void set_outer_position(Position position) override {
    int top = 0, left = 0;
    SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
    // SDL places the client area, so the borders are added: an outer corner at 100,100 with a left
    // border of 8 and a top border of 30 puts the client area at 108,130.
    SDL_SetWindowPosition(window_, position.x + left, position.y + top);
  }
  void set_always_on_top(bool on_top) override { SDL_SetWindowAlwaysOnTop(window_, on_top ? SDL_TRUE : SDL_FALSE); }
  // SDL keeps one cursor visibility for the whole program, not one for each window.
  void set_cursor_visible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
  // Only raises a flag. The loop answers it when no event is waiting, so several requests before
  // then give one redraw.
  void request_redraw() override { loop_->redraw_requested = true; }
  // Presenting needs nothing of SDL beforehand.
  void pre_present_notify() override {}

 private:
  SDL_Window* window_;
  std::shared_ptr<SdlEventLoop::Shared> loop_;
};

class SdlSurface final : public StageSurface {
 public:
  explicit SdlSurface(gpu::Surface surface) : surface_(std::move(surface)) {}

  std::optional<gpu::SurfaceConfiguration> default_config(const gpu::Gpu& gpu, Size size) override {
    return surface_.get_default_config(gpu.adapter, size.width, size.height);
  }
  std::expected<void, std::string> configure(const gpu::Gpu& gpu, const gpu::SurfaceConfiguration& config) override {
    auto configured = surface_.configure(gpu.device, config);
    if (!configured) return std::unexpected(configured.error().message);
    return {};
  }
  SurfaceFrame current_frame(gpu::TextureFormat format) override {
    gpu::SurfaceTexture next = surface_.get_current_texture();
    // Without a texture the status alone goes back, which tells the caller why there is no frame.
    if (!next.texture) return {next.status, {}};
    auto view = next.texture.create_view({.format = format});
    // A frame carries no error text, so a view that cannot be made is reported through the status.
    if (!view) return {gpu::SurfaceTextureStatus::Validation, {}};
    return {next.status, std::move(*view)};
  }
  // A failed present shows as a lost device or a surface result at the next frame.
  void present() override { (void)surface_.present(); }

 private:
  gpu::Surface surface_;
};

std::vector<MonitorFacts> sdl_monitors() {
  std::vector<LibraryDisplay> library;
  const int count = SDL_GetNumVideoDisplays();
  // A negative count, SDL's sign of failure, makes the loop run zero times.
  for (int i = 0; i < count; ++i) {
    SDL_Rect r{};
    // Displays without bounds are skipped, so a handle is SDL's index and may differ from the
    // place in the list.
    if (SDL_GetDisplayBounds(i, &r) != 0) continue;
    library.push_back({i, {r.x, r.y}, {static_cast<std::uint32_t>(r.w), static_cast<std::uint32_t>(r.h)}});
  }
  if (auto outputs = displays::active_outputs(); !outputs.empty()) return match_outputs(outputs, library);
  // Without RandR: SDL's own list and names; SDL lists the primary display first.
  std::vector<MonitorFacts> monitors;
  for (const LibraryDisplay& d : library) {
    MonitorFacts facts;
    facts.handle = d.handle;
    if (const char* name = SDL_GetDisplayName(d.handle); name && *name) facts.name = name;
    facts.x = d.position.x;
    facts.y = d.position.y;
    facts.width = d.size.width;
    facts.height = d.size.height;
    facts.primary = d.handle == 0;
    monitors.push_back(std::move(facts));
  }
  return monitors;
}

std::expected<Drawing, std::string> open_sdl_drawing(const std::shared_ptr<Window>& window) {
  // The cast is unchecked: the window has to be one that create_window made.
  SDL_Window* sdl = static_cast<SdlWindow&>(*window).sdl();
  unsigned count = 0;
  // SDL is asked twice, first for the number of extensions and then for the names that fill a list
  // of that length.
  if (!SDL_Vulkan_GetInstanceExtensions(sdl, &count, nullptr)) return std::unexpected(sdl_error());
  std::vector<const char*> names(count);
  if (!SDL_Vulkan_GetInstanceExtensions(sdl, &count, names.data())) return std::unexpected(sdl_error());
  gpu::InstanceDescriptor descriptor;
  descriptor.extra_extensions.assign(names.begin(), names.begin() + count);
  // Named so that it lives until the function returns; an unnamed temporary would end on this
  // line.
  const auto opening = core::gpu_open();
  auto instance = gpu::Instance::create(descriptor);
  if (!instance) return std::unexpected(instance.error().message);

  gpu::SurfaceSource source;
  // The callback below captures only the raw SDL pointer, so the source carries the shared window
  // as well.
  source.window = window;
  source.create = [sdl](void* vk_instance) -> std::expected<std::uint64_t, std::string> {
    VkSurfaceKHR surface{};
    if (!SDL_Vulkan_CreateSurface(sdl, static_cast<VkInstance>(vk_instance), &surface))
      return std::unexpected(sdl_error());
    return reinterpret_cast<std::uint64_t>(surface);
  };
  auto surface = instance->create_surface(source);
  if (!surface) return std::unexpected(surface.error().message);
  // The instance is moved from only now, after it has made the surface.
  auto gpu = gpu::Gpu::with_instance(std::move(*instance), *surface);
  if (!gpu) return std::unexpected(gpu.error());
  auto pipelines = open_stage_pipelines(gpu->device);
  return Drawing{std::make_unique<SdlSurface>(std::move(*surface)), std::move(*gpu), std::move(pipelines)};
}

class ActiveSdlLoop final : public ActiveEventLoop {
 public:
  explicit ActiveSdlLoop(std::shared_ptr<SdlEventLoop::Shared> shared) : shared_(std::move(shared)) {}

  std::vector<MonitorFacts> monitors() override { return sdl_monitors(); }

  std::expected<std::shared_ptr<Window>, std::string> create_window(const WindowAttributes& attributes) override {
    Uint32 flags = SDL_WINDOW_VULKAN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
    if (attributes.position) {
      x = attributes.position->x;
      y = attributes.position->y;
    }
    if (attributes.fullscreen) {
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      // The monitor outranks any position: both coordinates now name the display, because
      // borderless full screen covers the one the window opens on.
      if (attributes.fullscreen->monitor) x = y = SDL_WINDOWPOS_UNDEFINED_DISPLAY(*attributes.fullscreen->monitor);
    }
    SDL_Window* window = SDL_CreateWindow(attributes.title.c_str(), x, y, static_cast<int>(attributes.inner_size.width),
                                          static_cast<int>(attributes.inner_size.height), flags);
    if (!window) return std::unexpected(sdl_error());
    return std::make_shared<SdlWindow>(window, shared_);
  }

  std::expected<Drawing, std::string> open_drawing(const std::shared_ptr<Window>& window) override {
    return open_sdl_drawing(window);
  }

  void exit() override { shared_->exit_requested = true; }

 private:
  std::shared_ptr<SdlEventLoop::Shared> shared_;
};

// Anything but a close, a size change or Escape gives nothing, and run then ignores the event.
std::optional<WindowEvent> window_event_of(const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT) {
    if (e.window.event == SDL_WINDOWEVENT_CLOSE) return CloseRequested{};
    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      int w = 0, h = 0;
      // The event itself carries window units, so the size in pixels is asked for again.
      SDL_Vulkan_GetDrawableSize(SDL_GetWindowFromID(e.window.windowID), &w, &h);
      return Resized{{static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))}};
    }
  }
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) return EscapePressed{};
  return std::nullopt;
}

}  // namespace

SdlEventLoop::SdlEventLoop(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

std::expected<std::unique_ptr<SdlEventLoop>, std::string> SdlEventLoop::create() {
  // The process's signals stay the program's own; a full-screen stage stays
  // up when another window takes the focus.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Both hints come before SDL_Init, which installs the signal handlers unless told not to.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::unexpected(sdl_error());
  auto shared = std::make_shared<Shared>();
  shared->wake_event = SDL_RegisterEvents(1);
  // SDL answers the largest 32-bit value when no event types are left. SDL is already running and
  // no SdlEventLoop exists yet to stop it, so this path has to quit it.
  if (shared->wake_event == static_cast<std::uint32_t>(-1)) {
    std::string error = "no user event type is left";
    SDL_Quit();
    return std::unexpected(error);
  }
  return std::unique_ptr<SdlEventLoop>(new SdlEventLoop(std::move(shared)));
}

SdlEventLoop::~SdlEventLoop() {
  {
    // A proxy pushes its wake event under this same lock. Setting the flag here, before SDL_Quit,
    // means that no push is under way or can begin once SDL stops.
    std::lock_guard lock(shared_->mutex);
    shared_->ended = true;
    shared_->events.clear();
  }
  SDL_Quit();
}

// The returned function holds the shared block and not the loop, so it may be called from other
// threads and after the loop is gone. True means the event was queued, not that it was handled.
EventProxy SdlEventLoop::proxy() {
  return [shared = shared_](StageEvent event) {
    std::lock_guard lock(shared->mutex);
    if (shared->ended) return false;
    shared->events.push_back(std::move(event));
    SDL_Event wake{};
    wake.type = shared->wake_event;
    SDL_PushEvent(&wake);  // a full queue still wakes the loop with a later event
    return true;
  };
}

void SdlEventLoop::run(ApplicationHandler& app) {
  ActiveSdlLoop active(shared_);
  Shared& shared = *shared_;
  // Comes once, before any event; if the handler asks to exit here, the loop body never runs.
  app.resumed(active);
  while (!shared.exit_requested) {
    SDL_Event e;
    // With a redraw wanted the loop polls, so waiting events are handled first and drawing follows
    // when none is left. Otherwise it sleeps until an event arrives.
    const bool got = shared.redraw_requested ? SDL_PollEvent(&e) : SDL_WaitEvent(&e);
    if (!got) {
      if (shared.redraw_requested) {
        // Cleared before the handler runs, so that a redraw requested while drawing counts for the
        // next round.
        shared.redraw_requested = false;
        app.window_event(active, RedrawRequested{});
      }
      continue;
    }
    if (e.type == shared.wake_event) {
      std::deque<StageEvent> events;
      {
        std::lock_guard lock(shared.mutex);
        // Swapping frees the lock before the handlers run, so a handler can post through a proxy
        // without deadlock. One wake may deliver several events, and the later wakes then find an
        // empty queue.
        events.swap(shared.events);
      }
      for (auto& event : events) {
        if (shared.exit_requested) break;
        app.user_event(active, std::move(event));
      }
    } else if (auto event = window_event_of(e)) {
      app.window_event(active, *event);
    }
  }
  // From here proxies return false, although SDL itself runs on until the destructor.
  std::lock_guard lock(shared.mutex);
  shared.ended = true;
}

}  // namespace renderer::window
