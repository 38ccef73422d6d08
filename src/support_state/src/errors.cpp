#include "support_state/errors.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "support_state/scrub.hpp"
#include "support_state/tee.hpp"

namespace support_state {

bool is_error(std::string_view line) {
  constexpr std::string_view kPage = "page window=";
  if (line.starts_with(kPage)) {
    const std::size_t blank = line.find(' ', kPage.size());
    if (blank != std::string_view::npos) line.remove_prefix(blank + 1);
  }
  return line.starts_with("panic ") || line.starts_with("error ") || line.starts_with("unhandledrejection ");
}

std::vector<std::string> pick(const std::vector<std::string>& lines) {
  std::vector<const std::string*> found;
  for (const auto& line : lines)
    if (is_error(line)) found.push_back(&line);
  const std::size_t skip = found.size() > kReportErrors ? found.size() - kReportErrors : 0;
  std::vector<std::string> picked;
  for (std::size_t i = skip; i < found.size(); ++i)
    picked.emplace_back(base::scalar_prefix(scrub(*found[i]), kErrorChars));
  return picked;
}

std::vector<std::string> errors() { return pick(ring_lines(is_error)); }

}  // namespace support_state
