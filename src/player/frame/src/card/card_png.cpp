// The standby card's PNG, made at build time and linked into the program.
#include "player/frame/card.hpp"

#ifndef ZZ_STANDBY_CARD_PNG
#error "ZZ_STANDBY_CARD_PNG names the generated card"
#endif

asm(".section .rodata\n"
    ".balign 16\n"
    "zz_standby_card_begin:\n"
    ".incbin \"" ZZ_STANDBY_CARD_PNG "\"\n"
    "zz_standby_card_end:\n"
    ".previous\n");

extern "C" const std::uint8_t zz_standby_card_begin[];
extern "C" const std::uint8_t zz_standby_card_end[];

namespace player::frame {

std::span<const std::uint8_t> standby_card_png() {
  return {zz_standby_card_begin, static_cast<std::size_t>(zz_standby_card_end - zz_standby_card_begin)};
}

}  // namespace player::frame
