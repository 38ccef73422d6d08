#pragma once
// Face rectangles found on a gray picture by the platform's face detector
// (dlib's built-in frontal face detector, no model file). Building the first
// costs more than a detection (the later ones copy its model), so one is
// built on the "follow-face" thread and reused there.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "vision/face/face.hpp"
#include "vision/face/gray.hpp"

namespace vision::face::os {

// One detector rectangle: inclusive pixel edges and the detection score.
struct Detection {
  long left = 0, top = 0, right = 0, bottom = 0;
  double score = 0;
};

// The detection score (0 at the detector's threshold, growing with certainty)
// mapped monotonically into 0..1: score / (score + 1), below 0 counting as 0.
float confidence(double score);

// Rectangles on a width x height picture as faces in fractions of it.
std::vector<Face> faces_from(std::span<const Detection> detections, std::uint32_t width, std::uint32_t height);

class Detector {
 public:
  Detector();
  Detector(Detector&&) noexcept;
  Detector& operator=(Detector&&) noexcept;
  ~Detector();

  // Any failure gives no faces.
  std::vector<Face> faces(Gray gray);

 private:
  struct Model;
  std::unique_ptr<Model> model_;
};

// The set-up of a face worker: builds one detector on the worker's thread and
// gives the body that runs it.
std::function<std::vector<Face>(Gray&)> detector_set_up();

}  // namespace vision::face::os
