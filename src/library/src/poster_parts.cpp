#include "library/poster_parts.hpp"

#include <fmt/format.h>

namespace library {

std::filesystem::path PosterParts::next(const std::filesystem::path& folder, std::string_view id) {
  return folder / fmt::format("{}.still.{:x}.{}.part", id, reinterpret_cast<std::uintptr_t>(this), seq_++);
}

}  // namespace library
