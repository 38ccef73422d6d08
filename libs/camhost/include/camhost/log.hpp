#pragma once
// The camera host logs through base's log, each of its lines beginning with
// "camera-host: ", so that the diagnostic log tells them from the studio's own.
#include <string_view>

#include "base/log.hpp"

namespace camhost {

inline constexpr std::string_view kLogPrefix = "camera-host: ";

// "camera-host: <message>" at `level`.
void log_line(base::LogLevel level, std::string_view message);

}  // namespace camhost
