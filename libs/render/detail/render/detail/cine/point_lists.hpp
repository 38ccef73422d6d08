#pragma once
// A generated point cloud as the four-float entries of a GPU buffer. Pure
// function.
#include <array>
#include <span>
#include <vector>

#include "render/detail/frame/math.hpp"

namespace render::cine {

// One entry per point, in order: ((x - centre x) / scale, b, c, 0) where,
// with y' and z' normalised alike, (b, c) is (y', z') when `keep_order` is
// set and (z', y') when it is clear.
std::vector<std::array<float, 4>> pad_vec3_to_vec4(std::span<const frame::math::Vec3> points,
                                                    frame::math::Vec3 centre, float scale, bool keep_order);

}  // namespace render::cine
