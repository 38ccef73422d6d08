// scenewright: the stage renderer, driven by the studio over standard input.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/log_stderr.hpp"
#include "base/thread.hpp"
#include "renderer/command_line.hpp"
#include "renderer/headless.hpp"
#include "renderer/input.hpp"
#include "renderer/replies.hpp"
#include "renderer/stage_app.hpp"
#include "renderer/window/displays.hpp"
#include "renderer/window/sdl_event_loop.hpp"

namespace renderer {
namespace {

int report(std::string_view error) {
  reply_error(error);
  return 1;
}

int run_window_mode() {
  auto loop = window::SdlEventLoop::create();
  if (!loop) return report(loop.error());
  // The input thread ends the process itself when standard input closes (see
  // read_input_lines); when the window's loop ends first, the process ends
  // here. Either way it ends with `_exit` while this frame still holds the
  // thread, which may be blocked reading: nothing joins or drops it.
  auto input = base::spawn_thread("input", [proxy = (*loop)->proxy()] { read_input_lines(proxy); });
  if (!input) {
    base::log_error("failed to spawn thread");
    return 101;
  }
  StageApp app(program_services());
  (*loop)->run(app);
  std::fflush(stdout);
  // Leave without static destructors or this frame's: the input thread may still be reading.
  _exit(0);
}

// Lists the displays as soon as the loop starts, then ends it.
class DisplayListing final : public window::ApplicationHandler {
 public:
  void resumed(window::ActiveEventLoop& loop) override { window::print_display_list(loop); }
};

int list_displays() {
  auto loop = window::SdlEventLoop::create();
  if (!loop) return report(loop.error());
  DisplayListing listing;
  (*loop)->run(listing);
  return 0;
}

}  // namespace

int run(const std::vector<std::string>& args) {
  auto mode = parse_command_line(args);
  if (!mode) return report(mode.error());
  if (std::holds_alternative<WindowMode>(*mode)) return run_window_mode();
  if (std::holds_alternative<ListDisplays>(*mode)) return list_displays();
  auto rendered = run_headless(std::get<Headless>(*mode));
  if (!rendered) return report(rendered.error());
  return 0;
}

}  // namespace renderer

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  // Log lines go to standard error (the studio passes them on to its diagnostic log);
  // standard output carries only replies.
  base::add_log_sink(base::log_to_stderr);
  return renderer::run(std::vector<std::string>(argv + 1, argv + argc));
}
