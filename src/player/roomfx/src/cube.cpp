/*
 * Reads the text of a 3D colour table in the Cube format into 8-bit RGBA, one line at a time.
 * Keyword lines set the size or are checked, and a line that is neither skipped nor a known
 * keyword must be a row of three numbers, stored in file order. The size line has to come before
 * the first row, and at the end the number of rows must be the cube of the size: size 2 needs 8
 * rows and gives 32 bytes.
 */
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "base/float_text.hpp"
#include "base/text.hpp"
#include "player/roomfx/layers.hpp"

namespace player::roomfx {
namespace {

constexpr std::uint64_t kMaxSize = 64;

// The whole word has to be a number, so "1.0x" is refused. A leading plus is dropped first because
// the from_chars functions do not accept one.
std::optional<float> word_number(std::string_view word) {
  if (word.starts_with('+')) word.remove_prefix(1);
  float v = 0;
  const auto [end, error] = base::float_from_chars(word.data(), word.data() + word.size(), v);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return v;
}

bool all_equal(const std::vector<std::string_view>& words, float want) {
  // The first word is the keyword itself and is skipped. A word that is not a number gives an
  // empty optional, which never equals `want`.
  return std::all_of(words.begin() + 1, words.end(), [&](std::string_view w) { return word_number(w) == want; });
}

// Values outside 0..1 are held at the nearer end, so 1.2 gives 255; 0.5 gives 127.5, which rounds
// to 128.
std::uint8_t to_byte(float v) {
  return static_cast<std::uint8_t>(std::clamp(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f), 0.0f, 255.0f));
}

}  // namespace

std::expected<Lut, std::string> parse_cube(std::string_view text) {
  Lut lut;
  std::uint64_t rows = 0;
  for (std::size_t start = 0; start < text.size();) {
    // On a last line without a newline `find` returns npos, which `min` turns into the text's end;
    // `start` then lands one past it and the loop stops.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = base::trim_unicode(line);
    if (line.empty() || line.starts_with('#') || line.starts_with("TITLE")) continue;
    const std::vector<std::string_view> words = base::split_unicode_space(line);
    const std::string_view first = words.front();
    if (first == "DOMAIN_MIN" || first == "DOMAIN_MAX") {
      if (!all_equal(words, first == "DOMAIN_MIN" ? 0.0f : 1.0f)) return std::unexpected("domain other than 0..1");
    } else if (first == "LUT_3D_SIZE") {
      std::uint32_t n = 0;
      const std::string_view size = words.size() > 1 ? words[1] : std::string_view();
      const auto [at, error] = std::from_chars(size.data(), size.data() + size.size(), n);
      if (size.empty() || error != std::errc() || at != size.data() + size.size() || n < 2 || n > kMaxSize)
        return std::unexpected("LUT_3D_SIZE out of 2..64");
      lut.size = n;
      // The limit on `n` was checked just above, so this reserves at most 64 * 64 * 64 * 4 =
      // 1,048,576 bytes.
      lut.rgba.reserve(std::size_t{n} * n * n * 4);
    } else if (first == "LUT_1D_SIZE") {
      return std::unexpected("1D LUT");
    } else {
      if (lut.size == 0) return std::unexpected("values before LUT_3D_SIZE");
      std::vector<float> values;
      for (const std::string_view word : words) {
        const auto v = word_number(word);
        if (!v) return std::unexpected(fmt::format("bad number {}", word));
        values.push_back(*v);
      }
      // Infinities and NaN have to stop here: a NaN would pass through the clamps in `to_byte`,
      // and casting it to an integer is undefined.
      if (values.size() != 3 || !std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }))
        return std::unexpected(fmt::format("bad row {}", line));
      // Rows past the largest table only count, so a long file cannot grow it.
      if (++rows <= kMaxSize * kMaxSize * kMaxSize)
        lut.rgba.insert(lut.rgba.end(), {to_byte(values[0]), to_byte(values[1]), to_byte(values[2]), 255});
    }
  }
  // Rows beyond the storage cap were still counted, so a table that is too long fails here just
  // like one that is too short or has no size line.
  if (lut.size == 0 || rows != std::uint64_t{lut.size} * lut.size * lut.size)
    return std::unexpected("row count does not match LUT_3D_SIZE");
  return lut;
}

}  // namespace player::roomfx
