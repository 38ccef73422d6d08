/*
 * Sends requests through the CurlEngine service of the caller's asio context, which use_service
 * makes on first need and later calls share.
 */
#include "api/http.hpp"

#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/panic.hpp"
#include "curl_engine.hpp"

namespace api::http {

Client::Client(TestNetwork test_network)
    : test_network_(std::make_shared<const TestNetwork>(std::move(test_network))) {
  const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
  // A throwaway handle shows at construction that curl can start and has TLS; otherwise the
  // program panics here and not at the first request.
  CURL* probe = curl_easy_init();
  const bool usable = probe && version && (version->features & CURL_VERSION_SSL);
  if (probe) curl_easy_cleanup(probe);
  if (!usable) base::panic("http client");
}

std::chrono::milliseconds Client::default_time_limit() const {
  return test_network_->time_limit.value_or(kTimeLimit);
}

// Resumes with a Reply, never an error code: the completion signature is void(Reply), so failures
// must be read from the reply itself.
asio::awaitable<Reply> Client::send(Request request) const {
  const auto executor = co_await asio::this_coro::executor;
  auto& engine = asio::use_service<CurlEngine>(asio::query(executor, asio::execution::context));
  // A named initiation: g++ 12 mishandles lambda temporaries inside co_await.
  const auto initiate = [&engine, &executor, this](auto handler, Request request) {
    engine.start(executor, std::move(request), *test_network_, std::move(handler));
  };
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(Reply)>(initiate, asio::use_awaitable,
                                                                                     std::move(request));
}

}  // namespace api::http
