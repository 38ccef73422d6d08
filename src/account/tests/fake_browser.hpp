#pragma once
// Plays the user's browser on the loopback listener: one connection per
// scripted request, in order, each read to its end. An empty request is a
// connection that sends nothing and waits to be closed.
#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace account::testing {

class FakeBrowser {
 public:
  explicit FakeBrowser(std::vector<std::string> requests) : requests_(std::move(requests)) {}
  ~FakeBrowser() { join(); }

  // Starts the visits to 127.0.0.1:port on a thread of their own.
  void visit(std::uint16_t port) {
    thread_ = std::thread([this, port] {
      for (const auto& request : requests_) {
        std::string answer = visit_once(port, request);
        std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
        answered_.notify_all();
      }
    });
  }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // Waits until `count` visits have ended (at most 30 s); whether they have.
  bool wait_answers(std::size_t count) {
    std::unique_lock lock(mutex_);
    return answered_.wait_for(lock, std::chrono::seconds(30), [&] { return answers_.size() >= count; });
  }
  // The answers read so far, one per finished visit.
  std::vector<std::string> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  static std::string visit_once(std::uint16_t port, const std::string& request) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    boost::system::error_code error;
    socket.connect({asio::ip::make_address_v4("127.0.0.1"), port}, error);
    if (error) return "(no connection)";
    // A listener that never answers fails the test instead of hanging it.
    const timeval limit{30, 0};
    ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (!request.empty()) asio::write(socket, asio::buffer(request), error);
    std::string answer;
    asio::read(socket, asio::dynamic_buffer(answer), error);
    return answer;
  }

  std::vector<std::string> requests_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  std::vector<std::string> answers_;
};

}  // namespace account::testing
