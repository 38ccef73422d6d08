/*
 * Replaces the program's global operator new and delete to record the largest single request and
 * to refuse requests above a limit. Both values are process-wide, so allocations on other threads
 * count too.
 */
#include "test_support/largest_allocation.hpp"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> largest_request{0};
std::atomic<std::size_t> most_allowed{SIZE_MAX};
}  // namespace

void* operator new(std::size_t size) {
  std::size_t seen = largest_request.load();
  // A failed exchange reloads seen, so a larger size stored meanwhile by another thread is kept.
  while (size > seen && !largest_request.compare_exchange_weak(seen, size)) {
  }
  if (size > most_allowed.load()) throw std::bad_alloc();
  // malloc(0) may return null, which would look like a failure.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace test_support {

void reset_largest_allocation() { largest_request = 0; }
std::size_t largest_allocation() { return largest_request.load(); }

AllocationLimit::AllocationLimit(std::size_t bytes) { most_allowed = bytes; }
AllocationLimit::~AllocationLimit() { most_allowed = SIZE_MAX; }

}  // namespace test_support
