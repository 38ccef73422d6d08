#pragma once
// Running a set-up test: push something recognisable through the studio's own
// output (a clip through the player, or a sample battle through the stage),
// wait, and tell from the virtual camera's readers whether some program takes
// the frames. Blocking: run it on the blocking pool, never on the task pool.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.hpp"
#include "stage_battle/battle.hpp"
#include "tls/seen.hpp"
#include "tls_test/kinds.hpp"

namespace shell {
class App;
}

namespace tls_test {

// What a test reaches of the studio; the studio's own are `studio_services`,
// tests give fakes.
struct Services {
  std::function<std::vector<tls::flow::ReaderSample>()> readers;  // empty when none can be read
  std::function<void(const tls::flow::Seen&)> tell_camera;        // the "tls-camera" event
  // True when shown, false when a real battle holds the stage; an error text
  // when the battle was refused.
  std::function<std::expected<bool, std::string>(const stage_battle::BattleState&)> show_battle;
  std::function<std::optional<std::filesystem::path>()> clips_folder;
  std::function<bool(const std::string& clip)> play;  // not looping
  std::function<void()> stop_clip;
  std::function<void(tls::flow::Step, tls::flow::Status, std::string_view)> step;
  std::shared_ptr<base::Clock> clock = base::system_clock();  // the sample battle's times and the waits
  std::chrono::milliseconds settle{1500};    // after the push
  std::chrono::milliseconds sampling{1000};  // between the two reader samples
};

// The running studio's player, stage, clip folder and camera.
Services studio_services(shell::App& app);

// One camera check: samples the readers, waits `sampling`, samples again,
// tells the result on "tls-camera" and gives it.
tls::flow::Seen camera_seen(const Services& services);
tls::flow::Seen camera_seen(shell::App& app);

// Reports the test's step as "active", pushes, waits, checks the camera up to
// three times (stopping at the first that sees a reader taking frames),
// undoes the push, and reports the final step. A push that cannot be made
// answers at once.
TestResult run_test(const Services& services, TestKind kind);
TestResult run_test(shell::App& app, TestKind kind);

}  // namespace tls_test
