#pragma once
// The camera check's arithmetic: two samples of the virtual camera's readers,
// one second apart, tell how many programs read it and how many frames they
// took meanwhile.
#include <cstdint>
#include <optional>
#include <span>

#include "tls/vocabulary.hpp"

namespace tls::flow {

// One reader as sampled: its id when the camera tells readers apart, and the
// frames it has been sent so far.
struct ReaderSample {
  std::optional<std::uint32_t> id;
  std::uint64_t frames = 0;
  friend bool operator==(const ReaderSample&, const ReaderSample&) = default;
};

// Readers counted in `after`. A reader with an id adds the frames it took
// since its sample in `before` (all of them when it is new there); when no
// reader has an id the totals of the two lists are compared instead. A count
// that went down (the camera restarted) adds nothing. onScreen stays null.
Seen seen(std::span<const ReaderSample> before, std::span<const ReaderSample> after);

}  // namespace tls::flow
