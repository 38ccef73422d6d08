#pragma once
// From the players' answers to the track on show: which session counts, how
// its texts are cleaned, and how long a track outlives a missing answer.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "nowplaying/session.hpp"

namespace nowplaying {

using Instant = std::chrono::steady_clock::time_point;

// A track that goes missing stays on show this long.
inline constexpr std::chrono::seconds kGrace{4};

struct NoSession {};  // no accepted session
struct NoAnswer {};   // no reader result in this cycle
using Observation = std::variant<Snapshot, NoSession, NoAnswer>;

class Reducer {
 public:
  std::optional<Track> step(const Observation& observation, Instant now);
  void clear();

 private:
  std::optional<Track> current_;
  std::optional<Instant> lost_since_;
};

// The first accepted session; when it is not playing, a later accepted one
// that is. None when no session is accepted.
const Session* choose_session(const std::vector<Session>& sessions);

// Drops control and bidirectional formatting characters, joins the words with
// single blanks, and keeps at most 200 characters.
std::string normalize(std::string_view text);

// Whether an application id is the music app the stage follows.
bool is_accepted(std::string_view app);

}  // namespace nowplaying
