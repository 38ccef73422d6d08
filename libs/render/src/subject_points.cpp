// Where a subject's point cloud comes from, and the cache of clouds and
// morphs that the swap and refresh threads share.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/log.hpp"
#include "core/subject.hpp"
#include "render/detail/intro/morph.hpp"
#include "render/detail/stays_inside.hpp"
#include "render/detail/subjects.hpp"

namespace render::subjects {
namespace {

constexpr std::size_t kCloudSamples = 8192;
constexpr std::size_t kMorphParticles = 8192;
// Fixed, so that build hands the morph the same seed for the same pair each time.
constexpr std::uint64_t kMorphSeed = 11;

// A cloud's centre and the factor that brings it to unit size; a point p maps to (p - centre) *
// scale.
struct Frame {
  intro::Point centre;
  float scale = 1.0f;
};

// Half the width against the full height: a head's cloud fills the height
// of its frame, a wide cloud its width.
Frame frame_of(std::span<const intro::Point> cloud) {
  if (cloud.empty()) return {};
  constexpr float kLargest = std::numeric_limits<float>::max();
  // The box starts inside out, so the first point sets both corners.
  intro::Point lo{kLargest, kLargest, kLargest}, hi{-kLargest, -kLargest, -kLargest};
  for (const intro::Point p : cloud) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const float half_width = 0.5f * (hi.x - lo.x);
  const float height = hi.y - lo.y;
  // A cloud 2 wide and 1.5 high has half width 1 and extent 1.5; one 4 wide has half width 2 and
  // extent 2, so scale 0.5. The NaN test is needed because std::max returns its first argument
  // when the comparison with NaN is false.
  const float extent = std::isnan(half_width) ? height : std::max(half_width, height);
  // The floor keeps a cloud of a single point, whose extent is 0, from dividing by zero.
  return {(lo + hi) * 0.5f, 1.0f / std::max(extent, 1e-6f)};
}

intro::PointList normalised(std::span<const intro::Point> cloud, const Frame& frame) {
  intro::PointList out;
  out.reserve(cloud.size());
  for (const intro::Point p : cloud) out.push_back((p - frame.centre) * frame.scale);
  return out;
}

std::array<float, 4> frame_values(const Frame& frame) {
  return {frame.centre.x, frame.centre.y, frame.centre.z, frame.scale};
}

}  // namespace

std::filesystem::path points_file(const std::filesystem::path& dir, std::string_view src, std::string_view points) {
  if (!points.empty()) return dir / points;
  std::filesystem::path beside = dir / fmt::format("{}.points.bin", src);
  std::error_code error;
  if (std::filesystem::is_regular_file(beside, error)) return beside;
  return dir / src;
}

// The base name means the model in the scene's subject slot; other names are looked up by id among
// the scene's subjects. The result is empty when there is no such model or subject, or when the
// path leaves the folder.
std::optional<std::filesystem::path> subject_points(const core::scene::Scene& scene, const std::filesystem::path& dir,
                                                    std::string_view name) {
  std::optional<std::filesystem::path> file;
  if (core::subject::is_base(name)) {
    const auto index = core::subject::slot(scene);
    if (!index || *index >= scene.elements.size()) return std::nullopt;
    const auto* model = std::get_if<core::scene::Model>(&scene.elements[*index]);
    if (model == nullptr) return std::nullopt;
    file = points_file(dir, model->src, "");
  } else {
    const auto subject = std::ranges::find(scene.subjects, name, &core::scene::Subject::id);
    if (subject == scene.subjects.end()) return std::nullopt;
    file = points_file(dir, subject->src, subject->points);
  }
  // The scene names its files; none of them may lead out of its folder.
  if (!stays_inside(dir, *file)) return std::nullopt;
  return file;
}

// The clouds are paired in their normalised frames, so size and position don't disturb the match.
// Then only the b ends go back to the second cloud's own units: with scale 0.5 and centre 3, a
// normalised 1 becomes 1 / 0.5 + 3 = 5, undoing (5 - 3) * 0.5.
SwapMorph build(std::span<const intro::Point> first, std::span<const intro::Point> second, std::size_t count) {
  const Frame from = frame_of(first), to = frame_of(second);
  const intro::PointList a = normalised(first, from), b = normalised(second, to);
  intro::morph::Morph morph(a, b, count, kMorphSeed);
  const std::array<float, 3> centre{to.centre.x, to.centre.y, to.centre.z};
  for (classic::MorphPt& point : morph.points) {
    for (std::size_t k = 0; k < 3; ++k) point.b[k] = point.b[k] / to.scale + centre[k];
  }
  return {std::move(morph.points), frame_values(from), frame_values(to)};
}

std::expected<PointCache::Cloud, std::string> PointCache::get(const std::filesystem::path& path, std::size_t count) {
  std::lock_guard held(lock_);
  return get_held(path, count);
}

// Expects lock_ to be held already. morph calls this instead of get because it holds the lock
// itself and would otherwise take it twice.
std::expected<PointCache::Cloud, std::string> PointCache::get_held(const std::filesystem::path& path,
                                                                   std::size_t count) {
  // The stamp is read before the points, so a file changed during the load is kept under its old
  // stamp and loaded again next time.
  const auto stamp = models::file_stamp(path);
  if (const auto found = clouds_.find(path); found != clouds_.end() && found->second.stamp == stamp) {
    return found->second.cloud;
  }
  auto points = intro::points_of(path, count);
  // A failure is not stored, so the next call tries the file again.
  if (!points) return std::unexpected(std::move(points.error()));
  Cloud cloud = std::make_shared<const intro::PointList>(std::move(*points));
  // Replaces an outdated entry; whoever still holds the old cloud keeps it alive through its
  // shared pointer.
  clouds_.insert_or_assign(path, CloudEntry{stamp, cloud});
  return cloud;
}

// The key is ordered, so a to b and b to a are separate entries, and a change to either file
// rebuilds the morph. The lock is held through the whole build: a second thread asking for the
// same pair waits, then finds it finished.
std::expected<PointCache::Shared, std::string> PointCache::morph(const std::filesystem::path& first,
                                                                 const std::filesystem::path& second) {
  std::lock_guard held(lock_);
  const auto first_stamp = models::file_stamp(first), second_stamp = models::file_stamp(second);
  const auto key = std::pair(first, second);
  if (const auto found = morphs_.find(key);
      found != morphs_.end() && found->second.first == first_stamp && found->second.second == second_stamp) {
    return found->second.morph;
  }
  auto a = get_held(first, kCloudSamples);
  if (!a) return std::unexpected(std::move(a.error()));
  auto b = get_held(second, kCloudSamples);
  if (!b) return std::unexpected(std::move(b.error()));
  Shared built = std::make_shared<const SwapMorph>(build(**a, **b, kMorphParticles));
  morphs_.insert_or_assign(key, MorphEntry{first_stamp, second_stamp, built});
  return built;
}

std::shared_ptr<PointCache> make_point_cache() { return std::make_shared<PointCache>(); }

// Fills the cache in both directions for each pair and drops the returned morphs. A failed pair is
// logged and the rest still go on.
void refresh_pairs(PointCache& cache, std::span<const std::pair<std::filesystem::path, std::filesystem::path>> pairs) {
  for (const auto& [a, b] : pairs) {
    for (const auto& [from, to] : {std::pair(a, b), std::pair(b, a)}) {
      if (auto built = cache.morph(from, to); !built) base::log_error(fmt::format("swap points: {}", built.error()));
    }
  }
}

}  // namespace render::subjects
