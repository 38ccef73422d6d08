#pragma once
// A small PipeWire video consumer of our own, as a browser or a conferencing
// program would be one: an input stream asking for one format, linked
// directly to a node by its id (no session manager), counting and keeping the
// frames it reads on PipeWire's thread.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lensport::testing {

enum class PixelKind { bgrx, nv12 };

struct StreamFormat {
  long width = 0, height = 0;
  PixelKind pixels = PixelKind::bgrx;
  friend bool operator==(const StreamFormat&, const StreamFormat&) = default;
};

// One frame as the consumer read it: packed rows (BGRx), or the luma plane
// followed by the interleaved chroma plane (NV12).
struct ConsumedFrame {
  StreamFormat format;
  std::uint64_t sequence = 0;  // the producer's frame number
  std::vector<std::uint8_t> bytes;
};

class PipewireConsumer {
 public:
  // Connects to `remote`, waits for a node named `node` and links a stream
  // asking for `format` to it. Of each frame it keeps the first `keepBytes`.
  static std::expected<std::unique_ptr<PipewireConsumer>, std::string> connect(
      const std::string& remote, const std::string& node, StreamFormat format,
      std::size_t keepBytes = std::numeric_limits<std::size_t>::max());
  ~PipewireConsumer();
  PipewireConsumer(const PipewireConsumer&) = delete;
  PipewireConsumer& operator=(const PipewireConsumer&) = delete;

  // The format the link settled on, once it has.
  std::optional<StreamFormat> wait_format(std::chrono::milliseconds timeout);
  // Waits for a frame for which `wanted` holds (any, when empty), read after
  // the first `after` frames (by default, after every frame read so far).
  std::optional<ConsumedFrame> next_frame(std::chrono::milliseconds timeout,
                                          const std::function<bool(const ConsumedFrame&)>& wanted = {},
                                          std::optional<std::uint64_t> after = std::nullopt);
  // Waits for `count` more frames, without copying any.
  bool wait_frames(std::uint64_t count, std::chrono::milliseconds timeout);
  // Frames read so far, and the producer's number of the newest.
  std::uint64_t frames() const;
  std::optional<std::uint64_t> latest_sequence() const;
  // A stalled consumer stops taking frames from its stream, as a program
  // that stopped reading does.
  void set_stalled(bool stalled);
  // A hoarding consumer takes every frame from its stream and gives none back
  // (nor reads them); it gives them all back once it stops hoarding and reads
  // its next frame.
  void set_hoarding(bool hoarding);
  // A holding consumer keeps each frame it reads until the next one comes,
  // as a program that shows the newest frame does, and checks when it gives
  // it back that it read the same bytes as when it took it: frames
  // overwritten while it held them.
  void set_holding(bool holding);
  std::uint64_t overwritten() const;
  // Waits until the hoarding consumer holds `count` buffers.
  bool wait_hoarded(std::size_t count, std::chrono::milliseconds timeout);

 private:
  struct Impl;
  explicit PipewireConsumer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace lensport::testing
