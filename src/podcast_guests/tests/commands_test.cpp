// The guest commands against the fake web service, with fake phone lanes (the
// answer body, the lane close and the peer table) and a mixer that records
// the voices: what reaches the service, what the page gets back, what the
// registry holds afterwards and the log lines.
#include "podcast_guests/commands.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "api/testing/fake_service.hpp"
#include "fixtures.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "shell/runtime.hpp"
#include "test_support/log_lines.hpp"
#include "token_store/testing/test_stores.hpp"

namespace podcast_guests {
namespace {

using testing::id_of;

const std::string kPrefix = "/app/studio/v1/phonecam";
// The link ends in a fragment, so the links expected below simply continue it, as in
// #t=abc&mic=1&guest=1.
const std::string kJoin = "https://zarnell.app/studio/cam#t=abc";

// The default times leave 60000 ms on the link, long enough that it does not lapse during a test.
std::string session_answer(const std::string& id, std::uint64_t expires_at = 100'000, std::uint64_t server_now = 40'000) {
  return R"({"sessionId":")" + id + R"(","joinUrl":")" + kJoin + R"(","expiresAt":)" + std::to_string(expires_at) +
         R"(,"serverNow":)" + std::to_string(server_now) + R"(,"iceServers":[{"urls":"stun:s"}]})";
}

// The handler runs after this function has returned, so it captures the status and body by value.
api::testing::Route reply(int status, std::string body = {}) {
  return [status, body](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    if (!body.empty()) response.set_content(body, "application/json");
  };
}

// The phone lanes as the commands see them: which lanes have a peer, the
// answers given and the lanes closed.
struct FakeLanes {
  // Guards the members below, which the lane coroutines and the busy check may reach while a test
  // prepares them.
  std::mutex mutex;
  std::set<std::size_t> peers;
  std::vector<std::size_t> closed;
  std::vector<std::string> ice;  // the ICE entries each answer got, as JSON
  // A test can replace this text to steer what the answer command then has to post.
  std::string sdp = "v=0 answer";
};

// An empty offer plays the part of a peer that cannot be built. Otherwise the lane gets a peer,
// the ICE entries are recorded and the fixed gen 7 comes back for the tests to recognise. Nothing
// is awaited inside, so holding the lock for the whole body cannot block a suspended coroutine.
boost::asio::awaitable<std::expected<json::Value, std::string>> fake_answer(std::shared_ptr<FakeLanes> lanes,
                                                                            std::string offer, json::Array ice,
                                                                            std::size_t lane) {
  std::lock_guard lock(lanes->mutex);
  if (offer.empty()) co_return std::unexpected(std::string("no local answer"));
  lanes->peers.insert(lane);
  lanes->ice.push_back(json::to_text(json::Value(std::move(ice))));
  json::Object record;
  record.set("sdp", json::Value(json::String(lanes->sdp)));
  record.set("gen", json::Value(std::uint64_t{7}));
  co_return json::Value(std::move(record));
}

// Removes the peer and notes the lane, so a test can tell a lane that was closed from one that
// never had a peer.
boost::asio::awaitable<void> fake_close(std::shared_ptr<FakeLanes> lanes, std::size_t lane) {
  std::lock_guard lock(lanes->mutex);
  lanes->peers.erase(lane);
  lanes->closed.push_back(lane);
  co_return;
}

// Joins the real commands, registry and studio to a fake service, fake lanes and a recording
// mixer. A test sets routes and guests, runs a command with a fresh context, then compares the
// requests, the registry, the lanes, the gains and the log.
class GuestCommands : public api::testing::ServiceTest {
 protected:
  // Gives each test a working device route and a session whose id ends in 'e'. Tests that need
  // another session answer set the route again.
  void SetUp() override {
    fake.route("api.zarnell.app", "/app/znq/v1/device", reply(200, R"({"deviceToken":"tok"})"));
    route("/session", 200, session_answer(id_of('e')));
  }
  // Stops the runtime while the members its work may still use are alive.
  void TearDown() override { runtime.stop(); }

  Context context() {
    // The lambdas share ownership of the lanes instead of capturing the fixture, so a lane
    // coroutine keeps its data by itself.
    Lanes phone{
        .answer = [l = lanes](std::string offer, json::Array ice,
                              std::size_t lane) { return fake_answer(l, std::move(offer), std::move(ice), lane); },
        .close = [l = lanes](std::size_t lane) { return fake_close(l, lane); },
        .busy =
            [l = lanes](std::size_t lane) {
              std::lock_guard lock(l->mutex);
              return l->peers.contains(lane);
            },
    };
    // The entropy source is copied in at this moment, so a test that swaps it must do so before it
    // calls context().
    return Context{{*studio, runtime.blocking_executor(), {}}, std::move(phone), entropy, clean.guests};
  }
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return tasks.run(std::move(task));
  }
  void route(const std::string& path, int status, std::string body = {}) {
    fake.route("api.zarnell.app", kPrefix + path, reply(status, std::move(body)));
  }
  // "METHOD target body" of every phone camera request the service saw.
  std::vector<std::string> sent() const {
    std::vector<std::string> found;
    // Requests outside the phone camera prefix, such as the device route, are left out, so the
    // expected lists hold guest traffic alone.
    for (const auto& seen : fake.seen())
      if (seen.target.starts_with(kPrefix)) found.push_back(seen.method + " " + seen.target + " " + seen.body);
    return found;
  }
  // A guest put straight into the registry on `lane`, its session id ending in `session`.
  std::string guest_on(std::uint32_t lane, char session, std::optional<std::string> phone = std::nullopt) {
    // The id follows from the lane: lane 2 gives id_of('2'). A second guest on the same lane fails
    // the check on add, so loops clear the registry first.
    const std::string id = id_of(static_cast<char>('0' + lane));
    auto held = clean.guests->hold();
    EXPECT_TRUE(held->add(id, "Ann", lane, testing::session_of(id_of(session)), now()));
    if (phone) {
      // The phone is recorded with epoch 1 and the guest becomes joined. A later poll with epoch 2
      // therefore counts as a return, and one with epoch 1 as no news.
      EXPECT_TRUE(held->seen(id, phonecam_records::PhoneLink{*phone, "", 1}));
    }
    return id;
  }
  GuestState state_of(const std::string& id) { return guest_of(*clean.guests, id).value().state; }
  // Sets a state directly, without the transitions that normally lead there. The guest must exist,
  // since the pointer from find is not checked; the guard lasts until the end of the statement.
  void set_state(const std::string& id, GuestState state) { clean.guests->hold()->find(id)->state = state; }

  testing::CleanRegistry clean;
  // An alias into clean, so clean has to be declared first.
  std::shared_ptr<testing::GainMixer>& mixer = clean.mixer;
  std::shared_ptr<FakeLanes> lanes = std::make_shared<FakeLanes>();
  Entropy entropy = system_entropy;
  std::shared_ptr<token_store::testing::MemoryStore> store = std::make_shared<token_store::testing::MemoryStore>("tok");
  // Built from the store, which is therefore declared above it.
  std::shared_ptr<library::Zovuzo> studio = std::make_shared<library::Zovuzo>(service, store);
  shell::Runtime runtime{2, 2};
  test_support::LogLines log;
};

// A lane can be taken in two ways, by a guest in the registry or by a peer on the phone lane. The
// first refusal covers a mix of both, the second has guests on lanes 1 to 3.
TEST_F(GuestCommands, InviteWithoutAFreeLaneAsksNothingOfTheService) {
  guest_on(1, 'a');
  guest_on(2, 'b');
  {
    std::lock_guard lock(lanes->mutex);
    lanes->peers.insert(3);  // the streamer's phone camera on the remaining lane
  }
  EXPECT_EQ(run(podcast_invite(context(), "Bo")).error().code, "no_room");
  lanes->peers.clear();
  guest_on(3, 'c');
  const auto refused = run(podcast_invite(context(), std::nullopt));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_json(), R"({"status":0,"code":"no_room","message":"No room for another guest"})");
  // The lane is chosen before the session is opened, so a refused invite leaves nothing to stop at
  // the service.
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(log.take(), "");
}

// Lane 1 is taken, so the invite must ask for lane 2. The name arrives with outer spaces and a
// control character, and is expected cleaned in the registry and percent-encoded in the link.
TEST_F(GuestCommands, InviteOpensASessionOnTheFreeLaneAndIsHeard) {
  guest_on(1, 'a');
  const auto invite = run(podcast_invite(context(), "  Zoë\a Ann "));
  ASSERT_TRUE(invite) << invite.error().debug_text();
  EXPECT_EQ(json::to_text(json::to_value(*invite)),
            R"({"guestId":")" + invite->guestId + R"(","joinUrl":")" + kJoin +
                R"(&mic=1&guest=1&n=Zo%C3%AB%20Ann","expiresAt":100000,"serverNow":40000,"lane":2})");
  EXPECT_EQ(sent(), std::vector<std::string>{"POST " + kPrefix + R"(/session {"lane":2})"});
  EXPECT_EQ(log.take(), "podcast guest invited lane=2\n");
  // The gain is the square of the volume share, as 50 giving 0.25 shows further down, so 0.64
  // corresponds to a new guest's volume of 80. It is set before any phone has joined.
  EXPECT_FLOAT_EQ(mixer->guest_gain[2].value(), 0.64f);

  const Guest guest = guest_of(*clean.guests, invite->guestId).value();
  EXPECT_EQ(guest.name, "Zoë Ann");
  EXPECT_EQ(guest.session_id, id_of('e'));
  EXPECT_EQ(guest.state, GuestState::Invited);
  EXPECT_EQ(json::to_text(json::Value(json::Array(guest.ice_servers.begin(), guest.ice_servers.end()))),
            R"([{"urls":"stun:s"}])");

  // Without a name the link ends after guest=1, and with lanes 1 and 2 now held the next free lane
  // is 3.
  const auto nameless = run(podcast_invite(context(), std::nullopt));
  ASSERT_TRUE(nameless);
  EXPECT_TRUE(nameless->joinUrl.ends_with("#t=abc&mic=1&guest=1"));
  EXPECT_EQ(nameless->lane, 3u);
}

// Lanes 1 and 3 are filled beforehand, which leaves lane 2 as the one both invitations must pick.
TEST_F(GuestCommands, OfTwoInvitationsRacingForALaneTheLoserStopsItsSession) {
  guest_on(1, 'a');
  guest_on(3, 'c');
  // Both sessions are held at the service until both were asked for, so both
  // invitations chose lane 2 before either was added.
  std::atomic<int> asked = 0;
  fake.route("api.zarnell.app", kPrefix + "/session", [&](const httplib::Request& request, httplib::Response& response) {
    // The loser's stop uses the same path as the opening, so it is answered here and does not
    // count as a session asked for.
    if (request.method == "DELETE") {
      response.status = 204;
      return;
    }
    const int n = ++asked;
    // The first request is held back and the second one lets both go, which forces the overlap
    // instead of hoping for it.
    if (n == 2) fake.release();
    else fake.hold();
    response.status = 200;
    response.set_content(session_answer(id_of(n == 1 ? 'd' : 'f')), "application/json");
  });
  // Both are spawned before either future is waited on; running them one after the other would
  // never produce the race.
  auto first = boost::asio::co_spawn(tasks.context(), podcast_invite(context(), "A"), boost::asio::use_future);
  auto second = boost::asio::co_spawn(tasks.context(), podcast_invite(context(), "B"), boost::asio::use_future);
  const std::expected<Invite, api::ApiError> outcomes[] = {first.get(), second.get()};
  const auto won = std::ranges::count_if(outcomes, [](const auto& o) { return o.has_value(); });
  ASSERT_EQ(won, 1) << (outcomes[0] ? "" : outcomes[0].error().debug_text()) << " / "
                    << (outcomes[1] ? "" : outcomes[1].error().debug_text());
  // Which invitation wins is not fixed, so the loser and the winner are looked up by their
  // outcome.
  const auto& lost = outcomes[outcomes[0] ? 1 : 0];
  EXPECT_EQ(lost.error().code, "no_room");
  const auto& invite = *outcomes[outcomes[0] ? 0 : 1];
  EXPECT_EQ(invite.lane, 2u);
  const std::string kept = guest_of(*clean.guests, invite.guestId).value().session_id;
  // The sessions were numbered 'd' and 'f' by arrival, so the one the kept guest does not hold
  // must be the one that was stopped.
  const std::string dropped = kept == id_of('d') ? id_of('f') : id_of('d');
  EXPECT_EQ(sent().back(), "DELETE " + kPrefix + "/session?sessionId=" + dropped + " ");
  // The two guests placed at the start and the winner; the loser left no entry.
  EXPECT_EQ(clean.guests->hold()->guests().size(), 3u);
}

// The guest id is drawn after the session is opened, so a failure there must stop that session
// again, or it would stay open without a guest.
TEST_F(GuestCommands, AnEntropyFailureStopsTheNewSession) {
  entropy = [](std::span<std::uint8_t>) { return false; };
  const auto refused = run(podcast_invite(context(), "A"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "no_random");
  EXPECT_EQ(sent(), (std::vector<std::string>{"POST " + kPrefix + R"(/session {"lane":1})",
                                               "DELETE " + kPrefix + "/session?sessionId=" + id_of('e') + " "}));
  EXPECT_TRUE(clean.guests->hold()->guests().empty());
  EXPECT_EQ(log.take(), "");
}

// The answer for an expired guest is made locally, which is why its sequence number and server
// time are 0.
TEST_F(GuestCommands, PollOfAnExpiredGuestIsLeftWithoutAWebCall) {
  const auto id = guest_on(1, 'a');
  set_state(id, GuestState::Expired);
  const auto poll = run(podcast_poll(context(), id, 0, 10));
  ASSERT_TRUE(poll);
  EXPECT_EQ(json::to_text(json::to_value(*poll)), R"({"seq":0,"msgs":[],"state":"left","serverNow":0,"phone":null})");
  EXPECT_TRUE(sent().empty());
}

// The first phone seen by a poll claims the guest, and a phone with another pairing id must not
// take the seat over.
TEST_F(GuestCommands, PollRecordsTheFirstPhoneAndRefusesAnother) {
  const auto id = guest_on(2, 'a');
  const std::string paired = R"({"seq":4,"state":"paired","serverNow":9,"msgs":[{"seq":4,"msg":{"type":"offer","sdp":"o"}}],)"
                             R"("phone":{"pairingId":")" + id_of('5') + R"(","label":"A","epoch":3}})";
  route("/signal", 200, paired);
  const auto first = run(podcast_poll(context(), id, 3, 10));
  ASSERT_TRUE(first);
  EXPECT_EQ(json::to_text(json::to_value(*first)),
            R"({"seq":4,"msgs":[{"seq":4,"msg":{"type":"offer","sdp":"o"}}],"state":"paired","serverNow":9,)"
            R"("phone":{"pairingId":")" + id_of('5') + R"(","label":"A","epoch":3}})");
  EXPECT_EQ(sent(), std::vector<std::string>{"GET " + kPrefix + "/signal?sessionId=" + id_of('a') + "&after=3&wait=10 "});
  EXPECT_EQ(state_of(id), GuestState::Joined);

  // The guest is set away first: were the second phone accepted, the state would turn to joined
  // and the check below would notice.
  set_state(id, GuestState::Away);
  route("/signal", 200, R"({"seq":5,"state":"paired","serverNow":9,"msgs":[{"seq":5,"msg":{"type":"offer","sdp":"o"}}],)"
                        R"("phone":{"pairingId":")" + id_of('6') + R"(","label":"B","epoch":3}})");
  const auto other = run(podcast_poll(context(), id, 4, 10));
  ASSERT_TRUE(other);
  // The other phone's messages and identity are withheld while seq still moves to 5, so the next
  // poll does not fetch the same offer again.
  EXPECT_EQ(json::to_text(json::to_value(*other)), R"({"seq":5,"msgs":[],"state":"paired","serverNow":9,"phone":null})");
  EXPECT_EQ(log.take(), "podcast guest lane=2 refused another phone\n");
  EXPECT_EQ(state_of(id), GuestState::Away);
  EXPECT_EQ(guest_of(*clean.guests, id)->pairing_id, id_of('5'));
}

// A session can end as a 404 or as a normal answer with the state "left". Without a paired phone
// there is no one to wait for, so both lead to an expired guest and the same answer for the page.
TEST_F(GuestCommands, PollOfAnEndedSessionExpiresAGuestWithoutAPhone) {
  const struct {
    int status;
    std::string body;
  } endings[] = {{404, R"({"code":"not_found","message":"gone"})"}, {200, R"({"seq":0,"state":"left","serverNow":9})"}};
  for (const auto& ending : endings) {
    clean.clear();
    const auto id = guest_on(1, 'a');
    route("/signal", ending.status, ending.body);
    const auto poll = run(podcast_poll(context(), id, 0, 10));
    ASSERT_TRUE(poll) << poll.error().debug_text();
    EXPECT_EQ(json::to_text(json::to_value(*poll)), R"({"seq":0,"msgs":[],"state":"left","serverNow":0,"phone":null})");
    EXPECT_EQ(state_of(id), GuestState::Expired);
    // A guest without a phone does not get a replacement session, so the poll's own GET must stay
    // the last request.
    EXPECT_EQ(sent().back().substr(0, 3), "GET") << "no new session";
  }
  // A server failure does not mean the session has ended: the error goes to the page and the guest
  // stays invited.
  route("/signal", 500, R"({"code":"server","message":"down"})");
  const auto id = guest_on(2, 'b');
  EXPECT_EQ(run(podcast_poll(context(), id, 0, 10)).error().status, 500);
  EXPECT_EQ(state_of(id), GuestState::Invited);
}

// A guest whose phone is known is expected to return. The poll opens a new session on the same
// lane, answers "waiting" and marks the guest away.
TEST_F(GuestCommands, PollOfAnEndedSessionWithAPhoneWaitsOnANewSessionOfTheLane) {
  const auto id = guest_on(3, 'a', id_of('5'));
  route("/signal", 404, R"({"code":"not_found","message":"gone"})");
  route("/session", 200, session_answer(id_of('7')));
  const auto poll = run(podcast_poll(context(), id, 0, 10));
  ASSERT_TRUE(poll) << poll.error().debug_text();
  EXPECT_EQ(json::to_text(json::to_value(*poll)), R"({"seq":0,"msgs":[],"state":"waiting","serverNow":0,"phone":null})");
  EXPECT_EQ(sent().back(), "POST " + kPrefix + R"(/session {"lane":3})");
  const Guest guest = guest_of(*clean.guests, id).value();
  EXPECT_EQ(guest.session_id, id_of('7'));
  EXPECT_EQ(podcast_guests(*clean.guests).at(0).state, "away");
  // The same phone with a new epoch brings the guest back.
  route("/signal", 200, R"({"seq":1,"state":"paired","serverNow":9,"phone":{"pairingId":")" + id_of('5') + R"(","epoch":2}})");
  ASSERT_TRUE(run(podcast_poll(context(), id, 0, 10)));
  EXPECT_EQ(state_of(id), GuestState::Joined);
}

TEST_F(GuestCommands, PollOfAGuestRemovedWhileWaitingFailsNotFound) {
  const auto id = guest_on(1, 'a');
  fake.route("api.zarnell.app", kPrefix + "/signal", [&](const httplib::Request&, httplib::Response& response) {
    // Removing the guest from inside the handler works because the command does not hold the
    // registry while its request is open. Once the answer arrives, the command finds the guest
    // gone.
    clean.guests->hold()->remove(id);
    response.set_content(R"({"seq":1,"state":"paired","serverNow":9})", "application/json");
  });
  EXPECT_EQ(run(podcast_poll(context(), id, 0, 10)).error().code, "not_found");
}

// The code answer names session 'a', the same one the guest holds, as relink demands. An expired
// guest is treated like an invited one and goes back to invited.
TEST_F(GuestCommands, NewLinkRenewsAnUnusedLinkOnTheSameLane) {
  route("/code", 200, R"({"sessionId":")" + id_of('a') + R"(","joinUrl":")" + kJoin + R"(","expiresAt":70,"serverNow":50})");
  for (const auto state : {GuestState::Invited, GuestState::Expired}) {
    clean.clear();
    const auto id = guest_on(2, 'a');
    set_state(id, state);
    const auto invite = run(podcast_new_link(context(), id));
    ASSERT_TRUE(invite) << invite.error().debug_text();
    // A renewal keeps the lane and the name, so the new link differs from the first by what the
    // service returns.
    EXPECT_EQ(invite->lane, 2u);
    EXPECT_EQ(invite->joinUrl, kJoin + "&mic=1&guest=1&n=Ann");
    EXPECT_EQ(invite->expiresAt, 70u);
    EXPECT_EQ(state_of(id), GuestState::Invited);
    EXPECT_EQ(guest_of(*clean.guests, id)->expires_at, 70u);
    EXPECT_EQ(sent().back(), "POST " + kPrefix + R"(/code {"sessionId":")" + id_of('a') + R"("})");
  }
}

// A 404 for the code means the session is gone, so the command opens another one on the same lane
// and moves the guest to it. The times in the invite are those of the new session, 90 and 30.
TEST_F(GuestCommands, NewLinkOpensANewSessionWhenTheServiceForgotTheOld) {
  const auto id = guest_on(1, 'a');
  route("/code", 404, R"({"code":"not_found","message":"gone"})");
  route("/session", 200, session_answer(id_of('7'), 90, 30));
  const auto invite = run(podcast_new_link(context(), id));
  ASSERT_TRUE(invite) << invite.error().debug_text();
  EXPECT_EQ(invite->expiresAt, 90u);
  EXPECT_EQ(invite->serverNow, 30u);
  EXPECT_EQ(guest_of(*clean.guests, id)->session_id, id_of('7'));
  EXPECT_EQ(sent().back(), "POST " + kPrefix + R"(/session {"lane":1})");
}

// Once a phone has been paired, neither joined nor away allows a new link, and the refusal comes
// before the service is asked.
TEST_F(GuestCommands, NewLinkRefusesAGuestWhosePhoneJoinedAndRenewalsOfAnotherSession) {
  for (const auto state : {GuestState::Joined, GuestState::Away}) {
    clean.clear();
    const auto id = guest_on(1, 'a', id_of('5'));
    set_state(id, state);
    const auto refused = run(podcast_new_link(context(), id));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_json(), R"({"status":0,"code":"joined","message":"This guest already joined"})");
  }
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(run(podcast_new_link(context(), id_of('9'))).error().code, "not_found");
}

// The service answers the stop with 404 and the forget with 500, and the removal still succeeds. A
// session already gone counts as stopped, and a failed forget is merely logged.
TEST_F(GuestCommands, RemoveStopsForgetsSilencesAndClosesTheLane) {
  const auto id = guest_on(2, 'a', id_of('5'));
  const auto other = guest_on(1, 'b');
  // Makes the guest audible first, so that the gain of 0 below is the work of the removal.
  hear(*clean.guests, guest_of(*clean.guests, id).value());
  {
    std::lock_guard lock(lanes->mutex);
    lanes->peers.insert(2);
  }
  route("/session", 404, R"({"code":"not_found","message":"gone"})");
  route("/pairings", 500, R"({"code":"server","message":"down"})");
  const auto removed = run(podcast_remove(context(), id));
  ASSERT_TRUE(removed) << removed.error().debug_text();
  // The order matters here: the session is stopped before the pairing is forgotten.
  EXPECT_EQ(sent(), (std::vector<std::string>{"DELETE " + kPrefix + "/session?sessionId=" + id_of('a') + " ",
                                               "DELETE " + kPrefix + "/pairings?pairingId=" + id_of('5') + " "}));
  EXPECT_EQ(log.take(), "podcast guest forget failed: server\npodcast guest removed lane=2\n");
  EXPECT_EQ(clean.guests->hold()->guests().size(), 1u);
  // The guest on lane 1 stays, which shows that the removal goes by id.
  EXPECT_EQ(clean.guests->hold()->guests().front().id, other);
  EXPECT_EQ(mixer->guest_gain[2], 0.0f);
  EXPECT_EQ(lanes->closed, std::vector<std::size_t>{2});
  EXPECT_FALSE(lanes->peers.contains(2));
  EXPECT_EQ(run(podcast_remove(context(), id)).error().code, "not_found");
}

// A stop that fails with anything but a missing session ends the removal early. The guest and its
// lane stay as they were, so the page can try again.
TEST_F(GuestCommands, RemoveKeepsTheGuestWhenTheStopFails) {
  const auto id = guest_on(1, 'a');
  route("/session", 500, R"({"code":"server","message":"down"})");
  EXPECT_EQ(run(podcast_remove(context(), id)).error().code, "server");
  EXPECT_TRUE(guest_of(*clean.guests, id));
  EXPECT_TRUE(lanes->closed.empty());
}

// The message is rebuilt from the fields its type allows, so "extra" does not reach the service.
TEST_F(GuestCommands, SendPostsTheCleanedMessageToTheGuestsSession) {
  const auto id = guest_on(1, 'a');
  route("/signal", 200, "{}");
  ASSERT_TRUE(run(podcast_send(context(), id, json::parse(R"({"type":"bye","extra":1})").value())));
  EXPECT_EQ(sent(), std::vector<std::string>{"POST " + kPrefix + R"(/signal {"sessionId":")" + id_of('a') +
                                             R"(","msg":{"type":"bye"}})"});
  EXPECT_EQ(run(podcast_send(context(), id, json::Value(1))).error().message, "bad signal message");
  // The message is as bad as the one above, yet the missing guest is reported, so the guest is
  // looked up first.
  EXPECT_EQ(run(podcast_send(context(), id_of('9'), json::Value(1))).error().code, "not_found");
}

// The peer is built on the guest's lane first, and its SDP is then posted to the guest's session.
TEST_F(GuestCommands, AnswerBuildsThePeerOnTheGuestsLaneAndPostsTheAnswer) {
  const auto id = guest_on(3, 'a');
  route("/signal", 200, "{}");
  const auto answered = run(podcast_answer(context(), id, "v=0 offer"));
  ASSERT_TRUE(answered) << answered.error();
  EXPECT_EQ(json::to_text(*answered), R"({"sdp":"v=0 answer","gen":7})");
  EXPECT_TRUE(lanes->peers.contains(3));
  // The lane receives the ICE servers as bare URLs, not as the records a session answer carries.
  EXPECT_EQ(lanes->ice, std::vector<std::string>{R"(["stun:s"])"});
  // The gen value goes back to the page but is not part of the message to the guest.
  EXPECT_EQ(sent(), std::vector<std::string>{"POST " + kPrefix + R"(/signal {"sessionId":")" + id_of('a') +
                                             R"(","msg":{"type":"answer","sdp":"v=0 answer"}})"});
}

// The errors are strings the page can show as they are, whether they come from the registry, the
// lane or the message check.
TEST_F(GuestCommands, AnswerFailuresArePlainTexts) {
  EXPECT_EQ(run(podcast_answer(context(), id_of('9'), "v=0 offer")).error(), "That guest is gone");
  const auto id = guest_on(2, 'a');
  EXPECT_EQ(run(podcast_answer(context(), id, "")).error(), "no local answer");
  // An answer too long for a signalling message: the peer stays on the lane.
  lanes->sdp = std::string(16'001, 'a');
  EXPECT_EQ(run(podcast_answer(context(), id, "v=0 offer")).error(), "bad signal message");
  // The peer exists before the message is checked, so a failure at that point does not undo it.
  EXPECT_TRUE(lanes->peers.contains(2));
  EXPECT_TRUE(lanes->closed.empty());
  EXPECT_TRUE(sent().empty());
}

// These commands are plain calls without a context: they change the registry and the voices and
// make no request.
TEST_F(GuestCommands, AtOnceCommandsChangeTheGuestOrTheHost) {
  const auto id = guest_on(1, 'a');
  const auto joined = guest_on(2, 'b', id_of('5'));
  ASSERT_TRUE(podcast_link(*clean.guests, id, false));
  // A lost link says nothing about a guest who has not joined yet, so the invited state stays. For
  // the joined guest below, down means away and up means joined again.
  EXPECT_EQ(state_of(id), GuestState::Invited);
  ASSERT_TRUE(podcast_link(*clean.guests, joined, false));
  EXPECT_EQ(state_of(joined), GuestState::Away);
  ASSERT_TRUE(podcast_link(*clean.guests, joined, true));
  EXPECT_EQ(state_of(joined), GuestState::Joined);

  // A volume of 250 is stored as 100, which gives full gain; 50 gives 0.5 squared, or 0.25.
  ASSERT_TRUE(podcast_set_volume(*clean.guests, id, 250));
  EXPECT_EQ(guest_of(*clean.guests, id)->volume, 100);
  EXPECT_FLOAT_EQ(mixer->guest_gain[1].value(), 1.0f);
  ASSERT_TRUE(podcast_set_volume(*clean.guests, id, 50));
  EXPECT_FLOAT_EQ(mixer->guest_gain[1].value(), 0.25f);
  ASSERT_TRUE(podcast_set_live(*clean.guests, id, false));
  EXPECT_FALSE(guest_of(*clean.guests, id)->live);
  // Taking a guest off live sets the gain to 0 but does not alter the stored volume.
  EXPECT_EQ(mixer->guest_gain[1], 0.0f);

  ASSERT_TRUE(podcast_set_volume(*clean.guests, "host", 50));
  EXPECT_FLOAT_EQ(mixer->host_gain.value(), 0.25f);
  ASSERT_TRUE(podcast_set_live(*clean.guests, "host", false));
  EXPECT_EQ(mixer->host_gain, 0.0f);
  // Puts the host back to full volume and live, undoing the two calls above.
  clean.voice->set_host(100, true);

  // The id is compared exactly, so "Host" is looked up as a guest and not found.
  for (const auto& failed : {podcast_link(*clean.guests, id_of('9'), true), podcast_set_live(*clean.guests, id_of('9'), true),
                             podcast_set_volume(*clean.guests, id_of('9'), 1), podcast_set_live(*clean.guests, "Host", true)})
    EXPECT_EQ(failed.error().code, "not_found");
}

TEST_F(GuestCommands, TheListLapsesAnInviteWhoseDeadlineHasPassed) {
  {
    auto held = clean.guests->hold();
    // Expiry 30 lies before the service's time 40, so no time is left: the deadline equals the
    // moment of adding and has passed by the time of the listing.
    ASSERT_TRUE(held->add(id_of('1'), "", 1, testing::session_of(id_of('a'), 30, 40), now()));
    ASSERT_TRUE(held->add(id_of('2'), "", 2, testing::session_of(id_of('b'), 600'000, 0), now()));
  }
  const auto views = podcast_guests(*clean.guests);
  EXPECT_EQ(views.at(0).state, "expired");
  EXPECT_EQ(views.at(0).expiresInMs, 0u);
  EXPECT_EQ(views.at(1).state, "invited");
  // The second link has 600000 ms; the bound leaves ten seconds for a slow test run.
  EXPECT_GT(views.at(1).expiresInMs, 590'000u);
  // The listing changes the stored state as well as the view it returns.
  EXPECT_EQ(state_of(id_of('1')), GuestState::Expired);
}

}  // namespace
}  // namespace podcast_guests
