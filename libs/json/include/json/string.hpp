#pragma once
// The text of a value tree: its strings and its object keys.
//
// Sixteen bytes: text of up to 13 bytes sits in place; longer text lives in
// tree storage (json/tree_allocator.hpp), so a parsed document's strings come
// from its arena like its containers. Reads as a std::string_view, converts to
// std::string, and always ends with a NUL byte after its text.
#include <fmt/core.h>

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace json {
namespace detail {

// The sixteen bytes a String or a Value is made of. Every form starts with the
// tag byte: the value's kind and flags (a String's tag is Kind::String).
union Cell {
  struct {
    std::uint8_t tag;
    std::uint8_t size;
    char text[14];
  } small;
  struct {
    std::uint8_t tag;
    std::uint8_t unused[3];
    std::uint32_t size;
    char* text;
  } large;
  struct {
    std::uint8_t tag;
    bool flag;
    std::uint8_t unused[2];
    std::uint32_t pieces;  // a parsed container's arena pieces, itself included
    union {
      std::uint64_t u;
      std::int64_t i;
      double d;
      void* rep;
    };
  } word;
};
static_assert(sizeof(Cell) == 16);

inline constexpr std::uint8_t kKindMask = 0x07;
inline constexpr std::uint8_t kStringTag = 5;       // Kind::String
inline constexpr std::uint8_t kLargeText = 0x10;    // a String's text is in tree storage
inline constexpr std::uint8_t kSingleFloat = 0x20;  // a Float written from a 32-bit float
inline constexpr std::uint8_t kIntact = 0x40;       // a container as parsed, every piece in one arena
inline constexpr std::size_t kSmallText = sizeof(Cell::small.text) - 1;

// Up to kSmallText bytes with two overlapping fixed-size copies instead of a
// call: most keys and many values are this short.
inline void copy_small(char* to, const char* from, std::size_t n) noexcept {
  const auto copy_pair = [&]<std::size_t W>(std::integral_constant<std::size_t, W>) {
    std::memcpy(to, from, W);
    std::memcpy(to + n - W, from + n - W, W);
  };
  if (n >= 8) copy_pair(std::integral_constant<std::size_t, 8>{});
  else if (n >= 4) copy_pair(std::integral_constant<std::size_t, 4>{});
  else if (n >= 2) copy_pair(std::integral_constant<std::size_t, 2>{});
  else if (n == 1) *to = *from;
}

}  // namespace detail

class String {
 public:
  String() noexcept { make_empty(); }
  String(std::string_view text) { assign(text); }
  String(const std::string& text) : String(std::string_view(text)) {}
  String(const char* text) : String(std::string_view(text)) {}
  String(const String& other) : String(other.view()) {}
  String(String&& other) noexcept : cell_(other.cell_) { other.make_empty(); }
  String& operator=(const String& other);
  String& operator=(String&& other) noexcept;
  ~String() { free_text(); }  // inline: most text is in place

  std::size_t size() const noexcept { return large() ? cell_.large.size : cell_.small.size; }
  std::size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  const char* data() const noexcept { return large() ? cell_.large.text : cell_.small.text; }
  const char* c_str() const noexcept { return data(); }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char operator[](std::size_t i) const noexcept { return data()[i]; }
  char at(std::size_t i) const { return view().at(i); }
  char front() const noexcept { return data()[0]; }
  char back() const noexcept { return data()[size() - 1]; }
  // The reading side of std::string, for code that held one before.
  static constexpr std::size_t npos = std::string_view::npos;
  std::string substr(std::size_t from = 0, std::size_t count = npos) const { return std::string(view().substr(from, count)); }
  int compare(std::string_view other) const noexcept { return view().compare(other); }
  bool starts_with(std::string_view prefix) const noexcept { return view().starts_with(prefix); }
  bool starts_with(char c) const noexcept { return view().starts_with(c); }
  bool ends_with(std::string_view suffix) const noexcept { return view().ends_with(suffix); }
  bool ends_with(char c) const noexcept { return view().ends_with(c); }
  bool contains(std::string_view what) const noexcept { return find(what) != npos; }
  bool contains(char c) const noexcept { return find(c) != npos; }
  std::size_t find(std::string_view what, std::size_t from = 0) const noexcept { return view().find(what, from); }
  std::size_t find(char what, std::size_t from = 0) const noexcept { return view().find(what, from); }
  std::size_t rfind(std::string_view what, std::size_t from = npos) const noexcept { return view().rfind(what, from); }
  std::size_t rfind(char what, std::size_t from = npos) const noexcept { return view().rfind(what, from); }
  std::size_t find_first_of(std::string_view set, std::size_t from = 0) const noexcept { return view().find_first_of(set, from); }
  std::size_t find_first_not_of(std::string_view set, std::size_t from = 0) const noexcept {
    return view().find_first_not_of(set, from);
  }
  std::size_t find_last_of(std::string_view set, std::size_t from = npos) const noexcept { return view().find_last_of(set, from); }

  std::string_view view() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return std::string(view()); }

  friend bool operator==(const String& a, const String& b) noexcept { return a.view() == b.view(); }
  friend std::strong_ordering operator<=>(const String& a, const String& b) noexcept { return a.view() <=> b.view(); }
  // Against any other text: std::string, std::string_view, literals.
  template <typename Text>
    requires(std::convertible_to<const Text&, std::string_view> && !std::same_as<Text, String>)
  friend bool operator==(const String& a, const Text& b) noexcept {
    return a.view() == std::string_view(b);
  }
  template <typename Text>
    requires(std::convertible_to<const Text&, std::string_view> && !std::same_as<Text, String>)
  friend std::strong_ordering operator<=>(const String& a, const Text& b) noexcept {
    return a.view() <=> std::string_view(b);
  }

 private:
  // A Value is made of one String cell, whose tag says whether it holds text.
  friend class Value;
  struct Raw {};
  explicit String(Raw) noexcept {}
  bool large() const noexcept { return cell_.small.tag == (detail::kStringTag | detail::kLargeText); }
  void make_empty() noexcept {
    cell_.small.tag = detail::kStringTag;
    cell_.small.size = 0;
    cell_.small.text[0] = '\0';
  }
  // Fills an empty cell; large text is taken from tree storage.
  void assign(std::string_view text) {
    if (text.size() > detail::kSmallText) return assign_large(text);
    cell_.small.tag = detail::kStringTag;
    cell_.small.size = static_cast<std::uint8_t>(text.size());
    detail::copy_small(cell_.small.text, text.data(), text.size());
    cell_.small.text[text.size()] = '\0';
  }
  void assign_large(std::string_view text);
  void free_text() noexcept {
    if (large()) free_large_text();
  }
  void free_large_text() noexcept;

  detail::Cell cell_;
};

std::ostream& operator<<(std::ostream& out, const String& text);

}  // namespace json

template <>
struct fmt::formatter<json::String> : fmt::formatter<std::string_view> {
  auto format(const json::String& text, fmt::format_context& context) const {
    return fmt::formatter<std::string_view>::format(text.view(), context);
  }
};

template <>
struct std::hash<json::String> {
  std::size_t operator()(const json::String& text) const noexcept { return std::hash<std::string_view>{}(text.view()); }
};
