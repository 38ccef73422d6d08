#include "gif_lzw.hpp"

#include <array>
#include <optional>

namespace scene_src::gif {
namespace {

constexpr unsigned kTableSize = 4096;
constexpr unsigned kMaxWidth = 12;
constexpr unsigned kNoCode = kTableSize;  // no previous code: at the start or after a clear

class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> data) : data_(data) {}
  // Nothing when the data ends before a whole code.
  std::optional<unsigned> read(unsigned width) {
    while (bits_ < width) {
      if (pos_ == data_.size()) return std::nullopt;
      buffer_ |= std::uint32_t{data_[pos_++]} << bits_;
      bits_ += 8;
    }
    const unsigned code = buffer_ & ((1u << width) - 1);
    buffer_ >>= width;
    bits_ -= width;
    return code;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  std::uint32_t buffer_ = 0;
  unsigned bits_ = 0;
};

struct Table {
  std::array<std::uint16_t, kTableSize> prefix{};
  std::array<std::uint8_t, kTableSize> last{};
  std::array<std::uint8_t, kTableSize> first{};
  std::array<std::uint16_t, kTableSize> length{};

  // Only the `roots` codes below the clear code are read before they are
  // written: every later one is made before any use. A GIF may hold tens of
  // thousands of tiny frames, each with a table of its own.
  explicit Table(unsigned roots) {
    for (unsigned i = 0; i < roots; ++i) {
      last[i] = first[i] = static_cast<std::uint8_t>(i);
      length[i] = 1;
    }
  }
};

}  // namespace

void lzw_decode(std::span<const std::uint8_t> data, unsigned min_code_size, IndexSink& sink) {
  const unsigned clear = 1u << min_code_size, end = clear + 1;
  Table table(clear);
  BitReader reader(data);
  unsigned next = clear + 2, width = min_code_size + 1;
  unsigned previous = kNoCode;
  std::array<std::uint8_t, kTableSize> string{};

  while (sink.wants_more()) {
    const auto read = reader.read(width);
    if (!read) return;
    const unsigned code = *read;
    if (code == clear) {
      next = clear + 2;
      width = min_code_size + 1;
      previous = kNoCode;
      continue;
    }
    if (code == end) return;
    if (previous == kNoCode) {
      if (code > clear) return;
    } else {
      if (code > next) return;
      const std::uint8_t last = code < next ? table.first[code] : table.first[previous];
      if (next < kTableSize) {
        table.prefix[next] = static_cast<std::uint16_t>(previous);
        table.last[next] = last;
        table.first[next] = table.first[previous];
        table.length[next] = static_cast<std::uint16_t>(table.length[previous] + 1);
        ++next;
        if (next == (1u << width) && width < kMaxWidth) ++width;
      }
    }
    // The code's string, written from its back along the prefix chain.
    const unsigned length = table.length[code];
    unsigned at = code;
    for (unsigned i = length; i-- > 0;) {
      string[i] = table.last[at];
      at = table.prefix[at];
    }
    for (unsigned i = 0; i < length && sink.wants_more(); ++i) sink.put(string[i]);
    previous = code;
  }
}

}  // namespace scene_src::gif
