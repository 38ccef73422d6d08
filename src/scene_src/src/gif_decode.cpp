#include <algorithm>

#include "gif_lzw.hpp"
#include "scene_src/gif.hpp"

namespace scene_src::gif {
namespace {

constexpr std::uint32_t kMaxSide = 4096;
constexpr std::uint64_t kFramesCap = 256ull << 20;
// Each stored frame also costs its bookkeeping, which the byte cap does not
// see: without this bound a 64 MiB file of tiny images would hold millions of
// frames. 65,536 frames of 20 ms play for 22 minutes.
constexpr std::size_t kMaxFrames = 65'536;

using Failure = std::unexpected<std::string>;

// Bytes of the file read front to back; every read is checked first.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> data, std::size_t pos) : data_(data), pos_(pos) {}
  bool at_end() const { return pos_ == data_.size(); }
  bool has(std::size_t n) const { return data_.size() - pos_ >= n; }
  std::uint8_t byte() { return data_[pos_++]; }
  std::uint16_t u16() {
    const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  std::span<const std::uint8_t> take(std::size_t n) {
    const auto part = data_.subspan(pos_, n);
    pos_ += n;
    return part;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_;
};

// Bytes of a colour table whose packed-field size bits are `bits`.
std::size_t table_bytes(std::uint8_t bits) { return std::size_t{3} << ((bits & 7) + 1); }

// Skips data sub-blocks up to their zero length byte.
bool skip_sub_blocks(Cursor& in) {
  for (;;) {
    if (!in.has(1)) return false;
    const std::uint8_t length = in.byte();
    if (length == 0) return true;
    if (!in.has(length)) return false;
    in.take(length);
  }
}

// Joins an image's data sub-blocks; the first length byte is known present.
bool join_sub_blocks(Cursor& in, std::vector<std::uint8_t>& out) {
  for (;;) {
    const std::uint8_t length = in.byte();
    if (length == 0) return true;
    if (!in.has(length)) return false;
    const auto block = in.take(length);
    out.insert(out.end(), block.begin(), block.end());
    if (!in.has(1)) return false;
  }
}

struct Control {
  bool transparent = false;
  std::uint8_t transparent_index = 0;
  std::uint16_t delay = 0;  // hundredths of a second
  std::uint8_t disposal = 0;
};

struct ImageRect {
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
};

// Draws an image's indices straight onto the canvas as they are decoded.
// Only pixels inside the canvas are kept, and decoding ends after the last
// index that lands inside it, so a rectangle far larger than the canvas
// costs no memory beyond its row order; the result is the same as decoding
// every index first.
class CanvasPainter final : public IndexSink {
 public:
  CanvasPainter(std::vector<std::uint8_t>& canvas, std::uint32_t canvas_w, std::uint32_t canvas_h,
                std::span<const std::uint8_t> palette, const Control& control, const ImageRect& rect)
      : canvas_(canvas), canvas_w_(canvas_w), canvas_h_(canvas_h), palette_(palette), control_(control),
        rect_(rect), rows_(interlaced_rows(rect.height, rect.interlaced)) {
    if (rect.left >= canvas_w || rect.width == 0) return;
    visible_w_ = std::min(rect.width, canvas_w - rect.left);
    for (std::uint32_t i = rect.height; i-- > 0;)
      if (rect.top + rows_[i] < canvas_h) {
        end_ = std::uint64_t{i} * rect.width + visible_w_;
        break;
      }
    start_row();
  }

  bool wants_more() const override { return at_ < end_; }

  void put(std::uint8_t index) override {
    if (row_visible_ && x_ < visible_w_ && !(control_.transparent && index == control_.transparent_index) &&
        std::size_t{index} * 3 + 3 <= palette_.size()) {
      std::uint8_t* p = canvas_.data() + (std::size_t{canvas_y_} * canvas_w_ + rect_.left + x_) * 4;
      p[0] = palette_[index * 3 + 2];
      p[1] = palette_[index * 3 + 1];
      p[2] = palette_[index * 3];
      p[3] = 255;
    }
    ++at_;
    if (++x_ == rect_.width) {
      x_ = 0;
      ++row_;
      if (row_ < rect_.height) start_row();
    }
  }

 private:
  void start_row() {
    canvas_y_ = rect_.top + rows_[row_];
    row_visible_ = canvas_y_ < canvas_h_;
  }

  std::vector<std::uint8_t>& canvas_;
  std::uint32_t canvas_w_, canvas_h_;
  std::span<const std::uint8_t> palette_;
  const Control& control_;
  const ImageRect& rect_;
  std::vector<std::uint32_t> rows_;
  std::uint32_t visible_w_ = 0;
  std::uint64_t end_ = 0;  // one past the last index that lands on the canvas
  std::uint64_t at_ = 0;
  std::uint32_t row_ = 0, x_ = 0, canvas_y_ = 0;
  bool row_visible_ = false;
};

// Clears the part of the rectangle inside the canvas to transparent black.
void clear_rect(std::vector<std::uint8_t>& canvas, std::uint32_t canvas_w, std::uint32_t canvas_h,
                const ImageRect& rect) {
  const std::uint32_t y0 = std::min(rect.top, canvas_h), y1 = std::min(rect.top + rect.height, canvas_h);
  const std::uint32_t x0 = std::min(rect.left, canvas_w), x1 = std::min(rect.left + rect.width, canvas_w);
  for (std::uint32_t y = y0; y < y1; ++y) {
    auto row = canvas.begin() + (std::size_t{y} * canvas_w) * 4;
    std::fill(row + x0 * 4, row + x1 * 4, 0);
  }
}

class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> data) : data_(data), in_(data, 0) {}

  std::expected<GifAnim, std::string> run() {
    if (data_.size() < 6) return Failure(kNotAGif);
    const std::string_view signature(reinterpret_cast<const char*>(data_.data()), 6);
    if (signature != "GIF87a" && signature != "GIF89a") return Failure(kNotAGif);
    if (data_.size() < 13) return Failure(kCutShort);
    in_ = Cursor(data_, 6);
    anim_.width = in_.u16();
    anim_.height = in_.u16();
    if (anim_.width < 1 || anim_.width > kMaxSide || anim_.height < 1 || anim_.height > kMaxSide)
      return Failure(kTooLarge);
    const std::uint8_t packed = in_.byte();
    in_.take(2);  // background colour and aspect: unused
    if (packed & 0x80) {
      if (!in_.has(table_bytes(packed))) return Failure(kCutShort);
      global_ = in_.take(table_bytes(packed));
    }
    canvas_.assign(std::size_t{anim_.width} * anim_.height * 4, 0);

    while (!in_.at_end()) {  // a missing trailer ends the file as one would
      const std::uint8_t introducer = in_.byte();
      if (introducer == 0x3B) break;
      std::expected<void, std::string> step;
      if (introducer == 0x21) step = extension();
      else if (introducer == 0x2C) step = image();
      else return Failure(kDamaged);
      if (!step) return Failure(std::move(step.error()));
    }
    if (anim_.frames.empty()) return Failure(kNoPictures);
    return std::move(anim_);
  }

 private:
  std::expected<void, std::string> extension() {
    if (!in_.has(1)) return Failure(kCutShort);
    if (in_.byte() == 0xF9) {
      if (!in_.has(1)) return Failure(kCutShort);
      const std::uint8_t size = in_.byte();
      if (!in_.has(size)) return Failure(kCutShort);
      const auto block = in_.take(size);
      if (size >= 4) {
        control_.disposal = (block[0] >> 2) & 7;
        control_.transparent = block[0] & 1;
        control_.delay = static_cast<std::uint16_t>(block[1] | block[2] << 8);
        if (control_.transparent) control_.transparent_index = block[3];
      }
    }
    if (!skip_sub_blocks(in_)) return Failure(kCutShort);
    return {};
  }

  std::expected<void, std::string> image() {
    if (!in_.has(9)) return Failure(kCutShort);
    ImageRect rect;
    rect.left = in_.u16();
    rect.top = in_.u16();
    rect.width = in_.u16();
    rect.height = in_.u16();
    const std::uint8_t packed = in_.byte();
    rect.interlaced = packed & 0x40;
    std::span<const std::uint8_t> local;
    if (packed & 0x80) {
      if (!in_.has(table_bytes(packed))) return Failure(kCutShort);
      local = in_.take(table_bytes(packed));
    }
    if (!in_.has(2)) return Failure(kCutShort);
    const unsigned min_code_size = in_.byte();
    std::vector<std::uint8_t> compressed;
    if (!join_sub_blocks(in_, compressed)) return Failure(kCutShort);

    const std::span<const std::uint8_t> palette = (packed & 0x80) ? local : global_;
    if (palette.empty()) return Failure(kNoColours);
    if ((anim_.frames.size() + 1) * canvas_.size() > kFramesCap || anim_.frames.size() == kMaxFrames)
      return Failure(kTooManyFrames);
    if (min_code_size < 1 || min_code_size > 11) return Failure(kBadCodeSize);

    std::vector<std::uint8_t> before;
    if (control_.disposal == 3) before = canvas_;
    if (rect.height != 0) {
      CanvasPainter painter(canvas_, anim_.width, anim_.height, palette, control_, rect);
      lzw_decode(compressed, min_code_size, painter);
    }
    const std::uint32_t delay = control_.delay <= 1 ? 100 : std::uint32_t{control_.delay} * 10;
    anim_.frames.push_back({canvas_, delay});
    if (control_.disposal == 2) clear_rect(canvas_, anim_.width, anim_.height, rect);
    if (control_.disposal == 3) canvas_ = std::move(before);
    control_ = Control{};
    return {};
  }

  std::span<const std::uint8_t> data_;
  Cursor in_;
  GifAnim anim_;
  std::span<const std::uint8_t> global_;
  std::vector<std::uint8_t> canvas_;
  Control control_;
};

}  // namespace

std::vector<std::uint32_t> interlaced_rows(std::uint32_t height, bool interlaced) {
  std::vector<std::uint32_t> rows;
  rows.reserve(height);
  if (!interlaced) {
    for (std::uint32_t y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  for (const auto& [start, step] : {std::pair{0u, 8u}, {4u, 8u}, {2u, 4u}, {1u, 2u}})
    for (std::uint32_t y = start; y < height; y += step) rows.push_back(y);
  return rows;
}

std::expected<GifAnim, std::string> decode_capped(std::span<const std::uint8_t> bytes) {
  return Decoder(bytes).run();
}

}  // namespace scene_src::gif
