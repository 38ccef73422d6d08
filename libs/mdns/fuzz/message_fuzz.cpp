// libFuzzer target: the mDNS packet reader on any bytes (see checks.hpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = mdns_fuzz::check_message({reinterpret_cast<const char*>(data), size});
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
