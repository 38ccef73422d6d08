#pragma once
// Helpers of the kernel tests: random tensors, bit-for-bit comparison, the
// text a call panics with, and the AVX2 skip.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/panic.hpp"
#include "tinynet/kernels/isa.hpp"

namespace tinynet::kernels::testing_support {

inline std::vector<float> random_floats(std::size_t n, std::uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
  std::vector<float> v(n);
  for (auto& f : v) f = dist(gen);
  return v;
}

// One layer case's random input, weights and bias, from three seeds in turn
// starting at `seed`, which is left past them for the next case.
struct LayerInputs {
  std::vector<float> x, weights, bias;
};
inline LayerInputs random_layer(std::size_t inputs, std::size_t weights, std::size_t biases, std::uint32_t& seed) {
  LayerInputs made{random_floats(inputs, seed), random_floats(weights, seed + 1), random_floats(biases, seed + 2)};
  seed += 3;
  return made;
}

// The same bits, not only equal values (-0 and 0 differ here).
inline ::testing::AssertionResult same_bits(const std::vector<float>& got, const std::vector<float>& want) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << "lengths " << got.size() << " and " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (std::bit_cast<std::uint32_t>(got[i]) != std::bit_cast<std::uint32_t>(want[i]))
      return ::testing::AssertionFailure() << "first difference at " << i << ": " << got[i] << " against " << want[i];
  return ::testing::AssertionSuccess();
}

// The message `body` panics with, or "no panic". Runs it on a side thread,
// where a panic unwinds instead of ending the process.
inline std::string panic_text(const std::function<void()>& body) {
  std::string text = "no panic";
  const base::PanicHook previous = base::set_panic_hook([](const base::PanicInfo&) {});
  std::thread([&] {
    try {
      body();
    } catch (const base::Panic& panic) {
      text = panic.message();
    }
  }).join();
  base::set_panic_hook(previous);
  return text;
}

// The paths this processor can run: the portable one, and AVX2 where it has it.
inline std::vector<Isa> runnable_isas() {
  if (Isa::detect() == Isa::Avx2) return {Isa::Scalar, Isa::Avx2};
  return {Isa::Scalar};
}

#define SKIP_WITHOUT_AVX2()                                               \
  if (::tinynet::kernels::Isa::detect() != ::tinynet::kernels::Isa::Avx2) \
  GTEST_SKIP() << "this processor lacks AVX2 with FMA: only the portable path can run"

}  // namespace tinynet::kernels::testing_support
