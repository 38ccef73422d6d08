// The parts of window surfaces that need no window; presenting to a real
// window is tested with the stage renderer's window.
#include <gtest/gtest.h>

#include "gpu/gpu.hpp"

namespace gpu {
namespace {

// Checks the surface code that runs without a window: mapping sRGB formats to plain ones, naming
// the acquisition statuses, and failing to create a surface. Surface creation takes a callback
// that yields a native handle or an error text, so lambdas stand in for the window library. The
// last test passes an empty surface to the adapter request.
TEST(SurfaceFormats, SrgbFormatsHaveTheirPlainCounterpart) {
  struct Case {
    TextureFormat format;
    std::optional<TextureFormat> plain;
  };
  for (const Case& c : {Case{TextureFormat::Bgra8UnormSrgb, TextureFormat::Bgra8Unorm},
                        Case{TextureFormat::Rgba8UnormSrgb, TextureFormat::Rgba8Unorm},
                        Case{TextureFormat::Bc1RgbaUnormSrgb, TextureFormat::Bc1RgbaUnorm},
                        Case{TextureFormat::Bc3RgbaUnormSrgb, TextureFormat::Bc3RgbaUnorm},
                        Case{TextureFormat::Bgra8Unorm, std::nullopt}, Case{TextureFormat::Rgba16Float, std::nullopt},
                        Case{TextureFormat::Rgb10a2Unorm, std::nullopt}}) {
    // Formats that are not sRGB give an empty optional rather than themselves. The cast is there
    // because a scoped enum cannot be streamed.
    EXPECT_EQ(without_srgb(c.format), c.plain) << static_cast<int>(c.format);
  }
}

TEST(SurfaceTextureStatus, NamesAsWrittenInErrorLines) {
  using S = SurfaceTextureStatus;
  // STREQ compares the characters, not the pointers.
  EXPECT_STREQ(status_name(S::Success), "Success");
  EXPECT_STREQ(status_name(S::Suboptimal), "Suboptimal");
  EXPECT_STREQ(status_name(S::Timeout), "Timeout");
  EXPECT_STREQ(status_name(S::Occluded), "Occluded");
  EXPECT_STREQ(status_name(S::Outdated), "Outdated");
  EXPECT_STREQ(status_name(S::Lost), "Lost");
  EXPECT_STREQ(status_name(S::Validation), "Validation");
}

// The refusal has to come before the callback runs, so `asked` stays false. Were the callback
// reached, its made-up handle 1 would go further.
TEST(Surface, AnInstanceWithoutWindowExtensionsMakesNoSurface) {
  auto instance = Instance::create();
  ASSERT_TRUE(instance) << instance.error().message;
  bool asked = false;
  auto surface = instance->create_surface({[&](void*) -> std::expected<std::uint64_t, std::string> {
                                             asked = true;
                                             return 1;
                                           },
                                           nullptr});
  ASSERT_FALSE(surface);
  EXPECT_EQ(surface.error().type, ErrorType::Unavailable);
  EXPECT_FALSE(asked);
}

TEST(Surface, TheWindowLibrarysRefusalIsTheError) {
  // Asking for the extension lets create_surface get as far as the callback; machines without it
  // skip the test.
  auto instance = Instance::create({.extra_extensions = {"VK_KHR_surface"}});
  if (!instance) GTEST_SKIP() << "no surface extension: " << instance.error().message;
  auto surface = instance->create_surface(
      {[](void*) -> std::expected<std::uint64_t, std::string> { return std::unexpected("no such window"); }, nullptr});
  ASSERT_FALSE(surface);
  // The callback's text has to come through unchanged.
  EXPECT_EQ(surface.error().message, "no such window");
}

TEST(Surface, AnEmptySurfaceAsksForNoPresentation) {
  auto instance = Instance::create();
  ASSERT_TRUE(instance);
  // A default-constructed surface, passed by pointer, must not limit the choice of adapter.
  const Surface none;
  auto adapter = instance->request_adapter({PowerPreference::HighPerformance, false, &none});
  EXPECT_TRUE(adapter) << adapter.error().message;
}

}  // namespace
}  // namespace gpu
