/*
 * Builds LZW code streams for GIF tests. lzw compresses with a real string table and tracks the
 * width the decoder expects for each code, while lzw_plain writes every index as its own code at a
 * fixed width. Both pack their codes through BitWriter.
 */
#include <algorithm>
#include <bit>
#include <optional>

#include "scene_src/testing/gif_bytes.hpp"

namespace scene_src::testing {
namespace {

class BitWriter {
 public:
  void put(unsigned code, unsigned width) {
    // Codes are packed from the lowest bit up: 4, 1 and 5 at 3 bits each give the byte 0x4C, and
    // finish then writes the leftover bit as 0x01.
    buffer_ |= std::uint64_t{code} << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
      bits_ -= 8;
    }
  }
  Bytes finish() {
    if (bits_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_));
    return std::move(out_);
  }

 private:
  Bytes out_;
  std::uint64_t buffer_ = 0;
  unsigned bits_ = 0;
};

}  // namespace

Bytes lzw(const Bytes& indices, unsigned m, bool clear_when_full, bool with_end) {
  const unsigned clear = 1u << m, end = clear + 1;
  BitWriter out;
  // (prefix << 8 | byte) -> code, 0 for none (no entry gets code 0); a flat
  // table, as real-size pictures make millions of look-ups.
  std::vector<std::uint16_t> table(std::size_t{4096} << 8);
  std::vector<unsigned> entered;  // the keys set since the last clear
  unsigned k = 0;  // codes since the last clear
  auto width = [&] {
    // With m = 2 (clear is 4), the first three codes after a clear take 3 bits; at k = 3 this
    // reaches 8, so the fourth takes 4.
    const unsigned decoder_next = std::min(4096u, k + 1 >= 2 ? clear + k + 1 : clear + 2);
    return std::min(12u, std::max(m + 1, static_cast<unsigned>(std::bit_width(decoder_next))));
  };
  auto emit = [&](unsigned code) {
    out.put(code, width());
    ++k;
  };
  auto reset = [&] {
    // The clear code must go out at the current width, so k is zeroed only afterwards.
    emit(clear);
    k = 0;
    for (const unsigned key : entered) table[key] = 0;
    entered.clear();
  };
  reset();
  std::optional<unsigned> prefix;
  for (std::uint8_t b : indices) {
    if (!prefix) {
      prefix = b;
      continue;
    }
    if (const unsigned found = table[*prefix << 8 | b]) {
      prefix = found;
      continue;
    }
    emit(*prefix);
    // emit has already counted the code, so the first entry after a clear gets clear + 2, just
    // past the end code.
    const unsigned next = clear + 1 + k;  // the number this entry gets in both tables
    if (next < 4096) {
      table[*prefix << 8 | b] = static_cast<std::uint16_t>(next);
      entered.push_back(*prefix << 8 | b);
    }
    else if (clear_when_full) reset();
    prefix = b;
  }
  if (prefix) emit(*prefix);
  if (with_end) emit(end);
  return out.finish();
}

Bytes lzw_plain(const Bytes& indices, unsigned m, bool with_end) {
  const unsigned clear = 1u << m;
  BitWriter out;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // With m = 2 a clear precedes every second index, so the codes never outgrow 3 bits. m must be
    // at least 2, or the divisor is not positive.
    if (i % (clear - 2) == 0) out.put(clear, m + 1);
    out.put(indices[i], m + 1);
  }
  if (with_end) out.put(clear + 1, m + 1);
  return out.finish();
}

}  // namespace scene_src::testing
