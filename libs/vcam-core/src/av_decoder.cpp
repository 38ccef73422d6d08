#include "vcam_core/av_decoder.hpp"

#include <fmt/format.h>

#include "base/text.hpp"

namespace vcam_core {
namespace {

// More than the frames a player keeps in flight (two ready, one shown, one passed over).
constexpr std::size_t kMostSpareBuffers = 4;

}  // namespace

std::expected<std::unique_ptr<AvDecoder>, std::string> AvDecoder::open(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  // The file is opened by its real bytes; messages show them as valid UTF-8.
  const std::string shown = base::to_valid_utf8(bytes);
  if (const auto nul = bytes.find('\0'); nul != std::string::npos)
    return std::unexpected(fmt::format("nul byte found in provided data at position: {}", nul));
  auto file = FileDecoder::open(bytes);
  if (!file) return std::unexpected(fmt::format("cannot open {}: {}", shown, base::to_valid_utf8(file.error())));
  const auto width = (*file)->width(), height = (*file)->height();
  return std::unique_ptr<AvDecoder>(new AvDecoder(std::move(*file), width, height));
}

std::expected<std::optional<DecodedFrame>, std::string> AvDecoder::next_frame() {
  DecodedFrame frame;
  if (spare_.empty()) {
    frame.data.resize(static_cast<std::size_t>(width_) * height_ * 4);
  } else {
    // The decoder writes every byte of the frame, so the old picture needs no clearing.
    frame.data = std::move(spare_.back());
    spare_.pop_back();
  }
  auto time = file_->next_frame(frame.data);
  if (!time) return std::unexpected("decode failed: " + time.error());
  if (!*time) {
    recycle(std::move(frame));  // kept for the frames after a rewind
    return std::nullopt;
  }
  frame.pts = **time;
  frame.width = width_;
  frame.height = height_;
  frame.lane = 0;
  frame.format = PixelFormat::Bgra;
  return frame;
}

void AvDecoder::recycle(DecodedFrame frame) {
  if (frame.data.size() != static_cast<std::size_t>(width_) * height_ * 4 || spare_.size() >= kMostSpareBuffers) return;
  spare_.push_back(std::move(frame.data));
}

std::expected<void, std::string> AvDecoder::seek(std::uint64_t position_100ns) {
  if (auto sought = file_->seek(position_100ns); !sought) return std::unexpected("seek failed: " + sought.error());
  return {};
}

}  // namespace vcam_core
