#include "daemon.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "base/thread.hpp"
#include "camhost/log.hpp"
#include "camcore/socket.hpp"
#include "camhost/device.hpp"
#include "test_support/from_program.hpp"

namespace camhost::testing {

using namespace std::chrono_literals;

std::string lensport_program() { return test_support::from_program(LENSPORT_BIN); }

Lensport::Lensport(const std::filesystem::path& folder) : socket_(folder / "camera.sock") {
  base::SpawnOptions options;
  options.in = options.out = options.err = base::Stdio::Null;
  auto child = base::spawn(lensport_program(), {"--dir", folder.string(), "--no-loopback"}, options);
  if (!child) return;
  child_ = std::move(*child);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline && !answering_) {
    answering_ = device_answers(socket_, 200ms);
    if (!answering_) std::this_thread::sleep_for(10ms);
  }
}

Lensport::~Lensport() { stop(); }

void Lensport::stop() {
  if (!child_) return;
  kill(child_->pid(), SIGTERM);
  child_->wait();
  child_.reset();
}

FakeDaemon::FakeDaemon(const std::filesystem::path& socket, Drain drain) : drain_(drain) {
  auto listener = camcore::listen_at(socket);
  if (!listener) return;
  const int fd = listener->release();
  auto thread = base::spawn_stoppable_thread("fake-daemon", [this, fd](std::stop_token stop) { serve(fd, stop); });
  if (thread) thread_ = std::move(*thread);
}

std::vector<std::uint64_t> FakeDaemon::times() const {
  std::lock_guard guard(lock_);
  return times_;
}

bool FakeDaemon::received(std::size_t count) const {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (times().size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void FakeDaemon::serve(int listener, std::stop_token stop) {
  namespace wire = camcore::wire;
  base::OwnedFd owned(listener);
  std::map<int, std::unique_ptr<camcore::PacketSocket>> clients;
  while (!stop.stop_requested()) {
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    for (const auto& [fd, client] : clients) fds.push_back({fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 10) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) clients[fd] = std::make_unique<camcore::PacketSocket>(base::OwnedFd(fd));
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      auto& client = *clients[fds[i].fd];
      bool alive = true;
      while (true) {
        auto packet = client.receive();
        if (!packet) {
          alive = packet.error().status == camcore::ReceiveStatus::wouldBlock;
          break;
        }
        if (const auto* hello = std::get_if<wire::Hello>(&packet->message)) {
          if (hello->role == wire::Role::sink) ++writers_;
          (void)client.send(wire::Welcome{0, 2});
        } else if (std::holds_alternative<wire::Query>(packet->message)) {
          (void)client.send(wire::Properties{0, 0, 0, 0});
        } else if (const auto* frame = std::get_if<wire::Frame>(&packet->message)) {
          // Answered before it is recorded: a recorded frame's answer is on its way.
          if (drain_ != Drain::none) (void)client.send(wire::Taken{frame->id});
          if (drain_ == Drain::full) (void)client.send(wire::Release{frame->id});
          std::lock_guard guard(lock_);
          times_.push_back(frame->timeNs);
        }
      }
      if (!alive) clients.erase(fds[i].fd);
    }
  }
}

Lines::Lines()
    : sink_(base::add_log_sink([this](base::LogLevel level, std::string_view line) {
        if (!line.starts_with(kLogPrefix)) return;
        std::lock_guard guard(lock_);
        lines_.emplace_back(line.substr(kLogPrefix.size()));
        if (level == base::LogLevel::error) errors_.push_back(lines_.back());
      })) {}

Lines::~Lines() { base::remove_log_sink(sink_); }

std::vector<std::string> Lines::lines() const {
  std::lock_guard guard(lock_);
  return lines_;
}

namespace {

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(std::ranges::count_if(lines, [&](const auto& line) { return line.starts_with(prefix); }));
}

}  // namespace

int Lines::count(const std::string& prefix) const { return count_prefix(lines(), prefix); }

int Lines::errors(const std::string& prefix) const {
  std::lock_guard guard(lock_);
  return count_prefix(errors_, prefix);
}

bool Lines::wait_for(const std::string& prefix) const {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (count(prefix) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

}  // namespace camhost::testing
