// lensport: the camera device daemon. Serves the studio's frames to every
// reader of the camera, with a standby picture when no frames arrive.
//
//   lensport [--dir FOLDER] [--standby-card FILE] [--no-loopback] [--hello-wait MS]
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "base/log.hpp"
#include "base/log_stderr.hpp"
#include "base/panic.hpp"
#include "camcore/socket.hpp"
#include "lensport/server.hpp"
#include "number_arg.hpp"

namespace {

lensport::Server* g_server = nullptr;

void on_signal(int) {
  if (g_server) g_server->stop();
}

std::filesystem::path default_card() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return exe.parent_path() / "standby.bgra";
}

int usage() {
  std::fputs("usage: lensport [--dir FOLDER] [--standby-card FILE] [--no-loopback] [--hello-wait MS]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  lensport::ServerOptions options;
  options.dir = camcore::camera_dir();
  options.standbyCard = default_card();
  base::add_log_sink(base::log_to_stderr);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) {
      options.dir = argv[++i];
    } else if (arg == "--standby-card" && i + 1 < argc) {
      options.standbyCard = argv[++i];
    } else if (arg == "--no-loopback") {
      options.useLoopback = false;
    } else if (arg == "--hello-wait" && i + 1 < argc) {
      int ms = 0;
      if (!lensport::parse_number(argv[++i], ms) || ms < 0) return usage();
      options.helloWait = std::chrono::milliseconds(ms);
    } else {
      return usage();
    }
  }
  auto server = lensport::Server::open(options);
  if (!server) {
    // A line like every other, so that the studio passes it on as one of ours.
    base::log_error(server.error());
    return 1;
  }
  g_server = server->get();
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  base::log_info("serving " + (*server)->socketPath().string());
  base::run_guarded([&] { (*server)->run(); });
  g_server = nullptr;
  return 0;
}
