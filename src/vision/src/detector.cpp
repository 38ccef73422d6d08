#include "vision/face/detector.hpp"

#include <dlib/image_processing/frontal_face_detector.h>

#include <algorithm>
#include <exception>

namespace vision::face::os {
namespace {

// A read-only view of the gray bytes in dlib's generic image form, so the
// detector reads them where they are.
struct GrayView {
  const Gray* gray = nullptr;
};

long num_rows(const GrayView& v) { return v.gray ? static_cast<long>(v.gray->height) : 0; }
long num_columns(const GrayView& v) { return v.gray ? static_cast<long>(v.gray->width) : 0; }
const void* image_data(const GrayView& v) { return v.gray ? v.gray->pixels.data() : nullptr; }
long width_step(const GrayView& v) { return num_columns(v); }

}  // namespace
}  // namespace vision::face::os

template <>
struct dlib::image_traits<vision::face::os::GrayView> {
  using pixel_type = unsigned char;
};

namespace vision::face::os {

float confidence(double score) {
  const double s = std::max(score, 0.0);
  return static_cast<float>(s / (s + 1.0));
}

std::vector<Face> faces_from(std::span<const Detection> detections, std::uint32_t width, std::uint32_t height) {
  std::vector<Face> faces;
  if (width == 0 || height == 0) return faces;
  const double fw = width, fh = height;
  for (const Detection& d : detections) {
    // Inclusive edges: a rectangle from left to right covers right - left + 1 pixels.
    const double w = static_cast<double>(d.right - d.left + 1);
    const double h = static_cast<double>(d.bottom - d.top + 1);
    faces.push_back(Face{static_cast<float>((d.left + w / 2) / fw), static_cast<float>((d.top + h / 2) / fh),
                         static_cast<float>(w / fw), static_cast<float>(h / fh), confidence(d.score)});
  }
  return faces;
}

namespace {

// The built-in model, unpacked once per process: unpacking costs more than a
// detection. Each detector runs a copy of its own, as a detection writes the
// detector's scratch space; a copy only reads the model.
const dlib::frontal_face_detector& built_in_model() {
  static const dlib::frontal_face_detector model = dlib::get_frontal_face_detector();
  return model;
}

}  // namespace

struct Detector::Model {
  dlib::frontal_face_detector detector = built_in_model();
};

Detector::Detector() : model_(std::make_unique<Model>()) {}
Detector::Detector(Detector&&) noexcept = default;
Detector& Detector::operator=(Detector&&) noexcept = default;
Detector::~Detector() = default;

std::vector<Face> Detector::faces(Gray gray) {
  if (gray.width == 0 || gray.height == 0 || gray.pixels.size() < std::size_t{gray.width} * gray.height) return {};
  try {
    std::vector<dlib::rect_detection> found;
    model_->detector(GrayView{&gray}, found);
    std::vector<Detection> detections;
    detections.reserve(found.size());
    for (const auto& f : found)
      detections.push_back({f.rect.left(), f.rect.top(), f.rect.right(), f.rect.bottom(), f.detection_confidence});
    return faces_from(detections, gray.width, gray.height);
  } catch (const std::exception&) {
    return {};
  }
}

std::function<std::vector<Face>(Gray&)> detector_set_up() {
  auto detector = std::make_shared<Detector>();
  return [detector](Gray& gray) { return detector->faces(std::move(gray)); };
}

}  // namespace vision::face::os
