/*
 * Reads typed values from a part's JSON manifest. A missing key or a value of the wrong kind gives
 * nullopt, which leaves the default to the caller. The readers build on each other: flags on
 * numbers, and axes on vectors.
 */
#include "render/detail/gear/manifest.hpp"

#include <cmath>

#include "render/detail/json_number.hpp"

namespace render::gear::manifest {
std::optional<float> number(const json::Object& m, std::string_view key) {
  const json::Value* v = m.find(key);
  if (v == nullptr) return std::nullopt;
  const auto n = json_number(*v);
  return n ? std::optional<float>(static_cast<float>(*n)) : std::nullopt;
}

std::optional<float> number_or_flag(const json::Object& m, std::string_view key) {
  if (const json::Value* v = m.find(key); v != nullptr && v->if_bool() != nullptr) return *v->if_bool() ? 1.0f : 0.0f;
  return number(m, key);
}

// A number counts as set only above 0.5, so 1 and true are set while 0.5 itself is not.
std::optional<bool> flag(const json::Object& m, std::string_view key) {
  const auto n = number_or_flag(m, key);
  return n ? std::optional<bool>(*n > 0.5f) : std::nullopt;
}

// Requires exactly three elements, yet an element that is not a number reads 0 instead of failing
// the vector.
std::optional<Vec3> vector(const json::Object& m, std::string_view key) {
  const json::Value* v = m.find(key);
  const json::Array* items = v == nullptr ? nullptr : v->if_array();
  if (items == nullptr || items->size() != 3) return std::nullopt;
  Vec3 out{};
  for (std::size_t i = 0; i < 3; ++i) out[i] = static_cast<float>(json_number((*items)[i]).value_or(0.0));
  return out;
}

std::optional<Vec3> axis(const json::Object& m, std::string_view key) {
  const auto v = vector(m, key);
  if (!v) return std::nullopt;
  // A zero vector has no direction and counts as absent. [0, 3, 4] has length 5 and becomes (0,
  // 0.6, 0.8).
  const double length = std::hypot(double((*v)[0]), double((*v)[1]), double((*v)[2]));
  if (!std::isfinite(length) || length == 0.0) return std::nullopt;
  return Vec3{static_cast<float>((*v)[0] / length), static_cast<float>((*v)[1] / length),
              static_cast<float>((*v)[2] / length)};
}

}  // namespace render::gear::manifest
