#include "nowplaying/reducer.hpp"

#include <gtest/gtest.h>

namespace nowplaying {
namespace {

TEST(Normalize, CleansAndCutsTexts) {
  struct Case {
    std::string in, out;
  };
  for (const auto& c : std::vector<Case>{
           {"  Song  ", "Song"},
           {"Two\tWords\n\nHere", "Two Words Here"},
           {"a\u00A0\u3000b", "a b"},
           {"So\u202Eng\u2066", "Song"},
           {"x\x01y\x7F\u0085z", "xy z"},  // U+0085 is white space, not dropped
           {std::string(300, 'a'), std::string(200, 'a')},
           {std::string(199, 'a') + " b", std::string(199, 'a')},  // cut at a blank, trimmed again
           {std::string(199, 'a') + "\u00E9\u00E9", std::string(199, 'a') + "\u00E9"},
           {"\u202E", ""},
       })
    EXPECT_EQ(normalize(c.in), c.out) << c.in;
}

TEST(IsAccepted, KnowsOnlyTheMusicAppsIds) {
  for (const char* id : {"com.spotify.client", " COM.Spotify.Client ", "Spotify.exe", "C:\\Apps\\Spotify.exe",
                         "/opt/spotify/spotify.exe", "SpotifyAB.SpotifyMusic_zpdnekdrzrea0!Spotify"})
    EXPECT_TRUE(is_accepted(id)) << id;
  for (const char* id : {"", "spotify", "org.mpris.MediaPlayer2.spotify", "vlc", "notspotify.exe.bak", "xspotify.exe"})
    EXPECT_FALSE(is_accepted(id)) << id;
}

TEST(ChooseSession, PrefersALaterPlayingAcceptedSession) {
  const auto session = [](std::string app, PlayState state) { return Session{std::move(app), {"t", "a", "", state}}; };
  const std::vector<Session> paused_then_playing = {session("vlc", PlayState::Playing),
                                                    session("com.spotify.client", PlayState::Paused),
                                                    session("spotify.exe", PlayState::Playing)};
  EXPECT_EQ(choose_session(paused_then_playing), &paused_then_playing[2]);
  const std::vector<Session> none_playing = {session("com.spotify.client", PlayState::Stopped),
                                             session("spotify.exe", PlayState::Paused)};
  EXPECT_EQ(choose_session(none_playing), &none_playing[0]);
  EXPECT_EQ(choose_session({session("vlc", PlayState::Playing)}), nullptr);
}

}  // namespace
}  // namespace nowplaying
