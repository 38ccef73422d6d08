#pragma once
// The device token as the account's tasks reach it. The store's calls may
// block on D-Bus or on an unlock prompt, so each runs on the blocking pool and
// the task resumes on its own executor afterwards.
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "account/status.hpp"
#include "api/api.hpp"
#include "token_store/token_store.hpp"

namespace account {

template <typename T>
using Outcome = boost::asio::awaitable<std::expected<T, api::ApiError>>;

class Tokens {
 public:
  Tokens(std::shared_ptr<token_store::TokenStore> store, boost::asio::any_io_executor blocking)
      : store_(std::move(store)), blocking_(std::move(blocking)) {}

  Outcome<std::optional<std::string>> get() const {
    return on_blocking_pool([store = store_] { return store->get(); });
  }
  Outcome<void> set(std::string token) const {
    return on_blocking_pool([store = store_, token = std::move(token)] { return store->set(token); });
  }
  Outcome<void> clear() const {
    return on_blocking_pool([store = store_] { return store->clear(); });
  }

 private:
  template <typename Fn>
  static boost::asio::awaitable<std::invoke_result_t<Fn&>> call(Fn fn) {
    co_return fn();
  }
  // Not a coroutine itself: g++ 12 destroys a closure handed to a coroutine
  // inside a co_await expression twice.
  template <typename Fn>
  boost::asio::awaitable<std::invoke_result_t<Fn&>> on_blocking_pool(Fn fn) const {
    return boost::asio::co_spawn(blocking_, call(std::move(fn)), boost::asio::use_awaitable);
  }

  std::shared_ptr<token_store::TokenStore> store_;
  boost::asio::any_io_executor blocking_;
};

// The stored token; none stored is "signed_out".
Outcome<std::string> token(Tokens tokens);

// The stored token, or a new one registered when none is stored.
Outcome<std::string> install_token(const api::Api& api, Tokens tokens);

// Registers this device anew and stores its new token in place of any other
// (the Part's `register`, a keyword in C++). Nothing is stored on failure.
Outcome<std::string> register_device(const api::Api& api, Tokens tokens);

// The account state now: signed out without a token (nothing is sent) or
// without an account in the reply; a token the service refuses is cleared.
Outcome<AccountStatus> status(const api::Api& api, Tokens tokens);

}  // namespace account
