// Texture formats and Vulkan result texts.
#include <fmt/format.h>

#include "vk.hpp"

namespace gpu::detail {

// Rows are found by position: the enum's numeric value is the index, so the table must keep the
// enumerators' order. The static_assert compares only the row count with the last enumerator, so
// two swapped rows would still compile and hand out each other's data.
const FormatInfo& format_info(TextureFormat format) {
  // clang-format off
  static const FormatInfo kUndefined{};
  // Columns two to four are bytes per block and the block's width and height, where an
  // uncompressed format counts as a 1x1 block. A 256x256 BC1 image is 64x64 blocks of 8 bytes,
  // 32768 bytes in all. Depth formats set the fifth column, BC formats the sixth and sRGB formats
  // the seventh.
  static const FormatInfo kTable[] = {
      {},                                                         // Undefined
      {VK_FORMAT_R8_UNORM, 1},                                    // R8Unorm
      {VK_FORMAT_R8G8_UNORM, 2},                                  // Rg8Unorm
      {VK_FORMAT_R8G8B8A8_UNORM, 4},                              // Rgba8Unorm
      {VK_FORMAT_R8G8B8A8_SRGB, 4, 1, 1, false, false, true},     // Rgba8UnormSrgb
      {VK_FORMAT_B8G8R8A8_UNORM, 4},                              // Bgra8Unorm
      {VK_FORMAT_B8G8R8A8_SRGB, 4, 1, 1, false, false, true},     // Bgra8UnormSrgb
      {VK_FORMAT_R16_SFLOAT, 2},                                  // R16Float
      {VK_FORMAT_R16G16_SFLOAT, 4},                               // Rg16Float
      {VK_FORMAT_R16G16B16A16_SFLOAT, 8},                         // Rgba16Float
      {VK_FORMAT_R32_SFLOAT, 4, 1, 1, false, false, false, false},           // R32Float
      {VK_FORMAT_R32G32_SFLOAT, 8, 1, 1, false, false, false, false},        // Rg32Float
      {VK_FORMAT_R32G32B32A32_SFLOAT, 16, 1, 1, false, false, false, false}, // Rgba32Float
      {VK_FORMAT_R32_UINT, 4, 1, 1, false, false, false, false},             // R32Uint
      {VK_FORMAT_R32_SINT, 4, 1, 1, false, false, false, false},             // R32Sint
      {VK_FORMAT_A2B10G10R10_UNORM_PACK32, 4},                    // Rgb10a2Unorm
      {VK_FORMAT_B10G11R11_UFLOAT_PACK32, 4},                     // Rg11b10Ufloat
      {VK_FORMAT_E5B9G9R9_UFLOAT_PACK32, 4},                      // Rgb9e5Ufloat
      {VK_FORMAT_D32_SFLOAT, 4, 1, 1, true, false, false, false}, // Depth32Float
      {VK_FORMAT_BC1_RGBA_UNORM_BLOCK, 8, 4, 4, false, true},     // Bc1RgbaUnorm
      {VK_FORMAT_BC1_RGBA_SRGB_BLOCK, 8, 4, 4, false, true, true},   // Bc1RgbaUnormSrgb
      {VK_FORMAT_BC3_UNORM_BLOCK, 16, 4, 4, false, true},         // Bc3RgbaUnorm
      {VK_FORMAT_BC3_SRGB_BLOCK, 16, 4, 4, false, true, true},    // Bc3RgbaUnormSrgb
  };
  // clang-format on
  static_assert(std::size(kTable) == static_cast<std::size_t>(TextureFormat::Bc3RgbaUnormSrgb) + 1);
  // A value outside the enum yields the default entry instead of a read past the table. Both
  // results are static, so the returned reference stays valid for the rest of the run.
  auto index = static_cast<std::size_t>(format);
  return index < std::size(kTable) ? kTable[index] : kUndefined;
}

// The aspect argument is ignored and the format alone decides. Depth32Float gives the depth bit,
// and the table has no stencil format that would need a second one.
VkImageAspectFlags aspect_mask(TextureFormat format, TextureAspect) {
  return format_info(format).depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
}

// Codes without a case, VK_SUCCESS included, keep their number: VK_ERROR_MEMORY_MAP_FAILED reads
// "Vulkan error -5".
std::string vk_result_text(VkResult result) {
  switch (result) {
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "out of host memory";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "out of device memory";
    case VK_ERROR_INITIALIZATION_FAILED: return "initialization failed";
    case VK_ERROR_DEVICE_LOST: return "device lost";
    case VK_ERROR_LAYER_NOT_PRESENT: return "layer not present";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "extension not present";
    case VK_ERROR_FEATURE_NOT_PRESENT: return "feature not present";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "no compatible Vulkan driver";
    case VK_ERROR_TOO_MANY_OBJECTS: return "too many objects";
    case VK_ERROR_FORMAT_NOT_SUPPORTED: return "format not supported";
    case VK_ERROR_OUT_OF_POOL_MEMORY: return "out of pool memory";
    case VK_ERROR_INVALID_SHADER_NV: return "invalid shader";
    case VK_TIMEOUT: return "timed out";
    default: return fmt::format("Vulkan error {}", static_cast<int>(result));
  }
}

// Callers branch on the type, so a code named in none of these tests stays Internal. No code
// appears in two tests, so their order does not matter. For "memory" and
// VK_ERROR_OUT_OF_DEVICE_MEMORY the result is OutOfMemory with the text "memory: out of device
// memory".
Error vk_error(std::string_view what, VkResult result) {
  ErrorType type = ErrorType::Internal;
  if (result == VK_ERROR_OUT_OF_HOST_MEMORY || result == VK_ERROR_OUT_OF_DEVICE_MEMORY) type = ErrorType::OutOfMemory;
  if (result == VK_ERROR_DEVICE_LOST) type = ErrorType::DeviceLost;
  if (result == VK_ERROR_INCOMPATIBLE_DRIVER || result == VK_ERROR_INITIALIZATION_FAILED ||
      result == VK_ERROR_FEATURE_NOT_PRESENT || result == VK_ERROR_EXTENSION_NOT_PRESENT ||
      result == VK_ERROR_LAYER_NOT_PRESENT)
    type = ErrorType::Unavailable;
  // `wait_while_progressing` tells a slow GPU from a failed one by this type.
  if (result == VK_TIMEOUT) type = ErrorType::Timeout;
  return Error{type, fmt::format("{}: {}", what, vk_result_text(result))};
}

Error validation_error(std::string message) { return Error{ErrorType::Validation, std::move(message)}; }

}  // namespace gpu::detail
