// libFuzzer target: rle_decode with the width and height taken from the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "checks.hpp"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure =
      show_trans_fuzz::check_rle({reinterpret_cast<const char*>(data), size});
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
