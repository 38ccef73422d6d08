#pragma once
// The bold Inter face the band's lines are set in, compiled into the program
// at build time (one file).
#include <span>
#include <string_view>

namespace render::lyrics {

struct InterBold {
  std::string_view name;
  std::span<const unsigned char> bytes;
};
std::span<const InterBold> inter_bold_files();

}  // namespace render::lyrics
