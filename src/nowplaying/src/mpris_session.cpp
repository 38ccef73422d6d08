/*
 * Turns the raw texts of one MPRIS player into a platform-neutral session. The bus name gives the
 * application id and the status string the play state; the track id and URL then decide whether
 * the item is an advert, an episode or an ordinary track. Texts are passed on as received, since
 * trimming here serves only the tests on them.
 */
#include <algorithm>

#include "base/text.hpp"
#include "nowplaying/mpris.hpp"

namespace nowplaying::mpris {
namespace {

constexpr std::string_view kSpotify = "spotify";

// The match is exact, and an empty or unknown status becomes Other, which Reducer::step treats as
// a missing answer rather than a stop.
PlayState play_state(std::string_view status) {
  if (status == "Playing") return PlayState::Playing;
  if (status == "Paused") return PlayState::Paused;
  if (status == "Stopped") return PlayState::Stopped;
  return PlayState::Other;
}

// The kind of item Spotify names in its track id ("/com/spotify/ad/…") or its
// URL ("spotify:ad:…", "https://open.spotify.com/ad/…").
bool is_kind(const Player& player, std::string_view kind) {
  const std::string path = "/com/spotify/" + std::string(kind) + "/";
  const std::string uri = "spotify:" + std::string(kind) + ":";
  const std::string link = "https://open.spotify.com/" + std::string(kind) + "/";
  const auto track_id = base::trim_unicode(player.track_id);
  const auto url = base::trim_unicode(player.url);
  return track_id.starts_with(path) || track_id.starts_with(uri) || url.starts_with(uri) || url.starts_with(link);
}

// Artists "A" and "B" give "A, B"; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& text : texts) {
    if (!out.empty()) out += ", ";
    out += text;
  }
  return out;
}

}  // namespace

std::string app_id(std::string_view bus_name) {
  // substr throws when it starts past the end, so the start is capped at the length and a short
  // name gives an empty id.
  std::string_view rest = bus_name.substr(std::min(bus_name.size(), kNamePrefix.size()));
  // The dot is required: "spotify.instance7" is Spotify, while "spotifyd" keeps its own name.
  if (rest == kSpotify || rest.starts_with(std::string(kSpotify) + ".")) return "com.spotify.client";
  return std::string(rest);
}

std::optional<Session> to_session(const Player& player) {
  Session session{app_id(player.bus_name), Snapshot{}};
  session.snapshot.state = play_state(player.status);
  // This comes before the title check, because an advert must stay a session even without a title.
  // Its empty texts make a playing advert clear the track at once.
  if (is_kind(player, "ad")) return session;
  if (base::trim_unicode(player.title).empty()) return std::nullopt;
  session.snapshot.title = player.title;
  session.snapshot.artist = joined(player.artists);
  session.snapshot.album = player.album;
  if (is_kind(player, "episode") && !base::trim_unicode(player.album).empty()) session.snapshot.artist = player.album;
  return session;
}

}  // namespace nowplaying::mpris
