#pragma once
// The subject swap's bookkeeping: which subject is on stage, which swap is
// queued or running, where each subject's point cloud comes from, and the
// shared cache of clouds and morphs that the point threads fill.
#include <array>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/channel.hpp"
#include "base/thread_keeper.hpp"
#include "core/fx_forced.hpp"
#include "core/scene.hpp"
#include "render/detail/classic/morph_particles.hpp"
#include "render/detail/intro/points.hpp"
#include "render/detail/models/model_load.hpp"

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

// The request of the director's last `swap` line: its name, numbered by the
// line's beat, so that the line is acted on once however many frames carry it
// and a later line for the same name asks again. None before the first line.
std::optional<SubjectRequest> director_request(const core::fx_channels::Forced& forced);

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
  std::set<std::string, std::less<>> warned;  // unknown names already reported
};

// A finished swap morph: start points in the first cloud's normalised
// frame, end points back where the second cloud was read; each frame is the
// centre xyz and scale of that cloud's normalisation. The empty morph has no
// points and both frames (0, 0, 0, 1).
struct SwapMorph {
  std::vector<classic::MorphPt> points;
  std::array<float, 4> from_frame{0, 0, 0, 1};
  std::array<float, 4> to_frame{0, 0, 0, 1};
};

// The point file of a subject: `points` beside the scene when given, else
// "{src}.points.bin" when that file exists, else the model `src` itself.
std::filesystem::path points_file(const std::filesystem::path& dir, std::string_view src, std::string_view points);

// The point file of subject `name` of `scene`; a base name means the model in
// the scene's subject slot. None without such a subject or slot.
std::optional<std::filesystem::path> subject_points(const core::scene::Scene& scene, const std::filesystem::path& dir,
                                                    std::string_view name);

// The morph from cloud `first` to cloud `second`, both normalised by half
// their width against their height, `count` particles, seed 11.
SwapMorph build(std::span<const intro::Point> first, std::span<const intro::Point> second, std::size_t count);

// The shared cache of subject point clouds and morphs, each checked against
// its files' stamps. A call holds the cache's one lock for the whole of its
// work, file reading and pairing included, so a thread asking for a morph
// another thread is building waits and then finds it cached.
class PointCache {
 public:
  using Cloud = std::shared_ptr<const intro::PointList>;
  using Shared = std::shared_ptr<const SwapMorph>;

  // The cloud of `path` (`count` samples per model), read again when its stamp changed.
  std::expected<Cloud, std::string> get(const std::filesystem::path& path, std::size_t count);
  // The morph from `first` to `second`, built again when either file's stamp changed.
  std::expected<Shared, std::string> morph(const std::filesystem::path& first, const std::filesystem::path& second);

 private:
  struct CloudEntry {
    std::optional<models::Stamp> stamp;
    Cloud cloud;
  };
  struct MorphEntry {
    std::optional<models::Stamp> first, second;
    Shared morph;
  };
  std::expected<Cloud, std::string> get_held(const std::filesystem::path& path, std::size_t count);

  std::mutex lock_;
  // std::filesystem::path orders component by component.
  std::map<std::filesystem::path, CloudEntry> clouds_;
  std::map<std::pair<std::filesystem::path, std::filesystem::path>, MorphEntry> morphs_;
};

std::shared_ptr<PointCache> make_point_cache();

// Builds both directions of every pair, in order, into `cache`; each failure
// is logged as "swap points: {}" and the loop goes on.
void refresh_pairs(PointCache& cache, std::span<const std::pair<std::filesystem::path, std::filesystem::path>> pairs);

using MorphOutcome = std::expected<SwapMorph, std::string>;
using MorphChannel = base::Channel<MorphOutcome>;

// Starts the thread, kept by `threads`, that computes the morph from `from`
// to `to` in the cache and sends a copy of it (or its failure) once on the
// channel returned; the channel is closed when the thread ends, also when it
// ends without sending. A thread that cannot start panics.
std::shared_ptr<MorphChannel> spawn_points(base::ThreadKeeper& threads, std::shared_ptr<PointCache> cache,
                                           std::filesystem::path from, std::filesystem::path to);

// The subject the cinematic frame in the slot on screen asks for; the swap's
// morph particles are that frame's second sparks system (`CineState::second_sparks`).
struct SlotSwap {
  std::optional<SubjectRequest> request;
};

// A swap waiting for its morph points and then for its assets.
struct PendingSwap {
  std::shared_ptr<MorphChannel> receiver;
  core::scene::Scene scene;  // the variant with the new subject
  std::optional<SwapMorph> points;
};

// The swap length in bars: the morph duration of the first subject named
// `queued` or `current`, else 2; clamped to 1..4.
float swap_bars(std::span<const core::scene::Subject> subjects, std::string_view queued, std::string_view current);

// The two morph weights at progress `p`: particle travel and particle visibility.
std::array<float, 2> morph_weights(float p);

}  // namespace render::subjects
