#include "tls_test/run.hpp"

#include "base/text.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"
#include "library/library.hpp"
#include "player_engine/clips/play.hpp"
#include "player_engine/player.hpp"
#include "shell/app.hpp"
#include "stage/battle_report.hpp"
#include "tls/progress.hpp"
#include "tls_test/pieces.hpp"
#include "vcam_core/camera_host.hpp"

namespace tls_test {
using tls::flow::Status;

namespace {

double wall_ms(base::Clock& clock) {
  const auto since = clock.wall().time_since_epoch();
  return since.count() < 0 ? 0 : std::chrono::duration<double, std::milli>(since).count();
}

TestResult not_pushed(TestKind kind, bool skipped = false) { return TestResult{kind, false, false, std::nullopt, skipped}; }

}  // namespace

Services studio_services(shell::App& app) {
  Services services;
  services.readers = [] {
    std::vector<tls::flow::ReaderSample> samples;
    // The camera does not tell its readers apart: its one entry has no id.
    for (const auto& reader : vcam_core::readers()) samples.push_back({std::nullopt, reader.frames});
    return samples;
  };
  services.tell_camera = [&app](const tls::flow::Seen& seen) { app.emit("tls-camera", json::write(seen)); };
  services.show_battle = [&app](const stage_battle::BattleState& battle) -> std::expected<bool, std::string> {
    const auto stage = app.try_state<stage::Stage>();
    if (!stage) return std::unexpected(std::string("stage not ready"));
    auto shown = stage::stage_battle(app, *stage, battle, true);
    if (!shown) return std::unexpected(std::move(shown.error().message));
    return *shown;
  };
  services.clips_folder = [&app]() -> std::optional<std::filesystem::path> {
    auto folder = library::clips_dir(app);
    if (!folder) return std::nullopt;
    return std::move(*folder);
  };
  services.play = [&app](const std::string& clip) {
    const auto player = app.try_state<player_engine::Player>();
    if (!player) return false;
    const player_engine::DataDir data_dir = [&app] { return app.app_data_dir(); };
    return player_engine::play_from(false, data_dir, *player, clip, false).has_value();
  };
  services.stop_clip = [&app] {
    if (const auto player = app.try_state<player_engine::Player>()) (void)player->stop_clip();
  };
  services.step = [&app](tls::flow::Step step, Status status, std::string_view detail) {
    tls::progress(app, step, status, detail);
  };
  return services;
}

tls::flow::Seen camera_seen(const Services& services) {
  const auto before = services.readers();
  services.clock->sleep_for(services.sampling, {});
  const auto after = services.readers();
  const auto seen = tls::flow::seen(before, after);
  services.tell_camera(seen);
  return seen;
}

tls::flow::Seen camera_seen(shell::App& app) { return camera_seen(studio_services(app)); }

TestResult run_test(const Services& services, TestKind kind) {
  const auto step = test_step(kind);
  services.step(step, Status::Active, "Showing it");
  if (kind == TestKind::Ai) {
    const auto folder = services.clips_folder();
    const auto clip = folder ? newest_clip(*folder) : std::nullopt;
    if (!clip) {
      services.step(step, Status::Failed, "Make a clip first");
      return not_pushed(kind);
    }
    if (!services.play(base::to_valid_utf8(clip->string()))) {
      services.step(step, Status::Failed, "Could not play the clip");
      return not_pushed(kind);
    }
  } else {
    const auto shown = services.show_battle(sample(kind, true, wall_ms(*services.clock)));
    if (!shown) {
      services.step(step, Status::Failed, "Could not show it");
      return not_pushed(kind);
    }
    if (!*shown) {
      services.step(step, Status::Skipped, "A real battle is on");
      return not_pushed(kind, true);
    }
  }

  services.clock->sleep_for(services.settle, {});
  bool consumer = false;
  for (int check = 0; check < 3 && !consumer; ++check) consumer = camera_seen(services).working();
  const std::optional<bool> on_screen = changed(std::nullopt, std::nullopt);

  if (kind == TestKind::Ai) services.stop_clip();
  else (void)services.show_battle(sample(kind, false, wall_ms(*services.clock)));

  const bool seen = consumer && on_screen != false;
  services.step(step, seen ? Status::Done : Status::Failed, seen ? "Seen" : "Not seen yet");
  return TestResult{kind, true, consumer, on_screen, false};
}

TestResult run_test(shell::App& app, TestKind kind) { return run_test(studio_services(app), kind); }

}  // namespace tls_test
