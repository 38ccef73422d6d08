/*
 * Keeps long text in a null-terminated tree allocation owned by the string's cell; copy assignment
 * goes through a temporary and move assignment, which takes over the cell.
 */
#include "json/string.hpp"

#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "json/tree_allocator.hpp"

namespace json {

void String::assign_large(std::string_view text) {
  // The length is stored in 32 bits: 4294967294 bytes pass, 4294967295 throw before anything is
  // allocated.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) throw std::length_error("json::String is limited to 4 GiB");
  char* stored = static_cast<char*>(detail::tree_allocate(text.size() + 1));
  std::memcpy(stored, text.data(), text.size());
  stored[text.size()] = '\0';
  cell_.large.tag = detail::kStringTag | detail::kLargeText;
  cell_.large.size = static_cast<std::uint32_t>(text.size());
  cell_.large.text = stored;
}

void String::free_large_text() noexcept { detail::tree_deallocate(cell_.large.text); }

String& String::operator=(const String& other) {
  if (this != &other) {
    // If copying throws, this string still has its old text.
    String copy(other);
    *this = std::move(copy);
  }
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    free_text();
    // Large text is now pointed to by both cells; unless other is emptied, it would be freed
    // twice.
    cell_ = other.cell_;
    other.make_empty();
  }
  return *this;
}

std::ostream& operator<<(std::ostream& out, const String& text) { return out << text.view(); }

}  // namespace json
