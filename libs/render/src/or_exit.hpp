#pragma once
// The renderer's frames never fail: a GPU or memory failure while building or
// drawing one ends the program, as a stage without its renderer has nothing
// to show.
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include "gpu/objects.hpp"

namespace show_render::detail {

template <typename T>
T or_exit(std::expected<T, std::string> result) {
  if (!result) {
    fmt::print(stderr, "renderer: {}\n", result.error());
    std::exit(1);
  }
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

template <typename T>
T or_exit(std::expected<T, gpu::Error> result, const char* what) {
  if (!result) {
    fmt::print(stderr, "renderer: {}: {}\n", what, result.error().message);
    std::exit(1);
  }
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace show_render::detail
