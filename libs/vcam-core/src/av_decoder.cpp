#include "vcam_core/av_decoder.hpp"

#include <fmt/format.h>

#include "base/text.hpp"

namespace vcam_core {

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
  frame.data.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
  auto time = file_->next_frame(frame.data);
  if (!time) return std::unexpected("decode failed: " + time.error());
  if (!*time) return std::nullopt;
  frame.pts = **time;
  frame.width = width_;
  frame.height = height_;
  frame.lane = 0;
  frame.format = PixelFormat::Bgra;
  return frame;
}

std::expected<void, std::string> AvDecoder::seek(std::uint64_t position_100ns) {
  if (auto sought = file_->seek(position_100ns); !sought) return std::unexpected("seek failed: " + sought.error());
  return {};
}

}  // namespace vcam_core
