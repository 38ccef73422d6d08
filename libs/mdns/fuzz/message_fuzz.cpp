// libFuzzer target: the mDNS packet reader. A packet it accepts must write
// back to a packet that reads as the same message.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "mdns/message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto message = mdns::parse({data, size});
  if (!message) return 0;
  if (mdns::parse(mdns::encode(*message)) != message) {
    std::fprintf(stderr, "a read message does not survive writing and reading\n");
    std::abort();
  }
  return 0;
}
