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
  std::uint32_t leaf7_ebx = 0;  // AVX2 (bit 5), AVX-512 F (bit 16), AVX-512 BW (bit 30)
  // SSE state (bit 1), AVX state (bit 2), AVX-512 state (bits 5 to 7); 0 when OSXSAVE is clear.
  std::uint64_t xcr0 = 0;
  std::uint32_t leaf7_ecx = 0;  // AVX-512 VBMI (bit 1)
};

struct CpuFeatures {
  bool avx2 = false;  // AVX2 may run
  bool fma = false;   // FMA may run
  // AVX-512 F, BW and VBMI may run: the byte permutes over 64-byte tables.
  bool avx512_vbmi = false;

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
