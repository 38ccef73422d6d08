#pragma once
// The receiving half of the stage sound: opens datagrams, drops the ones seen
// before or too old, and puts messages of several fragments back together.
// One track per kind keeps a 64-wide window of recent sequence numbers and
// at most 4 incomplete messages, so one kind never holds more than
// 4 × 1024 × 1200 bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "show_link/media/datagram.hpp"
#include "show_link/media/key.hpp"

namespace show_link::media {

inline constexpr std::size_t kPartialsMax = 4;

struct Counters {
  std::uint64_t delivered = 0;  // messages handed out
  std::uint64_t lost = 0;       // sequence numbers passed over and not yet arrived
  std::uint64_t late = 0;       // datagrams that came after a newer one
  std::uint64_t duplicate = 0;  // datagrams dropped as seen before
  std::uint64_t bad = 0;        // datagrams refused
  std::uint64_t abandoned = 0;  // incomplete messages given up
  friend bool operator==(const Counters&, const Counters&) = default;
};

// A message of several fragments while it comes in.
struct Partial {
  std::uint32_t seq = 0;
  std::uint16_t count = 0;
  std::uint16_t received = 0;
  std::vector<bool> got;           // one flag per fragment
  std::vector<std::uint8_t> data;  // count × 1200 bytes, zero-filled
  std::size_t total = 0;           // the message length, known once the last fragment came
  std::uint64_t stamp = 0;         // of the datagram that opened it
  std::uint8_t mark = 0;
};

struct Track {
  std::vector<Partial> partials;  // oldest first
  std::uint64_t window = 0;       // bit i: last − i was seen
  std::uint32_t last = 0;
  bool started = false;
  Counters counters;

  // Whether the datagram with sequence number `seq` is taken, in wrapping
  // arithmetic. A number seen before is taken again only for a fragment of a
  // message still open.
  bool step(std::uint32_t seq, bool open_partial);
};

// A whole message; its bytes stay valid until the next push.
struct Message {
  std::span<const std::uint8_t> bytes;
  std::uint64_t stamp = 0;
  std::uint32_t seq = 0;
  std::uint8_t kind = 0;
  std::uint8_t mark = 0;
};

class Inbox {
 public:
  explicit Inbox(const MediaKey& key) : seal_(key) {}

  std::optional<Message> push(std::span<const std::uint8_t> datagram);

  const Track& track(std::uint8_t kind) const { return tracks_.at(kind); }

 private:
  std::optional<Message> fragment(Track& track, const Datagram& datagram);

  std::array<Track, kKinds> tracks_{};
  Seal seal_;
  std::array<std::uint8_t, kFragmentMax> plaintext_{};
  std::vector<std::uint8_t> message_;  // the last reassembled message
};

}  // namespace show_link::media
