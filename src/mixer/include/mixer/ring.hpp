#pragma once
// The sample ring: the one carrier of audio between threads in the mixer. One
// producer thread writes whole chunks or nothing; one consumer thread reads.
// Both indices only grow, so unread samples and free room are differences,
// and the storage is a power of two so that a slot is the index masked.
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>

namespace mixer::ring {

struct Shared {
  explicit Shared(std::uint64_t capacity);

  std::unique_ptr<float[]> storage;
  std::uint64_t mask;
  // The most samples a writer may leave unread; not rounded up.
  std::uint64_t capacity;
  // Apart, so that the two threads do not share a cache line.
  alignas(64) std::atomic<std::uint64_t> read_index{0};
  alignas(64) std::atomic<std::uint64_t> write_index{0};
};

class Writer {
 public:
  explicit Writer(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::uint64_t capacity() const { return shared_->capacity; }
  std::uint64_t free_room() const;
  // Writes all of `samples` when they fit, else none; true when written.
  bool write(std::span<const float> samples);

 private:
  std::shared_ptr<Shared> shared_;
  std::uint64_t write_ = 0;
};

class Reader {
 public:
  explicit Reader(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::uint64_t unread() const;
  // Reads up to `out.size()` unread samples into the front of `out`; gives the
  // number read.
  std::size_t read(std::span<float> out);
  // Drops every unread sample.
  void drain();
  // Drops the oldest unread samples so that at most `keep` stay.
  void trim(std::uint64_t keep);

 private:
  std::shared_ptr<Shared> shared_;
  std::uint64_t read_ = 0;
};

// A ring holding at most `capacity` unread samples (0 counts as 1).
std::pair<Writer, Reader> ring(std::uint64_t capacity);

}  // namespace mixer::ring
