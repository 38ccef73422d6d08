// libFuzzer target: Pack::open, then decode_into of every frame, on any bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "checks.hpp"
#include "scratch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure =
      show_trans_fuzz::check_pack({reinterpret_cast<const char*>(data), size}, show_trans_fuzz::scratch());
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
