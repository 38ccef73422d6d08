#pragma once
// The processor features the vector code paths choose by, read once per
// process.
//
// A feature counts only when the operating system also saves the register
// state it needs: an AVX2 instruction run where the state is not saved stops
// the program, so `avx2` and `fma` are false there even when the processor has
// them.
#include <cstdint>

namespace base {

// The raw bits the decision is made from.
struct CpuidBits {
  std::uint32_t leaf1_ecx = 0;  // FMA (bit 12), OSXSAVE (bit 27)
  std::uint32_t leaf7_ebx = 0;  // AVX2 (bit 5)
  std::uint64_t xcr0 = 0;       // SSE state (bit 1), AVX state (bit 2); 0 when OSXSAVE is clear
};

struct CpuFeatures {
  bool avx2 = false;  // AVX2 may run
  bool fma = false;   // FMA may run

  // The features the bits allow: a pure function, so made-up bits can test it.
  static CpuFeatures from_bits(const CpuidBits& bits);
  bool operator==(const CpuFeatures&) const = default;
};

// This processor's bits (all zero off x86).
CpuidBits read_cpuid_bits();

// This processor's features, read on the first call and kept; cheap and safe
// from any thread.
const CpuFeatures& cpu_features();

}  // namespace base
