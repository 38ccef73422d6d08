#include "camhost/log.hpp"

#include <string>

namespace camhost {

void log_line(base::LogLevel level, std::string_view message) {
  std::string line(kLogPrefix);
  line += message;
  base::log(level, line);
}

}  // namespace camhost
