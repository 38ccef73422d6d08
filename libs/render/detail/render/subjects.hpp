#pragma once
// The subject swap's bookkeeping: which subject is on stage, which swap is
// queued or running, and the point morph between two subjects' clouds that
// a thread of its own computes. Stands in for the model library's subject
// code until it is built; the morph itself comes from a service.
#include <array>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/channel.hpp"
#include "base/thread_keeper.hpp"
#include "core/scene.hpp"
#include "render/morph_particles.hpp"

namespace render::subjects {

// What the cinematic frame asks for: a subject name and the number that
// tells one ask of the same name from the next.
struct SubjectRequest {
  std::string name;
  std::uint64_t number = 0;
  friend bool operator==(const SubjectRequest&, const SubjectRequest&) = default;
};

enum class TickState { NotRunning, Running, Crossing };
struct Tick {
  TickState state = TickState::NotRunning;
  float progress = 0.0f;
};

class Swapper {
 public:
  struct Active {
    std::string target;
    float start = 0.0f;   // beats: the bar line the swap starts on
    float length = 0.0f;  // beats
    bool crossed = false;
  };

  // Records a new request and queues its subject when nothing is queued or
  // running and it is not the one on stage; returns the queued name.
  std::optional<std::string> ask(std::span<const core::scene::Subject> subjects,
                                 const std::optional<SubjectRequest>& request);
  // Starts the queued swap on the next bar line at or after `beats`.
  void start(float beats, float bars);
  Tick tick(float beats);

  std::string current = "back";
  std::optional<Active> active;
  std::optional<std::string> queued;
  std::optional<SubjectRequest> last;
};

// The morph of one swap, as `PointCache::morph` gives it. `fit` is the head
// points' centre and scale; the empty morph has no points, a zero fit and
// both scales 1.
struct MorphPoints {
  std::vector<MorphPt> points;
  std::array<float, 4> fit{};
  float from_scale = 1.0f;
  float to_scale = 1.0f;
};

// The shared cache of subject point clouds and morphs; the point threads
// hold its lock while they read or fill it.
struct PointCache {
  std::mutex lock;
  std::function<std::expected<MorphPoints, std::string>(const std::filesystem::path& from,
                                                        const std::filesystem::path& to)>
      morph;
};

// A cache whose morph fails until the point cloud reader is built.
std::shared_ptr<PointCache> make_point_cache();

using MorphOutcome = std::expected<MorphPoints, std::string>;
using MorphChannel = base::Channel<MorphOutcome>;

// Starts the thread, kept by `threads`, that computes the morph from `from`
// to `to` under the cache's lock and sends it (or its failure) once on the
// channel returned; the channel is closed when the thread ends, also when it
// ends without sending. A thread that cannot start panics.
std::shared_ptr<MorphChannel> spawn_points(base::ThreadKeeper& threads, std::shared_ptr<PointCache> cache,
                                           std::filesystem::path from, std::filesystem::path to);

// The swap's state in the slot on screen: the subject the cinematic frame
// asks for, and the morph it draws.
struct MorphState {
  std::optional<MorphParticles> particles;
  std::uint32_t morph_on = 0;
  std::array<float, 2> weights{};
  std::uint32_t anchor_valid = 0;  // the morph starts from a tracked face's frozen pose
  std::array<float, 4> head_frame{0, 0, 0, 1};
};
struct SlotSwap {
  std::optional<SubjectRequest> request;
  MorphState morph;
};

// A swap waiting for its morph points and then for its assets.
struct PendingSwap {
  std::shared_ptr<MorphChannel> receiver;
  core::scene::Scene scene;  // the variant with the new subject
  std::optional<MorphPoints> points;
};

// The swap length in bars: the morph duration of the first subject named
// `queued` or `current`, else 2; clamped to 1..4.
float swap_bars(std::span<const core::scene::Subject> subjects, std::string_view queued, std::string_view current);

// The two morph weights at progress `p`: particle travel and particle visibility.
std::array<float, 2> morph_weights(float p);

}  // namespace render::subjects
