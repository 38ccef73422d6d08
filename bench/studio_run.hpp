#pragma once
// The built studio as a streamer starts it, for the benchmarks that time the
// running program: in a home folder of its own under the caller's X display,
// with the pretend webcam of a studio built with -DZZ_TEST_DEVICES=ON. The
// camera daemon it starts is stopped with it and the home is removed.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "camcore/client.hpp"
#include "camcore/socket.hpp"
#include "camhost/device.hpp"

namespace bench {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The pretend webcam's picture: blue on its left half, red on its right.
inline bool webcam_shown(const camcore::SharedSurface& picture) {
  auto at = [&](double fx) {
    return picture.data() + static_cast<long>(picture.height() * 0.5) * picture.stride() +
           static_cast<long>(picture.width() * fx) * 4;
  };
  const std::uint8_t *left = at(0.25), *right = at(0.75);
  return left[0] > left[2] + 64 && right[2] > right[0] + 64;
}

class StudioRun {
 public:
  StudioRun(std::string program, const std::string& name)
      : program_(std::move(program)), home_(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    private_dir(home_ / "run");
  }
  ~StudioRun() {
    using namespace std::chrono_literals;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      for (int i = 0; i < 100 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(100ms);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (const auto daemon = camhost::daemon_pid(socket(), 2s)) kill(*daemon, SIGTERM);
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }
  StudioRun(const StudioRun&) = delete;
  StudioRun& operator=(const StudioRun&) = delete;

  const fs::path& home() const { return home_; }
  fs::path socket() const { return camcore::socket_path(home_ / "run" / "zarnell-camera"); }
  fs::path log() const { return home_ / ".local/state/app.zarnell.studio.desktop/logs/studio.log"; }
  pid_t pid() const { return pid_; }

  // Makes `dir` and the folders above it inside the home private, as the studio keeps them.
  void private_dir(const fs::path& dir) const {
    fs::create_directories(dir);
    for (fs::path at = dir; at != home_.parent_path(); at = at.parent_path())
      fs::permissions(at, fs::perms::owner_all, fs::perm_options::replace);
  }

  // The studio's clips folder, made private as the studio keeps it.
  fs::path clips() const {
    const fs::path folder = home_ / ".local/share/app.zarnell.studio.desktop/clips";
    private_dir(folder);
    return folder;
  }

  // Starts the studio with its pretend webcam and `extra` environment entries.
  bool start(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env_text = {"HOME=" + home_.string(), "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
                                         "DISPLAY=" + std::string(std::getenv("DISPLAY")), "PATH=/usr/bin:/bin",
                                         "ZZ_TEST_WEBCAM=1"};
    env_text.insert(env_text.end(), extra.begin(), extra.end());
    std::vector<char*> env;
    for (auto& entry : env_text) env.push_back(entry.data());
    env.push_back(nullptr);
    char* argv[] = {program_.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (home_ / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int spawned = posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0;
  }

  bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

  // The page driver's two files: the script it runs, the answer it leaves.
  fs::path page_script() const { return home_ / "page-script.js"; }
  fs::path page_answer() const { return home_ / "page-answer.json"; }

  // Starts the studio with the page driver (its module's path) watching page_script().
  bool start_with_page_driver(const std::string& driver) {
    return start({"GTK_MODULES=" + driver, "ZZ_PAGE_SCRIPT=" + page_script().string(),
                  "ZZ_PAGE_ANSWER=" + page_answer().string()});
  }

  // Hands the page a script whole (written aside, then renamed), the last answer gone.
  void hand_page_script(const std::string& text) const {
    std::error_code ignored;
    fs::remove(page_answer(), ignored);
    std::ofstream(home_ / "page-script.partial") << text;
    fs::rename(home_ / "page-script.partial", page_script());
  }

  // The studio's start lines are in its diagnostic log once its pages run.
  bool started() const { return read_text(log()).find("phonecam lan marker present=true") != std::string::npos; }

 private:
  std::string program_;
  fs::path home_;
  pid_t pid_ = -1;
};

}  // namespace bench
