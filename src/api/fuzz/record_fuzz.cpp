// libFuzzer target: every web API record read from arbitrary JSON text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "record_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = api::record_fuzz::check({reinterpret_cast<const char*>(data), size});
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
