#pragma once
// Small text helpers for UTF-8 strings shown to people.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// The first `count` characters of `text` that are not control characters
// (C0, DEL and C1 are dropped before counting). Invalid UTF-8 bytes count as
// one character each and are kept as they are.
std::string printable_prefix(std::string_view text, std::size_t count);

bool is_valid_utf8(std::string_view bytes);

// Removes Unicode white space (the White_Space property) at both ends.
std::string_view trim_unicode(std::string_view text);
// The same at the end only.
std::string_view trim_unicode_end(std::string_view text);

// Replaces each maximal subpart of an invalid UTF-8 sequence (the longest
// start of a well-formed sequence, or else one byte) with one U+FFFD:
// "a\xE2\x82b" becomes "a\uFFFDb". Every conversion of bytes to text with
// U+FFFD goes through here.
std::string to_valid_utf8(std::string_view bytes);

// `text` with its ASCII letters lower-cased and every other byte as it is.
std::string ascii_lowercase(std::string_view text);

// Whether `c` is one of the ASCII digits 0 to 9 (whatever the locale says).
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Equal byte lengths, ASCII letters compared without case, every other byte exactly.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// Full Unicode lower-casing without a language ("\u0130" becomes "i\u0307",
// "STRASSE" becomes "strasse"). Invalid UTF-8 comes out as U+FFFD.
std::string lowercase_unicode(std::string_view text);

// Full Unicode upper-casing without a language ("straße" becomes "STRASSE").
// Invalid UTF-8 comes out as U+FFFD.
std::string uppercase_unicode(std::string_view text);

// An alphabetic character (the Alphabetic property) or one of a number category.
bool is_alphanumeric(char32_t code);

// The words of `text`: maximal runs of alphabetic or numeric characters (the
// Alphabetic property, or a number category), as views into `text`. Every other
// character, and every invalid byte, separates words.
std::vector<std::string_view> unicode_words(std::string_view text);

// The non-empty pieces of `text` between Unicode White_Space characters.
std::vector<std::string_view> split_unicode_space(std::string_view text);

// `text` without the scalar values for which `drop` holds; invalid UTF-8
// bytes are kept as they are.
std::string without_scalars(std::string_view text, const std::function<bool(std::uint32_t)>& drop);

// How many Unicode scalar values `text` holds; an invalid UTF-8 subpart counts
// as one.
std::size_t scalar_count(std::string_view text);

// The first `count` scalar values of `text`, never cutting a character apart.
std::string_view scalar_prefix(std::string_view text, std::size_t count);

// One Unicode scalar value of a UTF-8 text and the bytes it takes there. An
// invalid UTF-8 subpart reads as one U+FFFD.
struct Scalar {
  char32_t code = 0;
  std::size_t offset = 0;
  std::size_t length = 0;
};

// The scalar values of `text`, in order.
std::vector<Scalar> scalars(std::string_view text);

// The Unicode White_Space property.
bool is_white_space(char32_t code);

// Appends the UTF-8 form of a scalar value (U+FFFD for a surrogate or a value
// above U+10FFFF).
void append_utf8(std::string& out, char32_t code);

}  // namespace base
