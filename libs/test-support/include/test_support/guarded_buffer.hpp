#pragma once
// A buffer of exactly `size` bytes whose end touches a page that can be
// neither read nor written, so the first byte anything reads or writes past
// the end faults at once. Sanitizers see only instrumented code; this catches
// an outside library (a scaler's vector loop, a codec) running past a buffer
// we sized, in every build.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace test_support {

class GuardedBuffer {
 public:
  // The bytes start zeroed. Their start is as aligned as `size` allows (the
  // end is fixed), which is all a byte buffer may assume.
  explicit GuardedBuffer(std::size_t size) : size_(size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t used = (size + page - 1) / page * page;
    mapped_ = used + page;
    void* base = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::runtime_error("mmap of a guarded buffer failed");
    base_ = static_cast<std::uint8_t*>(base);
    if (mprotect(base_ + used, page, PROT_NONE) != 0) {
      munmap(base_, mapped_);
      throw std::runtime_error("mprotect of a guard page failed");
    }
    data_ = base_ + used - size;
  }
  ~GuardedBuffer() { munmap(base_, mapped_); }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  std::uint8_t* data() { return data_; }
  std::size_t size() const { return size_; }
  std::span<std::uint8_t> span() { return {data_, size_}; }

 private:
  std::size_t size_;
  std::size_t mapped_ = 0;
  std::uint8_t* base_ = nullptr;
  std::uint8_t* data_ = nullptr;
};

}  // namespace test_support
