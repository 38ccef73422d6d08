// A phone peer let go on one of its own pipeline's streaming threads, the
// thread its pipeline's end waits for, while the studio lets go of what it
// holds: that thread returns, and the pipeline is stopped by an end thread
// its owner joins.
#include <gtest/gtest.h>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "../src/gst/peer_core.hpp"
#include "phonecam_rtc/peer_ends.hpp"

namespace phonecam_rtc::gst {
namespace {

using namespace std::chrono_literals;

// Far longer than a pipeline's stop takes on a loaded machine.
constexpr auto kHang = 30s;

// What the streaming thread reaches: the peer's last share, let go at the
// first buffer, and word that the thread got through.
struct Streaming {
  std::shared_ptr<PeerCore> core;
  std::atomic<bool> taken = false;
  std::promise<void> returned;
};

void on_handoff(GstElement*, GstBuffer*, gpointer data) {
  auto& streaming = **static_cast<std::shared_ptr<Streaming>*>(data);
  if (streaming.taken.exchange(true)) return;
  streaming.core.reset();
  streaming.returned.set_value();
}

// A pipeline whose source thread runs the buffers through `tap`; the peer's
// last share goes there, as it can in a pad or channel event of the stack.
GstElement* streaming_pipeline(const std::shared_ptr<Streaming>& streaming) {
  gst_init(nullptr, nullptr);
  GstElement* pipeline =
      gst_parse_launch("fakesrc ! identity name=tap signal-handoffs=true ! fakesink sync=false", nullptr);
  GstElement* tap = gst_bin_get_by_name(GST_BIN(pipeline), "tap");
  // The handler's share stays with the pipeline, so a thread that never gets
  // through still finds it.
  g_signal_connect_data(tap, "handoff", G_CALLBACK(on_handoff), new std::shared_ptr<Streaming>(streaming),
                        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Streaming>*>(data); },
                        GConnectFlags(0));
  gst_object_unref(tap);
  return pipeline;
}

// A thread stuck for good can be neither joined nor left behind: the test
// program stops here.
[[noreturn]] void stuck(const char* what) {
  ADD_FAILURE() << what;
  std::abort();
}

// What the studio lets go of while a peer's end is under way on the peer's
// streaming thread.
enum class LetGo {
  // The intake it gave its engines, let go on the streaming thread itself,
  // which leaves the peer's share the last.
  Intake,
  // The ends' owner, on the studio's own thread, as its phone stack goes at exit.
  Owner,
};

TEST(PeerEnd, APeerLetGoOnItsStreamingThreadReturnsAndIsStoppedWhateverTheStudioLetsGoMeanwhile) {
  for (const LetGo let_go : {LetGo::Intake, LetGo::Owner}) {
    SCOPED_TRACE(let_go == LetGo::Intake ? "the intake" : "the owner");
    boost::asio::io_context context;
    auto owner = std::make_unique<PeerEnds>();
    auto intake = owner->intake();
    auto streaming = std::make_shared<Streaming>();
    GstElement* pipeline = streaming_pipeline(streaming);
    gst_object_ref(pipeline);  // the test's own, to look at the end

    auto core = std::make_shared<PeerCore>(boost::asio::make_strand(context.get_executor()), context.get_executor(),
                                           std::vector<IceServer>{});
    core->pipeline = pipeline;
    core->ends = intake;
    std::thread studio;
    std::promise<void> letting_go;
    std::promise<void> gone;
    core->end_started = [&] {
      if (let_go == LetGo::Intake) {
        intake.reset();
        return;
      }
      studio = std::thread([&] {
        letting_go.set_value();
        owner.reset();
        gone.set_value();
      });
      letting_go.get_future().wait();
    };
    streaming->core = std::move(core);
    auto returned = streaming->returned.get_future();
    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);

    if (returned.wait_for(kHang) != std::future_status::ready)
      stuck("would hang: the streaming thread that let the peer go waits for the end thread, which waits for it");
    if (let_go == LetGo::Intake) {
      owner.reset();
    } else {
      if (gone.get_future().wait_for(kHang) != std::future_status::ready)
        stuck("would hang: the owner's going never ends");
      studio.join();
    }
    GstState state = GST_STATE_VOID_PENDING;
    EXPECT_EQ(gst_element_get_state(pipeline, &state, nullptr, 0), GST_STATE_CHANGE_SUCCESS);
    EXPECT_EQ(state, GST_STATE_NULL);
    gst_object_unref(pipeline);
  }
}

TEST(PeerEnd, AnIntakeWhoseOwnerHasGoneStartsNothing) {
  auto owner = std::make_unique<PeerEnds>();
  const auto intake = owner->intake();
  std::promise<void> ran;
  ASSERT_TRUE(intake->start([&ran] { ran.set_value(); }));
  ran.get_future().wait();
  owner.reset();
  bool started = false;
  const auto refused = intake->start([&started] { started = true; });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the peers' ends have no owner any more");
  EXPECT_FALSE(started);
}

}  // namespace
}  // namespace phonecam_rtc::gst
