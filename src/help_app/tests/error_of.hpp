#pragma once
// The error text of an outcome, or "" when it succeeded.
#include <expected>
#include <string>

namespace help_app::testing {

template <typename T>
std::string error_of(const std::expected<T, std::string>& outcome) {
  return outcome ? std::string() : outcome.error();
}

}  // namespace help_app::testing
