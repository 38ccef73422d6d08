#pragma once
// The stage's diagnostic lines in the system log, through a sink that tests
// replace.
#include <functional>
#include <string>

namespace renderer::window {

using LogSink = std::function<void(const std::string& text)>;

// The system log, opened for each line as "app.zarnell.studio.desktop" with
// the process id, facility user, priority notice; the text is never read as
// a format.
LogSink system_log();

// Hands `text` to `sink`, unless it holds a NUL byte: such a line is skipped.
void write_log_line(const LogSink& sink, const std::string& text);

}  // namespace renderer::window
