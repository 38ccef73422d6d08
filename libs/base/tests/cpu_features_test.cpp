/*
 * Checks how raw CPUID and XCR0 bits become a set of usable vector features, how a cap narrows
 * that set, and what the running processor reports. The first two parts feed hand-made values
 * through from_bits and capped, so they give the same answer on any machine. The last part
 * compares the cached features with a fresh read of the bits and with the compiler's builtin
 * check, so it depends on the hardware and on the environment.
 */
#include "base/cpu_features.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace base {
namespace {

// Positions as CPUID reports them: FMA and OSXSAVE in ECX of leaf 1, AVX2 in EBX of leaf 7.
constexpr std::uint32_t kFma = 1u << 12, kOsxsave = 1u << 27, kAvx2 = 1u << 5;
constexpr std::uint32_t kAvx512FBw = 1u << 16 | 1u << 30, kVbmi = 1u << 1;
// XCR0 with the x87, SSE and AVX state bits (0 to 2) and the three AVX-512 state bits (5 to 7)
// set.
constexpr std::uint64_t kAllState = 0b1110'0111;

struct BitsCase {
  const char* name;
  CpuidBits bits;
  CpuFeatures want;
};

TEST(CpuFeatures, FromBits) {
  // A feature counts only when the operating system saves its registers. 0b011 lacks the AVX bit
  // and 0b101 the SSE bit, so either one clears everything, while 0b0110'0111 lacks only bit 7 and
  // costs just the AVX-512 flag.
  const BitsCase cases[] = {
      {"everything", {kFma | kOsxsave, kAvx2, 0b111}, {.avx2 = true, .fma = true}},
      {"AVX2 without FMA", {kOsxsave, kAvx2, 0b111}, {.avx2 = true, .fma = false}},
      {"FMA without AVX2", {kFma | kOsxsave, 0, 0b111}, {.avx2 = false, .fma = true}},
      {"AVX state not saved", {kFma | kOsxsave, kAvx2, 0b011}, {}},
      {"SSE state not saved", {kFma | kOsxsave, kAvx2, 0b101}, {}},
      {"OSXSAVE clear", {kFma, kAvx2, 0b111}, {}},
      {"upper XCR0 bits do not matter", {kFma | kOsxsave, kAvx2, 0xE7}, {.avx2 = true, .fma = true}},
      {"nothing", {}, {}},
      {"AVX-512 with VBMI", {kOsxsave, kAvx2 | kAvx512FBw, kAllState, kVbmi},
       {.avx2 = true, .fma = false, .avx512_vbmi = true}},
      {"AVX-512 state not saved", {kOsxsave, kAvx2 | kAvx512FBw, 0b0110'0111, kVbmi}, {.avx2 = true}},
      {"AVX-512 without BW", {kOsxsave, kAvx2 | 1u << 16, kAllState, kVbmi}, {.avx2 = true}},
      {"AVX-512 without VBMI", {kOsxsave, kAvx2 | kAvx512FBw, kAllState, 0}, {.avx2 = true}},
      {"VBMI with OSXSAVE clear", {0, kAvx2 | kAvx512FBw, kAllState, kVbmi}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CpuFeatures::from_bits(c.bits), c.want) << c.name;
}

// A cap takes away only what is wider than its form, and names what is left.
TEST(CpuFeatures, ACapKeepsNothingWiderThanItsForm) {
  const CpuFeatures all{.avx2 = true, .fma = true, .avx512_vbmi = true};
  const CpuFeatures narrow{.avx2 = true, .fma = false};
  struct Case {
    const char* name;
    CpuFeatures features;
    VectorForm form;
    CpuFeatures want;
    std::string_view form_name;
  };
  // The form name follows the features that are left, not the cap asked for: an empty set held to
  // AVX2 is still named "portable".
  const Case cases[] = {
      {"everything held to AVX2", all, VectorForm::Avx2, {.avx2 = true, .fma = true}, "AVX2"},
      {"everything held to portable", all, VectorForm::Portable, {}, "portable"},
      {"everything held to AVX-512", all, VectorForm::Avx512, all, "AVX-512"},
      {"AVX2 without FMA held to AVX2", narrow, VectorForm::Avx2, narrow, "AVX2"},
      {"nothing held to AVX2", {}, VectorForm::Avx2, {}, "portable"},
  };
  for (const auto& c : cases) {
    const CpuFeatures kept = c.features.capped(c.form);
    EXPECT_EQ(kept, c.want) << c.name;
    EXPECT_EQ(kept.form_name(), c.form_name) << c.name;
  }
  EXPECT_EQ(vector_form_named("avx2"), VectorForm::Avx2);
  EXPECT_EQ(vector_form_named("portable"), VectorForm::Portable);
  // Names match exactly, so another case or a trailing blank is refused, and "avx512" is no name
  // here although VectorForm::Avx512 exists.
  for (const char* other : {"", "AVX2", "avx512", "avx2 ", "scalar"})
    EXPECT_EQ(vector_form_named(other), std::nullopt) << "'" << other << "' names no form";
}

TEST(CpuFeatures, TheCacheHoldsThisProcessorsBits) {
  // With a form forced from outside, the cached features may rightly differ from the raw bits
  // compared below.
  if (std::getenv("ZZ_VECTOR_FORM")) GTEST_SKIP() << "ZZ_VECTOR_FORM holds the features to a form";
  const CpuFeatures& first = cpu_features();
  EXPECT_EQ(&cpu_features(), &first) << "read once";
  EXPECT_EQ(first, CpuFeatures::from_bits(read_cpuid_bits()));
  EXPECT_EQ(first.avx2, static_cast<bool>(__builtin_cpu_supports("avx2")))
      << "agrees with the compiler's own check, which also asks the operating system";
  EXPECT_EQ(first.avx512_vbmi, __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                   __builtin_cpu_supports("avx512vbmi"));
}

}  // namespace
}  // namespace base
