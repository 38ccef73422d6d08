// scenewright: the stage renderer, driven by the studio over standard input.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/thread.hpp"
#include "command_line.hpp"
#include "event_loop.hpp"
#include "headless.hpp"
#include "input.hpp"
#include "replies.hpp"

namespace scenewright {
namespace {

int run_window_mode() {
  EventLoop loop;
  auto input = base::spawn_thread("input", [&loop] {
    read_input_lines([&loop](StageEvent event) { return loop.send(std::move(event)); });
  });
  if (!input) {
    std::fputs("failed to spawn thread\n", stderr);
    return 101;
  }
  input->detach();  // it ends the process itself
  loop.run();
  std::fflush(stdout);
  _exit(0);
}

int report(std::string_view error) {
  reply_error(error);
  return 1;
}

}  // namespace

int run(const std::vector<std::string>& args) {
  auto mode = parse_command_line(args);
  if (!mode) return report(mode.error());
  if (std::holds_alternative<WindowMode>(*mode)) return run_window_mode();
  if (std::holds_alternative<ListDisplays>(*mode)) return report("the display list is not available in this build");
  auto rendered = run_headless(std::get<Headless>(*mode));
  if (!rendered) return report(rendered.error());
  return 0;
}

}  // namespace scenewright

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  return scenewright::run(std::vector<std::string>(argv + 1, argv + argc));
}
