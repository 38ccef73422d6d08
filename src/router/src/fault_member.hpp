#pragma once
// Which argument of a body that failed to parse holds the fault, so that the
// failure names the argument a page got wrong, not whichever one the command
// happens to decode first.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace router::detail {

// The key of the top-level member of the object `text` whose value reading
// was in when it stopped after `consumed` bytes (just before or just after
// the last of them); nothing when reading stopped anywhere else: before the
// object, in or after a key, between two members, or when `text` does not
// start as an object.
std::optional<std::string> fault_member(std::string_view text, std::size_t consumed);

// The bytes consumed by a reading error reported at `line` and `column` (the
// parser's count of the bytes of that line), never past the end of `text`.
std::size_t consumed_at(std::string_view text, std::size_t line, std::size_t column);

}  // namespace router::detail
