#include "base/cpu_features.hpp"

#include <gtest/gtest.h>

namespace base {
namespace {

constexpr std::uint32_t kFma = 1u << 12, kOsxsave = 1u << 27, kAvx2 = 1u << 5;

struct BitsCase {
  const char* name;
  CpuidBits bits;
  CpuFeatures want;
};

TEST(CpuFeatures, FromBits) {
  const BitsCase cases[] = {
      {"everything", {kFma | kOsxsave, kAvx2, 0b111}, {.avx2 = true, .fma = true}},
      {"AVX2 without FMA", {kOsxsave, kAvx2, 0b111}, {.avx2 = true, .fma = false}},
      {"FMA without AVX2", {kFma | kOsxsave, 0, 0b111}, {.avx2 = false, .fma = true}},
      {"AVX state not saved", {kFma | kOsxsave, kAvx2, 0b011}, {}},
      {"SSE state not saved", {kFma | kOsxsave, kAvx2, 0b101}, {}},
      {"OSXSAVE clear", {kFma, kAvx2, 0b111}, {}},
      {"upper XCR0 bits do not matter", {kFma | kOsxsave, kAvx2, 0xE7}, {.avx2 = true, .fma = true}},
      {"nothing", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CpuFeatures::from_bits(c.bits), c.want) << c.name;
}

TEST(CpuFeatures, TheCacheHoldsThisProcessorsBits) {
  const CpuFeatures& first = cpu_features();
  EXPECT_EQ(&cpu_features(), &first) << "read once";
  EXPECT_EQ(first, CpuFeatures::from_bits(read_cpuid_bits()));
  EXPECT_EQ(first.avx2, static_cast<bool>(__builtin_cpu_supports("avx2")))
      << "agrees with the compiler's own check, which also asks the operating system";
}

}  // namespace
}  // namespace base
