#pragma once
// The chroma weights the green key measures a colour with, shared by its
// one-pixel and its vector form so that both compute the same floats.
namespace player::frame {

// Cb and Cr as weighted sums of red, green and blue in 0..1, summed in this order.
inline constexpr float kCbWeights[3] = {-0.169f, -0.331f, 0.5f};
inline constexpr float kCrWeights[3] = {0.5f, -0.419f, -0.081f};

}  // namespace player::frame
