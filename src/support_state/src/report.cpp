#include "support_state/report.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "crashlog/crashlog.hpp"

namespace support_state {
namespace {

using base::is_digit;
bool is_ascii_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string app_version(std::string_view version) {
  version = version.substr(0, version.find_first_of("-+"));
  std::size_t parts = 0;
  for (std::string_view rest = version;;) {
    const std::size_t dot = rest.find('.');
    const std::string_view part = rest.substr(0, dot);
    if (part.empty() || part.size() > 6 || !std::ranges::all_of(part, is_digit)) return "0.0";
    ++parts;
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  return parts >= 2 && parts <= 4 ? std::string(version) : "0.0";
}

std::string os_version_text(std::string_view version) {
  constexpr std::size_t kKept = 64;
  std::string kept;
  for (const char c : version) {
    if (kept.size() == kKept) break;
    if (is_ascii_alnum(c) || std::string_view(" ._()-").find(c) != std::string_view::npos) kept += c;
  }
  const std::size_t first = kept.find_first_not_of(' ');
  if (first == std::string::npos) return "unknown";
  return kept.substr(first, kept.find_last_not_of(' ') - first + 1);
}

json::Value body(const Ui& ui, std::string_view app_version, std::string_view os_version,
                 std::vector<std::string> errors) {
  json::Array lines;
  for (auto& line : errors) lines.emplace_back(std::move(line));
  json::Object report;
  report.set("app", "studio");
  report.set("appVersion", app_version);
  report.set("os", crashlog::kOs);
  report.set("osVersion", os_version);
  report.set("arch", crashlog::kArch);
  report.set("page", ui.page);
  report.set("activity", ui.activity);
  report.set("chatOpen", ui.chat_open);
  report.set("errors", std::move(lines));
  return report;
}

}  // namespace support_state
