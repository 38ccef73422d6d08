/*
 * Walks text as UTF-8 and builds on that walk to validate, repair, count, cut, split and filter
 * it. The loops step by the length that sequence_at reports, which is at least one byte even for
 * malformed input, so they always advance and end. Each caller picks its own treatment of
 * malformed bytes: refuse, replace, keep or treat as a separator. Case mapping and character
 * properties come from ICU, while the ASCII helpers work byte by byte. Functions that return views
 * point into the caller's text, which must outlive them.
 */
#include "base/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/numeric.hpp"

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

// Needs i < text.size(), since the lead byte is read unchecked. For E2 82 AC the lead gives length
// 3 and code 2, then the two continuation bytes shift in six bits each: 0x82, then 0x20AC.
Sequence sequence_at(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {1, true, lead};
  std::size_t length;
  std::uint32_t code;
  // The second byte's range excludes overlong forms, surrogates and code points above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 could only start overlong forms and F5 to FF only values above U+10FFFF. Like a
  // stray continuation byte, they fall to the last branch as one invalid byte.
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
    // The bytes accepted so far form the invalid part, and the offending byte is left to start the
    // next sequence. E2 82 41 gives an invalid length of 2, then a valid "A"; ED A0 80 fails at
    // its second byte and gives three invalid parts of length 1.
    if (i + k == text.size() || byte(i + k) < low || byte(i + k) > high) return {k, false, 0};
    code = (code << 6) | (byte(i + k) & 0x3F);
    // The narrowed range holds for the second byte alone; later ones may be any continuation byte.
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

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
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
    // Comparing bytes is enough at the back too: these forms start with a lead byte, which never
    // occurs inside another well-formed character, so a match cannot be the tail of one.
    if (end == End::Front ? text.starts_with(space) : text.ends_with(space)) {
      end == End::Front ? text.remove_prefix(space.size()) : text.remove_suffix(space.size());
      return true;
    }
  }
  return false;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Covers the C0 controls, DEL and the C1 controls, so tab and line feed count as controls too.
bool is_control(std::uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Letters come from the Alphabetic property, which also holds for some combining marks; the three
// number categories add digits, letter-like numerals and forms such as superscripts and fractions.
bool is_word_character(std::uint32_t code) {
  const auto c = static_cast<UChar32>(code);
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto category = u_charType(c);
  return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

}  // namespace

// Controls are dropped without using up the count: "a\tbc" with count 2 gives "ab".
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
  // A first estimate, not a bound: one bad byte becomes a three-byte replacement, so the string
  // may still grow.
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Sequence sequence = sequence_at(bytes, i);
    // One replacement stands for a whole invalid part, so E2 82 41 becomes U+FFFD followed by "A".
    if (sequence.valid) out.append(bytes.substr(i, sequence.length));
    else out.append(kReplacement);
    i += sequence.length;
  }
  return out;
}

namespace {

// The root locale gives the language-neutral full mapping.
std::string case_mapped(std::string_view text, bool upper) {
  // ICU lengths are 32-bit; texts shown to people are far shorter.
  const auto length = saturate_cast<std::int32_t>(text.size());
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), length));
  // Full mapping can change the length: a sharp s becomes "SS" in upper case, so offsets into the
  // original text do not carry over.
  if (upper) wide.toUpper(icu::Locale::getRoot());
  else wide.toLower(icu::Locale::getRoot());
  std::string mapped;
  wide.toUTF8String(mapped);
  return mapped;
}

}  // namespace

std::string lowercase_unicode(std::string_view text) { return case_mapped(text, false); }

std::string uppercase_unicode(std::string_view text) { return case_mapped(text, true); }

bool is_alphanumeric(char32_t code) { return is_word_character(code); }

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  // Bytes of 0x80 and above are left alone, so multi-byte characters come through unchanged.
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// Returns the runs of letters and numbers as views. Anything else ends a word, malformed bytes
// included: "it's 42" gives "it", "s" and "42".
std::vector<std::string_view> unicode_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size();) {
    const Sequence sequence = sequence_at(text, i);
    const bool word_character = sequence.valid && is_word_character(sequence.code);
    if (word_character && !in_word) start = i;
    if (!word_character && in_word) words.push_back(text.substr(start, i - start));
    in_word = word_character;
    i += sequence.length;
  }
  // A word that reaches the end of the text has no separator after it to close it.
  if (in_word) words.push_back(text.substr(start));
  return words;
}

// Splits at white space and yields no empty pieces. In " a  b" the first space moves start to 1,
// the second closes "a" and moves it to 3, the third finds i == start and adds nothing, and "b" is
// added after the loop. Malformed bytes stay inside their piece.
std::vector<std::string_view> split_unicode_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Sequence sequence = sequence_at(text, i);
    if (sequence.valid && u_hasBinaryProperty(static_cast<UChar32>(sequence.code), UCHAR_WHITE_SPACE)) {
      if (i > start) pieces.push_back(text.substr(start, i - start));
      start = i + sequence.length;
    }
    i += sequence.length;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::string without_scalars(std::string_view text, const std::function<bool(std::uint32_t)>& drop) {
  std::string kept;
  kept.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Sequence sequence = sequence_at(text, i);
    // The predicate is asked about well-formed characters alone; malformed bytes are kept as they
    // are.
    if (!sequence.valid || !drop(sequence.code)) kept.append(text.substr(i, sequence.length));
    i += sequence.length;
  }
  return kept;
}

std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  // A malformed part counts as one, which agrees with the steps of scalar_prefix and the entries
  // of scalars.
  for (std::size_t i = 0; i < text.size(); i += sequence_at(text, i).length) ++count;
  return count;
}

// Cuts between sequences, so a character is never split; a count beyond the end returns the whole
// text.
std::string_view scalar_prefix(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t kept = 0; i < text.size() && kept < count; ++kept) i += sequence_at(text, i).length;
  return text.substr(0, i);
}

std::vector<Scalar> scalars(std::string_view text) {
  std::vector<Scalar> out;
  // No sequence is shorter than a byte, so the byte count is an upper bound and the vector never
  // reallocates.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Sequence sequence = sequence_at(text, i);
    // The offset and length describe the source bytes even when the code is the replacement
    // character, so a caller can map an entry back to the text.
    out.push_back({sequence.valid ? static_cast<char32_t>(sequence.code) : U'\uFFFD', i, sequence.length});
    i += sequence.length;
  }
  return out;
}

bool is_white_space(char32_t code) { return u_hasBinaryProperty(static_cast<UChar32>(code), UCHAR_WHITE_SPACE); }

void append_utf8(std::string& out, char32_t code) {
  // Surrogates and values above U+10FFFF have no UTF-8 form; replacing them first keeps the
  // appended bytes well formed.
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
  auto put = [&](std::uint32_t b) { out.push_back(static_cast<char>(b)); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // U+20AC gives 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, that is E2 82 AC.
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

std::string_view trim_unicode(std::string_view text) {
  while (strip_space(text, End::Front)) {
  }
  return trim_unicode_end(text);
}

std::string_view trim_unicode_end(std::string_view text) {
  while (strip_space(text, End::Back)) {
  }
  return text;
}

}  // namespace base
