#pragma once
// The runner: the one thread that owns the keypad. It looks for a keypad
// once a second, connects to the first one found, keeps every key's face
// current with the shared deck state, turns presses into the hooks' actions,
// reports its status, and blanks and resets the keypad when it stops.
//
// Thread rule: a Runner, its keypad and its face cache belong to the thread
// that calls `run` (tests call the steps directly). The shared state is
// locked only to copy in or out; hooks are never called with it held.
#include <stop_token>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "streamdeck/deck_lock.hpp"
#include "streamdeck/face.hpp"
#include "streamdeck/hid.hpp"
#include "streamdeck/kind.hpp"
#include "streamdeck/pages.hpp"
#include "streamdeck/poster_cache.hpp"
#include "streamdeck/shared.hpp"

namespace streamdeck {

inline constexpr char kAnotherWindowText[] =
    "Another Zarnell Zovuzo window is using your Stream Deck. Close that one, then it connects here by itself.";
inline constexpr char kAnotherAppText[] = "Another app is using your Stream Deck. Close it, then it connects here by itself.";
inline constexpr char kNoAnswerText[] = "Your Stream Deck did not answer. Unplug it and plug it back in.";
inline constexpr char kUnreadableUsbText[] =
    "Windows cannot read a USB device that is plugged in. If that is your Stream Deck, try another USB port or cable.";

inline constexpr std::chrono::seconds kScanEvery{1};
inline constexpr std::chrono::seconds kStatusCheckEvery{2};
inline constexpr std::chrono::seconds kRetryEvery{3};
inline constexpr std::chrono::seconds kThumbsEvery{1};
inline constexpr std::chrono::milliseconds kBlankingBudget{350};
inline constexpr std::chrono::milliseconds kIdleSleep{10};
inline constexpr std::uint32_t kReadTimeoutMs = 10;
inline constexpr std::size_t kReadBuffer = 512;
inline constexpr std::uint8_t kBrightness = 80;
inline constexpr std::size_t kMostAnimatedVideos = 6;
inline constexpr std::uint64_t kFlashTicks = 2;

// One connected keypad.
struct Open {
  Open(Kind kind, std::unique_ptr<streamdeck::hid::HidDevice> device, DeckLockGuard deck_lock, base::Clock::Instant now);

  Kind kind;
  std::unique_ptr<streamdeck::hid::HidDevice> device;
  DeckLockGuard deck_lock;  // held as long as the keypad is open
  std::size_t keys, back_key, next_key, source_slots;
  std::vector<std::uint64_t> flash_until;           // the tick until which a user key shows lit
  std::vector<bool> live;                           // each user key's live state at the last tick
  std::vector<std::optional<std::string>> drawn;    // the cache key of the face on each key
  std::vector<bool> retry;                          // the face lacked its poster
  std::optional<std::vector<pages::UserKey>> user_keys;  // none: the automatic layout
  base::Clock::Instant retry_at;
  std::size_t source_keys = 0;
  std::size_t video_page = 0;
  std::optional<std::uint64_t> seen_revision;
  std::optional<std::uint64_t> last_tick;
  std::uint64_t last_bits = 0;
};

struct RunnerParts {
  Hooks hooks;  // a hook left empty does nothing and answers none, false or 0
  std::shared_ptr<Guarded> shared;
  std::unique_ptr<streamdeck::hid::HidBackend> backend;
  std::shared_ptr<base::Clock> clock = base::system_clock();
  // The library video id of a clip path, which tells the video key on air.
  std::function<std::optional<std::string>(std::string_view path)> clip_id;
};

class Runner {
 public:
  explicit Runner(RunnerParts parts);

  // The thread body: scans, drives and checks the status until `stop` is
  // requested, then blanks and resets the keypad.
  void run(std::stop_token stop);
  // Looks for keypads and connects to the first, or reports why not.
  void scan();
  // One pass on the open keypad: sync, draw, read one report, act.
  std::expected<void, streamdeck::hid::Error> drive();
  // Stores the status and emits it when any field changed.
  void set_status(const DeckStatus& status);
  // The stop sequence: black faces for at most 350 ms, then the reset.
  void close();
  // Drops the keypad (closing it and releasing the deck lock) without a word to it.
  void drop() { open_.reset(); }

  const std::optional<Open>& open() const { return open_; }

 private:
  // What one pass copied out of the shared state.
  struct Synced {
    std::vector<DeckItem> videos;
    bool guest = false;
    std::vector<player::setup::DeckSource> sources;
    std::optional<std::string> on_air;  // the video id on air
  };
  // A key's face as the pass wants it: its cache key, and how to draw it
  // (the flag: its poster was missing).
  struct Wanted {
    std::string key;
    std::function<std::pair<face::Pixels, bool>()> draw;
  };

  // What a key of the automatic layout shows: a paging key, the source or
  // the video numbered `index`.
  struct Role {
    enum Kind { Back, Next, Source, Video } kind = Video;
    std::size_t index = 0;
  };

  void check_other_app();
  std::vector<Role> automatic_roles() const;
  bool sync(Synced& synced);
  std::size_t per_page() const;
  std::size_t video_pages(const Synced& synced) const;
  std::expected<void, streamdeck::hid::Error> draw(const Synced& synced, std::uint64_t tick);
  std::vector<Wanted> automatic_faces(const Synced& synced, std::uint64_t tick, std::uint32_t n);
  std::vector<Wanted> user_faces(std::uint64_t tick, std::uint32_t n);
  std::expected<void, streamdeck::hid::Error> write_key(std::size_t key, const Wanted& wanted);
  void act_automatic(std::size_t key, const Synced& synced);
  void act_user(std::size_t key, std::uint64_t tick);

  Hooks hooks_;
  std::shared_ptr<Guarded> shared_;
  std::unique_ptr<streamdeck::hid::HidBackend> backend_;
  std::shared_ptr<base::Clock> clock_;
  std::function<std::optional<std::string>(std::string_view path)> clip_id_;
  std::uint64_t thumb_seq_ = 0;
  std::map<std::string, std::vector<std::uint8_t>> thumb_list_;
  std::optional<Open> open_;
  std::optional<base::Clock::Instant> thumbs_at_;
  FaceCache face_cache_;
};

}  // namespace streamdeck
