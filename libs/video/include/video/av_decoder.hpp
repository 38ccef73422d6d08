#pragma once
// The decoder behind `backend::Backend`: the demuxer's track decoded with
// libavcodec in software, one sample at a time. Each sample is read from the
// file with positional reads, submitted, and every picture it gives is
// received before the next is looked at; a picture is handed out once no
// sample still to be submitted can be presented before it, so pictures
// leave in presentation order. Pictures in any other layout (full range,
// 4:2:2, 10-bit) are converted to 8-bit NV12 in video range.
#include <filesystem>
#include <memory>

#include "video/backend.hpp"

namespace video::av {

class AvDecoder final : public backend::Backend {
 public:
  // Open errors (`Error::Kind::Open`): the demuxer's texts, "{path}:
  // {system error}" when the file cannot be reopened, "no parameter sets",
  // "format description: {}" and "decompression session: {}" with
  // libavcodec's error text.
  static std::expected<std::unique_ptr<AvDecoder>, Error> open(const std::filesystem::path& path);
  ~AvDecoder() override;

  VideoInfo info() const override;
  std::expected<void, Error> seek(std::int64_t time) override;
  std::expected<std::optional<backend::Picture>, Error> next(std::vector<std::uint8_t>& frame) override;

  struct State;

 private:
  explicit AvDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace video::av
