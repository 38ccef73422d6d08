// libFuzzer target: the dance pack reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "checks.hpp"

// Turns a property that check_pack finds broken into an abort, which libFuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = character_fuzz::check_pack({reinterpret_cast<const char*>(data), size});
  // Also empty when the reader refuses the input with an error text.
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
