/*
 * Turns bytes into hex text and back, and percent-encodes and decodes text. Both decoders find
 * escapes through `escape_at`, which relies on `hex_byte` and `hex_digit`, but they treat a
 * malformed escape differently: `percent_decode` copies it through as plain text, while
 * `percent_decode_strict` gives up on the whole input.
 */
#include "base/hex.hpp"

namespace base {
namespace {

constexpr char kLowerDigits[] = "0123456789abcdef";
constexpr char kUpperDigits[] = "0123456789ABCDEF";

// Compares plain ASCII ranges, so the locale has no say and bytes from 0x80 up are escaped.
bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The byte of the escape at `text[at]` ("%XY"), when it is one.
std::optional<char> escape_at(std::string_view text, std::size_t at) {
  // Both digits must lie inside the text: at 0, "%41" passes (2 < 3) and "%4" does not (2 >= 2).
  // `at` itself must be a valid index.
  if (text[at] != '%' || at + 2 >= text.size()) return std::nullopt;
  const auto byte = hex_byte(text[at + 1], text[at + 2]);
  if (!byte) return std::nullopt;
  return static_cast<char>(*byte);
}

}  // namespace

std::optional<std::uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

std::optional<std::uint8_t> hex_byte(char high, char low) {
  const auto h = hex_digit(high), l = hex_digit(low);
  if (!h || !l) return std::nullopt;
  // '4' and '1' give 4 << 4 | 1 = 0x41.
  return static_cast<std::uint8_t>(*h << 4 | *l);
}

std::string hex_text(std::span<const std::uint8_t> bytes, Letters letters) {
  const char* digits = letters == Letters::lower ? kLowerDigits : kUpperDigits;
  std::string text;
  text.reserve(2 * bytes.size());
  for (const std::uint8_t byte : bytes) {
    text.push_back(digits[byte >> 4]);
    text.push_back(digits[byte & 0x0F]);
  }
  return text;
}

std::string uuid_text(std::span<const std::uint8_t, 16> bytes, Letters letters) {
  std::string text;
  text.reserve(36);
  std::size_t at = 0;
  // The groups add up to 16 bytes: 32 digits and 4 hyphens make the 36 characters reserved.
  for (const std::size_t group : {4, 2, 2, 2, 6}) {
    if (at > 0) text.push_back('-');
    text += hex_text(bytes.subspan(at, group), letters);
    at += group;
  }
  return text;
}

void append_percent_escape(std::string& out, std::uint8_t byte) {
  out.push_back('%');
  out.push_back(kUpperDigits[byte >> 4]);
  out.push_back(kUpperDigits[byte & 0x0F]);
}

std::string percent_encode(std::string_view text) {
  std::string out;
  // Only a lower bound, since an escaped byte takes three characters: the two UTF-8 bytes of "é"
  // become "%C3%A9".
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (unreserved(byte))
      out.push_back(c);
    else
      append_percent_escape(out, byte);
  }
  return out;
}

std::string percent_decode(std::string_view text, Plus plus) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const auto byte = escape_at(text, i)) {
      out += *byte;
      // Together with the loop's own step this passes all three characters of the escape.
      i += 2;
    } else {
      // Only a literal '+' can become a blank; "%2B" was decoded above and stays a plus. A stray
      // '%' is copied as it is.
      out += plus == Plus::blank && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

std::optional<std::string> percent_decode_strict(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const auto byte = escape_at(text, i);
    if (!byte) return std::nullopt;
    out += *byte;
    i += 2;
  }
  return out;
}

}  // namespace base
