#pragma once
// Payload texts and envelope damage shared by the verification tests.
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace help_proto::testing {

inline const std::string kDev(64, 'a');
inline const std::string kNonce(43, 'n');

// A payload object whose raw JSON values can be swapped one at a time; `tail`
// holds everything after "max" (by default the "iat" member).
struct PayloadText {
  std::string v = "1";
  std::string kind = "view";
  std::string sid = "s1";
  std::string max = "600";
  std::string tail = R"(,"iat":7)";

  std::string json() const {
    return fmt::format(R"({{"v":{},"kind":"{}","sid":"{}","uid":"u1","dev":"{}","cn":"{}","fp":"","max":{}{}}})", v,
                       kind, sid, kDev, kNonce, max, tail);
  }
};

inline constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Adds "=" padding up to a multiple of four characters.
inline std::string padded(std::string text) {
  while (text.size() % 4 != 0) text.push_back('=');
  return text;
}

// Sets the lowest unused bit of the last character (the text must not be a
// whole number of 3-byte groups).
inline std::string with_unused_bit(std::string text) {
  char& last = text.back();
  last = kAlphabet[kAlphabet.find(last) | 1];
  return text;
}

inline std::string with_first(std::string text, char c) {
  text.front() = c;
  return text;
}

}  // namespace help_proto::testing
