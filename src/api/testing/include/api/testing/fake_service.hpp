#pragma once
// A fake web service on 127.0.0.1 speaking https with a certificate from an
// authority made at test time. Every host name the tests use reaches it
// through curl's connect-to mapping; it tells them apart by the Host header.
// It records every request it receives.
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
  explicit FakeService(const TlsAuthority& authority)
      : files_(authority.issue(kFakeHosts)), server_(files_.certificate.c_str(), files_.key.c_str()) {
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) { serve(request, response); };
    server_.Get(".*", handle);
    server_.Post(".*", handle);
    server_.Put(".*", handle);
    server_.Delete(".*", handle);
    server_.set_keep_alive_max_count(1000);
    // Answers go out as a head and then a body: without this the body waits
    // for the client's delayed acknowledgement of the head.
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  }
  ~FakeService() {
    release();
    server_.stop();
    thread_.join();
  }

  // "host:443:127.0.0.1:port" for every fake host.
  std::vector<std::string> connect_to() const {
    std::vector<std::string> entries;
    for (const auto& host : kFakeHosts) entries.push_back(host + ":443:127.0.0.1:" + std::to_string(port_));
    return entries;
  }

  // Answers "https://host/path" (path without its query).
  void route(const std::string& host, const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[host + path] = std::move(route);
  }

  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  bool saw_host(const std::string& host) const {
    for (const auto& request : seen())
      if (request.host == host) return true;
    return false;
  }

  // Lets handlers that hold their answer back (`hold`) finish.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_changed_.notify_all();
  }
  // Waits, in a handler, until the test ends or releases it (at most 20 s).
  void hold() {
    std::unique_lock lock(mutex_);
    released_changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
  }

 private:
  void serve(const httplib::Request& request, httplib::Response& response) {
    std::string host = request.get_header_value("Host");
    if (const auto colon = host.find(':'); colon != std::string::npos) host.resize(colon);
    Seen seen{host, request.method, request.target, request.headers, request.body, request.remote_port};
    for (const char* own : {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"}) seen.headers.erase(own);
    Route route;
    {
      std::lock_guard lock(mutex_);
      seen_.push_back(std::move(seen));
      if (auto found = routes_.find(host + request.path); found != routes_.end()) route = found->second;
    }
    if (route) route(request, response);
    else response.status = 404;
  }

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
  ~Tasks() {
    guard_.reset();
    context_.stop();
    for (auto& thread : threads_) thread.join();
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
