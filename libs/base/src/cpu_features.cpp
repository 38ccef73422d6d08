#include "base/cpu_features.hpp"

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

CpuFeatures CpuFeatures::from_bits(const CpuidBits& bits) {
  const bool os_saves_avx =
      (bits.leaf1_ecx & kLeaf1Osxsave) != 0 && (bits.xcr0 & kXcr0SseAndAvx) == kXcr0SseAndAvx;
  const bool os_saves_avx512 = os_saves_avx && (bits.xcr0 & kXcr0Avx512) == kXcr0Avx512;
  return {.avx2 = os_saves_avx && (bits.leaf7_ebx & kLeaf7Avx2) != 0,
          .fma = os_saves_avx && (bits.leaf1_ecx & kLeaf1Fma) != 0,
          .avx512_vbmi = os_saves_avx512 && (bits.leaf7_ebx & kLeaf7Avx512FAndBw) == kLeaf7Avx512FAndBw &&
                         (bits.leaf7_ecx & kLeaf7Avx512Vbmi) != 0};
}

CpuidBits read_cpuid_bits() {
  CpuidBits bits;
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) bits.leaf1_ecx = ecx;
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

const CpuFeatures& cpu_features() {
  static const CpuFeatures features = CpuFeatures::from_bits(read_cpuid_bits());
  return features;
}

}  // namespace base
