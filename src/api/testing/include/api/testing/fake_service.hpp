#pragma once
// A fake web service on 127.0.0.1 speaking https with a certificate from an
// authority made at test time. Every host name the tests use reaches it
// through curl's connect-to mapping; it tells them apart by the Host header.
// It records every request it receives.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "api/api.hpp"
#include "test_support/temp_dir.hpp"
#include "api/testing/tls_authority.hpp"

namespace api::testing {

inline const std::vector<std::string> kFakeHosts = {
    "api.zarnell.app", "media.zarnell.app", "zarnell.app", "p16.tiktokcdn.com", "elsewhere.example", "evil.example"};

struct Seen {
  std::string host;
  std::string method;
  std::string target;  // path and query
  httplib::Headers headers;  // as sent (the server's own address entries removed)
  std::string body;
  int remote_port = 0;  // tells connections apart
};

using Route = std::function<void(const httplib::Request&, httplib::Response&)>;

// The studio's service host and its media origin, as the fake serves them.
inline const std::string kApiHost = "api.zarnell.app";
inline const std::string kMedia = "https://media.zarnell.app";

// A route that answers every request with `status` and `body`.
inline Route answer(int status, std::string body, std::string type = "application/json") {
  return [status, body, type](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(body, type);
  };
}

class FakeService {
 public:
  explicit FakeService(const TlsAuthority& authority);
  ~FakeService();

  // "host:443:127.0.0.1:port" for every fake host.
  std::vector<std::string> connect_to() const;

  // Answers "https://host/path" (path without its query).
  void route(const std::string& host, const std::string& path, Route route);

  std::vector<Seen> seen() const;
  bool saw_host(const std::string& host) const;

  // Lets handlers that hold their answer back (`hold`) finish.
  void release();
  // Waits, in a handler, until the test ends or releases it (at most 20 s).
  void hold();

 private:
  void serve(const httplib::Request& request, httplib::Response& response);

  ServerFiles files_;
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
  std::map<std::string, Route> routes_;
  std::vector<Seen> seen_;
};

// A runtime of two threads for the client's tasks, and a way to wait for one.
class Tasks {
 public:
  Tasks() {
    for (auto& thread : threads_) thread = std::thread([this] { context_.run(); });
  }
  ~Tasks() { stop(); }
  // Ends the runtime and its threads; a task left waiting is never resumed.
  // For a fixture whose tasks use members declared after this one.
  void stop() {
    guard_.reset();
    context_.stop();
    for (auto& thread : threads_)
      if (thread.joinable()) thread.join();
  }
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    auto future = boost::asio::co_spawn(context_, std::move(task), boost::asio::use_future);
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) throw std::runtime_error("task hung");
    return future.get();
  }
  boost::asio::io_context& context() { return context_; }

 private:
  boost::asio::io_context context_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_ =
      boost::asio::make_work_guard(context_);
  std::thread threads_[2];
};

// The fake service and an Api that reaches it under the real API origin.
class ServiceTest : public ::testing::Test {
 protected:
  api::Api make_api(std::string_view base, std::optional<std::chrono::milliseconds> time_limit = {}) {
    return api::Api(base, http::TestNetwork{fake.connect_to(), authority.ca_file().string(), time_limit});
  }

  test_support::TempDir dir;
  TlsAuthority authority{dir.path(), "main"};
  FakeService fake{authority};
  // Declared last: its tasks end before the fake and the files go.
  Tasks tasks;
  api::Api service = make_api("https://api.zarnell.app");
};

}  // namespace api::testing
