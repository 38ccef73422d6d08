#pragma once
// The wait an HTTP "Retry-After" header asks for, in whole seconds.
#include <cstdint>
#include <optional>
#include <string_view>

namespace base {

// Printable ASCII and tabs only, one optional "+", then digits only, within
// 64 bits. Dates, white space around the number and everything else give none.
std::optional<std::uint64_t> retry_after_seconds(std::string_view value);

}  // namespace base
