#pragma once
// The float values that checks of numeric input must refuse.
#include <limits>

namespace test_support {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace test_support
