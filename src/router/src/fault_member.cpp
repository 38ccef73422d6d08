#include "fault_member.hpp"

#include <algorithm>

#include "json/parse.hpp"

namespace router::detail {
namespace {

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Where the scan of the outer object stands after each byte.
enum class At {
  Start,        // before the object
  Key,          // expecting a key (or the object's end)
  InKey,        // inside a key's string
  Colon,        // after a key
  ValueStart,   // after the colon
  InScalar,     // inside a number or literal
  InString,     // inside a string value
  InContainer,  // inside an array or object value
  AfterValue,   // after a whole value
  Outside,      // anywhere no member's value is: the scan ends
};

bool in_value(At at) { return at == At::ValueStart || at == At::InScalar || at == At::InString || at == At::InContainer; }

// The key as the page wrote it, unescaped; a complete string literal, since
// reading got past it.
std::string key_text(std::string_view literal) {
  if (auto value = json::parse(literal); value && value->if_string()) return *value->if_string();
  return std::string(literal.substr(1, literal.size() - 2));
}

}  // namespace

std::optional<std::string> fault_member(std::string_view text, std::size_t consumed) {
  At at = At::Start;
  std::size_t key_begin = 0, key_end = 0;
  std::size_t nesting = 0;          // brackets open inside the container value
  bool escaped = false;             // the previous byte of a string was a lone backslash
  bool in_nested_string = false;    // inside a string within the container value
  const std::size_t end = std::min(consumed, text.size());
  // The parser counts the byte it stopped at as consumed when it read it
  // (a closing bracket after a trailing comma) and not when it ran out: the
  // fault is inside a value when either side of that byte is.
  bool before_last = false;
  for (std::size_t i = 0; i < end && at != At::Outside; ++i) {
    const char c = text[i];
    if (i + 1 == end) before_last = in_value(at);
    switch (at) {
      case At::Start:
        if (!is_space(c)) at = c == '{' ? At::Key : At::Outside;
        break;
      case At::Key:
        if (c == '"') at = At::InKey, key_begin = i;
        else if (!is_space(c)) at = At::Outside;
        break;
      case At::InKey:
      case At::InString:
        if (escaped) escaped = false;
        else if (c == '\\') escaped = true;
        else if (c == '"' && at == At::InKey) at = At::Colon, key_end = i + 1;
        else if (c == '"') at = At::AfterValue;
        break;
      case At::Colon:
        if (c == ':') at = At::ValueStart;
        else if (!is_space(c)) at = At::Outside;
        break;
      case At::ValueStart:
        if (c == '"') at = At::InString;
        else if (c == '{' || c == '[') at = At::InContainer, nesting = 1;
        else if (!is_space(c)) at = At::InScalar;
        break;
      case At::InScalar:
        if (c == ',') at = At::Key;
        else if (c == '}') at = At::Outside;
        else if (is_space(c)) at = At::AfterValue;
        break;
      case At::InContainer:
        if (in_nested_string) {
          if (escaped) escaped = false;
          else if (c == '\\') escaped = true;
          else if (c == '"') in_nested_string = false;
        } else if (c == '"') {
          in_nested_string = true;
        } else if (c == '{' || c == '[') {
          ++nesting;
        } else if ((c == '}' || c == ']') && --nesting == 0) {
          at = At::AfterValue;
        }
        break;
      case At::AfterValue:
        if (c == ',') at = At::Key;
        else if (!is_space(c)) at = At::Outside;
        break;
      case At::Outside:
        break;
    }
  }
  if (!before_last && !in_value(at)) return std::nullopt;
  return key_text(text.substr(key_begin, key_end - key_begin));
}

std::size_t consumed_at(std::string_view text, std::size_t line, std::size_t column) {
  std::size_t line_start = 0;
  for (std::size_t l = 1; l < line; ++l) {
    const std::size_t newline = text.find('\n', line_start);
    if (newline == std::string_view::npos) return text.size();
    line_start = newline + 1;
  }
  return std::min(text.size(), line_start + column);
}

}  // namespace router::detail
