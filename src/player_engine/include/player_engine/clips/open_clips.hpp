#pragma once
// The clip-open thread: every `Play` has its clip opened and its first frame
// decoded before it reaches the compose loop, so that the loop never waits for
// a file.
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "player_engine/clips/opener.hpp"
#include "player_engine/cmd.hpp"

namespace player_engine {

// An opened decoder with the result of its first `next_frame`, which it gives
// out first and exactly once.
class Primed final : public vcam_core::VideoDecoder {
 public:
  using Result = std::expected<std::optional<vcam_core::DecodedFrame>, std::string>;

  Primed(DecoderPtr decoder, std::optional<vcam_core::DecodedFrame> first)
      : first_(std::move(first)), decoder_(std::move(decoder)) {}

  std::pair<std::uint32_t, std::uint32_t> size() const override { return decoder_->size(); }
  Result next_frame() override;
  // Forgets the stored first frame, then seeks.
  std::expected<void, std::string> seek(std::uint64_t position_100ns) override;
  std::uint64_t duration_100ns() const override { return decoder_->duration_100ns(); }
  void recycle(vcam_core::DecodedFrame frame) override { decoder_->recycle(std::move(frame)); }

 private:
  // Outer: whether the first result is still held; inner: a frame or the end.
  std::optional<std::optional<vcam_core::DecodedFrame>> first_;
  DecoderPtr decoder_;
};

// Opens and primes the clip of a `Play` and writes "clip opened in {} ms".
// A path not yet opened is opened with `opener`; any failure becomes the
// media's error.
void open_play(const Opener& opener, Play& play);

// The clip-open thread's body: passes every command on in order, each `Play`
// opened first. Ends when the command channel is closed and empty or the
// compose channel is gone, and then closes both.
void open_clips(const Opener& opener, CmdChannel& in, CmdChannel& out);

}  // namespace player_engine
