#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include "nowplaying/mpris.hpp"
#include "nowplaying/reducer.hpp"
#include "nowplaying/testing/session_bus.hpp"
#include "test_support/temp_dir.hpp"

namespace nowplaying::mpris {
namespace {

using nowplaying::testing::SessionBus;

struct PlayerCase {
  std::string label;
  std::vector<std::vector<std::string>> players;  // fake_mpris_player's arguments, one list per player
  std::vector<Session> sessions;
};

class MprisPlayers : public ::testing::TestWithParam<PlayerCase> {
 protected:
  test_support::TempDir dir;
  SessionBus bus{dir.path()};
};

void expect_same(const std::vector<Session>& got, const std::vector<Session>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].app, want[i].app);
    EXPECT_EQ(got[i].snapshot, want[i].snapshot);
  }
}

TEST_P(MprisPlayers, ReadsEveryPlayersSession) {
  std::vector<test_support::OwnedChild> players;
  for (const auto& args : GetParam().players) players.push_back(bus.player(args));
  const auto sessions = open()->sessions();
  ASSERT_TRUE(sessions) << sessions.error();
  expect_same(*sessions, GetParam().sessions);
}

const std::string kSpotifyApp = "com.spotify.client";

INSTANTIATE_TEST_SUITE_P(
    Sessions, MprisPlayers,
    ::testing::Values(
        PlayerCase{"playing",
                   {{"--name=spotify", "--status=Playing", "--title=Song", "--artist=Band", "--artist=Guest",
                     "--album=Record", "--trackid=/com/spotify/track/1"}},
                   {{kSpotifyApp, {"Song", "Band, Guest", "Record", PlayState::Playing}}}},
        PlayerCase{"paused_with_an_instance_suffix",
                   {{"--name=spotify.instance42", "--status=Paused", "--title=Song", "--artist=Band"}},
                   {{kSpotifyApp, {"Song", "Band", "", PlayState::Paused}}}},
        PlayerCase{"advert",
                   {{"--name=spotify", "--status=Playing", "--title=Buy now", "--artist=Shop",
                     "--trackid=/com/spotify/ad/123"}},
                   {{kSpotifyApp, {"", "", "", PlayState::Playing}}}},
        PlayerCase{"episode_shows_its_album",
                   {{"--name=spotify", "--status=Playing", "--title=Episode 4", "--artist=Host", "--album=The Show",
                     "--trackid=/com/spotify/episode/4"}},
                   {{kSpotifyApp, {"Episode 4", "The Show", "The Show", PlayState::Playing}}}},
        PlayerCase{"blank_title_gives_no_session",
                   {{"--name=spotify", "--status=Playing", "--title= ", "--artist=Band"}},
                   {}},
        PlayerCase{"no_player", {}, {}},
        PlayerCase{"another_player_in_another_state",
                   {{"--name=vlc", "--status=Buffering", "--title=Film", "--artist=Studio"}},
                   {{"vlc", {"Film", "Studio", "", PlayState::Other}}}}),
    [](const auto& info) { return info.param.label; });

TEST_F(MprisPlayers, AnotherPlayerIsNotTheMusicApp) {
  auto player = bus.player({"--name=vlc", "--status=Playing", "--title=Film", "--artist=Studio"});
  const auto sessions = open()->sessions();
  ASSERT_TRUE(sessions);
  EXPECT_EQ(choose_session(*sessions), nullptr);
}

// The limit is shortened here from the readers' two seconds.
TEST_F(MprisPlayers, APlayerThatDoesNotAnswerTimesTheCallOut) {
  auto player = bus.player({"--name=spotify", "--status=Playing", "--title=Song", "--artist=Band"});
  ASSERT_EQ(::kill(player.child().pid(), SIGSTOP), 0);
  constexpr std::chrono::milliseconds limit{500};
  const auto started = std::chrono::steady_clock::now();
  const auto sessions = open(limit)->sessions();
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(sessions);
  EXPECT_EQ(sessions.error(), "timed out after 500 ms");
  EXPECT_GE(took, limit - std::chrono::milliseconds(50));
  EXPECT_LT(took, limit + std::chrono::seconds(1));
}

TEST(Mpris, NoSessionBusIsAnError) {
  test_support::TempDir dir;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "none").string()).c_str(), 1);
  const auto sessions = open()->sessions();
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ASSERT_FALSE(sessions);
  EXPECT_TRUE(sessions.error().starts_with("no session bus: ")) << sessions.error();
}

}  // namespace
}  // namespace nowplaying::mpris
