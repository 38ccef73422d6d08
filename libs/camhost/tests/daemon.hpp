#pragma once
// What the camera host's tests run against: a private camera folder, the real
// lensport program in it, and a hand-written daemon that never drains its
// sink queue.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/process.hpp"
#include "test_support/camera_folder.hpp"
#include "base/log.hpp"

namespace camhost::testing {

using test_support::CameraFolder;

// The built lensport program.
std::string lensport_program();

// The real lensport serving `folder`; stopped (and reaped) on destruction.
class Lensport {
 public:
  explicit Lensport(const std::filesystem::path& folder);
  ~Lensport();
  bool answering() const { return answering_; }
  void stop();

 private:
  std::optional<base::Child> child_;
  std::filesystem::path socket_;
  bool answering_ = false;
};

// What the fake daemon does with the frames it is sent.
enum class Drain {
  none,          // they stay in the sink queue
  keepSurfaces,  // they leave the queue, but their surfaces never come back (readers that stopped)
  full,          // they leave the queue and their surfaces come back
};

// Welcomes writers with a queue of two, answers queries and records the
// time of every frame; takes frames out of the queue as `drain` says.
class FakeDaemon {
 public:
  FakeDaemon(const std::filesystem::path& socket, Drain drain);
  int writers() const { return writers_; }
  // The times of the frames received so far; each frame's answer (taken,
  // released) was sent before its time shows here.
  std::vector<std::uint64_t> times() const;
  // Waits (up to a few seconds) until `count` frames were received.
  bool received(std::size_t count) const;

 private:
  void serve(int listener, std::stop_token stop);
  const Drain drain_;
  std::atomic<int> writers_{0};
  mutable std::mutex lock_;
  std::vector<std::uint64_t> times_;
  std::jthread thread_;  // asked to stop and joined when the daemon goes
};

// Collects the camera host's log lines (without their "camera-host: "), from
// any thread, while it exists.
class Lines {
 public:
  Lines();
  ~Lines();
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;
  std::vector<std::string> lines() const;
  int count(const std::string& prefix) const;
  // Of those, the lines logged as errors.
  int errors(const std::string& prefix) const;
  // Waits (up to a few seconds) for a line that begins with `prefix`.
  bool wait_for(const std::string& prefix) const;

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
  std::vector<std::string> errors_;
  base::LogSinkId sink_;
};

}  // namespace camhost::testing
