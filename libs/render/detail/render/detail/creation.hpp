#pragma once
// Building many GPU objects in a row: `made` unwraps each creation and a
// failure unwinds to `guarded`, which turns it into the error text of the
// whole build. Nothing leaves this library as an exception.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gpu/objects.hpp"
#include "render/detail/gpu_image.hpp"

namespace render::detail {

struct CreationFailed {
  std::string message;
};

template <typename T>
T made(std::expected<T, gpu::Error> result, std::string_view what) {
  if (!result) throw CreationFailed{fmt::format("{}: {}", what, result.error().message)};
  return std::move(*result);
}

inline void made(std::expected<void, gpu::Error> result, std::string_view what) {
  if (!result) throw CreationFailed{fmt::format("{}: {}", what, result.error().message)};
}

template <typename T>
T made(std::expected<T, std::string> result) {
  if (!result) throw CreationFailed{std::move(result.error())};
  return std::move(*result);
}

inline void made(std::expected<void, std::string> result) {
  if (!result) throw CreationFailed{std::move(result.error())};
}

template <typename Build>
auto guarded(Build&& build) -> std::expected<std::invoke_result_t<Build>, std::string> {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Build>>) {
      build();
      return {};
    } else {
      return build();
    }
  } catch (const CreationFailed& failure) {
    return std::unexpected(failure.message);
  }
}

// A buffer created with its contents (the size rounded up to 4 bytes).
gpu::Buffer buffer_with(const gpu::Device& device, const std::string& label, gpu::BufferUsage usage,
                        std::span<const std::byte> contents);

// A bind group layout of `entries`, named `label`.
inline gpu::BindGroupLayout make_layout(const gpu::Device& device, const std::string& label,
                                        std::vector<gpu::BindGroupLayoutEntry> entries) {
  return made(device.create_bind_group_layout({label, std::move(entries)}), "bind group layout " + label);
}

// A 2-D texture of one mip level with its default view.
GpuImage make_target(const gpu::Device& device, const std::string& label, std::uint32_t width,
                     std::uint32_t height, std::uint32_t samples, gpu::TextureFormat format, gpu::TextureUsage usage);

}  // namespace render::detail
