/*
 * Offers a sink that writes to syslog, and drops lines holding a zero byte, which a C string would
 * cut short.
 */
#include "renderer/window/system_log.hpp"

#include <syslog.h>

namespace renderer::window {

LogSink system_log() {
  return [](const std::string& text) {
    openlog("app.zarnell.studio.desktop", LOG_PID, LOG_USER);
    syslog(LOG_NOTICE, "%s", text.c_str());
  };
}

void write_log_line(const LogSink& sink, const std::string& text) {
  if (text.find('\0') != std::string::npos) return;
  sink(text);
}

}  // namespace renderer::window
