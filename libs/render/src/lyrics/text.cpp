/*
 * Prepares lyric text for drawing by joining its words with single spaces and turning it into
 * capitals. Greek letters lose their accents but iota and upsilon keep a diaeresis. `upper` builds
 * its output one scalar at a time and looks back at the last one written when a combining mark
 * arrives, so marks are judged against the capital already in the output.
 */
#include "render/detail/lyrics/text.hpp"

#include <optional>

#include "base/text.hpp"

namespace render::lyrics {
namespace {

constexpr char32_t kCapitalIota = U'\u0399';
constexpr char32_t kCapitalUpsilon = U'\u03A5';
constexpr char32_t kIotaDiaeresis = U'\u03AA';
constexpr char32_t kUpsilonDiaeresis = U'\u03AB';

bool is_greek(char32_t code) { return code >= 0x0370 && code <= 0x03FF; }

// The plain capital of an accented Greek letter (and of final sigma).
std::optional<char32_t> greek_capital(char32_t code) {
  switch (code) {
    case U'\u0386': case U'\u03AC': return U'\u0391';
    case U'\u0388': case U'\u03AD': return U'\u0395';
    case U'\u0389': case U'\u03AE': return U'\u0397';
    case U'\u038A': case U'\u03AF': return kCapitalIota;
    case U'\u038C': case U'\u03CC': return U'\u039F';
    case U'\u038E': case U'\u03CD': return kCapitalUpsilon;
    case U'\u038F': case U'\u03CE': return U'\u03A9';
    // U+0390 carries both an accent and a diaeresis; only the accent is dropped, so it shares a
    // capital with U+03CA.
    case U'\u0390': case U'\u03CA': return kIotaDiaeresis;
    case U'\u03B0': case U'\u03CB': return kUpsilonDiaeresis;
    case U'\u03C2': return U'\u03A3';
    default: return std::nullopt;
  }
}

bool is_accent(char32_t code) {
  return code == 0x0300 || code == 0x0301 || code == 0x0313 || code == 0x0314 || code == 0x0342;
}
// U+0344 combines a diaeresis with an accent, so it is handled as a diaeresis and its dots are not
// lost.
bool is_diaeresis(char32_t code) { return code == 0x0308 || code == 0x0344; }

// The last scalar value of `out` and where it starts; none when empty.
std::optional<base::Scalar> last_scalar(const std::string& out) {
  if (out.empty()) return std::nullopt;
  // Steps back over UTF-8 continuation bytes to the lead byte. For the bytes 41 CE 99 the start
  // moves from 2 to 1.
  std::size_t start = out.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(out[start]) & 0xC0) == 0x80) --start;
  const auto tail = base::scalars(std::string_view(out).substr(start));
  if (tail.empty()) return std::nullopt;
  // The scan saw only the tail, so the offset is given again relative to the whole of `out`, as
  // the `resize` in `upper` needs.
  return base::Scalar{tail.back().code, start, out.size() - start};
}

}  // namespace

std::string upper(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const base::Scalar& scalar : base::scalars(text)) {
    const char32_t code = scalar.code;
    if (is_accent(code) || is_diaeresis(code)) {
      const auto last = last_scalar(out);
      if (last && is_greek(last->code)) {
        // A plain capital already written is replaced by its form with dots. Iota, U+0308, U+0301
        // thus becomes U+0399, then U+03AA, and the last mark is dropped.
        if (is_diaeresis(code) && (last->code == kCapitalIota || last->code == kCapitalUpsilon)) {
          out.resize(last->offset);
          base::append_utf8(out, last->code == kCapitalIota ? kIotaDiaeresis : kUpsilonDiaeresis);
        }
        continue;
      }
      // After a letter outside the Greek range, or at the start of the text, the mark is kept: e
      // followed by U+0301 gives E followed by U+0301.
      base::append_utf8(out, code);
      continue;
    }
    if (const auto capital = greek_capital(code)) {
      base::append_utf8(out, *capital);
      continue;
    }
    std::string one;
    base::append_utf8(one, code);
    // Appended as a string, since an uppercase form may be longer than one letter.
    out += base::uppercase_unicode(one);
  }
  return out;
}

std::string display_text(std::string_view text) {
  std::string joined;
  for (std::string_view piece : base::split_unicode_space(text)) {
    if (!joined.empty()) joined += ' ';
    joined += piece;
  }
  return upper(joined);
}

}  // namespace render::lyrics
