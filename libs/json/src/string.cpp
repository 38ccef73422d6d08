#include "json/string.hpp"

#include <cstring>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <type_traits>

#include "json/tree_allocator.hpp"

namespace json {

namespace {

// Up to 13 bytes with two overlapping fixed-size copies instead of a call:
// most keys and many values are this short.
void copy_small(char* to, const char* from, std::size_t n) {
  const auto copy_pair = [&]<std::size_t W>(std::integral_constant<std::size_t, W>) {
    std::memcpy(to, from, W);
    std::memcpy(to + n - W, from + n - W, W);
  };
  if (n >= 8) copy_pair(std::integral_constant<std::size_t, 8>{});
  else if (n >= 4) copy_pair(std::integral_constant<std::size_t, 4>{});
  else if (n >= 2) copy_pair(std::integral_constant<std::size_t, 2>{});
  else if (n == 1) *to = *from;
}

}  // namespace

void String::assign(std::string_view text) {
  if (text.size() <= detail::kSmallText) {
    cell_.small.tag = detail::kStringTag;
    cell_.small.size = static_cast<std::uint8_t>(text.size());
    copy_small(cell_.small.text, text.data(), text.size());
    cell_.small.text[text.size()] = '\0';
    return;
  }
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
    String copy(other);
    *this = std::move(copy);
  }
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    free_text();
    cell_ = other.cell_;
    other.make_empty();
  }
  return *this;
}

std::ostream& operator<<(std::ostream& out, const String& text) { return out << text.view(); }

}  // namespace json
