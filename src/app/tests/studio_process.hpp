#pragma once
// The built studio program as a user starts it, in a home folder of its own
// under the test command's X display. The camera daemon it starts serves that
// home's runtime folder and is stopped with the studio's home.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "camcore/socket.hpp"
#include "camhost/device.hpp"
#include "test_support/from_program.hpp"
#include "test_support/hang_wait.hpp"

extern char** environ;

namespace app_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline std::string read_all(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a program with its arguments and gives its exit status.
inline int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A studio starting its pages under the sanitizers on a loaded machine can
// take minutes to answer: its waits give up only where a hang does.
inline constexpr auto kHang = test_support::kHangWait;

// Waits until `done` holds, at most `limit`.
template <typename Done>
bool wait_for(Done done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

class Studio {
 public:
  explicit Studio(const std::string& name)
      : home_(fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(home_);
    private_dirs(home_ / "run");
  }
  ~Studio() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    stop_camera();
    remove_home();
  }
  Studio(const Studio&) = delete;
  Studio& operator=(const Studio&) = delete;

  const fs::path& home() const { return home_; }
  // Runs `program` instead of the built studio (an installed copy).
  void use_program(const fs::path& program) { program_ = program.string(); }
  fs::path log() const { return home_ / ".local/state/app.zarnell.studio.desktop/logs/studio.log"; }
  std::string log_text() const { return read_all(log()); }
  fs::path data_dir() const { return home_ / ".local/share/app.zarnell.studio.desktop"; }
  fs::path camera_socket() const { return camcore::socket_path(home_ / "run" / "zarnell-camera"); }

  // Makes `dir` and the folders above it inside the home private, as the studio keeps them.
  void private_dirs(const fs::path& dir) const {
    fs::create_directories(dir);
    for (fs::path at = dir; at != home_.parent_path(); at = at.parent_path())
      fs::permissions(at, fs::perms::owner_all, fs::perm_options::replace);
  }

  // Copies a clip into the studio's clips folder, as a user adds one; its path there.
  fs::path add_clip(const fs::path& clip) const {
    const fs::path clips = data_dir() / "clips";
    private_dirs(clips);
    fs::copy_file(clip, clips / clip.filename());
    return clips / clip.filename();
  }

  // Starts the program with the plain user environment and `extra` entries;
  // again on the same home once the previous start has ended. With
  // `stderr_to`, its standard error is appended to that file.
  void start(const std::vector<std::string>& extra = {}, const std::optional<fs::path>& stderr_to = std::nullopt) {
    status_.reset();
    std::vector<std::string> env_text = {
        "HOME=" + home_.string(), "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
        "DISPLAY=" + std::string(std::getenv("DISPLAY")), "PATH=/usr/bin:/bin",
        // The session bus's usual address, where no bus listens: without one
        // named, every library that looks for the bus forks the sanitized
        // studio to try starting one, a dozen times a start.
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home_ / "run" / "bus").string(),
        // WebKit's system libraries keep allocations to the end of the process.
        "ASAN_OPTIONS=detect_leaks=0",
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=" +
            test_support::from_program(ZZ_UBSAN_SUPPRESSIONS),
        // The test displays have only the software GL driver, on which
        // WebKit's compositing redraws the whole window for each new picture
        // of the live output (a tenth of a processor-second a frame) and its
        // GPU painting threads crash under load: the pages are painted
        // without compositing, on the processor.
        "WEBKIT_DISABLE_COMPOSITING_MODE=1"};
    for (const auto& entry : extra)  // an extra entry replaces the plain one of its name
      std::erase_if(env_text, [&](const std::string& plain) {
        return plain.substr(0, plain.find('=') + 1) == entry.substr(0, entry.find('=') + 1);
      });
    env_text.insert(env_text.end(), extra.begin(), extra.end());
    std::vector<char*> env;
    for (auto& entry : env_text) env.push_back(entry.data());
    env.push_back(nullptr);
    char* argv[] = {program_.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stderr_to)
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_to->c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int spawned = posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
  }

#ifdef ZZ_PAGE_DRIVER
  // The environment entries that load the page driver into a studio started
  // with them (see page_driver.cpp).
  std::vector<std::string> page_driver_env() const {
    return {"GTK_MODULES=" + test_support::from_program(ZZ_PAGE_DRIVER),
            "ZZ_PAGE_SCRIPT=" + (home_ / "page-script.js").string(),
            "ZZ_PAGE_ANSWER=" + (home_ / "page-answer.json").string()};
  }

  // Runs `script` in the main window's page of a studio started with
  // page_driver_env(); the page's answer, or nothing when the studio ended or
  // hung instead of answering.
  std::optional<std::string> run_page_script(const std::string& script) {
    const fs::path answer = home_ / "page-answer.json";
    std::ofstream(home_ / "page-script.partial") << script;
    fs::rename(home_ / "page-script.partial", home_ / "page-script.js");
    if (!wait_for([&] { return fs::exists(answer) || !running(); }, kHang) || !fs::exists(answer)) return std::nullopt;
    return read_all(answer);
  }
#endif

  // The start lines are in the diagnostic log.
  bool wait_started() const {
    return wait_for([&] { return log_text().find("phonecam lan marker present=true") != std::string::npos; }, kHang);
  }

  bool running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    status_ = status;
    return false;
  }

  // SIGTERM, as the desktop ends a program; its wait status, none when it
  // hung instead of ending (it is then killed).
  std::optional<int> terminate() {
    if (running()) kill(pid_, SIGTERM);
    if (!wait_for([&] { return !running(); }, kHang)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return std::nullopt;
    }
    return status_;
  }

 private:
  // The camera daemon outlives the studio that started it; it is ended here,
  // by the process id its socket names.
  void stop_camera() const {
    const auto daemon = camhost::daemon_pid(camera_socket(), std::chrono::seconds(2));
    if (!daemon) return;
    kill(*daemon, SIGTERM);
    wait_for([&] { return !camhost::device_answers(camera_socket(), 200ms); }, 10s);
  }

  // What the studio started (the page's web processes, the camera daemon) may
  // still write into the home for a moment after it was told to end, and a
  // removal then fails on a folder no longer empty: it is tried again until it
  // holds, and a destructor never throws.
  void remove_home() const {
    std::error_code error;
    if (!wait_for([&] { fs::remove_all(home_, error); return !error; }, kHang))
      ADD_FAILURE() << "cannot remove " << home_ << ": " << error.message();
  }

  fs::path home_;
  std::string program_ = test_support::from_program(ZZ_STUDIO);
  pid_t pid_ = -1;
  std::optional<int> status_;
};

#ifdef ZZ_PAGE_DRIVER
// Starts the studio with the page driver and, once it runs, hands the main
// page `script`; the page's answer, or none when the studio did not start,
// ended, or hung instead of answering.
inline std::optional<std::string> run_page_script(Studio& studio, std::string_view script) {
  const fs::path file = studio.home() / "page-script.js";
  const fs::path answer = studio.home() / "page-answer.json";
  studio.start({"GTK_MODULES=" + test_support::from_program(ZZ_PAGE_DRIVER), "ZZ_PAGE_SCRIPT=" + file.string(),
                "ZZ_PAGE_ANSWER=" + answer.string()});
  if (!studio.wait_started()) return std::nullopt;
  std::ofstream(studio.home() / "page-script.partial") << script;
  fs::rename(studio.home() / "page-script.partial", file);
  if (!wait_for([&] { return fs::exists(answer) || !studio.running(); }, kHang) || !fs::exists(answer))
    return std::nullopt;
  return read_all(answer);
}
#endif

}  // namespace app_test
