#pragma once
// A private PulseAudio server for tests, on a socket in the test's folder:
// a null sink (whose monitor is a source), the studio's own virtual
// microphone as a null source, and another null source. Its own microphone
// is the default source.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "test_support/owned_child.hpp"

namespace mic_list::testing {

class SoundServer {
 public:
  static constexpr const char* kOwnSource = "zz_own";

  explicit SoundServer(const std::filesystem::path& dir) : dir_(dir), server_(start(dir)) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(socket())) {
      if (!server_.running() || std::chrono::steady_clock::now() > end)
        throw std::runtime_error("pulseaudio did not open its socket");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  std::filesystem::path socket() const { return dir_ / "native"; }
  // The value of PULSE_SERVER that reaches this server.
  std::string address() const { return "unix:" + socket().string(); }

  void stop() { server_.stop(); }

 private:
  static test_support::OwnedChild start(const std::filesystem::path& dir) {
    std::ofstream(dir / "server.pa")
        << "load-module module-null-sink sink_name=zz_sink\n"
           "load-module module-null-source source_name=zz_own description=\"Zarnell Zovuzo Mic\"\n"
           "load-module module-null-source source_name=zz_other\n"
           "set-default-source zz_own\n"
           // Last, so that the socket appears once every device is there.
           "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
               (dir / "native").string() + "\n";
    return test_support::OwnedChild(
        "env",
        {"HOME=" + dir.string(), "XDG_RUNTIME_DIR=" + dir.string(), "pulseaudio", "-n", "-F",
         (dir / "server.pa").string(), "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no"},
        {.err = base::Stdio::Null});
  }

  std::filesystem::path dir_;
  test_support::OwnedChild server_;
};

}  // namespace mic_list::testing
