#include "stage/output_start.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <system_error>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "json/path.hpp"
#include "shell/app.hpp"
#include "stage/background.hpp"
#include "stage_output/lines.hpp"
#include "stage_output/media.hpp"

namespace stage {
namespace {

namespace fs = std::filesystem;

bool present(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

// Runs a task on the studio's runtime and waits for it; only for blocking
// workers. Nothing when the runtime stops first: its tasks never finish then,
// and the worker must not keep the runtime from joining it.
template <typename T>
std::optional<T> wait_for(shell::Runtime& runtime, boost::asio::awaitable<T> task) {
  if (runtime.stopped()) return std::nullopt;
  auto done = boost::asio::co_spawn(runtime.executor(), std::move(task), boost::asio::use_future);
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
    if (runtime.stopped()) return std::nullopt;
  return done.get();
}

boost::asio::awaitable<bool> shield_placed(shell::App& app) {
  co_await shield(app);
  co_return true;
}

}  // namespace

std::string output_line(Stage& stage) {
  const Snapshot state = stage.snapshot();
  json::Value monitor;
  const json::Value shown = stage.shown();
  if (const json::Value* section = json::find(shown, {"monitor"})) monitor = *section;
  const fs::path& assets = stage.output().assets_folder();
  if (json::Object* object = monitor.if_object()) {
    if (state.windowed)
      if (json::Value* fullscreen = object->find("fullscreen")) *fullscreen = json::Value(false);
    if (json::Value* nickname = object->find("nickname"); nickname && nickname->if_object())
      if (json::Value* shield = nickname->if_object()->find("shield"); shield && shield->if_string() &&
                                                                        !shield->if_string()->empty()) {
        const auto path = stage_output::shield_path(assets, *shield->if_string());
        if (!path || !present(*path)) *shield = json::Value(std::string());
      }
    if (json::Value* background = object->find("background"); background && background->if_object())
      if (json::Value* kind = background->if_object()->find("kind"); kind && kind->if_string() &&
                                                                     *kind->if_string() == "ai")
        *kind = json::Value(std::string("loop"));
  }
  return stage_output::settings_line(monitor, state.display, assets);
}

std::optional<std::string> sidecar() {
  if (const char* set = std::getenv("ZNQ_STAGE_BIN")) return std::string(set);
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error || !self.has_parent_path()) return std::nullopt;
  return (self.parent_path() / "scenewright").string();
}

OutputFetchers studio_fetchers(shell::App& app, shell::Runtime& runtime) {
  return OutputFetchers{[&app, &runtime] { wait_for(runtime, shield_placed(app)); },
                        [&app, &runtime]() -> std::expected<void, std::string> {
                          auto ready = wait_for(runtime, background(app));
                          if (!ready) return std::unexpected(std::string(stage_output::kCouldNotStart));
                          if (!*ready) return std::unexpected(std::move(ready->error().message));
                          return {};
                        },
                        sidecar};
}

void start(Stage& stage, std::uint64_t run, const OutputFetchers& fetchers) {
  for (;;) {
    fetchers.shield();
    const std::string line = output_line(stage);
    if (auto ready = fetchers.background(); !ready) {
      stage.output().fail(run, ready.error());
      return;
    }
    if (output_line(stage) == line) break;  // else the settings changed meanwhile: fetch for the new ones
  }
  const auto program = fetchers.program();
  if (!program) {
    stage.output().fail(run, stage_output::kCouldNotStart);
    return;
  }
  stage.output().launch(run, stage_output::Launch{*program, {}}, output_line(stage));
}

void follow_loop(Stage& stage, const OutputFetchers& fetchers) {
  do {
    fetchers.shield();
    const std::string line = output_line(stage);
    if (stage.output().needs(line)) {
      if (auto ready = fetchers.background()) stage.output().settings(line);
      else stage.output().settings_failed(line, ready.error());
    }
  } while (stage.output().follow_end());
}

void spawn_start(shell::App& app, std::uint64_t run) {
  const auto stage = app.try_state<Stage>();
  if (!stage) return;
  // The runtime is taken here, while the application is whole: during its
  // shutdown the runtime outlives the workers, the application's handle to it does not.
  shell::Runtime& runtime = app.runtime();
  runtime.spawn([](shell::App& a, shell::Runtime& rt, std::shared_ptr<Stage> s,
                   std::uint64_t r) -> boost::asio::awaitable<void> {
    co_await rt.blocking([&] {
      start(*s, r, studio_fetchers(a, rt));
      return 0;
    });
  }(app, runtime, stage, run));
}

void spawn_follow(shell::App& app) {
  const auto stage = app.try_state<Stage>();
  if (!stage) return;
  shell::Runtime& runtime = app.runtime();
  runtime.spawn([](shell::App& a, shell::Runtime& rt, std::shared_ptr<Stage> s) -> boost::asio::awaitable<void> {
    co_await rt.blocking([&] {
      follow_loop(*s, studio_fetchers(a, rt));
      return 0;
    });
  }(app, runtime, stage));
}

}  // namespace stage
