#pragma once
// The processor features the vector code paths choose by, read once per
// process.
//
// "ZZ_VECTOR_FORM" set to "avx2" or "portable" holds every vector path of the
// process to that form at most, as if the processor had nothing wider: the
// benchmarks measure the form of processors without AVX-512 (or without
// AVX2) on any machine that way. Any other value changes nothing.
//
// A feature counts only when the operating system also saves the register
// state it needs: an AVX2 instruction run where the state is not saved stops
// the program, so `avx2` and `fma` are false there even when the processor has
// them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace base {

// The raw bits the decision is made from.
struct CpuidBits {
  std::uint32_t leaf1_ecx = 0;  // FMA (bit 12), OSXSAVE (bit 27)
  std::uint32_t leaf7_ebx = 0;  // AVX2 (bit 5), AVX-512 F (bit 16), AVX-512 BW (bit 30)
  // SSE state (bit 1), AVX state (bit 2), AVX-512 state (bits 5 to 7); 0 when OSXSAVE is clear.
  std::uint64_t xcr0 = 0;
  std::uint32_t leaf7_ecx = 0;  // AVX-512 VBMI (bit 1)
};

// The widest vector form the paths may take.
enum class VectorForm : std::uint8_t { Portable, Avx2, Avx512 };

// The form "ZZ_VECTOR_FORM" names ("portable", "avx2"); none for any other text.
std::optional<VectorForm> vector_form_named(std::string_view name);

struct CpuFeatures {
  bool avx2 = false;  // AVX2 may run
  bool fma = false;   // FMA may run
  // AVX-512 F, BW and VBMI may run: the byte permutes over 64-byte tables.
  bool avx512_vbmi = false;

  // The features the bits allow: a pure function, so made-up bits can test it.
  static CpuFeatures from_bits(const CpuidBits& bits);
  // These features without those wider than `form`.
  CpuFeatures capped(VectorForm form) const;
  // The widest form these features run: "AVX-512", "AVX2" or "portable".
  std::string_view form_name() const;
  bool operator==(const CpuFeatures&) const = default;
};

// This processor's bits (all zero off x86).
CpuidBits read_cpuid_bits();

// This processor's features, capped by "ZZ_VECTOR_FORM", read on the first
// call and kept; cheap and safe from any thread.
const CpuFeatures& cpu_features();

}  // namespace base
