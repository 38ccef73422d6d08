#pragma once
// Hexadecimal digits and the percent escapes built from them ("%2F"), read and
// written the one way every module shares.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace base {

// The value of one hexadecimal digit, either case; nothing for any other byte.
std::optional<std::uint8_t> hex_digit(char c);
// The byte two hexadecimal digits spell, high digit first.
std::optional<std::uint8_t> hex_byte(char high, char low);

// Which letters the digits a to f are written in.
enum class Letters { lower, upper };

// Two hexadecimal digits for each byte, high digit first, in byte order.
std::string hex_text(std::span<const std::uint8_t> bytes, Letters letters = Letters::lower);
// The same for 16 bytes in the groups of a UUID: 8-4-4-4-12 digits.
std::string uuid_text(std::span<const std::uint8_t, 16> bytes, Letters letters = Letters::lower);

// Appends "%XY" for `byte`, with upper-case digits as URIs prefer them.
void append_percent_escape(std::string& out, std::uint8_t byte);

// The text with every byte escaped except the ones a URI keeps as they are
// anywhere: letters, digits, "-", ".", "_" and "~".
std::string percent_encode(std::string_view text);

// What a "+" means in the text being decoded.
enum class Plus { kept, blank };

// Each "%XY" becomes the byte XY; a "%" without two hexadecimal digits stays as
// it is. Forms (application/x-www-form-urlencoded) read "+" as a blank.
std::string percent_decode(std::string_view text, Plus plus = Plus::kept);

// The same, but nothing for a "%" without two hexadecimal digits after it.
std::optional<std::string> percent_decode_strict(std::string_view text);

}  // namespace base
