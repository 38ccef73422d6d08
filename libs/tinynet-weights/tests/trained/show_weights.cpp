// Prints what was embedded: the placeholder flag and both files whole.
#include <cstdio>

#include "tinynet_weights/embedded.hpp"
#include "tinynet_weights/placeholder.hpp"

int main() {
  std::printf("placeholder=%d\n", tinynet_weights::kPlaceholder ? 1 : 0);
  for (const auto file : {tinynet_weights::selfie(), tinynet_weights::movenet()}) {
    std::printf("file=");
    for (const std::byte b : file) std::printf("%c", static_cast<char>(b));
    std::printf("\n");
  }
}
