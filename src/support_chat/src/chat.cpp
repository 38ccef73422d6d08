#include "support_chat/chat.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/base64.hpp"
#include "library/library.hpp"
#include "support/checks.hpp"
#include "support/errors.hpp"
#include "token_store/token_store.hpp"

namespace support_chat {

using namespace support;  // the chat's records, checks and failures, which its commands build on
namespace {

boost::asio::awaitable<std::expected<std::string, api::ApiError>> stored_token(
    std::shared_ptr<token_store::TokenStore> store) {
  co_return token_store::token(*store);
}

json::Object with_client(std::string_view key, std::string value) {
  json::Object body;
  body.set(key, std::move(value));
  body.set("client", client());
  return body;
}

Outcome<Message> send(Chat chat, std::string path, json::Object body) {
  auto reply = co_await call(std::move(chat), "POST", std::move(path), json::Value(std::move(body)));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return sent(*reply);
}

}  // namespace

Outcome<std::string> device_token(const Chat& chat) {
  return boost::asio::co_spawn(chat.blocking, stored_token(chat.studio->token_store), boost::asio::use_awaitable);
}

Outcome<json::Value> call_with(const Chat& chat, std::string token, std::string method, std::string path,
                               std::optional<json::Value> body) {
  auto reply = co_await chat.studio->api.call(std::move(method), std::string(kSupportPath) + path, std::move(token),
                                              std::move(body));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  if (!*reply) co_return std::unexpected(bad_response());
  co_return std::move(**reply);
}

Outcome<json::Value> call(Chat chat, std::string method, std::string path, std::optional<json::Value> body) {
  auto token = co_await device_token(chat);
  if (!token) co_return std::unexpected(std::move(token.error()));
  co_return co_await call_with(chat, std::move(*token), std::move(method), std::move(path), std::move(body));
}

Outcome<History> support_history(Chat chat) {
  auto reply = co_await call(std::move(chat), "GET", "?limit=50", std::nullopt);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  auto read = history(*reply);
  if (!read) co_return std::unexpected(bad_response());
  co_return std::move(*read);
}

Outcome<Message> support_send(Chat chat, std::string content) {
  auto text = check_text(content);
  if (!text) co_return std::unexpected(std::move(text.error()));
  co_return co_await send(std::move(chat), "/messages", with_client("content", std::move(*text)));
}

Outcome<Message> support_send_photo(Chat chat, std::optional<std::vector<std::uint8_t>> photo) {
  if (!photo) co_return std::unexpected(bad_file());
  if (auto checked = check_photo(*photo); !checked) co_return std::unexpected(std::move(checked.error()));
  std::string encoded = base::base64_encode(*photo);
  photo.reset();
  co_return co_await send(std::move(chat), "/image", with_client("image", std::move(encoded)));
}

Outcome<void> support_read(Chat chat) {
  auto reply = co_await call(std::move(chat), "POST", "/read", std::nullopt);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return std::expected<void, api::ApiError>{};
}

Outcome<std::uint64_t> support_unread(Chat chat) {
  auto reply = co_await call(std::move(chat), "GET", "/unread", std::nullopt);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return unread(*reply);
}

}  // namespace support_chat