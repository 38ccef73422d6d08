#pragma once
// A phone lane's H.264 decoder loop on FFmpeg (software, no frame threads,
// low delay): each access unit's pictures are converted to BGRA and stored
// before the next unit is taken.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.hpp"
#include "phone_decode/phone_shared.hpp"

namespace phone_decode {

// One access unit: Annex B bytes and the presentation time in 100 ns units.
struct AccessUnit {
  std::vector<std::uint8_t> bytes;
  std::int64_t pts = 0;
};

using Queue = base::Channel<AccessUnit>;
inline constexpr std::size_t kQueueDepth = 32;

inline constexpr std::string_view kNoDecoder = "This computer has no video decoder for the phone camera";

// Decodes every unit of `queue` into `store` until the queue is closed and
// empty (success), or fails with:
//  - "phone stream has a bad H264 header (N)" for parameter sets the decoder
//    cannot parse (N: FFmpeg's error number),
//  - `kNoDecoder` " (N)" when no decoder can be opened,
//  - `kNoDecoder` alone when pictures cannot be put into surfaces.
// A decoder is set up by a unit that carries both parameter sets and kept
// while they stay the same. Units that cannot be decoded set the store's
// `want_key` and wait for a key frame. `session_opened` is told of every
// decoder set up.
std::expected<void, std::string> run(Queue& queue, PhoneShared& store,
                                     const std::function<void()>& session_opened = {});

}  // namespace phone_decode
