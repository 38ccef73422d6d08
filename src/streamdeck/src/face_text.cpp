// The caption engine of the key faces: fitting a name to a key, drawing a
// line of the 5 x 7 font, and the anti-aliased dot.
#include <algorithm>
#include <cmath>

#include "streamdeck/face.hpp"

namespace streamdeck::face {
namespace {

constexpr int kCellUnits = 6;   // 5 glyph columns and one empty one
constexpr int kGlyphRows = 7;
// Seven glyph rows and two empty ones between lines.
constexpr int kLineUnits = 9;

// Splits at spaces, so runs of them leave no empty words. A dropped character does not split: a
// tab between two letters joins them.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code > 0x7E) continue;  // no glyph: dropped
    if (c == ' ') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no promised content, so it is cleared before reuse.
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string joined(const std::vector<std::string>& words, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += words[i];
  }
  return out;
}

// Words added to lines of at most `most` characters; a word longer than a
// line is cut into pieces of `most`.
std::vector<std::string> wrapped(const std::vector<std::string>& words, std::size_t most) {
  std::vector<std::string> lines;
  std::string line;
  for (std::string word : words) {
    // Runs at most twice per word: a word that does not fit closes the line, then starts the empty
    // one.
    for (;;) {
      if (line.empty()) {
        // With most at 11, a word of 25 gives two full lines, and its last 3 characters open a
        // line that later words may join. A most of 0 would never end, so callers must pass at
        // least 1.
        while (word.size() > most) {
          lines.push_back(word.substr(0, most));
          word.erase(0, most);
        }
        line = std::move(word);
        break;
      }
      if (line.size() + 1 + word.size() <= most) {
        line += ' ' + word;
        break;
      }
      lines.push_back(std::move(line));
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Clamps first, since casting a double outside the byte range is undefined.
std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

}  // namespace

int NameFit::step() const { return static_cast<int>(std::ceil(kLineUnits * scale)); }
int NameFit::glyph_height() const { return static_cast<int>(std::ceil(kGlyphRows * scale)); }
// The last line needs no gap below it: two lines at scale 1 take 7 + 9 = 16 pixels.
int NameFit::block_height() const { return glyph_height() + step() * (static_cast<int>(lines.size()) - 1); }
// Includes the empty column after the last character, so 5 characters at scale 1 measure 30.
int NameFit::width(std::size_t chars) const {
  return static_cast<int>(std::ceil(kCellUnits * static_cast<float>(chars) * scale));
}

// Tries one line, as large as fits but at most n / 48, and falls back to two lines at n / 72. On a
// 72 px key, 4 characters would fit at 2.83 and get 1.5, 11 still fit at 1.03, and 12 would need
// 0.94 and so wrap.
NameFit fit_name(std::string_view text, std::uint32_t n) {
  const std::vector<std::string> words = words_of(text);
  const std::string whole = joined(words);
  const float size = static_cast<float>(n);
  // Counts an empty name as one character to avoid dividing by zero; it gives one empty line.
  const float chars = static_cast<float>(std::max<std::size_t>(whole.size(), 1));
  const float one_line = (size - 4) / (kCellUnits * chars);
  if (one_line >= size / 72) return {{whole}, std::min(one_line, size / 48)};

  const float scale = size / 72;
  // At 72 px this is 68 / 6, so 11 characters. The floor of 4 leaves room for at least one
  // character before the dots and keeps wrapped() from looping.
  const auto most = std::max<std::size_t>(static_cast<std::size_t>(std::floor((size - 4) / (kCellUnits * scale))), 4);
  std::vector<std::string> lines = wrapped(words, most);
  if (lines.size() > 2) {
    // Joins all lines after the first again, so the second is filled up to the dots even where
    // wrapping had broken it early.
    std::string rest = joined(lines, 1).substr(0, most - 3);
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    lines = {lines[0], rest + "..."};
  }
  return {std::move(lines), scale};
}

// Draws white text with its top left corner at (x, y). Each pixel is sampled at 3 x 3 points, and
// the share that hits the glyph sets the blend. Pixels off the key are skipped, so x and y may be
// negative.
void text(Pixels& face, std::uint32_t n, int x, int y, std::string_view line, float scale) {
  const NameFit size{{}, scale};
  const int width = size.width(line.size()), height = size.glyph_height();
  constexpr double kOffsets[] = {1.0 / 6, 0.5, 5.0 / 6};
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const int px = x + col, py = y + row;
      if (px < 0 || py < 0 || px >= static_cast<int>(n) || py >= static_cast<int>(n)) continue;
      int set = 0;
      for (const double oy : kOffsets) {
        const double v = (row + oy) / scale;
        if (std::floor(v) >= kGlyphRows) continue;
        for (const double ox : kOffsets) {
          const double u = (col + ox) / scale;
          const auto cell = static_cast<std::size_t>(std::floor(u / kCellUnits));
          const auto column = static_cast<std::size_t>(std::floor(std::fmod(u, kCellUnits)));
          // Column 5 is the gap between characters.
          if (cell >= line.size() || column >= 5) continue;
          const auto g = glyph(line[cell]);
          // Each glyph byte is one column, with bit 0 as the top row.
          if (g && ((*g)[column] >> static_cast<int>(std::floor(v)) & 1)) ++set;
        }
      }
      if (set == 0) continue;
      // 5 hits of 9 on black give 255 x 5 / 9, rounded to 142.
      const double coverage = set / 9.0;
      std::uint8_t* p = &face[(static_cast<std::size_t>(py) * n + px) * 3];
      for (int c = 0; c < 3; ++c) p[c] = to_byte(p[c] * (1 - coverage) + 255 * coverage);
    }
  }
}

// Measures from pixel centres. Coverage falls from full at radius - 0.5 to none at radius + 0.5,
// which softens the rim, and opacity then scales it. The box is clipped to the key, so a dot may
// hang over the edge.
void disc(Pixels& face, std::uint32_t n, Rgb colour, double cx, double cy, double radius, double opacity) {
  const double reach = radius + 0.5;
  const int top = std::max(0, static_cast<int>(std::floor(cy - reach)));
  const int bottom = std::min(static_cast<int>(n) - 1, static_cast<int>(std::ceil(cy + reach)));
  const int left = std::max(0, static_cast<int>(std::floor(cx - reach)));
  const int right = std::min(static_cast<int>(n) - 1, static_cast<int>(std::ceil(cx + reach)));
  const double paint[3] = {double(colour.r), double(colour.g), double(colour.b)};
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      const double d = std::hypot(col + 0.5 - cx, row + 0.5 - cy);
      const double coverage = std::clamp(reach - d, 0.0, 1.0) * opacity;
      if (coverage <= 0) continue;
      std::uint8_t* p = &face[(static_cast<std::size_t>(row) * n + col) * 3];
      for (int c = 0; c < 3; ++c) p[c] = to_byte(paint[c] * coverage + p[c] * (1 - coverage));
    }
  }
}

}  // namespace streamdeck::face
