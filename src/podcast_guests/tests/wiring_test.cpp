// The voice switcher's worker, on a held clock, reading the
// seats of the guest registry: a joined, live guest whose lane just had a
// picture is on camera; once removed, it is gone from the shot.
#include <gtest/gtest.h>

#include <memory>

#include "camcore/surface.hpp"
#include "fixtures.hpp"
#include "phone_decode/phone_shared.hpp"
#include "podcast_voice/worker.hpp"
#include "test_support/held_clock.hpp"

namespace podcast_guests {
namespace {

using testing::id_of;

TEST(Wiring, TheSwitcherSeesAJoinedLiveGuestWithAFreshPicture) {
  testing::CleanRegistry clean;
  {
    auto held = clean.guests->hold();
    ASSERT_TRUE(held->add(id_of('2'), "", 2, testing::session_of(id_of('a')), now()));
    ASSERT_TRUE(held->seen(id_of('2'), phonecam_records::PhoneLink{id_of('5'), "", 1}));
    ASSERT_TRUE(held->add(id_of('3'), "", 3, testing::session_of(id_of('b')), now()));
  }
  auto surface = camcore::SharedSurface::create(1080, 1920);
  ASSERT_TRUE(surface) << surface.error();
  phone_decode::PhoneStores pictures;
  pictures.lane(2).store(camcore::lease_with_release(std::move(*surface), [] {}), {1080, 1920});

  const auto clock = std::make_shared<test_support::HeldClock>();
  std::vector<scenes::Shot> shots;
  podcast_voice::SwitchLoop loop({.podcast = [] { return true; },
                                  .clock = clock,
                                  .host_live = [] { return true; },
                                  .seats = [&] { return seats(*clean.guests, pictures); },
                                  .levels = [] { return podcast_voice::Levels{}; },
                                  .on_shot = [&](const scenes::Shot& shot) { shots.push_back(shot); }});
  loop.step();
  // The invited guest on lane 3 is neither heard nor shown.
  EXPECT_EQ(shots.back(), scenes::Shot(scenes::Grid{{"", "phone3"}}));

  clean.guests->hold()->remove(id_of('2'));
  clock->advance(std::chrono::milliseconds(50));
  loop.step();
  EXPECT_EQ(shots.back(), scenes::Shot(scenes::Grid{{""}}));
  pictures.lane(2).clear();
}

}  // namespace
}  // namespace podcast_guests
