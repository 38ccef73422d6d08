#pragma once
// A detected face and the choice of the face to follow.
#include <optional>
#include <span>

namespace vision::face {

// Fractions of the upright picture, origin at its top-left corner.
struct Face {
  float x = 0, y = 0;  // centre of the face rectangle
  float w = 0, h = 0;
  float confidence = 0;  // 0..1; also the face's ranking value
  bool operator==(const Face&) const = default;
};

// The face near the previous one (within its height, at least 0.05) stays the
// choice unless another face has at least twice its area; without a previous
// face, the largest. Nothing only for no faces.
std::optional<Face> pick(std::span<const Face> faces, const std::optional<Face>& previous);

}  // namespace vision::face
