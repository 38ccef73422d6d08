/*
 * Turns lines from a file descriptor into stage events and hands them to a proxy until the input
 * ends, a quit line has been passed on or the proxy refuses one. On standard input the end of that
 * loop also ends the process, after a pause.
 */
#include "renderer/input.hpp"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include "base/text.hpp"
#include "renderer/line_reader.hpp"

namespace renderer {

void pump_input_lines(int fd, const EventProxy& proxy) {
  LineReader reader(fd);
  for (;;) {
    const auto piece = reader.next();
    if (!piece) {
      proxy(InputClosed{});
      return;
    }
    const std::string text = base::to_valid_utf8(*piece);
    const std::string_view line = base::trim_unicode(text);
    if (line.empty()) continue;
    auto message = parse_stage_line(line);
    // Worked out before the message is moved from below.
    const bool quit = message && std::holds_alternative<QuitMessage>(*message);
    StageEvent event = message ? std::visit([](auto&& m) -> StageEvent { return std::move(m); }, std::move(*message))
                               : StageEvent(ErrorEvent{std::move(message.error())});
    if (!proxy(std::move(event)) || quit) return;
  }
}

void read_input_lines(const EventProxy& proxy) {
  pump_input_lines(STDIN_FILENO, proxy);
  std::this_thread::sleep_for(kExitPause);
  // _exit does not flush stdio buffers, so replies still held there would be lost.
  std::fflush(stdout);
  // Leave without running static destructors: the main thread may still be
  // inside the event loop.
  _exit(0);
}

}  // namespace renderer
