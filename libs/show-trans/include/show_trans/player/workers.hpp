#pragma once
// The stinger player's two workers: the loader opens pack files and the
// decoder decodes single frames, so that the compose thread never waits for a
// file or a decode. They see only the messages of their channels, never the
// player, and run on their own threads or, for tests, inline one step at a time.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/channel.hpp"
#include "show_trans/clip/pack.hpp"

namespace show_trans::player {

using FrameBuffer = std::vector<std::uint8_t>;
// A decode in flight holds its own reference, so the player may drop the
// pack meanwhile.
using SharedPack = std::shared_ptr<const clip::Pack>;

struct LoadRequest {
  std::size_t clip = 0;
  std::filesystem::path path;
};

struct LoadReply {
  std::size_t clip = 0;
  std::expected<SharedPack, std::string> pack;
};

struct DecodeRequest {
  std::size_t clip = 0;
  SharedPack pack;
  std::uint32_t frame = 0;
  FrameBuffer buffer;  // reused: the decode resizes it to the frame
};

struct DecodeReply {
  std::size_t clip = 0;
  std::uint32_t frame = 0;
  bool ok = false;  // false: the buffer holds nothing useful (the error is dropped)
  FrameBuffer buffer;
};

// The four channel ends between the player and its workers, all unbounded.
struct WorkerChannels {
  base::Channel<LoadRequest> load_requests;
  base::Channel<LoadReply> load_replies;
  base::Channel<DecodeRequest> decode_requests;
  base::Channel<DecodeReply> decode_replies;

  void close_all();
};

// One request served, as the worker threads serve each message.
LoadReply serve(LoadRequest request);
DecodeReply serve(DecodeRequest request);

// Serves every request waiting now, the loads first, and returns how many:
// how tests run the workers inline, so that every step is deterministic.
std::size_t serve_waiting(WorkerChannels& channels);

// Owns the workers of one player. Destruction closes the channels (ending
// both loops) and joins the threads; it can wait for a pack open or a decode
// in flight, never for the player's owner.
class Workers {
 public:
  // Starts the threads "stinger-loader" and "stinger-decoder" over
  // `channels`, or none when `threads` is false (the channels are then
  // served by whoever holds them). Fails with "spawn stinger loader" or
  // "spawn stinger decoder", with no thread left running.
  static std::expected<std::unique_ptr<Workers>, std::string> start(std::shared_ptr<WorkerChannels> channels,
                                                                    bool threads);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  WorkerChannels& channels() { return *channels_; }

 private:
  explicit Workers(std::shared_ptr<WorkerChannels> channels) : channels_(std::move(channels)) {}

  std::shared_ptr<WorkerChannels> channels_;
  std::thread loader_;
  std::thread decoder_;
};

}  // namespace show_trans::player
