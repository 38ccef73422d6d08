#pragma once
// The commands that travel from the player handle through the clip-open
// thread to the compose loop.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "base/clock.hpp"
#include "vcam_core/decoder.hpp"

namespace player_engine {

// The clip inside a Play: a path not yet opened, an opened decoder, or the
// error opening gave.
struct Unopened {
  std::string path{};
};
using Media = std::variant<Unopened, std::shared_ptr<vcam_core::VideoDecoder>, std::string>;

struct Play {
  std::string path{};  // as the caller named it
  Media media{};
  bool looping = false;
};

// Aligns the clip picture with the sound the front end plays.
struct Sound {
  std::uint64_t play = 0;
  std::chrono::milliseconds position{0};
  base::Clock::Instant reported_at{};
};

struct Stop {};

using ShotResult = std::expected<std::vector<std::uint8_t>, std::string>;
using ShotReply = std::shared_ptr<base::Channel<ShotResult>>;

// A still of the output as JPEG bytes; the reply channel has capacity 1.
struct Shot {
  ShotReply reply{};
};

using Cmd = std::variant<Play, Sound, Stop, Shot>;
using CmdChannel = base::Channel<Cmd>;

inline constexpr std::size_t kCommandCapacity = 8;

// The clip-open thread's least form: passes every command on unchanged,
// waiting while the compose channel is full. Ends when the command channel is
// closed and empty or the compose channel is gone, and then closes both.
void pass_commands(CmdChannel& in, CmdChannel& out);

}  // namespace player_engine
