#include "base/text.hpp"

#include <array>
#include <cstdint>

namespace base {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The UTF-8 sequence starting at `i`: when it is whole and well formed, its
// length and code point; otherwise the length of its maximal subpart, the
// longest start of a well-formed sequence there (at least one byte).
struct Sequence {
  std::size_t length = 1;
  bool valid = false;
  std::uint32_t code = 0;
};

Sequence sequence_at(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {1, true, lead};
  std::size_t length;
  std::uint32_t code;
  // The second byte's range excludes overlong forms, surrogates and code points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k == text.size() || byte(i + k) < low || byte(i + k) > high) return {k, false, 0};
    code = (code << 6) | (byte(i + k) & 0x3F);
    low = 0x80, high = 0xBF;
  }
  return {length, true, code};
}

// The UTF-8 forms of the Unicode White_Space characters beyond ASCII.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

enum class End { Front, Back };

// Removes one white-space character at the given end; false when there is none.
bool strip_space(std::string_view& text, End end) {
  if (text.empty()) return false;
  if (is_ascii_space(end == End::Front ? text.front() : text.back())) {
    end == End::Front ? text.remove_prefix(1) : text.remove_suffix(1);
    return true;
  }
  for (std::string_view space : kWideSpaces) {
    if (end == End::Front ? text.starts_with(space) : text.ends_with(space)) {
      end == End::Front ? text.remove_prefix(space.size()) : text.remove_suffix(space.size());
      return true;
    }
  }
  return false;
}

bool is_control(std::uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

}  // namespace

std::string printable_prefix(std::string_view text, std::size_t count) {
  std::string kept;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size() && chars < count;) {
    Sequence sequence = sequence_at(text, i);
    if (!sequence.valid) sequence = {1, false, 0xFFFD};  // each invalid byte on its own
    if (!is_control(sequence.code)) {
      kept.append(text.substr(i, sequence.length));
      ++chars;
    }
    i += sequence.length;
  }
  return kept;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const Sequence sequence = sequence_at(bytes, i);
    if (!sequence.valid) return false;
    i += sequence.length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Sequence sequence = sequence_at(bytes, i);
    if (sequence.valid) out.append(bytes.substr(i, sequence.length));
    else out.append(kReplacement);
    i += sequence.length;
  }
  return out;
}

std::string_view trim_unicode(std::string_view text) {
  while (strip_space(text, End::Front)) {
  }
  while (strip_space(text, End::Back)) {
  }
  return text;
}

}  // namespace base
