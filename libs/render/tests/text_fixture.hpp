#pragma once
// Word meshes for the text layer's tests: a worker whose builds are made
// here (square letters side by side, with a chosen number of samples), so
// the layer's rules are tried without fonts.
#include <cstdint>
#include <functional>

#include "render_text/worker.hpp"

namespace render_test {

struct FakeWord {
  std::uint32_t letters = 1;
  std::uint32_t samples = 0;
  float width = 1.0f;  // em
};

// Letter i is the square x in [i - n/2, i + 1 - n/2], y in [-0.5, 0.5] on the
// front face z = 0, facing the camera; samples lie on letter 0's centre.
inline render_text::mesh::WordMesh fake_mesh(const core::text::Text& record, const FakeWord& word) {
  render_text::mesh::WordMesh mesh;
  mesh.key = render_text::mesh::word_key(record);
  const float half = static_cast<float>(word.letters) / 2;
  for (std::uint32_t i = 0; i < word.letters; ++i) {
    const float x0 = static_cast<float>(i) - half, x1 = x0 + 1, g = static_cast<float>(i);
    const float cx = (x0 + x1) / 2;
    auto v = [&](float x, float y) {
      return render_text::mesh::TVertex{{x, y, 0, g}, {0, 0, -1, 0}, {cx, 0, 0, 0.5f}};
    };
    for (const auto& vertex : {v(x0, -0.5f), v(x1, -0.5f), v(x1, 0.5f), v(x0, -0.5f), v(x1, 0.5f), v(x0, 0.5f)})
      mesh.vertices.push_back(vertex);
    mesh.letters.push_back({0.5f, 0.5f, cx, 0, 0});
  }
  for (std::uint32_t i = 0; i < word.samples; ++i) mesh.samples.push_back({mesh.letters[0].centre_x, 0, 0, 0});
  mesh.width = word.width;
  mesh.cap = 1.0f;
  mesh.depth = 0.0f;
  return mesh;
}

// A worker that builds every record with `shape` of that record.
inline render_text::mesh::Worker fake_worker(std::function<FakeWord(const core::text::Text&)> shape) {
  return render_text::mesh::Worker::spawn([shape] {
    return render_text::mesh::BuildWord([shape](const core::text::Text& record) { return fake_mesh(record, shape(record)); });
  });
}

}  // namespace render_test
