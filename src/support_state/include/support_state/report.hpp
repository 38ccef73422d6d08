#pragma once
// The support report: a small JSON document that tells support where the
// streamer is in the studio and which errors it logged lately. It carries
// nothing else: no account data, no settings, no free text.
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "support_state/ui.hpp"

namespace support_state {

// The path the report is posted to.
inline constexpr std::string_view kReportPath = "/app/studio/v1/support/state";

// The version up to its first "-" or "+", when that is 2 to 4 "."-separated
// parts of 1 to 6 ASCII digits; else "0.0".
std::string app_version(std::string_view version);

// The operating system's version with only ASCII letters, digits, blanks and
// "._()-" kept, at most 64 of them, trimmed; "unknown" when nothing is left.
std::string os_version_text(std::string_view version);

// "app", "appVersion", "os", "osVersion", "arch", "page", "activity",
// "chatOpen", "errors", in this order; "os" and "arch" are the words of the
// diagnostic log's start line. The versions are passed reduced already.
json::Value body(const Ui& ui, std::string_view app_version, std::string_view os_version,
                 std::vector<std::string> errors);

}  // namespace support_state
