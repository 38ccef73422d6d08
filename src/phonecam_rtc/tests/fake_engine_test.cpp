// The stand-in engine behaves as the interface promises where later tests
// lean on it: scripted failures, gathering, and streams that end on close.
#include "phonecam_rtc/testing/fake_engine.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

namespace phonecam_rtc::testing {
namespace {

namespace asio = boost::asio;

// The task is queued first, then run() works until nothing is left. restart() is needed because a
// context that ran out of work stays stopped, and a second run() on it would return at once.
template <typename T>
T run(asio::io_context& context, asio::awaitable<T> task) {
  auto result = asio::co_spawn(context, std::move(task), asio::use_future);
  context.restart();
  context.run();
  return result.get();
}

asio::awaitable<void> gather_then_close(FakePeer& peer) {
  co_await peer.gathering_complete();
  co_await peer.close();
}

TEST(FakeEngine, PeersFollowTheirScript) {
  asio::io_context context;
  FakeEngine engine;
  FakePeerScript script;
  script.remote_error = "bad offer";
  engine.script(script);
  auto peer = *engine.create_peer({{{"stun:a"}, "", ""}});
  EXPECT_EQ(run(context, peer->set_remote_offer("v=0")).error(), "bad offer");
  EXPECT_EQ(engine.peers().front()->offer(), "v=0");
  EXPECT_EQ(engine.servers_given().front().front().urls.front(), "stun:a");
  engine.fail_creation("refused");
  EXPECT_EQ(engine.create_peer({}).error(), "refused");
}

TEST(FakeEngine, CloseEndsTheKeptTracks) {
  asio::io_context context;
  FakePeer peer({});
  auto track = std::make_shared<FakeTrack>(context.get_executor(), "video/H264", 7);
  peer.keep_track(track);
  RtpPacket packet;
  packet.sequence = 5;
  track->push(packet);
  EXPECT_EQ(run(context, track->next_packet())->sequence, 5);
  peer.complete_gathering();
  // Gathering was completed before this wait begins, so the wait has to notice a completion
  // already past. Nothing else runs the context that could complete it later.
  run(context, gather_then_close(peer));
  EXPECT_TRUE(peer.closed());
  // The close reached the track through keep_track() alone, and the empty result is how a reader
  // learns that the stream has ended.
  EXPECT_FALSE(run(context, track->next_packet()));
}

}  // namespace
}  // namespace phonecam_rtc::testing
