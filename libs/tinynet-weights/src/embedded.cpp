#include "tinynet_weights/embedded.hpp"

// The files go into read-only data through the assembler, which copies them
// byte for byte at build time; the paths come from the build.
#define ZZ_EMBED(symbol, path)                                             \
  asm(".section .rodata\n"                                                 \
      ".balign 64\n"                                                       \
      ".globl " #symbol "_begin\n"                                         \
      ".hidden " #symbol "_begin\n" #symbol "_begin:\n"                    \
      ".incbin \"" path "\"\n"                                             \
      ".globl " #symbol "_end\n"                                           \
      ".hidden " #symbol "_end\n" #symbol "_end:\n"                        \
      ".previous\n")

ZZ_EMBED(zz_selfie_weights, ZZ_SELFIE_WEIGHTS);
ZZ_EMBED(zz_movenet_weights, ZZ_MOVENET_WEIGHTS);

extern "C" const std::byte zz_selfie_weights_begin[], zz_selfie_weights_end[];
extern "C" const std::byte zz_movenet_weights_begin[], zz_movenet_weights_end[];

namespace tinynet_weights {

std::span<const std::byte> selfie() { return {zz_selfie_weights_begin, zz_selfie_weights_end}; }
std::span<const std::byte> movenet() { return {zz_movenet_weights_begin, zz_movenet_weights_end}; }

}  // namespace tinynet_weights
