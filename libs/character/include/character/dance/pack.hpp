#pragma once
// The dance pack file ("GKDL"). The reader is a pure function over the whole
// file; it gives the library or the text of the first error met. Every table
// is checked against the bytes left before it is sized, so a damaged header
// cannot make it reserve more than the file backs.
#include <cstddef>
#include <expected>
#include <span>
#include <string>

#include "character/dance/library.hpp"

namespace character::dance::pack {

std::expected<Library, std::string> read(std::span<const std::byte> file);

}  // namespace character::dance::pack
