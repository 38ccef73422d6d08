#pragma once
// The face models the preparation tests build: a scene model with a face
// look as its item, and a tolerant comparison of points.
#include <gtest/gtest.h>

#include <utility>

#include "render/detail/cine/prep/model_item.hpp"
#include "render/detail/frame/math.hpp"

namespace prep_faces {

inline render::cine::prep::ModelItem face_item(core::scene::FaceLook face = {}) {
  core::scene::Model model;
  model.face = std::move(face);
  render::cine::prep::ModelItem item;
  item.source = std::move(model);
  return item;
}

inline void expect_near(render::frame::math::Vec3 a, render::frame::math::Vec3 b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace prep_faces
