#pragma once
// Which code path the kernels take, and the activation fused into their
// output.
#include <cstdint>

#include "base/cpu_features.hpp"

namespace tinynet::kernels {

// The kernel path: portable, or AVX2 with fused multiply-add. A net takes one
// when it is built and hands it to every kernel call.
class Isa {
 public:
  enum Value : std::uint8_t { Scalar = 0, Avx2 = 1 };

  constexpr Isa(Value value) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // Avx2 when the processor has AVX2 and FMA and the operating system saves
  // their registers; else Scalar. Cheap: the features are read once.
  static Isa detect() { return from_features(base::cpu_features()); }
  static constexpr Isa from_features(const base::CpuFeatures& features) {
    return features.avx2 && features.fma ? Avx2 : Scalar;
  }

 private:
  Value value_;
};

// The activation applied to every finished output value. Callers pass no
// other value.
enum class Act : std::uint8_t {
  None = 0,
  Relu = 1,       // max(v, 0)
  Relu6 = 2,      // min(max(v, 0), 6)
  HardSwish = 3,  // v x min(max(v + 3, 0), 6) / 6
  Sigmoid = 4,    // 1 / (exp(-v) + 1)
};

// One activated value, as every path computes it.
float activate(Act act, float v);

}  // namespace tinynet::kernels
