// The running studio as a streamer with a webcam leaves it: started in a home
// folder of its own with the pretend webcam of a studio built with
// -DZZ_TEST_DEVICES=ON, its camera read by one reader, and its processor time
// (user and system, all its threads) taken over a minute once the webcam's
// picture shows. Beside it: the busiest threads, the webcam path's own share
// (the compose loop and the camera threads; the rest is mostly the main
// window drawing its live preview), the camera daemon's time and that of the
// web views' processes, which the studio's own figure leaves out.
// Target: the studio at most 0.08 of a core at 30 frames a second.
// Usage: studio_cpu_bench [seconds, default 60] [studio program, default the
// one built beside it: another build, such as the code before a change, timed
// in turn with it]; needs DISPLAY.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "camcore/client.hpp"
#include "camhost/device.hpp"

#include "../studio_run.hpp"
#include "test_support/from_program.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// User and system time so far, in seconds, from a /proc stat file; nothing once it is gone.
std::optional<double> stat_seconds(const fs::path& stat) {
  std::ifstream in(stat);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(name_end + 2));
  std::string field;
  // After the name: state is field 3, utime 14 and stime 15.
  for (int at = 3; at < 14 && fields >> field; ++at) {
  }
  unsigned long long user = 0, system = 0;
  if (!(fields >> user >> system)) return std::nullopt;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::optional<double> cpu_seconds(pid_t pid) { return stat_seconds(fs::path("/proc") / std::to_string(pid) / "stat"); }

struct Child {
  std::string name;
  double seconds;
};
// The processes the studio started (its web views' processes among them), by
// their id, with their name and time so far.
std::map<pid_t, Child> children_seconds(pid_t parent) {
  std::map<pid_t, Child> by_pid;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::ifstream in(entry.path() / "stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream fields(text.substr(name_end + 2));
    std::string state;
    pid_t ppid = 0;
    if (!(fields >> state >> ppid) || ppid != parent) continue;
    if (const auto seconds = stat_seconds(entry.path() / "stat"))
      by_pid[std::stoi(name)] = {text.substr(text.find('(') + 1, name_end - text.find('(') - 1), *seconds};
  }
  return by_pid;
}

// The time of each thread of a process, by its name (threads of one name summed).
std::map<std::string, double> thread_seconds(pid_t pid) {
  std::map<std::string, double> by_name;
  std::error_code error;
  for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (const auto seconds = stat_seconds(task.path() / "stat")) by_name[name] += *seconds;
  }
  return by_name;
}

int fail(const char* why) {
  std::fprintf(stderr, "studio_cpu_bench: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ZZ_TEST_DEVICES_BUILT) return fail("the studio has no pretend webcam: configure with -DZZ_TEST_DEVICES=ON");
  if (!std::getenv("DISPLAY")) return fail("needs an X display (DISPLAY)");
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  bench::StudioRun studio(argc > 2 ? argv[2] : test_support::from_program(ZZ_STUDIO), "studio-cpu");
  if (!studio.start()) return fail("the studio did not start");

  // The camera daemon the studio starts, then the webcam's picture in its frames.
  const auto deadline = Clock::now() + 120s;
  while (!camhost::device_answers(studio.socket(), 500ms))
    if (Clock::now() > deadline || !studio.running()) return fail("the camera never answered");
  auto reader = camcore::SourceReader::connect(studio.socket());
  if (!reader) return fail(reader.error().c_str());
  for (int shown = 0; shown < 30;) {
    if (Clock::now() > deadline || !studio.running()) return fail("the pretend webcam never showed");
    auto frame = reader->next(100ms);
    if (!frame) return fail(frame.error().c_str());
    if (*frame && bench::webcam_shown(*(*frame)->surface)) ++shown;
  }
  // The main window's page loads after the camera runs; its live preview
  // starts once the page has come up, and the measure begins a while after.
  while (!studio.started()) {
    if (Clock::now() > deadline || !studio.running()) return fail("the studio never finished starting");
    if (auto frame = reader->next(100ms); !frame) return fail(frame.error().c_str());
  }
  for (const auto settled = Clock::now() + 10s; Clock::now() < settled;)
    if (auto frame = reader->next(100ms); !frame) return fail(frame.error().c_str());

  const auto daemon = camhost::daemon_pid(studio.socket(), 2s);
  const auto threads_from = thread_seconds(studio.pid());
  const auto studio_from = cpu_seconds(studio.pid());
  const auto children_from = children_seconds(studio.pid());
  const auto daemon_from = daemon ? cpu_seconds(*daemon) : std::nullopt;
  const auto from = Clock::now();
  const auto until = from + std::chrono::duration<double>(seconds);
  long frames = 0;
  while (Clock::now() < until) {
    auto frame = reader->next(100ms);
    if (!frame) return fail(frame.error().c_str());
    if (*frame) ++frames;
  }
  const double wall = std::chrono::duration<double>(Clock::now() - from).count();
  const auto studio_to = cpu_seconds(studio.pid());
  const auto threads_to = thread_seconds(studio.pid());
  const auto children_to = children_seconds(studio.pid());
  const auto daemon_to = daemon ? cpu_seconds(*daemon) : std::nullopt;
  if (!studio_from || !studio_to) return fail("the studio ended while it was measured");

  const double studio_core = (*studio_to - *studio_from) / wall, fps = static_cast<double>(frames) / wall;
  // The busiest threads: the compose loop's beside the window's (the main thread and the web view's).
  std::vector<std::pair<double, std::string>> busiest;
  for (const auto& [name, seconds] : threads_to) {
    const auto before = threads_from.find(name);
    busiest.emplace_back((seconds - (before == threads_from.end() ? 0.0 : before->second)) / wall, name);
  }
  std::ranges::sort(busiest, std::greater<>());
  // The webcam's own path: the compose loop and the camera threads.
  double path = 0;
  for (const auto& [core, name] : busiest)
    if (name == "compose" || name.starts_with("camera-")) path += core;
  std::printf("busiest threads (core):");
  for (std::size_t i = 0; i < std::min<std::size_t>(busiest.size(), 12); ++i)
    std::printf(" %s %.3f", busiest[i].second.c_str(), busiest[i].first);
  std::printf("\nthe webcam path (compose and camera threads) %.3f core\n", path);
  // The web views' processes (they decode and draw the pages' pictures),
  // counted over the same time; the camera daemon is counted on its own.
  std::printf("the processes the studio started (core):");
  for (const auto& [child, now] : children_to)
    if (const auto before = children_from.find(child); before != children_from.end() && (!daemon || child != *daemon))
      std::printf(" %s %.3f", now.name.c_str(), (now.seconds - before->second.seconds) / wall);
  std::printf("\n");
  if (daemon_from && daemon_to)
    std::printf("over %.0f s: %.1f frames a second read, camera daemon %.3f core\n", wall, fps,
                (*daemon_to - *daemon_from) / wall);
  std::printf("ratio: the studio %.3f core at %.1f frames a second (target at most 0.08 at 30)\n", studio_core, fps);
  return 0;
}
