#pragma once
// The short error codes of the fix operations: plain texts, no message.
#include <expected>
#include <string>
#include <string_view>

namespace help_fix {

inline constexpr std::string_view kUnknownOp = "unknown_op";
inline constexpr std::string_view kStaleN = "stale_n";
inline constexpr std::string_view kBadArgs = "bad_args";
inline constexpr std::string_view kUnavailable = "unavailable";
inline constexpr std::string_view kBadFile = "bad_file";
inline constexpr std::string_view kWriteFailed = "write_failed";
inline constexpr std::string_view kUnsupported = "unsupported";
inline constexpr std::string_view kNothingToUndo = "nothing_to_undo";

// The failed outcome of an operation that ends with `code`.
inline std::unexpected<std::string> fail(std::string_view code) { return std::unexpected(std::string(code)); }

}  // namespace help_fix
