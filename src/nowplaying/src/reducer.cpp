/*
 * Decides which track is on show from a series of observations. choose_session picks one session
 * from a list, and Reducer::step cleans that player's texts with normalize and remembers the
 * result. A playing track replaces the old one, a paused or stopped player clears it, and a
 * missing answer keeps it for a short grace period. The caller supplies the time, so the result
 * depends only on the observations and instants passed in.
 */
#include "nowplaying/reducer.hpp"

#include <algorithm>
#include <array>

#include "base/text.hpp"

namespace nowplaying {
namespace {

constexpr std::size_t kLongestText = 200;

// Texts the player shows instead of a track.
bool is_placeholder(std::string_view text) {
  // The whole text must match, so a title that merely contains one of these words is kept.
  const std::string lower = base::ascii_lowercase(text);
  return lower == "spotify" || lower == "spotify free" || lower == "advertisement";
}

bool is_dropped(std::uint32_t c) {
  // Tab to carriage return, and 0x85 below, survive because they separate words: "a\tb" must
  // become "a b", not "ab".
  const bool c0 = c < 0x20 && !(c >= 0x09 && c <= 0x0D);
  const bool c1 = c >= 0x7F && c <= 0x9F && c != 0x85;
  const bool bidi = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
  return c0 || c1 || bidi;
}

}  // namespace

std::string normalize(std::string_view text) {
  const std::string kept = base::without_scalars(text, is_dropped);
  std::string joined;
  for (const std::string_view piece : base::split_unicode_space(kept)) {
    if (!joined.empty()) joined += ' ';
    joined += piece;
  }
  // The cut can fall right after a joining blank, for instance when the first word has 199
  // characters, so the end is trimmed again. The joined text has no leading blank, so the trimmed
  // length can be used as a prefix length.
  const std::string_view cut = base::scalar_prefix(joined, kLongestText);
  return std::string(cut.substr(0, base::trim_unicode(cut).size()));
}

bool is_accepted(std::string_view app) {
  const std::string id = base::ascii_lowercase(base::trim_unicode(app));
  return id == "spotify.exe" || id == "com.spotify.client" || id.ends_with("\\spotify.exe") ||
         id.ends_with("/spotify.exe") || id.starts_with("spotifyab.spotifymusic");
}

// The result points into the given vector and is valid only as long as that stays unchanged. With
// one accepted session paused and a later one playing, the later one wins; if none plays, the
// first is returned.
const Session* choose_session(const std::vector<Session>& sessions) {
  const auto accepted = [](const Session& s) { return is_accepted(s.app); };
  const auto first = std::ranges::find_if(sessions, accepted);
  if (first == sessions.end()) return nullptr;
  if (first->snapshot.state != PlayState::Playing) {
    const auto playing = std::find_if(std::next(first), sessions.end(), [&](const Session& s) {
      return accepted(s) && s.snapshot.state == PlayState::Playing;
    });
    if (playing != sessions.end()) return &*playing;
  }
  return &*first;
}

void Reducer::clear() {
  current_.reset();
  lost_since_.reset();
}

std::optional<Track> Reducer::step(const Observation& observation, Instant now) {
  const auto* snapshot = std::get_if<Snapshot>(&observation);
  if (snapshot && snapshot->state == PlayState::Playing) {
    Track track{normalize(snapshot->title), normalize(snapshot->artist)};
    // The album stands in for a missing artist before the checks below, so a track is refused only
    // when both are empty.
    if (track.artist.empty()) track.artist = normalize(snapshot->album);
    if (track.title.empty() || track.artist.empty() || is_placeholder(track.title) || is_placeholder(track.artist)) {
      clear();
      return std::nullopt;
    }
    current_ = std::move(track);
    lost_since_.reset();
    return current_;
  }
  // NoSession, Paused and Stopped are definite answers and get no grace.
  const bool missing =
      std::holds_alternative<NoAnswer>(observation) || (snapshot && snapshot->state == PlayState::Other);
  if (!missing || !current_) {
    clear();
    return std::nullopt;
  }
  // Set only at the first miss, so repeated misses do not extend the grace. With misses at 0, 2
  // and 4 s, the track is returned twice and cleared at 4 s.
  if (!lost_since_) lost_since_ = now;
  if (now - *lost_since_ < kGrace) return current_;
  clear();
  return std::nullopt;
}

}  // namespace nowplaying
