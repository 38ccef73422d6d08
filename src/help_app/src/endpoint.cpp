#include "help_app/endpoint.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "library/library.hpp"
#include "token_store/token_store.hpp"

namespace help_app {
namespace {

boost::asio::awaitable<std::optional<std::string>> stored_token(std::shared_ptr<token_store::TokenStore> store) {
  auto token = token_store::token(*store);
  if (!token) co_return std::nullopt;
  co_return std::move(*token);
}

}  // namespace

boost::asio::awaitable<std::optional<Endpoint>> endpoint(const library::Zovuzo& studio,
                                                         boost::asio::any_io_executor blocking) {
  auto token = co_await boost::asio::co_spawn(blocking, stored_token(studio.token_store), boost::asio::use_awaitable);
  if (!token) co_return std::nullopt;
  co_return Endpoint{studio.api, std::move(*token)};
}

}  // namespace help_app
