#pragma once
// Which LIVE Zovuzo versions the settings edit knows, and which are too old.
#include <string_view>

namespace tls {

// True when the first two dot-separated parts of `version` are exactly "1.40"
// or "1.41" ("1.40.2" passes; "1.4", "01.40" and "1.400" do not).
bool tested(std::string_view version);

namespace flow {

// True when `version` reads as major.minor (each an unsigned 32-bit decimal
// with an optional "+", white space around it ignored) below 1.40. A text
// that cannot be read that way, or has no ".", is never older.
bool older(std::string_view version);

}  // namespace flow
}  // namespace tls
