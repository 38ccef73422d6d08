/*
 * Tests the kernels' preconditions and hands the message to `base::panic` on failure; the length
 * checks format theirs only then.
 */
#include "checks.hpp"

#include <fmt/format.h>

#include "base/panic.hpp"

namespace tinynet::kernels {

void require(bool ok, std::string_view text) {
  if (!ok) base::panic(text);
}

void require_len(std::string_view what, std::size_t actual, std::size_t expected) {
  if (actual != expected)
    base::panic(fmt::format("assertion `left == right` failed: {}\n  left: {}\n right: {}", what, actual, expected));
}

void require_whole(std::string_view what, std::size_t actual, std::string_view unit_name, std::size_t unit) {
  // Zero is a whole number of units, so an empty buffer passes. `unit` must not be zero.
  if (actual % unit != 0)
    base::panic(fmt::format("assertion failed: {} {} is not a whole number of {}s of {}", what, actual, unit_name, unit));
}

}  // namespace tinynet::kernels
