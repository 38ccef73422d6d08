#pragma once
// The keypad state the deck commands, the event listeners and the runner
// share under one lock, and the callbacks through which the runner reaches
// the rest of the studio.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/setup/camera_ctl.hpp"
#include "streamdeck/deck_lock.hpp"
#include "streamdeck/records.hpp"

namespace streamdeck {

// A checked key face: its decoded pixels, shared read-only so the runner can
// keep drawing from a face while the map is replaced.
struct Face {
  std::shared_ptr<const std::vector<std::uint8_t>> rgba;  // size x size x 4
  std::uint64_t serial = 0;  // changes exactly when the size or pixels change
  std::uint32_t size = 0;    // 1 to 128
};

// What the keypad knows of the clip on air: the remote layer's clip once the
// layer has reported, else the player's.
struct Air {
  std::optional<std::string> current;
  bool from_layer = false;
  std::optional<std::string> player;

  // Takes in one player state event.
  void step(const PlayerEv& event);
  // The clip path on air, if any.
  const std::optional<std::string>& on_air() const { return current ? current : player; }
};

struct Shared {
  std::vector<DeckLayoutPage> pages;
  std::vector<DeckItem> videos;
  DeckStatus status;
  std::vector<player::setup::DeckSource> sources;
  Air air;
  std::map<std::string, Face> faces;
  std::size_t page = 0;
  std::uint64_t revision = 0;  // pages, page, videos, the guest flag or the published triggers changed
  std::uint64_t face_serial = 0;
  bool guest = false;
};

// The shared state with its one lock.
struct Guarded {
  std::mutex lock;
  Shared state;
};

namespace pages {

// What a published trigger offers a key: its label and, when it plays one, its video.
struct Offer {
  std::string label;
  std::optional<std::string> video;
};

}  // namespace pages

// The camera sources' thumbnails (90 x 160, 4 bytes a pixel) by source id,
// with the sequence number they were read at.
struct Thumbs {
  std::uint64_t seq = 0;
  std::map<std::string, std::vector<std::uint8_t>> by_source;
};

// What the runner may ask of the studio; every callback may be called from
// the runner thread.
struct Hooks {
  std::function<void(const DeckStatus&)> emit_status;
  std::function<void(const std::string& video, bool guest)> play_video;
  std::function<void()> stop_video;
  std::function<std::uint64_t()> ticks;  // whole 150 ms periods since the service started
  std::function<std::optional<std::vector<std::uint8_t>>(const std::string& video)> poster;
  std::function<bool(const std::filesystem::path& clip)> unkeyed;  // the clip plays without a key
  std::function<bool(const std::string& source)> switch_source;
  std::function<std::optional<DeckLockGuard>()> lock;  // the deck lock file, taken
  std::function<std::optional<Thumbs>(std::uint64_t seq)> thumbs;
  std::function<std::optional<pages::Offer>(const std::string& trigger)> lookup_trigger;
  std::function<bool(const std::string& trigger)> fire_trigger;
  std::function<bool(const std::string& trigger)> live_key_on;
  std::function<bool()> other_app_running;
  std::function<void(std::size_t page)> emit_page;
};

}  // namespace streamdeck
