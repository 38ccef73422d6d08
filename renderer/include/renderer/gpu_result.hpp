#pragma once
// GPU object creation results as the stage reports them: "{what}: {message}".
#include <fmt/format.h>

#include <expected>
#include <string>
#include <string_view>

#include "gpu/gpu.hpp"

namespace renderer {

template <typename T>
std::expected<T, std::string> made(std::expected<T, gpu::Error> result, std::string_view what) {
  if (!result) return std::unexpected(fmt::format("{}: {}", what, result.error().message));
  return std::move(*result);
}

}  // namespace renderer
