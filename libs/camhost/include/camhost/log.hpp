#pragma once
// Where the camera host writes its lines. The studio passes its diagnostic
// log; tests collect the lines.
#include <functional>
#include <string>

namespace camhost {

enum class LogLevel { info, error };
using LogFn = std::function<void(LogLevel, const std::string&)>;

// "camera-host: <message>" on standard error.
void log_to_stderr(LogLevel level, const std::string& message);

}  // namespace camhost
