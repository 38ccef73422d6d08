/*
 * Makes an event's strings and floats fit for display and for one-line logging. `clean` picks a
 * branch by the event's type and rewrites the fields in place, sending names through `token` and
 * chat through `text`. Both rest on `replace_characters` and differ there only in the character
 * that stands in for white space. An event type without a branch passes through unchanged.
 */
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <variant>

#include "base/text.hpp"
#include "show/record.hpp"

namespace show::record {
namespace {

namespace event = showdirector::types::event;

constexpr std::size_t kTokenCharacters = 64;
constexpr std::size_t kCommentCharacters = 300;

// Tests whole code points, not bytes, so 0x80 to 0x9F here are control characters and not parts of
// longer UTF-8 sequences.
bool is_control(UChar32 c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Copies `input` character by character with "_" in place of each "#" and
// `blank` in place of each white-space or control character. Invalid UTF-8
// becomes U+FFFD first.
std::string replace_characters(std::string_view input, char blank) {
  const std::string valid = base::to_valid_utf8(input);
  std::string out;
  out.reserve(valid.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(valid.data());
  const auto length = static_cast<std::int32_t>(valid.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c = 0;
    // Moves `i` past one character, so `start` to `i` is the byte range to copy when it stays.
    U8_NEXT(bytes, i, length, c);
    if (c == '#') {
      out += '_';
    } else if (u_isUWhiteSpace(c) || is_control(c)) {
      out += blank;
    } else {
      out.append(valid, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
  }
  return out;
}

float finite_or_zero(float value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

std::string token(std::string_view name) {
  const std::string valid = base::to_valid_utf8(name);
  // Trimming comes before the cut, so outer white space neither uses up the 64 characters nor
  // becomes "_": " a b# " gives "a_b_".
  std::string cleaned = replace_characters(base::scalar_prefix(base::trim_unicode(valid), kTokenCharacters), '_');
  return cleaned.empty() ? "_" : cleaned;
}

std::string text(std::string_view comment) { return replace_characters(comment, ' '); }

showdirector::types::Event clean(showdirector::types::Event e) {
  std::visit(
      [](auto& v) {
        using E = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<E, event::Gift>) {
          v.user = token(v.user);
          v.gift = token(v.gift);
        } else if constexpr (std::is_same_v<E, event::Like> || std::is_same_v<E, event::Share> ||
                             std::is_same_v<E, event::Join>) {
          v.user = token(v.user);
        } else if constexpr (std::is_same_v<E, event::Chat>) {
          v.user = token(v.user);
          const std::string valid = base::to_valid_utf8(v.text);
          // Trimming comes last here, so control characters at the ends, by now blanks, go too.
          // Unlike a name, the text may end up empty.
          v.text = std::string(base::trim_unicode(text(base::scalar_prefix(valid, kCommentCharacters))));
        } else if constexpr (std::is_same_v<E, event::Beat>) {
          v.bpm = finite_or_zero(v.bpm);
          v.strength = finite_or_zero(v.strength);
        } else if constexpr (std::is_same_v<E, event::Hands>) {
          v.level = finite_or_zero(v.level);
        }
      },
      e);
  return e;
}

}  // namespace show::record
