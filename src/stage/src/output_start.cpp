#include "stage/output_start.hpp"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "json/path.hpp"
#include "shell/app.hpp"
#include "stage_output/lines.hpp"
#include "stage_output/media.hpp"

namespace stage {
namespace {

namespace fs = std::filesystem;

const std::string* text_at(const json::Value& value, std::initializer_list<std::string_view> path) {
  const json::Value* found = json::find(value, path);
  return found ? found->if_string() : nullptr;
}

bool present(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

std::expected<void, std::string> offline_background(Stage& stage) {
  const json::Value shown = stage.shown();
  const std::string* kind = text_at(shown, {"monitor", "background", "kind"});
  const std::string* id = text_at(shown, {"monitor", "background", "id"});
  const fs::path& assets = stage.output().assets_folder();
  if (!kind || *kind == "none") return {};
  if (id && (*kind == "loop" || *kind == "ai")) {
    if (const auto loop = stage_output::loop_path(assets, *id); loop && present(*loop)) return {};
  }
  if (id && *kind == "world" && stage_output::media_id_ok(*id) && present(assets / "worlds" / *id)) return {};
  return std::unexpected(std::string(kBackgroundsOffline));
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

OutputFetchers offline_fetchers(Stage& stage) {
  return OutputFetchers{[] {}, [&stage] { return offline_background(stage); }, sidecar};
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
  app.runtime().spawn([](shell::App& a, std::shared_ptr<Stage> s, std::uint64_t r) -> boost::asio::awaitable<void> {
    co_await a.runtime().blocking([&] {
      start(*s, r, offline_fetchers(*s));
      return 0;
    });
  }(app, stage, run));
}

void spawn_follow(shell::App& app) {
  const auto stage = app.try_state<Stage>();
  if (!stage) return;
  app.runtime().spawn([](shell::App& a, std::shared_ptr<Stage> s) -> boost::asio::awaitable<void> {
    co_await a.runtime().blocking([&] {
      follow_loop(*s, offline_fetchers(*s));
      return 0;
    });
  }(app, stage));
}

}  // namespace stage
