#pragma once
// Waits for downloaded gift clips without holding a thread: each wait is a
// task on the asynchronous runtime that looks into the clip cache on a steady
// timer until the clip is there or its time is up. The studio owns one set of
// waits and cancels them when it stops; a cancelled wait reports nothing.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>

namespace show_out {

// How often a wait looks, and how long it waits at most.
struct ClipWaitTiming {
  std::chrono::milliseconds poll{100};
  std::chrono::milliseconds deadline{12'000};
};

class ClipWaits {
 public:
  using Timing = ClipWaitTiming;
  // Called on the runtime with the cached clip, or none when its time ran out.
  using Done = std::function<void(std::optional<std::filesystem::path>)>;

  explicit ClipWaits(boost::asio::any_io_executor executor, Timing timing = {});
  ~ClipWaits();
  ClipWaits(const ClipWaits&) = delete;
  ClipWaits& operator=(const ClipWaits&) = delete;

  // Starts one wait for "{clip_id}.mp4" in `clips_dir`; refused once cancelled.
  std::expected<void, std::string> wait(std::filesystem::path clips_dir, std::string clip_id, Done done);
  // Cancels every pending wait and refuses new ones.
  void cancel_all();
  std::size_t pending() const;

  // The waits' shared bookkeeping and one wait (clip_wait.cpp).
  struct Shared;
  struct Wait;

 private:
  boost::asio::any_io_executor executor_;
  Timing timing_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace show_out
