#pragma once
// Gift power clips: short videos that answer one particular TikTok gift. The
// maker's media store lists them in a manifest keyed by gift id; this keeps
// that list (fetched every ten minutes, the last good copy on disk), downloads
// clips into the clip cache ahead of need, learns gift names and ids from the
// gifts it hears, and records gifts heard without a clip in
// "gift-clips-wanted.json". Twenty gifts have clips shipped with the studio:
// they never come from the manifest and are never recorded as wanted.
//
// Every failure here is one "show: " line in the log; none reaches a caller.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

namespace api {
class Api;
}
namespace shell {
class App;
}

namespace show_out::gift_powers {

// The manifest's limits.
inline constexpr std::uint64_t kManifestLimit = 2'097'152;
inline constexpr std::size_t kMaxClips = 10'000;
inline constexpr std::uint64_t kMaxClipBytes = 16'777'216;
inline constexpr std::string_view kManifestPath = "/battles-media/ai-studio/gift-powers/manifest.json";
inline constexpr std::string_view kManifestFile = "gift-powers.json";
inline constexpr std::string_view kWantedFile = "gift-clips-wanted.json";

// One clip of the manifest.
struct GiftClip {
  std::string name;  // the gift's name, trimmed, 1 to 64 characters
  std::string url;   // "https://", 8 to 2048 bytes
  std::uint64_t id = 0;
  std::uint64_t bytes = 0;  // the clip file's size, 1 to 16 MiB
  friend bool operator==(const GiftClip&, const GiftClip&) = default;
};

struct Learned {
  std::string name;  // trimmed
  std::uint64_t id = 0;
};

// The lists every gift clip lookup reads; all start empty.
struct Giftq {
  std::vector<GiftClip> clips;     // the last accepted manifest, in its order
  std::vector<Learned> learned;    // from heard gifts, first heard first; at most 1000
  std::vector<std::uint64_t> in_flight;  // gift ids whose clip is downloading
  std::vector<std::uint64_t> reported;   // recorded as wanted in this run; at most 500

  // Up to 12 gift ids to fetch ahead: learned gifts the manifest offers
  // first (gifts viewers really sent), then the manifest in its order.
  std::vector<std::uint64_t> prefetch() const;
};

// The wanted file's writer (gift_heard.cpp).
struct WantedRecorder;

// One studio's gift clip lists behind their one lock, and the writer of the
// gifts it records as wanted. The lock is held for list work only, never
// across files, the network or a thread's start. Kept with the app's state
// (`gifts_of`); the entries below that run without the app are handed it.
struct GiftLists {
  GiftLists();
  std::mutex mutex;
  Giftq lists;
  // Shared with the writes queued on the blocking pool, which may outlive the lists.
  std::shared_ptr<WantedRecorder> recorder;
};
std::shared_ptr<GiftLists> gifts_of(shell::App& app);

// The gifts whose clips ship with the studio: gift name, shipped power name,
// gift id.
struct ShippedGift {
  std::string_view gift;
  std::string_view power;
  std::uint64_t id;
};
inline constexpr std::array<ShippedGift, 20> kShippedGifts{{
    {"Heart Me", "Heart Me Power", 7934},
    {"Rose", "Rose Power", 5655},
    {"LIVE FEST 26", "LIVE FEST 26 Power", 1444192},
    {"Popular Vote", "Popular Vote Power", 13651},
    {"Hand Heart", "Hand Heart Power", 5660},
    {"Finger Heart", "Finger Heart Power", 5487},
    {"Doughnut", "Doughnut Power", 5879},
    {"TikTok", "TikTok Power", 5269},
    {"Love you so much", "Love you so much Power", 15231},
    {"FEST Energy", "FEST Energy Power", 1444198},
    {"Rosa", "Rosa Power", 8913},
    {"FEST Explorer", "FEST Explorer Power", 1444195},
    {"Ice Cream Cone", "Ice Cream Cone Power", 5827},
    {"Happy Twinkle", "Happy Twinkle Power", 1499230},
    {"Hearts", "Hearts Power", 5586},
    {"You're awesome", "You're awesome Power", 15232},
    {"Money Gun", "Money Gun Power", 7168},
    {"Galaxy", "Galaxy Power", 11046},
    {"GG", "GG Power", 6064},
    {"Hat and Mustache", "Hat and Mustache Power", 6427},
}};

bool is_shipped(std::uint64_t gift_id);

// "gift-" and the gift id in decimal; the clip file is this and ".mp4".
std::string cache_id(std::uint64_t gift_id);
// The gift id of a clip id "gift-<decimal>"; none for any other text.
std::optional<std::uint64_t> gift_id_of(std::string_view clip_id);

// The clips a manifest text offers, or none when the whole text is refused
// (over 2 MiB, not JSON, "v" not the unsigned integer 1, "clips" not an
// object). Entries that break a rule, and shipped gifts, are dropped; at most
// 10,000 are kept. An empty list is a valid answer.
std::optional<std::vector<GiftClip>> parse_manifest(std::string_view text);

// Started once at start-up on the asynchronous runtime, after the studio
// state: reads the copy on disk, then refreshes every 600 s for ever.
boost::asio::awaitable<void> start(shell::App& app);

// One round of the start task: fetches the manifest from the media host
// (without the device token), keeps an accepted one on disk and in `clips`,
// and starts the downloads of the clips wanted first.
boost::asio::awaitable<void> refresh(shell::App& app, const api::Api& api, const std::filesystem::path& data_dir);

// Starts one download task on the runtime for each "gift-<id>" the manifest
// offers and `clips_dir` lacks (a file of the manifest's size counts as
// there); never two at a time for one gift. Returns at once.
void fetch_missing(shell::App& app, const std::vector<std::string>& clip_ids, const std::filesystem::path& clips_dir);

// Heard for every gift as received, before anything else. Learns the gift's
// id for its name, and records a gift that has no clip as wanted (once per
// run). Never waits for the file: the write is queued.
void heard(GiftLists& gifts, std::string_view gift_name, std::uint64_t gift_id);

// Where wanted gifts are recorded: `kWantedFile` in `data_dir`, by writes
// that run one after the other on `blocking`, so that no write drops
// another's gift. The first call wins; until it nothing is written.
void record_wanted_in(GiftLists& gifts, const std::filesystem::path& data_dir, boost::asio::any_io_executor blocking);

// Adds the gift to the wanted file (a JSON object of gift id to name and
// time in milliseconds, in the order added) unless it is there; a file of 500
// gifts is emptied first. The error's text on failure.
std::expected<void, std::string> add_wanted(const std::filesystem::path& file, std::uint64_t gift_id,
                                            std::string_view gift_name, std::uint64_t at_ms);

}  // namespace show_out::gift_powers
