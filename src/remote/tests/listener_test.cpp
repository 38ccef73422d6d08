// The listener against the loopback fake service, with a remote channel the
// test scripts and an output that records what it is asked to do.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>

#include "api/testing/fake_service.hpp"
#include "remote/listener.hpp"
#include "test_support/log_lines.hpp"
#include "token_store/testing/test_stores.hpp"

namespace remote {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kHost = "api.zarnell.app";
const std::string kListen = "/app/studio/v1/remote/listen";
const std::string kEnded = "/app/studio/v1/remote/ended";

// Answers handed to the requests of one path in turn; a request with no
// answer waiting is held until the test gives one or ends.
class Script {
 public:
  // Answers are served in the order they were pushed, one to a request, so a test can queue its
  // whole script before it starts the listener.
  void push(int status, std::string body) {
    std::lock_guard lock(mutex_);
    answers_.emplace_back(status, std::move(body));
    changed_.notify_all();
  }
  // Final: held requests and later ones get 503, so no handler is left blocked when the fixture
  // goes away.
  void end() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }
  // Answers the requests held now with 503, so that requests a stopped
  // listener left behind take none of the answers given later.
  void cut() {
    std::lock_guard lock(mutex_);
    ++cuts_;
    changed_.notify_all();
  }
  std::size_t held() {
    std::lock_guard lock(mutex_);
    return held_;
  }
  // Blocks the handler that calls it until an answer, a cut or the end comes.
  void serve(httplib::Response& response) {
    std::unique_lock lock(mutex_);
    // Remembered on entry, so a cut releases just the requests held at that moment. One that
    // arrives later starts from the new count and waits as usual; a plain flag would have to be
    // reset at the right time.
    const std::uint64_t cuts = cuts_;
    ++held_;
    changed_.wait(lock, [&] { return ended_ || cuts_ != cuts || !answers_.empty(); });
    --held_;
    // A cut or the end goes before a waiting answer, which then stays queued for the next request.
    if (ended_ || cuts_ != cuts || answers_.empty()) {
      response.status = 503;
      return;
    }
    auto [status, body] = std::move(answers_.front());
    answers_.pop_front();
    response.status = status;
    response.set_content(body, "application/json");
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<int, std::string>> answers_;
  bool ended_ = false;
  std::uint64_t cuts_ = 0;
  std::size_t held_ = 0;
};

// Notes what the listener asks for, in order, and reports success for each play and stop. The
// queries `now_playing` and `layer` leave no entry, so the expected lists hold actions alone.
class RecordingOutput : public Output {
 public:
  std::expected<void, std::string> play(const std::string& path) override { return note("play " + path); }
  std::expected<void, std::string> stop() override { return note("stop"); }
  std::optional<OnAir> now_playing() override {
    std::lock_guard lock(mutex_);
    return now;
  }
  bool layer() override { return in_layer; }
  void layer_on_air(std::optional<std::string> path) override { (void)note("on air " + path.value_or("nothing")); }
  void stage_changed(std::uint64_t rev) override { (void)note("stage " + std::to_string(rev)); }

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  // Atomic because the test sets it while the listener may read it from another thread.
  std::atomic<bool> in_layer{false};
  std::optional<OnAir> now;  // set before the listener starts

 private:
  std::expected<void, std::string> note(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    return {};
  }
  // Mutable so that the const `calls` can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// Runs the real listener loop against the fake service, with the channel and the downloads
// scripted. `start` launches a loop and `stop` signals it; one test may do this several times,
// with `channel`, `playing` and `connected` carried over from loop to loop.
class Listening : public api::testing::ServiceTest {
 protected:
  Listening() {
    // The handler holds its own reference to the script, so the script lives as long as the route
    // does.
    fake.route(kHost, kListen, [channel = channel](const httplib::Request&, httplib::Response& response) {
      channel->serve(response);
    });
    fake.route(kHost, kEnded, [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
  }
  ~Listening() override {
    // The listener is told to stop before the scripts end. Ending them then releases the handlers
    // still blocked in `serve`, which would otherwise wait forever.
    stop();
    channel->end();
    media->end();
  }

  // Starts the listener's loop; `hold_sleep` keeps it in its retry sleep.
  void start(bool hold_sleep = false) {
    // The fixed factor and the recorded sleep make the retry delays exact, so they can be compared
    // without waiting them out.
    auto listener = std::make_shared<Listener>(Listener{
        .studio = studio,
        .output = output,
        .clips = clips,
        .connected = connected,
        .playing = playing,
        .blocking = tasks.context().get_executor(),
        .sleep = [this, hold_sleep](Duration delay) { return sleep(delay, hold_sleep); },
        .jitter = [] { return 0.75; },
    });
    auto [sender, receiver] = library::sign_in_channel(tasks.context().get_executor());
    // Replaces the sender of an earlier `start`, so the listener before must have ended by now.
    stop_sender.emplace(std::move(sender));
    ended = asio::co_spawn(tasks.context(), listen(std::move(listener), std::move(receiver)), asio::use_future);
  }
  // Dropping the sender closes the channel, which is the stop signal; it does not wait, so follow
  // it with `ends_soon`.
  void stop() { stop_sender.reset(); }
  // Checks `valid` first, as waiting on a future without a state is undefined. The 20 seconds only
  // bound a failing test; a loop that ends is seen at once.
  bool ends_soon() { return ended.valid() && ended.wait_for(20s) == std::future_status::ready; }

  asio::awaitable<void> sleep(Duration delay, bool hold) {
    {
      std::lock_guard lock(mutex);
      delays.push_back(delay);
    }
    // Normally returns at once. When held, the hour is far longer than a test, so only
    // cancellation by the stop signal can end it.
    if (!hold) co_return;
    asio::steady_timer timer(co_await asio::this_coro::executor, 1h);
    co_await timer.async_wait(asio::use_awaitable);
  }
  std::vector<Duration> slept() {
    std::lock_guard lock(mutex);
    return delays;
  }

  // Matches by prefix because listen targets carry a query; `bodies` below needs the exact path.
  std::vector<std::string> targets(const std::string& path) const {
    std::vector<std::string> found;
    for (const auto& seen : fake.seen())
      if (seen.target.starts_with(path)) found.push_back(seen.target);
    return found;
  }
  std::vector<std::string> bodies(const std::string& path) const {
    std::vector<std::string> found;
    for (const auto& seen : fake.seen())
      if (seen.target == path) found.push_back(seen.body);
    return found;
  }
  // Waits until `count` listen requests came (the loop then waits in the next).
  void wait_for_listens(std::size_t count) const {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (targets(kListen).size() < count && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    // A failed assertion leaves this helper only; the calling test goes on with its next line.
    ASSERT_GE(targets(kListen).size(), count);
  }
  void serve_media(const std::string& path) {
    fake.route("media.zarnell.app", path, [media = media](const httplib::Request&, httplib::Response& response) {
      media->serve(response);
    });
  }
  // Reports the job as ready, with its result on the media host, so a play of it goes on to the
  // route set by `serve_media`.
  void job(const std::string& id) {
    fake.route(kHost, "/app/studio/v1/jobs/" + id, [id](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"({"id":")" + id + R"(","status":"ready","resultUrl":"https://media.zarnell.app/)" + id +
                               R"(.mp4"})",
                           "application/json");
    });
  }
  std::string clip_of(const std::string& id) const { return (clips / (id + ".mp4")).string(); }
  // Copies the entry out under the slot's lock, so a test can look at it while the loop runs.
  std::optional<Playing> in_slot() const { return playing->with([](const auto& slot) { return slot; }); }

  std::shared_ptr<Script> channel = std::make_shared<Script>();
  std::shared_ptr<Script> media = std::make_shared<Script>();
  std::shared_ptr<token_store::testing::MemoryStore> store = std::make_shared<token_store::testing::MemoryStore>("tok");
  std::shared_ptr<library::Zovuzo> studio = std::make_shared<library::Zovuzo>(service, store);
  std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
  // Only the path: the folder is not created here, so a test that wants a cached clip makes it
  // first.
  fs::path clips = dir.path() / "clips";
  std::shared_ptr<std::atomic<bool>> connected = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<PlayingSlot> playing = std::make_shared<PlayingSlot>();
  std::optional<StopSender> stop_sender;
  std::future<void> ended;
  std::mutex mutex;
  std::vector<Duration> delays;
};

TEST_F(Listening, TheFirstAnswerOnlyMovesTheCursorThenAPlayIsFetchedAndPlayed) {
  job("v1");
  serve_media("/v1.mp4");
  media->push(200, "clip bytes");
  // The first answer carries a play, but it predates this listener: `old` must not run and only
  // the cursor moves, to 3.
  channel->push(200, R"({"seq":3,"commands":[{"seq":3,"type":"play","jobId":"old"},{"seq":2,"type":"stage"}]})");
  channel->push(200, R"({"seq":5,"commands":[{"seq":4,"type":"stage","rev":9},{"seq":5,"type":"play","jobId":"v1"}]})");
  start();
  // The loop handles a command before it listens again, so a third request proves that the play
  // from the second answer is done.
  wait_for_listens(3);
  // Without a cursor the first request asks for no wait, so the position is known at once; the
  // later ones wait up to 25.
  EXPECT_EQ(targets(kListen), (std::vector<std::string>{kListen + "?wait=0&stage=1", kListen + "?after=3&wait=25&stage=1",
                                                        kListen + "?after=5&wait=25&stage=1"}));
  EXPECT_TRUE(connected->load());
  EXPECT_EQ(output->calls(), (std::vector<std::string>{"stage 9", "play " + clip_of("v1")}));
  const auto slot = in_slot();
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->job_id, "v1");
  EXPECT_EQ(slot->path, clip_of("v1"));
  EXPECT_EQ(slot->seq, 5u);
  // The recording output sends no player states, so nothing marks the clip as started.
  EXPECT_FALSE(slot->started);
  EXPECT_TRUE(targets(kEnded).empty());
  stop();
  EXPECT_TRUE(ends_soon());
  EXPECT_FALSE(connected->load());
}

TEST_F(Listening, APlayOfTheClipAlreadyPlayingIsPlayedAgainAndWaitsForItsOwnPlay) {
  fs::create_directories(clips);
  std::ofstream(clips / "v1.mp4") << "cached";
  // The output claims that this very clip is on air as play 7. The listener must play it again all
  // the same and store 7, so that states of the old play are not taken for the new one.
  output->now = OnAir{clip_of("v1"), 7};
  // Spends the first answer on setting the cursor, so the play in the next one counts as new.
  channel->push(200, R"({"seq":1})");
  channel->push(200, R"({"seq":2,"commands":[{"seq":2,"type":"play","jobId":"v1"}]})");
  start();
  wait_for_listens(3);
  EXPECT_EQ(output->calls(), (std::vector<std::string>{"play " + clip_of("v1")}));
  EXPECT_FALSE(in_slot()->started);
  EXPECT_EQ(in_slot()->after_play, 7u);
  // The file is in the cache, so the job is never asked for.
  EXPECT_TRUE(targets("/app/studio/v1/jobs").empty());
}

// A missing id, one of 65 characters and one with a slash are refused by the id check and only
// logged. `v9` is a valid id whose job is not ready, so its play fails later and is reported to
// the service as well.
TEST_F(Listening, APlayWithoutAValidJobIdFailsAloneAndAFailedDownloadIsReported) {
  fake.route(kHost, "/app/studio/v1/jobs/v9", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"id":"v9","status":"processing"})", "application/json");
  });
  channel->push(200, R"({"seq":1})");
  channel->push(200, R"({"seq":2,"commands":[{"seq":2,"type":"play"}]})");
  channel->push(200, R"({"seq":3,"commands":[{"seq":3,"type":"play","jobId":")" + std::string(65, 'a') + R"("}]})");
  channel->push(200, R"({"seq":4,"commands":[{"seq":4,"type":"play","jobId":"a/b"}]})");
  channel->push(200, R"({"seq":5,"commands":[{"seq":5,"type":"play","jobId":"v9"}]})");
  test_support::capture_log();
  start();
  // Five answers are queued; the sixth request shows that the last command has been handled and
  // logged.
  wait_for_listens(6);
  const std::string errors = test_support::captured_log();
  const std::string invalid = "remote play failed: play without a valid job id\n";
  EXPECT_EQ(errors, invalid + invalid + invalid + "remote play failed: This video is not ready yet.\n");
  EXPECT_EQ(bodies(kEnded), (std::vector<std::string>{R"({"jobId":"v9","seq":5,"reason":"error","error":"play_failed"})"}));
  // The failing play never gets as far as the output, and the slot is left empty.
  EXPECT_TRUE(output->calls().empty());
  EXPECT_FALSE(in_slot());
}

TEST_F(Listening, InLayerModePlaysAreOnlyMirroredAndNothingIsDownloaded) {
  fs::create_directories(clips);
  std::ofstream(clips / "v1.mp4") << "cached";
  output->in_layer = true;
  channel->push(200, R"({"seq":1})");
  channel->push(200, R"({"seq":2,"commands":[{"seq":2,"type":"play","jobId":"v1"}]})");
  channel->push(200, R"({"seq":3,"commands":[{"seq":3,"type":"play","jobId":"v2"}]})");
  channel->push(200, R"({"seq":4,"commands":[{"seq":4,"type":"stop"}]})");
  start();
  wait_for_listens(5);
  // `v1` is cached and shown by its path; `v2` is not, so the layer shows nothing. The stop clears
  // the layer first and then still reaches the output, which makes the second `nothing`.
  EXPECT_EQ(output->calls(),
            (std::vector<std::string>{"on air " + clip_of("v1"), "on air nothing", "on air nothing", "stop"}));
  EXPECT_TRUE(targets("/app/studio/v1/jobs").empty());
  EXPECT_FALSE(fake.saw_host("media.zarnell.app"));
}

TEST_F(Listening, FailuresAreRetriedAfterGrowingDelaysAndTheServicesRetryTime) {
  channel->push(500, R"({"code":"server_error"})");
  channel->push(502, "not json");
  // The status is 200, but a command without a type spoils the answer, so it counts as the third
  // failure and the cursor does not move.
  channel->push(200, R"({"seq":1,"commands":[{"seq":1}]})");  // unreadable
  channel->push(429, R"({"code":"slow_down","retryAfter":120})");
  channel->push(200, R"({"seq":1})");
  channel->push(500, R"({"code":"server_error"})");
  start();
  // Six answers are queued, so the seventh request comes after the last sleep was recorded.
  wait_for_listens(7);
  // Three failures give 1s, 2s and 4s times 0.75. The fourth takes the service's 120s unchanged,
  // and the good answer resets the count, so the next failure is back at 750ms.
  EXPECT_EQ(slept(), (std::vector<Duration>{750ms, 1500ms, 3s, 120s, 750ms}));
  EXPECT_EQ(targets(kListen).back(), kListen + "?after=1&wait=25&stage=1");
}

TEST_F(Listening, ARefusedTokenOrNoTokenEndsTheListener) {
  for (const int status : {401, 403}) {
    // A good answer first sets the connected flag, so finding it false below shows that the
    // refusal cleared it.
    channel->push(200, R"({"seq":1})");
    channel->push(status, R"({"code":"nope"})");
    start();
    EXPECT_TRUE(ends_soon()) << status;
    EXPECT_FALSE(connected->load());
  }
  store->put(std::nullopt);
  start();
  EXPECT_TRUE(ends_soon());
  // Neither a refusal nor a missing token goes through the retry sleep; the loop just ends.
  EXPECT_TRUE(slept().empty());
}

TEST_F(Listening, TheStopSignalEndsEachOfTheThreeWaitsAtOnce) {
  const auto limit = std::chrono::steady_clock::now() + 20s;
  // Waiting for an answer.
  start();
  while (channel->held() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  stop();
  EXPECT_TRUE(ends_soon());
  // The stopped listener's request may still be held by the service and would take the first
  // answer pushed for the next listener.
  channel->cut();

  // Running a command whose download hangs.
  job("v1");
  serve_media("/v1.mp4");
  channel->push(200, R"({"seq":1})");
  channel->push(200, R"({"seq":2,"commands":[{"seq":2,"type":"play","jobId":"v1"}]})");
  start();
  while (media->held() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_EQ(media->held(), 1u);
  stop();
  EXPECT_TRUE(ends_soon());
  // Cancelling the download must not leave its partial file behind.
  EXPECT_FALSE(fs::exists(clips / "v1.part"));
  channel->cut();

  // Sleeping out a retry delay.
  channel->push(500, "{}");
  // Held in the sleep, so the stop signal is the only thing that can end this loop in time.
  start(true);
  while (slept().empty() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  stop();
  EXPECT_TRUE(ends_soon());
}

TEST(Starting, AStartWhileAListenerRunsStartsNoSecondOne) {
  asio::io_context context;
  Remote remote;
  std::vector<std::shared_ptr<StopChannel>> started;
  // Stands in for the listener: it keeps the channel open and runs nothing, so the test decides
  // when a listener counts as ended.
  const auto launch = [&](std::shared_ptr<StopChannel> stop) { started.push_back(std::move(stop)); };
  remote.start_with(context.get_executor(), launch);
  remote.start_with(context.get_executor(), launch);
  // The second call found the first channel still open and returned without launching.
  ASSERT_EQ(started.size(), 1u);
  // The listener ends by itself (it closes its channel): the next start starts anew.
  started[0]->close();
  remote.start_with(context.get_executor(), launch);
  ASSERT_EQ(started.size(), 2u);
  remote.connected->store(true);
  remote.stop();
  // Dropping the sender closes the channel that the second launch received.
  EXPECT_FALSE(started[1]->is_open());
  EXPECT_FALSE(remote.connected->load());
  remote.stop();  // nothing runs: only `connected` is cleared
}

}  // namespace
}  // namespace remote
