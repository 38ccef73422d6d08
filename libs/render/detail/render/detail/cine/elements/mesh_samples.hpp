#pragma once
// A model's surface sampled into the points of a singing particle cloud:
// three vectors per point (position and jaw weight, normal and lip weight,
// brow and lid weights with a random value), and the face rig of the model.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/detail/cine/elements/attractor_points.hpp"

namespace render::cine::elements {

// A model's face rig, read from "{model}.face.json": the emitter row reads
// the first four; all of them place the face weights.
struct FaceRigValues {
  std::array<float, 3> jaw_pivot{};
  std::array<float, 3> mouth{};
  float mouth_width = 0.0f;
  float eye_radius = 0.12f;
  std::array<std::array<float, 3>, 2> brows{};
  std::array<std::array<float, 3>, 2> eyes{};
  std::array<float, 3> upper_lip{};
  std::array<float, 3> lower_lip{};
};

// The rig in the JSON text `text`; none when a key other than "eye_radius"
// is missing or of another form, or the text is no JSON object.
std::optional<FaceRigValues> read_face_rig(std::string_view text);

// A model's triangles (position and normal of each corner), their running
// area sums and its rig; shared and never changed once built.
struct Surface {
  struct Triangle {
    std::array<std::array<float, 3>, 3> position, normal;
  };
  std::vector<Triangle> triangles;
  std::vector<float> running_area;
  float total_area = 0.0f;
  std::optional<FaceRigValues> rig;
};

struct Sampled {
  std::vector<PoolPoint> points;  // three per sample
  std::optional<FaceRigValues> rig;
};

inline constexpr std::size_t kVectorsPerSample = 3;

// The jaw, lip, brow and lid weights of a surface point at `p` under `rig`.
struct FaceWeights {
  float jaw = 0.0f, lip = 0.0f, brow = 0.0f, lid = 0.0f;
};
FaceWeights face_weights(const FaceRigValues& rig, std::array<float, 3> p);

// Least recently used caches of surfaces (by model path) and samplings (by
// path, count and seed), each checked against the model file's stamp and
// kept within its budget in bytes; the newest entry always stays. The
// renderer keeps one for its run and hands it to each element build. Safe
// to call from any thread; a lock is held only to look up and to insert.
class SurfaceCaches {
 public:
  static constexpr std::size_t kSurfaceBudget = 128u << 20;
  static constexpr std::size_t kSamplingBudget = 64u << 20;

  explicit SurfaceCaches(std::size_t surface_budget = kSurfaceBudget, std::size_t sampling_budget = kSamplingBudget);
  ~SurfaceCaches();
  SurfaceCaches(const SurfaceCaches&) = delete;
  SurfaceCaches& operator=(const SurfaceCaches&) = delete;

  // `count` points on the model at `path`, area-weighted, drawn from
  // `seed`, with the face weights of the rig beside it (all 0 without one);
  // the model reader's error when the file cannot be read, "{path}: no
  // triangles" when it holds none.
  std::expected<std::shared_ptr<const Sampled>, std::string> sample(const std::filesystem::path& path,
                                                                   std::uint32_t count, std::uint64_t seed);
  // How many times a model was read into a surface, for tests.
  std::size_t surface_loads() const;
  std::size_t surfaces_kept() const;
  std::size_t samplings_kept() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace render::cine::elements
