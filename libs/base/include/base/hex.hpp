#pragma once
// Hexadecimal digits and the percent escapes built from them ("%2F"), read the
// one way every module shares.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The value of one hexadecimal digit, either case; nothing for any other byte.
std::optional<std::uint8_t> hex_digit(char c);
// The byte two hexadecimal digits spell, high digit first.
std::optional<std::uint8_t> hex_byte(char high, char low);

// What a "+" means in the text being decoded.
enum class Plus { kept, blank };

// Each "%XY" becomes the byte XY; a "%" without two hexadecimal digits stays as
// it is. Forms (application/x-www-form-urlencoded) read "+" as a blank.
std::string percent_decode(std::string_view text, Plus plus = Plus::kept);

// The same, but nothing for a "%" without two hexadecimal digits after it.
std::optional<std::string> percent_decode_strict(std::string_view text);

}  // namespace base
