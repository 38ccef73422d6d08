#pragma once
// One compositor on lavapipe with the validation layer on, shared by a test
// suite (making its pipelines takes a while); each test starts from an empty
// frame and fails on any validation message.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gpu_compositor/compositor.hpp"

namespace gpu_compositor::testing {

// The luma byte at the middle of the output.
inline constexpr std::size_t kCentre = std::size_t{kOutH} / 2 * kOutW + kOutW / 2;

class CompositorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  Compositor& gpu() { return *shared(); }
  static std::unique_ptr<Compositor>& shared();

  // Composes `camera` over the whole output and returns the NV12 bytes handed out.
  std::vector<std::uint8_t> compose(const std::vector<std::uint8_t>& camera, std::uint32_t width,
                                    std::uint32_t height);
};

// A BGRA picture of one colour.
std::vector<std::uint8_t> solid(std::uint32_t width, std::uint32_t height, std::uint8_t b, std::uint8_t g,
                                std::uint8_t r, std::uint8_t a = 255);
// The limited-range luma of a colour, as the processor path computes it.
int luma_of(int r, int g, int b);

}  // namespace gpu_compositor::testing
