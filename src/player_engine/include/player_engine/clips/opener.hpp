#pragma once
// How clip files become decoders.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "vcam_core/decoder.hpp"

namespace player_engine {

using DecoderPtr = std::shared_ptr<vcam_core::VideoDecoder>;
using Opener = std::function<std::expected<DecoderPtr, std::string>(const std::filesystem::path& clip)>;

// Opens a clip file with the FFmpeg file decoder.
std::expected<DecoderPtr, std::string> open_decoder(const std::filesystem::path& clip);

}  // namespace player_engine
