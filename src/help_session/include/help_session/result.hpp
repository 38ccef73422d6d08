#pragma once
// Result messages that answer a fix operation on the signal channel.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace help_session {

inline constexpr std::size_t kMaxResultBytes = 16384;
inline constexpr std::size_t kMaxErrorChars = 200;

// The result for an operation's outcome: its JSON value, or its error text.
// A value whose compact text exceeds kMaxResultBytes is answered "too_large".
json::Value res(std::string_view sid, std::uint64_t n, const std::expected<json::Value, std::string>& outcome);

// The error result, its text cut to kMaxErrorChars characters.
json::Value res_err(std::string_view sid, std::uint64_t n, std::string_view error);

// "Approval pending" for a held change operation.
json::Value res_needs_approval(std::string_view sid, std::uint64_t n);

}  // namespace help_session
