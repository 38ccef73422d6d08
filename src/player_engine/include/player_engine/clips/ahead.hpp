#pragma once
// Decode-ahead: each clip on air has a thread of its own that keeps up to two
// decoded frames ready for the compose loop and takes frame buffers back for
// the decoder to reuse.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/channel.hpp"
#include "base/thread_keeper.hpp"
#include "player_engine/clips/opener.hpp"
#include "vcam_core/frame.hpp"

namespace player_engine::ahead {

// A decoded frame, the end of the clip (nothing), or a decoding error.
using Decoded = std::expected<std::optional<vcam_core::DecodedFrame>, std::string>;
using Results = base::Channel<Decoded>;
using Buffers = base::Channel<std::vector<std::uint8_t>>;

inline constexpr std::size_t kResultCapacity = 2;

// The compose loop's handle to one clip's decode-ahead thread. Dropping it
// closes both channels; the thread then winds down on its own and the keeper
// that started it joins it.
class Ahead {
 public:
  // Starts the "clip decode" thread in `threads`. A thread that cannot start
  // is reported on standard error and leaves the result channel closed: the
  // clip ends. `wait`: the loop waits for each result (held clocks only).
  static Ahead start(base::ThreadKeeper& threads, DecoderPtr decoder, bool looping, bool wait);

  Ahead(Ahead&&) = default;
  Ahead& operator=(Ahead&&) = delete;
  ~Ahead() { close(); }

  Results& results() { return *results_; }
  // Gives a frame's buffer back to the decoder.
  void give_back(vcam_core::DecodedFrame frame);
  bool wait() const { return wait_; }

  // Closes both channels: the clip lets go of its decode thread.
  void close();

 private:
  Ahead() = default;

  std::shared_ptr<Results> results_;
  std::shared_ptr<Buffers> buffers_;
  bool wait_ = false;
};

// The decode-ahead thread's body.
void run(vcam_core::VideoDecoder& decoder, bool looping, Results& results, Buffers& buffers);

}  // namespace player_engine::ahead
