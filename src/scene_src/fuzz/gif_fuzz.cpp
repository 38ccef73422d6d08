// libFuzzer target: the GIF decoder.
#include <cstdio>
#include <cstdlib>

#include "checks.hpp"

// Runs one input through check_gif, where a refusal with a known message also passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = scene_src_fuzz::check_gif({data, size});
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    // Aborting makes libFuzzer report and save the failing input.
    std::abort();
  }
  return 0;
}
