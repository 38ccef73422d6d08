/*
 * Runs one TLS server on a loopback port that stands in for all the fake hosts. Each request goes
 * through `serve`, which records it and then looks up a route by host and path. Server threads and
 * the test share the routes, the record and the release flag, all guarded by one mutex.
 */
#include "api/testing/fake_service.hpp"

namespace api::testing {

// `files_` is declared before `server_`, so the certificate is on disk by the time the server's
// constructor reads it.
FakeService::FakeService(const TlsAuthority& authority)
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
  // Binding before the thread starts means `port_` is known and no longer changes when
  // `connect_to` uses it.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_.is_running() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
}

FakeService::~FakeService() {
  // Has to come before the stop: a handler still in `hold` would otherwise delay the join by up to
  // 20 seconds.
  release();
  server_.stop();
  thread_.join();
}

std::vector<std::string> FakeService::connect_to() const {
  std::vector<std::string> entries;
  for (const auto& host : kFakeHosts) entries.push_back(host + ":443:127.0.0.1:" + std::to_string(port_));
  return entries;
}

void FakeService::route(const std::string& host, const std::string& path, Route route) {
  std::lock_guard lock(mutex_);
  // A second route for the same host and path replaces the first.
  routes_[host + path] = std::move(route);
}

std::vector<Seen> FakeService::seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

bool FakeService::saw_host(const std::string& host) const {
  // `seen` locks and returns a copy, so the mutex must not be held here.
  for (const auto& request : seen())
    if (request.host == host) return true;
  return false;
}

void FakeService::release() {
  std::lock_guard lock(mutex_);
  // Never reset, so later calls to `hold` return at once.
  released_ = true;
  released_changed_.notify_all();
}

void FakeService::hold() {
  std::unique_lock lock(mutex_);
  released_changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
}

void FakeService::serve(const httplib::Request& request, httplib::Response& response) {
  std::string host = request.get_header_value("Host");
  if (const auto colon = host.find(':'); colon != std::string::npos) host.resize(colon);
  Seen seen{host, request.method, request.target, request.headers, request.body, request.remote_port};
  for (const char* own : {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"}) seen.headers.erase(own);
  Route route;
  {
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(seen));
    // The route is copied out and called after the lock ends, because a handler may call `hold` or
    // `seen`, which take the same mutex.
    if (auto found = routes_.find(host + request.path); found != routes_.end()) route = found->second;
  }
  if (route) route(request, response);
  else response.status = 404;
}

}  // namespace api::testing
