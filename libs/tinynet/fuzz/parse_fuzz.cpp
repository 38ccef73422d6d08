// libFuzzer target: the weights file parser.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = tinynet_fuzz::check_parse({reinterpret_cast<const std::byte*>(data), size});
  if (!failure.empty()) {
    // libFuzzer notices crashes, not messages, so a broken property is printed first and then
    // aborts to get the input saved.
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
