// The guest registry: lanes, the states a poll's phone leads to, deadlines,
// views, seats and voices, and the name, id and link helpers.
#include "podcast_guests/registry.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "fixtures.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "phone_decode/phone_shared.hpp"
#include "podcast_guests/commands.hpp"

namespace podcast_guests {
namespace {

using testing::id_of;
using testing::session_of;

// Drives the registry with hand-picked clock values and checks what each step leaves behind. Time
// is passed in as a plain number, so no test here sleeps: a guest added at 0 with the default
// session gets the deadline 60,000, and lapse is then called with whatever time the test needs.
// Most tests use a bare Registry; the Voices ones go through the shared Guests, whose hold() gives
// access to the registry inside.
const auto kNoPeers = [](std::size_t) { return false; };

// A registry with guests on the given lanes, ids ending in the lane's digit.
Registry with_lanes(std::initializer_list<std::uint32_t> lanes) {
  Registry registry;
  for (const auto lane : lanes)
    EXPECT_TRUE(registry.add(id_of(static_cast<char>('0' + lane)), "", lane, session_of(id_of('s')), 0));
  return registry;
}

// A lane is passed over when a guest holds it or the callback calls it busy. With 2 held and 1
// busy the pick is 3; with 1 and 3 held and 2 busy there is none.
TEST(Lanes, PickSkipsHeldAndBusyLanesInOrder) {
  struct Case {
    std::initializer_list<std::uint32_t> held;
    std::optional<std::size_t> busy;
    std::optional<std::uint32_t> picked;
  };
  const Case cases[] = {
      {{}, {}, 1},      {{1, 3}, {}, 2},     {{1, 3}, 2, std::nullopt}, {{1, 2, 3}, {}, std::nullopt},
      {{2}, 1, 3},      {{}, 0, 1},  // lane 0 is the streamer's and never asked about
  };
  for (const auto& c : cases) {
    const Registry registry = with_lanes(c.held);
    const auto picked = registry.pick_lane([&](std::size_t lane) {
      EXPECT_NE(lane, 0u);
      return c.busy == lane;
    });
    // The 9 in the message stands for a case without a busy lane.
    EXPECT_EQ(picked, c.picked) << "busy " << c.busy.value_or(9);
  }
}

TEST(Lanes, AddRefusesLanesOutsideOneToThreeAndHeldOnesEvenByAnExpiredGuest) {
  Registry registry = with_lanes({2});
  // Lapsing at the largest time expires the guest whatever its deadline, yet the guest goes on
  // holding lane 2 until it is removed.
  registry.lapse(std::numeric_limits<std::uint64_t>::max());
  ASSERT_EQ(registry.views(0).at(0).state, "expired");
  for (const std::uint32_t lane : {0u, 4u, 2u}) {
    const auto added = registry.add(id_of('x'), "", lane, session_of(id_of('s')), 0);
    ASSERT_FALSE(added) << lane;
    EXPECT_EQ(added.error().code, "no_room");
    EXPECT_EQ(added.error().message, "No room for another guest");
  }
  // The refused adds left nothing behind, so lane 1 is still the first free one.
  EXPECT_EQ(registry.guests().size(), 1u);
  EXPECT_EQ(registry.pick_lane(kNoPeers), 1u);
}

// The deadline is now plus what the service says is left: 1,000 + (100,000 - 40,000) = 61,000. The
// service's clock is used just for that difference, so it need not agree with the local one. A
// negative difference counts as 0, and a sum past the largest value stays at the largest.
TEST(Deadlines, ComeFromTheServiceClocksDifferenceAndSaturate) {
  struct Case {
    std::uint64_t now, expires_at, server_now, deadline;
  };
  constexpr auto kMost = std::numeric_limits<std::uint64_t>::max();
  const Case cases[] = {
      {1'000, 100'000, 40'000, 61'000},
      {1'000, 30'000, 40'000, 1'000},  // already lapsed on the service: now
      {kMost - 5, kMost, 0, kMost},
  };
  for (const auto& c : cases) {
    Registry registry;
    const auto added = registry.add(id_of('1'), "", 1, session_of(id_of('s'), c.expires_at, c.server_now), c.now);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->deadline, c.deadline) << c.expires_at;
  }
}

// Thirty minus forty counts as 0, so the deadline is 500 itself. At 499 one millisecond is left;
// lapsing at exactly 500 already expires the guest.
TEST(Deadlines, ALinkLapsedOnArrivalIsExpiredAtTheNextList) {
  Registry registry;
  ASSERT_TRUE(registry.add(id_of('1'), "Ann", 1, session_of(id_of('s'), 30, 40), 500));
  EXPECT_EQ(registry.views(499).at(0).expiresInMs, 1u);
  registry.lapse(500);
  const auto view = registry.views(500).at(0);
  EXPECT_EQ(view.state, "expired");
  EXPECT_EQ(view.expiresInMs, 0u);
}

// The views are compared as text, which fixes the key order as well as the values. Guests come in
// the order they were added, not by lane. The invited one has 61,000 - 21,000 = 40,000 ms left;
// the joined one shows 0, as its countdown no longer matters. The camera's number is the lane plus
// one.
TEST(Views, KeyOrderCameraIdAndCountdown) {
  Registry registry;
  ASSERT_TRUE(registry.add(id_of('3'), "Zoë", 3, session_of(id_of('s')), 1'000));
  ASSERT_TRUE(registry.add(id_of('1'), "", 1, session_of(id_of('t')), 1'000));
  ASSERT_TRUE(registry.seen(id_of('1'), phonecam_records::PhoneLink{id_of('p'), "", 1}));
  EXPECT_EQ(json::to_text(json::to_value(registry.views(21'000))),
            R"([{"guestId":")" + id_of('3') +
                R"(","name":"Zoë","lane":3,"cameraId":"phone4","state":"invited","live":true,"volume":80,"expiresInMs":40000},)"
                R"({"guestId":")" + id_of('1') +
                R"(","name":"","lane":1,"cameraId":"phone2","state":"joined","live":true,"volume":80,"expiresInMs":0}])");
  EXPECT_EQ(camera_id(2), "phone3");
}

TEST(Phones, SeenOutcomesAndTheStatesTheyLeave) {
  Registry registry;
  ASSERT_TRUE(registry.add(id_of('1'), "", 1, session_of(id_of('s')), 0));
  // Same pairing id with a higher epoch means the same phone came back; a different pairing id is
  // another phone, even with equal label and epoch.
  const phonecam_records::PhoneLink first{id_of('p'), "label", 4};
  const phonecam_records::PhoneLink other{id_of('q'), "label", 4};
  const phonecam_records::PhoneLink back{id_of('p'), "other label", 5};
  const auto state = [&] { return registry.guests().at(0).state; };

  EXPECT_EQ(registry.seen(id_of('1'), std::nullopt), SeenOutcome::NoPhone);
  EXPECT_EQ(state(), GuestState::Invited);
  EXPECT_EQ(registry.seen(id_of('1'), first), SeenOutcome::FirstPhone);
  EXPECT_EQ(state(), GuestState::Joined);
  // The first phone keeps the seat: a second one is reported but not recorded.
  EXPECT_EQ(registry.seen(id_of('1'), other), SeenOutcome::OtherPhone);
  EXPECT_EQ(registry.guests().at(0).pairing_id, id_of('p'));

  // Away is set by hand through the pointer find returns. Seeing the same epoch again leaves it
  // alone, while a new epoch brings the guest back to Joined.
  registry.find(id_of('1'))->state = GuestState::Away;
  EXPECT_EQ(registry.seen(id_of('1'), first), SeenOutcome::SamePhone);
  EXPECT_EQ(state(), GuestState::Away);
  EXPECT_EQ(registry.seen(id_of('1'), back), SeenOutcome::NewEpoch);
  EXPECT_EQ(state(), GuestState::Joined);
  EXPECT_EQ(registry.guests().at(0).epoch, 5u);

  EXPECT_EQ(registry.seen(id_of('9'), first).error().code, "not_found");
}

// For another phone's poll the messages and the phone are dropped but seq stays 3. For the other
// outcomes the poll passes through unchanged, checked by comparing its JSON.
TEST(Phones, FilteredHidesOnlyAnotherPhonesPoll) {
  const phonecam_records::Poll poll{.seq = 3, .msgs = {{3, json::Value(1)}}, .state = "paired", .serverNow = 9,
                            .phone = phonecam_records::PhoneLink{id_of('q'), "", 1}};
  const auto hidden = filtered(poll, SeenOutcome::OtherPhone);
  EXPECT_TRUE(hidden.msgs.empty());
  EXPECT_FALSE(hidden.phone);
  EXPECT_EQ(hidden.seq, 3u);
  for (const auto outcome : {SeenOutcome::NoPhone, SeenOutcome::FirstPhone, SeenOutcome::NewEpoch, SeenOutcome::SamePhone})
    EXPECT_EQ(json::to_text(json::to_value(filtered(poll, outcome))), json::to_text(json::to_value(poll)));
  // A finished guest gets a made-up poll: "left" once expired, "waiting" while away.
  EXPECT_EQ(json::to_text(json::to_value(ended(GuestState::Expired))),
            R"({"seq":0,"msgs":[],"state":"left","serverNow":0,"phone":null})");
  EXPECT_EQ(ended(GuestState::Away).state, "waiting");
}

TEST(Links, RelinkAndReopenedFollowTheRecordedPhone) {
  Registry registry;
  ASSERT_TRUE(registry.add(id_of('1'), "", 1, session_of(id_of('s')), 0));
  registry.lapse(std::numeric_limits<std::uint64_t>::max());

  // A code for a session other than the guest's own is refused, and the guest stays expired.
  const phonecam_records::Code foreign{id_of('t'), "j", 10, 5};
  EXPECT_EQ(registry.relink(id_of('1'), foreign, 0).error().code, "bad_response");
  EXPECT_EQ(registry.guests().at(0).state, GuestState::Expired);
  // A matching code revives an expired guest: the deadline is 100 + (10 - 5) = 105, while
  // expires_at keeps the service's own time, 10.
  ASSERT_TRUE(registry.relink(id_of('1'), phonecam_records::Code{id_of('s'), "j", 10, 5}, 100));
  EXPECT_EQ(registry.guests().at(0).state, GuestState::Invited);
  EXPECT_EQ(registry.guests().at(0).deadline, 105u);
  EXPECT_EQ(registry.guests().at(0).expires_at, 10u);

  ASSERT_TRUE(registry.seen(id_of('1'), phonecam_records::PhoneLink{id_of('p'), "", 1}));
  registry.find(id_of('1'))->state = GuestState::Away;
  // Once a phone is recorded, a new link is refused even while the guest is away; reopened is the
  // way on. It swaps in the new session, sets the deadline to 1,000 + (70 - 50) = 1,020 and leaves
  // the state as it was.
  EXPECT_EQ(registry.relink(id_of('1'), phonecam_records::Code{id_of('s'), "j", 10, 5}, 0).error().code, "joined");
  ASSERT_TRUE(registry.reopened(id_of('1'), session_of(id_of('u'), 70, 50), 1'000));
  const Guest& moved = registry.guests().at(0);
  EXPECT_EQ(moved.state, GuestState::Away);
  EXPECT_EQ(moved.session_id, id_of('u'));
  EXPECT_EQ(moved.deadline, 1'020u);
  EXPECT_EQ(registry.reopened(id_of('9'), session_of(id_of('u')), 0).error().code, "not_found");
}

// Removing an id that no guest has does nothing.
TEST(Registry, RemovalKeepsTheOrderOfTheRest) {
  Registry registry = with_lanes({2, 1, 3});
  registry.remove(id_of('1'));
  registry.remove(id_of('7'));
  ASSERT_EQ(registry.guests().size(), 2u);
  EXPECT_EQ(registry.guests()[0].lane, 2u);
  EXPECT_EQ(registry.guests()[1].lane, 3u);
}

// Control characters go, the name is cut to 40 characters, and blanks at the ends are trimmed. The
// cut counts characters, not bytes: 39 e's and an ë take 41 bytes and are kept whole. Cutting 39
// b's, a blank and a c leaves a blank at the end, so trimming must also follow the cut. The split
// literal stops the hex escape from swallowing the "C1" after it.
TEST(Names, CleanName) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, ""},
      {"An\an\nie", "Annie"},
      {"  Zoë Ann \t", "Zoë Ann"},
      {"\xC2\x85" "C1\x7F", "C1"},
      {std::string(45, 'a'), std::string(40, 'a')},
      {std::string(39, 'b') + " c", std::string(39, 'b')},
      {std::string(39, 'e') + "ë" + "x", std::string(39, 'e') + "ë"},
  };
  for (const auto& [name, cleaned] : cases) EXPECT_EQ(clean_name(name), cleaned) << name.value_or("(none)");
}

// An empty name adds no n parameter. Other bytes than letters, digits and - . _ ~ are
// percent-encoded one by one, so ë, two bytes in UTF-8, becomes %C3%AB.
TEST(Links, GuestUrlEncodesTheNameBytes) {
  const std::string join = "https://zarnell.app/studio/cam#t=abc";
  EXPECT_EQ(guest_url(join, ""), join + "&mic=1&guest=1");
  EXPECT_EQ(guest_url(join, "Zoë Ann"), join + "&mic=1&guest=1&n=Zo%C3%AB%20Ann");
  EXPECT_EQ(guest_url(join, "a-b.c_d~e&f=g/"), join + "&mic=1&guest=1&n=a-b.c_d~e%26f%3Dg%2F");
}

// Sixteen bytes make 32 digits. Multiples of 17 run 0x00, 0x11 up to 0xff and so show each digit
// twice, while 0x0a shows that the leading zero is kept. A source that returns false gives an
// error, not an id.
TEST(Ids, NewIdIsLowerHexWithLeadingZeros) {
  const auto counting = [](std::span<std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 17);
    return true;
  };
  EXPECT_EQ(new_id(counting), "00112233445566778899aabbccddeeff");
  const auto small = [](std::span<std::uint8_t> bytes) {
    std::ranges::fill(bytes, std::uint8_t{0x0a});
    return true;
  };
  EXPECT_EQ(new_id(small), "0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a");
  const auto id = new_id();
  ASSERT_TRUE(id);
  EXPECT_EQ(id->size(), 32u);
  EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos);
  const auto broken = new_id([](std::span<std::uint8_t>) { return false; });
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code, "no_random");
  EXPECT_EQ(broken.error().message, "No system randomness");
}

using Voices = testing::WithRegistry;

// A new guest's volume is 80, and (80 / 100)² = 0.64. The inner braces end the hold before hear
// and guest_of are given the same Guests.
TEST_F(Voices, ANewGuestIsHeardAtPointSixFourAndSilencedOffAir) {
  {
    auto held = clean.guests->hold();
    ASSERT_TRUE(held->add(id_of('2'), "", 2, session_of(id_of('s')), 0));
  }
  hear(*clean.guests, *guest_of(*clean.guests, id_of('2')));
  EXPECT_FLOAT_EQ(mixer->guest_gain[2].value(), 0.64f);
  ASSERT_TRUE(podcast_set_live(*clean.guests, id_of('2'), false));
  EXPECT_EQ(mixer->guest_gain[2], 0.0f);
  EXPECT_EQ(guest_of(*clean.guests, id_of('9')).error().code, "not_found");
}

// An invited guest has a seat too, but not a live one: its own live switch starts on, yet the seat
// is live only once a phone has joined. Lane 3 comes first because it was added first.
TEST_F(Voices, SeatsAreJoinedAndLiveGuestsInRegistryOrder) {
  {
    auto held = clean.guests->hold();
    ASSERT_TRUE(held->add(id_of('3'), "", 3, session_of(id_of('s')), 0));
    ASSERT_TRUE(held->add(id_of('1'), "", 1, session_of(id_of('t')), 0));
    ASSERT_TRUE(held->seen(id_of('1'), phonecam_records::PhoneLink{id_of('p'), "", 1}));
  }
  const phone_decode::PhoneStores pictures{};
  const auto got = seats(*clean.guests, pictures);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].lane, 3u);
  EXPECT_FALSE(got[0].live);
  EXPECT_EQ(got[1].lane, 1u);
  EXPECT_TRUE(got[1].live);
  EXPECT_FALSE(got[1].video);  // no picture ever came on lane 1
}

}  // namespace
}  // namespace podcast_guests
