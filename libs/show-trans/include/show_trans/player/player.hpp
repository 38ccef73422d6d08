#pragma once
// Plays transition stingers over the camera output. The show asks it to cover
// a cut (`cue`); the compose loop runs its per-frame step (`tick`) with the
// compositor's stinger layer as sink. Packs open and frames decode on the
// player's two worker threads; the compose thread only drains their results,
// writes frames into the sink and keeps three caches bounded: open packs,
// decoded frames, and the first frames of the next likely clip per reason,
// preloaded into sink slots so that a cued stinger starts on the next tick.
//
// Thread rule: every call is made under the owner's mutex (the show thread
// cues, the compose thread ticks); the workers never touch this object.
// Time is counted in ticks, one pack frame (1/60 s) per tick.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "show_trans/clip/library.hpp"
#include "show_trans/picker/picker.hpp"
#include "show_trans/player/sink.hpp"
#include "show_trans/player/workers.hpp"
#include "show_trans/sched/plan.hpp"

namespace show_trans::player {

// Memory the player may hold: the first frames of the clips it keeps
// resident, and all open packs together (least recently used go first).
struct Budgets {
  std::uint64_t resident = 268'435'456;    // 256 MiB
  std::uint64_t open_packs = 805'306'368;  // 768 MiB
};

struct Setup {
  Budgets budgets;
  // Empty: the workers run on their own threads. Given: no thread starts and
  // the holder of these channels serves them (`serve_waiting`), which is how
  // tests step the player deterministically.
  std::shared_ptr<WorkerChannels> inline_channels;
};

// The answer to a cue: whether a stinger will cover the cut, and then the
// time from now to its covering frame.
struct Cover {
  bool covers = false;
  std::uint32_t ms_to_cover = 0;
  friend bool operator==(const Cover&, const Cover&) = default;
};

class Player {
 public:
  // The clips in library order; `seed` makes the clip choice replayable.
  static std::expected<Player, std::string> create(std::vector<clip::ClipInfo> clips, std::uint64_t seed,
                                                   Setup setup = {});

  Player(Player&&) = default;
  Player& operator=(Player&&) = default;
  // Closes the channels and joins both worker threads. The join may wait for
  // a pack open in flight (never for the owner's lock), so an owner takes the
  // player out under its lock and drops it after releasing the lock.
  ~Player() = default;

  // The show's mood ("calm" at first), matched against the clips' moods.
  void set_mood(std::string mood) { mood_ = std::move(mood); }
  const std::string& mood() const { return mood_; }

  // Asks for a stinger over a cut of `ms`. Decorative reasons (round_end,
  // random) are queued and always answered as covered at once.
  Cover cue(std::uint32_t ms, TransitionReason reason);
  // Queues a decorative stinger unless one started less than 480 ticks ago, or
  // a stinger plays, a request waits or a held change runs.
  void request(std::uint32_t ms, TransitionReason reason);
  // The per-frame step.
  void tick(Sink& sink);
  // Starts a clip whose pack is open; refused while a stinger plays.
  std::expected<void, std::string> start(std::size_t clip, TransitionReason reason);
  // The picker's clip for the player's mood, with its "cue …" line.
  std::optional<picker::Pick> pick(std::uint32_t ms, TransitionReason reason);

  // The cache steps of `tick`.
  SharedPack want_pack(std::size_t clip);
  void ask(std::size_t clip, const SharedPack& pack, std::uint32_t frame);
  void warm_step();
  void drain_loader();
  void drain_decoder();

  // What the caches hold now.
  bool has_pack(std::size_t clip) const { return packs_.contains(clip); }
  bool has_decoded(std::size_t clip, std::uint32_t frame) const { return find_decoded(clip, frame) != decoded_.end(); }
  bool playing() const { return playing_.has_value(); }

 private:
  enum class Phase { BeforeRelease, AfterRelease };
  struct FrameKey {
    std::size_t clip = 0;
    std::uint32_t frame = 0;
    friend bool operator==(const FrameKey&, const FrameKey&) = default;
  };
  struct DecodedFrame {
    FrameKey key;
    FrameBuffer buffer;
  };
  struct Preload {
    std::string mood;
    std::size_t clip = 0;
    std::uint32_t written = 0;  // first frames of the clip already in the reason's slots
  };
  struct Request {
    std::uint32_t ms = 0;
    TransitionReason reason = TransitionReason::CameraSwitch;
  };
  struct Playing {
    Phase phase = Phase::BeforeRelease;
    std::size_t clip = 0;
    sched::Plan plan;
    std::uint32_t frame = 0;  // the next output frame
  };
  struct Shown {
    std::size_t slot = 0;
    std::size_t clip = 0;
    std::uint32_t frame = 0;
  };

  Player(std::vector<clip::ClipInfo> clips, std::uint64_t seed, Budgets budgets, std::unique_ptr<Workers> workers);

  std::uint64_t pack_cost(std::size_t clip) const;
  bool pack_failed(std::size_t clip) const;
  bool preloads(std::size_t clip) const;
  bool keeps_decoded(const FrameKey& key) const;
  void evict_packs_over_budget(std::size_t loaded);
  std::vector<DecodedFrame>::const_iterator find_decoded(std::size_t clip, std::uint32_t frame) const;
  std::optional<FrameBuffer> take_decoded(std::size_t clip, std::uint32_t frame);
  void touch(std::size_t clip);
  void log(std::string_view line) const;

  void clear_all_slots(Sink& sink);
  void serve_request(const Request& request);
  void play_frame(Sink& sink);
  void preload_step(Sink& sink);

  std::vector<clip::ClipInfo> clips_;
  picker::Picker picker_;
  std::string mood_ = "calm";
  std::vector<bool> keep_;  // the resident set, fixed at creation
  Budgets budgets_;
  std::unique_ptr<Workers> workers_;

  std::unordered_map<std::size_t, SharedPack> packs_;
  std::deque<std::size_t> lru_;  // least recently used first
  std::vector<std::size_t> loading_;
  std::vector<std::pair<std::size_t, std::string>> failed_;
  std::vector<DecodedFrame> decoded_;
  std::vector<FrameKey> asked_;
  std::vector<FrameBuffer> spare_;

  std::array<std::optional<Preload>, 4> preload_;
  std::uint64_t preload_turn_ = 0;
  std::optional<std::size_t> cued_;
  std::optional<Request> pending_;
  std::optional<std::uint32_t> hold_;
  std::optional<Playing> playing_;
  std::optional<TransitionReason> start_reason_;
  std::optional<Shown> shown_;
  bool flip_ = false;
  std::optional<std::uint64_t> accent_at_;
  std::uint64_t ticks_ = 0;
  bool clear_slots_ = true;
};

}  // namespace show_trans::player
