#pragma once
// The curl multi handle of one asynchronous runtime, kept as a service of the
// runtime's execution context so that it lives exactly as long as the
// context: its socket watches and timer are gone before the context is.
//
// Every call into curl happens under the engine's lock; curl's callbacks
// (sockets, timer, headers, body) therefore run under it too. Completions are
// handed to the waiting task's own executor after the lock is released.
#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include "api/http.hpp"

namespace api::http {

struct Transfer;

class CurlEngine : public asio::execution_context::service {
 public:
  using key_type = CurlEngine;
  static inline asio::execution_context::id id;

  explicit CurlEngine(asio::execution_context& context);
  ~CurlEngine() override;

  using Handler = asio::any_completion_handler<void(Reply)>;

  // Starts `request` on executor `executor` (the first caller's executor
  // drives the engine's watches from then on); `handler` gets the reply.
  void start(asio::any_io_executor executor, Request request, const TestNetwork& network, Handler handler);

 private:
  struct Watch;
  void shutdown() override;
  static int on_socket(CURL* easy, curl_socket_t socket, int what, void* engine, void* socket_data);
  static int on_timer(CURLM* multi, long timeout_ms, void* engine);
  void arm(curl_socket_t socket, Watch& watch, int directions);
  void on_ready(curl_socket_t socket, std::uint64_t generation, int direction, bool failed);
  void on_timeout(std::uint64_t generation);
  void abandon(const std::shared_ptr<Transfer>& transfer);
  // Takes every finished transfer out of the multi handle. Under the lock.
  std::vector<std::shared_ptr<Transfer>> collect_finished();
  static void deliver(std::vector<std::shared_ptr<Transfer>> finished);

  std::mutex mutex_;
  CURLM* multi_ = nullptr;
  std::optional<asio::any_io_executor> executor_;
  std::optional<asio::steady_timer> timer_;
  std::uint64_t timer_generation_ = 0;
  std::uint64_t watch_generation_ = 0;
  std::unordered_map<curl_socket_t, std::unique_ptr<Watch>> watches_;
  std::unordered_map<CURL*, std::shared_ptr<Transfer>> transfers_;
};

}  // namespace api::http
