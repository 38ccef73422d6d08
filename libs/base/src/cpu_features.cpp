/*
 * Finds out which vector instructions this process may use. Raw CPUID and XCR0 bits are read once,
 * turned into features by `from_bits`, and optionally lowered by an environment variable; keeping
 * the reading apart lets `from_bits` work on any given bits.
 */
#include "base/cpu_features.hpp"

#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace base {

namespace {

constexpr std::uint32_t kLeaf1Fma = 1u << 12;
constexpr std::uint32_t kLeaf1Osxsave = 1u << 27;
constexpr std::uint32_t kLeaf7Avx2 = 1u << 5;
constexpr std::uint32_t kLeaf7Avx512FAndBw = 1u << 16 | 1u << 30;
constexpr std::uint32_t kLeaf7Avx512Vbmi = 1u << 1;
constexpr std::uint64_t kXcr0SseAndAvx = 0b110;
constexpr std::uint64_t kXcr0Avx512 = 0b1110'0000;  // the mask registers and both halves of the 512-bit ones

}  // namespace

// A CPU flag alone is not enough: the operating system must also save the wider registers on a
// context switch. Both low state bits are needed, so an `xcr0` of 0b010 (SSE state without AVX)
// turns every feature off.
CpuFeatures CpuFeatures::from_bits(const CpuidBits& bits) {
  const bool os_saves_avx =
      (bits.leaf1_ecx & kLeaf1Osxsave) != 0 && (bits.xcr0 & kXcr0SseAndAvx) == kXcr0SseAndAvx;
  const bool os_saves_avx512 = os_saves_avx && (bits.xcr0 & kXcr0Avx512) == kXcr0Avx512;
  return {.avx2 = os_saves_avx && (bits.leaf7_ebx & kLeaf7Avx2) != 0,
          .fma = os_saves_avx && (bits.leaf1_ecx & kLeaf1Fma) != 0,
          .avx512_vbmi = os_saves_avx512 && (bits.leaf7_ebx & kLeaf7Avx512FAndBw) == kLeaf7Avx512FAndBw &&
                         (bits.leaf7_ecx & kLeaf7Avx512Vbmi) != 0};
}

std::optional<VectorForm> vector_form_named(std::string_view name) {
  if (name == "portable") return VectorForm::Portable;
  if (name == "avx2") return VectorForm::Avx2;
  return std::nullopt;
}

// Can take features away but not add them, so naming a form the CPU lacks does no harm. Relies on
// the order of `VectorForm`, from portable up.
CpuFeatures CpuFeatures::capped(VectorForm form) const {
  CpuFeatures kept = *this;
  if (form < VectorForm::Avx512) kept.avx512_vbmi = false;
  if (form < VectorForm::Avx2) kept.avx2 = kept.fma = false;
  return kept;
}

std::string_view CpuFeatures::form_name() const {
  if (avx512_vbmi) return "AVX-512";
  return avx2 ? "AVX2" : "portable";
}

CpuidBits read_cpuid_bits() {
  CpuidBits bits;
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) bits.leaf1_ecx = ecx;
  // Leaf 7 has subleaves, hence the call that also sets the subleaf, here 0.
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) bits.leaf7_ebx = ebx, bits.leaf7_ecx = ecx;
  // XGETBV faults unless the operating system has enabled it (OSXSAVE).
  if (bits.leaf1_ecx & kLeaf1Osxsave) {
    std::uint32_t lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    bits.xcr0 = (std::uint64_t{hi} << 32) | lo;
  }
#endif
  return bits;
}

// The variable is read on the first call, and later changes to it have no effect. Unset or unknown
// names set no cap.
const CpuFeatures& cpu_features() {
  static const CpuFeatures features = [] {
    const CpuFeatures all = CpuFeatures::from_bits(read_cpuid_bits());
    const char* named = std::getenv("ZZ_VECTOR_FORM");
    const auto form = vector_form_named(named ? named : "");
    return form ? all.capped(*form) : all;
  }();
  return features;
}

}  // namespace base
