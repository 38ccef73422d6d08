#pragma once
// The largest single allocation a test binary has asked for since the last
// reset, for tests that check that damaged files are refused before anything
// of their claimed size is reserved. Linking zz::test_support_largest_allocation
// replaces the global operator new of the whole binary (an address-space
// limit would not work under AddressSanitizer, which reserves terabytes up
// front), so it goes into a test binary of its own. The calls are safe from
// any thread.
#include <cstddef>

namespace test_support {

void reset_largest_allocation();
std::size_t largest_allocation();

// While it lives, every single allocation of more than `bytes` fails with
// std::bad_alloc, as it would on a machine short of memory (a huge request
// aborts under the sanitizers instead), so a test can reach the failure
// paths of a reader with a file of ordinary size.
class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t bytes);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace test_support
