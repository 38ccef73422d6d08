#pragma once
// The largest single allocation a test binary has asked for since the last
// reset, for tests that check that damaged files are refused before anything
// of their claimed size is reserved. Linking zz::test_support_largest_allocation
// replaces the global operator new of the whole binary (an address-space
// limit would not work under AddressSanitizer, which reserves terabytes up
// front), so it goes into a test binary of its own. Both calls are safe from
// any thread.
#include <cstddef>

namespace test_support {

void reset_largest_allocation();
std::size_t largest_allocation();

}  // namespace test_support
