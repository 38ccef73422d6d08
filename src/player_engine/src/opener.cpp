/*
 * Opens a clip file with the AV decoder and returns it as the shared decoder type.
 */
#include "player_engine/clips/opener.hpp"

#include "vcam_core/av_decoder.hpp"

namespace player_engine {

std::expected<DecoderPtr, std::string> open_decoder(const std::filesystem::path& clip) {
  auto opened = vcam_core::AvDecoder::open(clip);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return DecoderPtr(std::move(*opened));
}

}  // namespace player_engine
