// The window mode's event handling with a fake event loop, window, surface
// and stage: what reaches the stage in which order, the replies, placement.
#include <gtest/gtest.h>

#include <deque>

#include "json/write.hpp"
#include "renderer/stage_app.hpp"

namespace renderer {
namespace {

using Status = gpu::SurfaceTextureStatus;
using Calls = std::vector<std::string>;

// Drives `StageApp` through its user and window events and compares the calls it makes, in order,
// with the expected ones. The fake stage, window, surface and loop hold a reference to one `World`
// and write into its lists, while the tests script it with refused settings, queued errors and
// surface statuses. A settings event makes the app ask the loop for a window and a drawing and
// build its stage; a redraw event then takes one surface status and may lead to a frame and a
// present. Calls are logged per receiver, so the lists do not show the order between, say, a stage
// call and a window call.
struct World {
  Calls stage;    // what the stage received
  Calls window;   // what was done to the window
  Calls replies;  // reply lines
  Calls log;      // system-log lines
  std::vector<std::chrono::milliseconds> pauses;
  int configures = 0;
  int presents = 0;
  bool accept_settings = true;
  std::vector<std::string> queued_errors;  // the stage's errors, handed over at the next take
  std::deque<Status> statuses;             // surface answers; Success when empty
};

// Turns calls into short texts so that a test can compare a whole sequence at once. The GPU, view
// and time arguments are ignored, which is why a default `gpu::Gpu` is enough.
class FakeStage final : public Stage {
 public:
  explicit FakeStage(World& world) : w_(world) {}
  void prewarm_nickname(const gpu::Gpu&) override { w_.stage.push_back("prewarm"); }
  // Of the settings only the fullscreen flag is recorded. The call is logged even when
  // `accept_settings` makes it fail, so a refused message still shows up in `stage`.
  bool apply_settings(const gpu::Gpu&, const Monitor& monitor, const std::filesystem::path&, float) override {
    w_.stage.push_back(std::string("settings") + (monitor.fullscreen ? " fullscreen" : ""));
    return w_.accept_settings;
  }
  void set_battle(stage_overlay::model::BattleState battle) override { w_.stage.push_back("battle " + battle.battle_id); }
  void set_now_playing(std::optional<stage_overlay::model::NowPlaying> playing) override {
    w_.stage.push_back("now playing " + (playing ? playing->title : "none"));
  }
  bool show_hint(const gpu::Gpu&, float) override {
    w_.stage.push_back("hint");
    return true;
  }
  void hide_hint() override { w_.stage.push_back("hide hint"); }
  void resize(const gpu::Gpu&, window::Size size) override {
    w_.stage.push_back("resize " + std::to_string(size.width) + "x" + std::to_string(size.height));
  }
  void frame(const gpu::Gpu&, const gpu::TextureView&, float) override { w_.stage.push_back("frame"); }
  // Hands the queue over and leaves it empty, so an error is delivered once however many times the
  // app asks.
  std::vector<std::string> take_errors() override { return std::exchange(w_.queued_errors, {}); }

 private:
  World& w_;
};

// Reports the same size and position whatever it is told. These fixed values, 1280x720 at 0,0, are
// the ones the tests expect back when the window leaves full screen.
class FakeWindow final : public window::Window {
 public:
  explicit FakeWindow(World& world) : w_(world) {}
  window::Size inner_size() const override { return {1280, 720}; }
  std::optional<window::Position> outer_position() const override { return window::Position{0, 0}; }
  window::Size outer_size() const override { return {1280, 720}; }
  std::optional<window::MonitorHandle> current_monitor() const override { return 0; }
  void set_fullscreen(std::optional<window::Fullscreen> fullscreen) override {
    w_.window.push_back(fullscreen ? "fullscreen" : "windowed");
  }
  void request_inner_size(window::Size size) override {
    w_.window.push_back("size " + std::to_string(size.width) + "x" + std::to_string(size.height));
  }
  void set_outer_position(window::Position p) override {
    w_.window.push_back("position " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  void set_always_on_top(bool on_top) override { w_.window.push_back(on_top ? "on top" : "normal level"); }
  void set_cursor_visible(bool visible) override { w_.window.push_back(visible ? "cursor shown" : "cursor hidden"); }
  // Kept as a flag and not as a line in `window`: a test clears it before an event and sees
  // afterwards whether that event asked for another redraw.
  void request_redraw() override { redraw_requested = true; }
  void pre_present_notify() override { w_.window.push_back("pre-present"); }

  bool redraw_requested = false;

 private:
  World& w_;
};

class FakeSurface final : public window::StageSurface {
 public:
  explicit FakeSurface(World& world) : w_(world) {}
  std::optional<gpu::SurfaceConfiguration> default_config(const gpu::Gpu&, window::Size size) override {
    gpu::SurfaceConfiguration config;
    // Offers an sRGB format on purpose, so that the test of the window's format can see the app
    // replace it with the plain one.
    config.format = gpu::TextureFormat::Bgra8UnormSrgb;
    config.width = size.width;
    config.height = size.height;
    return config;
  }
  std::expected<void, std::string> configure(const gpu::Gpu&, const gpu::SurfaceConfiguration& config) override {
    ++w_.configures;
    last_config = config;
    return {};
  }
  window::SurfaceFrame current_frame(gpu::TextureFormat) override {
    // One queued status is used up per call. With none left the answer is Success, so tests that
    // do not care about the surface need to set nothing.
    if (w_.statuses.empty()) return {Status::Success, {}};
    const Status status = w_.statuses.front();
    w_.statuses.pop_front();
    return {status, {}};
  }
  void present() override { ++w_.presents; }

  gpu::SurfaceConfiguration last_config;

 private:
  World& w_;
};

class FakeLoop final : public window::ActiveEventLoop {
 public:
  explicit FakeLoop(World& world) : w_(world) {}
  // A single primary screen whose name matches the default display of the `settings` helper, so
  // the wanted display is found.
  std::vector<window::MonitorFacts> monitors() override {
    window::MonitorFacts main;
    main.handle = 0;
    main.name = "screen";
    main.width = 1920;
    main.height = 1080;
    main.primary = true;
    return {main};
  }
  std::expected<std::shared_ptr<window::Window>, std::string> create_window(
      const window::WindowAttributes& attributes) override {
    // Counts down, so `refuse_windows = 1` fails the first attempt and lets the next through. A
    // refused attempt returns before `created` grows, hence `created` counts windows that opened.
    if (refuse_windows > 0) {
      --refuse_windows;
      return std::unexpected("no display");
    }
    created.push_back(attributes);
    window = std::make_shared<FakeWindow>(w_);
    return window;
  }
  std::expected<window::Drawing, std::string> open_drawing(const std::shared_ptr<window::Window>&) override {
    auto made = std::make_unique<FakeSurface>(w_);
    // A plain pointer to an object the app owns from here on through the `Drawing`. It may be used
    // as long as the app keeps that drawing.
    surface = made.get();
    return window::Drawing{std::move(made), gpu::Gpu{}};
  }
  void exit() override { exited = true; }

  int refuse_windows = 0;
  std::vector<window::WindowAttributes> created;
  std::shared_ptr<FakeWindow> window;
  FakeSurface* surface = nullptr;
  bool exited = false;

 private:
  World& w_;
};

class StageAppTest : public ::testing::Test {
 protected:
  // Built before `world_` and `loop_` and destroyed after them. The lambdas reach `world_` through
  // `this`, so they must not run while `StageApp` is being constructed, and the fakes the app
  // still owns at the end must not write to their `World` in a destructor.
  StageApp app_{StageAppServices{
      [this](const gpu::Gpu&, window::Size, gpu::TextureFormat) -> std::expected<std::unique_ptr<Stage>, std::string> {
        return std::make_unique<FakeStage>(world_);
      },
      [this](const std::string& line) { world_.log.push_back(line); },
      [this](const json::Value& reply) { world_.replies.push_back(json::to_text(reply)); },
      [this](std::chrono::milliseconds pause) { world_.pauses.push_back(pause); }}};
  World world_;
  FakeLoop loop_{world_};

  static SettingsMessage settings(bool fullscreen, std::optional<std::string> display = "screen") {
    SettingsMessage message;
    message.monitor.display = std::move(display);
    message.monitor.fullscreen = fullscreen;
    return message;
  }
  static BattleMessage battle(std::string id) {
    BattleMessage message;
    message.battle.battle_id = std::move(id);
    return message;
  }
  void send(StageEvent event) { app_.user_event(loop_, std::move(event)); }
  // Stands for the event loop answering a redraw request, so it insists that one was made. The
  // flag is cleared before the event, not after, or a new request made during the event would be
  // lost. A failed ASSERT leaves this helper only; the calling test goes on.
  void redraw() {
    ASSERT_TRUE(loop_.window && loop_.window->redraw_requested);
    loop_.window->redraw_requested = false;
    app_.window_event(loop_, window::RedrawRequested{});
  }
  // The stage's calls after the window opened (prewarming left out).
  Calls stage_calls() const {
    Calls calls = world_.stage;
    std::erase(calls, "prewarm");
    return calls;
  }
};

TEST_F(StageAppTest, RecordsBeforeTheFirstSettingsReachTheStageInOrderWhenItOpens) {
  send(battle("first"));
  // An empty record still counts as received: it reaches the stage as "now playing none". In the
  // next test no such record is sent, and no such call appears.
  send(NowPlayingMessage{std::nullopt});
  EXPECT_TRUE(world_.replies.empty());
  EXPECT_TRUE(loop_.created.empty());
  send(settings(false));
  EXPECT_EQ(stage_calls(), (Calls{"battle first", "now playing none", "settings"}));
  send(battle("later"));
  EXPECT_EQ(stage_calls().back(), "battle later");
}

TEST_F(StageAppTest, OnlyTheLastBattleBeforeTheFirstSettingsIsKept) {
  send(battle("one"));
  send(battle("two"));
  send(settings(false));
  // The second battle replaces the waiting one, so the stage never hears of "one".
  EXPECT_EQ(stage_calls(), (Calls{"battle two", "settings"}));
}

TEST_F(StageAppTest, AWindowThatCannotOpenGivesOneLineAndTheNextSettingsRetry) {
  loop_.refuse_windows = 1;
  send(battle("kept"));
  send(settings(false));
  EXPECT_EQ(world_.replies, Calls{R"({"error":"window: no display"})"});
  // Not even a prewarm is logged: without a window no stage is made. The waiting battle must
  // survive this, as the retry below still delivers it.
  EXPECT_TRUE(world_.stage.empty());
  send(settings(false));
  EXPECT_EQ(loop_.created.size(), 1u);
  EXPECT_EQ(stage_calls(), (Calls{"battle kept", "settings"}));
  EXPECT_EQ(world_.replies.size(), 1u);
}

TEST_F(StageAppTest, TheWindowOpensWithAPlainFormatAndVsync) {
  send(settings(false));
  // `default_config` proposed `Bgra8UnormSrgb`; what is checked here is the configuration the app
  // passed on, with the sRGB variant replaced and the view format matching.
  const auto& config = loop_.surface->last_config;
  EXPECT_EQ(config.format, gpu::TextureFormat::Bgra8Unorm);
  EXPECT_EQ(config.view_formats, std::vector<gpu::TextureFormat>{gpu::TextureFormat::Bgra8Unorm});
  EXPECT_EQ(config.present_mode, gpu::PresentMode::AutoVsync);
  EXPECT_EQ(config.desired_maximum_frame_latency, 2u);
  ASSERT_EQ(loop_.created.size(), 1u);
  EXPECT_EQ(loop_.created[0].title, "Zarnell Stage");
  EXPECT_EQ(world_.log.size(), 2u);  // wanted, result
  EXPECT_TRUE(world_.log[0].starts_with("stage-display wanted \"screen\" fullscreen false")) << world_.log[0];
}

TEST_F(StageAppTest, ARefusedFirstSettingsStillOpensAndPlacesTheWindow) {
  world_.accept_settings = false;
  world_.queued_errors = {"world \"w\" is not installed"};
  send(settings(true));
  ASSERT_EQ(loop_.created.size(), 1u);
  ASSERT_TRUE(loop_.created[0].fullscreen);
  EXPECT_EQ(loop_.created[0].fullscreen->monitor, 0);
  EXPECT_EQ(stage_calls(), (Calls{"settings fullscreen", "hint"}));
  // No "fullscreen" call appears because the window was created in full screen through its
  // attributes. The cursor is the one thing left to set.
  EXPECT_EQ(world_.window, Calls{"cursor hidden"});
  EXPECT_EQ(world_.replies, Calls{R"({"error":"world \"w\" is not installed"})"});
  // A refused change never moves the window.
  send(settings(false));
  EXPECT_EQ(world_.window, Calls{"cursor hidden"});
}

TEST_F(StageAppTest, SurfaceAnswers) {
  struct Case {
    Status status;
    int pauses;
    int configures;  // beyond the first
    bool frame;
    bool redraw;
    bool exits;
    Calls replies;
  };
  // Success and Suboptimal draw and present. Timeout and Occluded pause once before asking for a
  // redraw, which keeps a hidden window from spinning. Outdated and Lost configure the surface
  // again and retry at once. Validation cannot be cured by retrying, so it is reported and ends
  // the loop with no further redraw.
  for (const Case& c : {Case{Status::Success, 0, 0, true, true, false, {R"({"ready":true})"}},
                        Case{Status::Suboptimal, 0, 0, true, true, false, {R"({"ready":true})"}},
                        Case{Status::Timeout, 1, 0, false, true, false, {}},
                        Case{Status::Occluded, 1, 0, false, true, false, {}},
                        Case{Status::Outdated, 0, 1, false, true, false, {}},
                        Case{Status::Lost, 0, 1, false, true, false, {}},
                        Case{Status::Validation, 0, 0, false, false, true, {R"({"error":"surface: Validation"})"}}}) {
    // Fresh objects for each case, because the ready line is sent once per app and the counters
    // must start at zero.
    World world;
    FakeLoop loop(world);
    StageApp app({[&](const gpu::Gpu&, window::Size, gpu::TextureFormat) -> std::expected<std::unique_ptr<Stage>, std::string> {
                    return std::make_unique<FakeStage>(world);
                  },
                  [](const std::string&) {}, [&](const json::Value& r) { world.replies.push_back(json::to_text(r)); },
                  [&](std::chrono::milliseconds pause) { world.pauses.push_back(pause); }});
    app.user_event(loop, settings(false));
    world.statuses = {c.status};
    // Opening the window may already have asked for a redraw. Clearing the flag makes the check
    // below speak for this event alone.
    loop.window->redraw_requested = false;
    app.window_event(loop, window::RedrawRequested{});
    const char* name = gpu::status_name(c.status);
    // Builds a list of `c.pauses` entries of 50 ms, so zero pauses means an empty list and the
    // length of the pause is checked too.
    EXPECT_EQ(world.pauses, std::vector<std::chrono::milliseconds>(c.pauses, std::chrono::milliseconds(50))) << name;
    // The 1 is the configuration made when the window opened; Outdated and Lost bring it to 2.
    EXPECT_EQ(world.configures, 1 + c.configures) << name;
    EXPECT_EQ(world.presents, c.frame ? 1 : 0) << name;
    EXPECT_EQ(std::count(world.stage.begin(), world.stage.end(), "frame"), c.frame ? 1 : 0) << name;
    EXPECT_EQ(loop.window->redraw_requested, c.redraw) << name;
    EXPECT_EQ(loop.exited, c.exits) << name;
    EXPECT_EQ(world.replies, c.replies) << name;
  }
}

TEST_F(StageAppTest, ReadyOnceAfterTheFirstPresentedFrameAndItsQueuedErrors) {
  send(settings(false));
  // The first redraw presents nothing, so it must not count as ready.
  world_.statuses = {Status::Timeout};
  redraw();
  EXPECT_TRUE(world_.replies.empty());
  world_.queued_errors = {"e1", "e2"};
  redraw();
  // The errors come before the ready line, so a reader that waits for ready has already seen what
  // went wrong on the way.
  EXPECT_EQ(world_.replies, (Calls{R"({"error":"e1"})", R"({"error":"e2"})", R"({"ready":true})"}));
  EXPECT_EQ(world_.window.back(), "pre-present");
  redraw();
  EXPECT_EQ(world_.replies.size(), 3u);
  // Three redraws but two presents, as the first one timed out. The third adds no reply: ready is
  // not repeated and the errors were handed over once.
  EXPECT_EQ(world_.presents, 2);
}

TEST_F(StageAppTest, EscapeLeavesFullScreenAndTheSameSettingsKeepItWindowed) {
  send(settings(true));
  EXPECT_EQ(stage_calls(), (Calls{"settings fullscreen", "hint"}));
  world_.window.clear();
  world_.stage.clear();
  app_.window_event(loop_, window::EscapePressed{});
  EXPECT_EQ(world_.window, (Calls{"windowed", "cursor shown"}));
  EXPECT_EQ(world_.stage, Calls{"hide hint"});
  send(settings(true));
  // The message still asks for full screen and still reaches the stage, yet the window gets no new
  // call and the hint stays away. Otherwise any repeated settings would undo the user's Escape.
  EXPECT_EQ(world_.window, (Calls{"windowed", "cursor shown"}));
  EXPECT_EQ(world_.stage, (Calls{"hide hint", "settings fullscreen"}));
}

TEST_F(StageAppTest, WindowedThenFullScreenShowsTheHintAgain) {
  send(settings(false));
  EXPECT_EQ(world_.window, (Calls{"position 0,0", "cursor shown"}));
  world_.window.clear();
  world_.stage.clear();
  send(settings(true));
  // "on top" directly followed by "normal level" brings the window to the front without leaving it
  // above other windows for good.
  EXPECT_EQ(world_.window, (Calls{"fullscreen", "on top", "normal level", "cursor hidden"}));
  EXPECT_EQ(world_.stage, (Calls{"settings fullscreen", "hint"}));
  world_.window.clear();
  world_.stage.clear();
  send(settings(false));
  // Full screen is left first, then the size and place from before are restored: a size or
  // position set while still in full screen might not hold.
  EXPECT_EQ(world_.window, (Calls{"windowed", "size 1280x720", "position 0,0", "on top", "normal level", "cursor shown"}));
  EXPECT_EQ(world_.stage, (Calls{"settings", "hide hint"}));
  // Three placements, two lines each. A message that changed nothing about the placement would not
  // belong in this count.
  EXPECT_EQ(world_.log.size(), 6u);  // wanted and result at each placement
}

TEST_F(StageAppTest, ResizesReconfigureOnlyWithAnArea) {
  send(settings(false));
  loop_.window->redraw_requested = false;
  // A width of 0, as when a window is minimized, has no area, and a surface cannot be configured
  // with it. The count stays at 1, but a redraw is still requested.
  app_.window_event(loop_, window::Resized{{0, 720}});
  EXPECT_EQ(world_.configures, 1);
  EXPECT_TRUE(loop_.window->redraw_requested);
  app_.window_event(loop_, window::Resized{{1080, 1920}});
  EXPECT_EQ(world_.configures, 2);
  EXPECT_EQ(loop_.surface->last_config.width, 1080u);
  EXPECT_EQ(loop_.surface->last_config.height, 1920u);
  // The new size goes to the stage as well as to the surface, so both keep drawing at the same
  // size.
  EXPECT_EQ(world_.stage.back(), "resize 1080x1920");
}

TEST_F(StageAppTest, LinesQuitAndTheCloseButton) {
  // Replies do not depend on a window: the error is written although no settings have come yet.
  send(ErrorEvent{"unknown message"});
  EXPECT_EQ(world_.replies, Calls{R"({"error":"unknown message"})"});
  app_.window_event(loop_, window::RedrawRequested{});  // no window yet: nothing happens
  send(QuitMessage{});
  EXPECT_TRUE(loop_.exited);
  // Reset after each way of ending, so that every one must set the flag itself.
  loop_.exited = false;
  send(InputClosed{});
  EXPECT_TRUE(loop_.exited);
  loop_.exited = false;
  app_.window_event(loop_, window::CloseRequested{});
  EXPECT_TRUE(loop_.exited);
  EXPECT_EQ(world_.replies.back(), R"({"event":"closed_by_user"})");
  // The error line and the close event. Quitting by message and the end of the input add no line;
  // the close button does, as the other side could not know of it otherwise.
  EXPECT_EQ(world_.replies.size(), 2u);
}

}  // namespace
}  // namespace renderer
