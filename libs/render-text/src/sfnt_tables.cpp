/*
 * Pulls single facts out of raw sfnt tables: a family name, style, capital height, the weight axis
 * and the kerning between two glyphs. Each public function takes the bytes of one table and keeps
 * no state between calls, so they can be called in any order. An empty optional stands both for
 * data that is absent and for data that fails a check. Kerning takes the longest path: kern_pair
 * walks the subtables and hands each horizontal one to the reader for its format.
 */
#include "render_text/sfnt_tables.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "be.hpp"

namespace render_text::font {
namespace {

// Strict decoding: an odd byte count, a lone low surrogate or a high surrogate without its partner
// rejects the whole string instead of substituting a character.
std::optional<std::string> utf16be(Bytes s) {
  if (s.size() % 2) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < s.size(); i += 2) {
    char32_t c = (s[i] << 8) | s[i + 1];
    if (c >= 0xDC00 && c < 0xE000) return std::nullopt;
    if (c >= 0xD800 && c < 0xDC00) {
      if (i + 3 >= s.size()) return std::nullopt;
      char32_t lo = (s[i + 2] << 8) | s[i + 3];
      if (lo < 0xDC00 || lo >= 0xE000) return std::nullopt;
      // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i
      // skips the low half just used.
      c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
      i += 2;
    }
    base::append_utf8(out, c);
  }
  return out;
}

}  // namespace

// A Unicode-platform record or a US English Windows one is returned at once; otherwise the first
// other Windows name that decodes is the answer. A bad record is skipped rather than ending the
// search.
std::optional<std::string> family_name(Bytes t, std::uint16_t name_id) {
  auto count = u16(t, 2), strings = u16(t, 4);
  // Covers all the 12-byte records, which is what lets the loop dereference its reads without
  // testing them.
  if (!count || !strings || t.size() < 6 + 12 * std::size_t{*count}) return std::nullopt;
  std::optional<std::string> first;
  for (std::size_t i = 0; i < *count; ++i) {
    std::size_t r = 6 + 12 * i;
    std::uint16_t platform = *u16(t, r), encoding = *u16(t, r + 2), language = *u16(t, r + 4);
    if (*u16(t, r + 6) != name_id) continue;
    if (!(platform == 0 || (platform == 3 && encoding <= 1))) continue;
    std::size_t at = std::size_t{*strings} + *u16(t, r + 10), len = *u16(t, r + 8);
    // Comparing len with the space left, after at is known to be inside the table, keeps the
    // subtraction from wrapping.
    if (at > t.size() || t.size() - at < len) continue;
    auto text = utf16be(t.subspan(at, len));
    if (!text) continue;
    if (platform == 0 || language == 0x0409) return text;
    if (!first) first = std::move(text);
  }
  return first;
}

// Version 0 of the table is 78 bytes long; fsSelection sits at byte 62.
std::optional<Os2Style> os2_style(Bytes t) {
  if (t.size() < 78) return std::nullopt;
  std::uint16_t version = *u16(t, 0), selection = *u16(t, 62);
  // Bit 0 marks italic. Bit 9 marks oblique and has that meaning only from version 4, so older
  // tables with it set are not slanted.
  bool italic = (selection & 1) || ((selection & (1 << 9)) && version >= 4);
  return Os2Style{*u16(t, 4), italic};
}

std::optional<std::int16_t> os2_cap_height(Bytes t) {
  auto version = u16(t, 0);
  if (!version || *version < 2 || t.size() < 90) return std::nullopt;
  return s16(t, 88);
}

std::optional<WeightAxis> fvar_weight_axis(Bytes t) {
  auto major = u16(t, 0), axes = u16(t, 4), count = u16(t, 8), size = u16(t, 10);
  if (!major || *major != 1 || !axes || !count || !size || *size != 20) return std::nullopt;
  // The loop's unchecked reads rely on this: all the axis records must fit.
  if (t.size() < std::size_t{*axes} + 20 * std::size_t{*count}) return std::nullopt;
  // Signed 16.16 fixed point: 0x01900000 becomes 400.0.
  auto fixed = [&](std::size_t at) { return static_cast<float>(static_cast<std::int32_t>(*u32(t, at))) / 65536.0f; };
  for (std::size_t i = 0; i < *count; ++i) {
    std::size_t r = *axes + 20 * i;
    if (*u32(t, r) != 0x77676874) continue;  // "wght"
    float min = fixed(r + 4), def = fixed(r + 8), max = fixed(r + 12);
    // Widens a range that leaves out its own default, so min <= def <= max holds for callers.
    return WeightAxis{std::min(min, def), def, std::max(max, def)};
  }
  return std::nullopt;
}

namespace {

// Binary search over 6-byte records sorted by left glyph, then right glyph, which together form
// one 32-bit key.
std::optional<std::int16_t> format0(Bytes s, std::uint16_t l, std::uint16_t r) {
  auto pairs = u16(s, 0);
  if (!pairs) return std::nullopt;
  std::uint32_t want = (std::uint32_t{l} << 16) | r;
  std::size_t lo = 0, hi = *pairs;
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    auto key = u32(s, 8 + 6 * mid);
    if (!key) return std::nullopt;
    if (*key == want) return s16(s, 8 + 6 * mid + 4);
    if (*key < want) lo = mid + 1; else hi = mid;
  }
  return std::nullopt;
}

// Glyphs outside the table's run have no class: with first 10 and count 5, only 10 to 14 do.
// format2 then reports no value.
std::optional<std::uint16_t> class_of(Bytes sub, std::size_t table, std::uint16_t glyph) {
  auto first = u16(sub, table), count = u16(sub, table + 2);
  if (!first || !count || glyph < *first || glyph - *first >= *count) return std::nullopt;
  return u16(sub, table + 4 + 2 * (glyph - *first));
}

// `sub` is the whole subtable, header included; `body` is where its format data starts.
std::optional<std::int16_t> format2(Bytes sub, std::size_t body, std::uint16_t l, std::uint16_t r) {
  auto left_table = u16(sub, body + 2), right_table = u16(sub, body + 4), array = u16(sub, body + 6);
  if (!left_table || !right_table || !array) return std::nullopt;
  auto lc = class_of(sub, *left_table, l), rc = class_of(sub, *right_table, r);
  if (!lc || !rc) return std::nullopt;
  // The class values are byte offsets already, so they are added, not multiplied. With the array
  // at 40, classes 48 and 4 read byte 52; a sum below 40 would land in the headers.
  std::size_t at = std::size_t{*lc} + *rc;
  if (at < *array) return std::nullopt;
  return s16(sub, at);
}

std::optional<std::int16_t> format3(Bytes s, std::uint16_t l, std::uint16_t r) {
  auto glyphs = u16(s, 0);
  if (!glyphs || s.size() < 6) return std::nullopt;
  std::size_t values = s[2], lefts = s[3], rights = s[4];
  // Four arrays follow the 6-byte header back to back. With 10 glyphs and 3 values they start at
  // 6, 12, 22 and 32.
  std::size_t value_at = 6, left_at = value_at + 2 * values, right_at = left_at + *glyphs,
              index_at = right_at + *glyphs;
  if (s.size() < index_at + lefts * rights || l >= *glyphs || r >= *glyphs) return std::nullopt;
  std::size_t lc = s[left_at + l], rc = s[right_at + r];
  if (lc >= lefts || rc >= rights) return std::nullopt;
  std::size_t index = s[index_at + lc * rights + rc];
  if (index >= values) return std::nullopt;
  return s16(s, value_at + 2 * index);
}

}  // namespace

std::optional<std::int16_t> kern_pair(Bytes t, std::uint16_t l, std::uint16_t r) {
  auto version = u16(t, 0);
  if (!version) return std::nullopt;
  bool apple = *version == 1;
  // A version 1 table has a 32-bit count after a zero half-word; a version 0 table has a 16-bit
  // count.
  auto count = apple ? u32(t, 4) : std::optional<std::uint32_t>(u16(t, 2).value_or(0));
  if ((apple && *u16(t, 2) != 0) || (!apple && *version != 0) || !count) return std::nullopt;
  std::size_t at = apple ? 8 : 4;
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto length = apple ? u32(t, at) : u16(t, at + 2).transform([](std::uint16_t v) { return std::uint32_t{v}; });
    auto coverage = u16(t, at + 4);
    // A length below the header size would make subspan(body) invalid, and a zero length would
    // keep the walk in place.
    if (!length || !coverage || *length < (apple ? 8u : 6u) || t.size() - at < *length) return std::nullopt;
    Bytes sub = t.subspan(at, *length);
    std::size_t body = apple ? 8 : 6;
    unsigned format = apple ? (*coverage & 0xFF) : (*coverage >> 8);
    // Vertical and cross-stream subtables are passed over. The two layouts keep these flags, and
    // the format number, in different bits.
    bool horizontal = apple ? !(*coverage & 0xC000) : ((*coverage & 1) && !(*coverage & 4));
    std::optional<std::int16_t> value;
    if (horizontal && format == 0) value = format0(sub.subspan(body), l, r);
    if (horizontal && format == 2) value = format2(sub, body, l, r);
    if (horizontal && format == 3) value = format3(sub.subspan(body), l, r);
    // The first subtable that knows the pair decides, even with a value of 0; values are not
    // summed.
    if (value) return value;
    at += *length;
  }
  return std::nullopt;
}

}  // namespace render_text::font
