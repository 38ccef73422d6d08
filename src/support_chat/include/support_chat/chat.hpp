#pragma once
// The support chat's commands. The conversation lives on the maker's web
// service; nothing here keeps state between calls. Every request except the
// picture download goes through `call`, and every failure is an `ApiError`.
// Texts and photos are checked before the device token is read.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "json/value.hpp"
#include "support/message.hpp"

namespace library {
class Zovuzo;
}

namespace support_chat {

template <typename T>
using Outcome = boost::asio::awaitable<std::expected<T, api::ApiError>>;

// The studio state, and the pool its token store's blocking calls run on.
struct Chat {
  std::shared_ptr<library::Zovuzo> studio;
  boost::asio::any_io_executor blocking;
};

// The prefix of every chat request below the service's base address.
inline constexpr std::string_view kSupportPath = "/app/studio/v1/support";

// The stored device token: a store failure passes on, none stored is
// "signed_out".
Outcome<std::string> device_token(const Chat& chat);

// One request with `token` to the prefix followed by `path` ("/..." or
// "?..."); a reply without JSON is "bad_response".
Outcome<json::Value> call_with(const Chat& chat, std::string token, std::string method, std::string path,
                               std::optional<json::Value> body);

// One request to the prefix followed by `path` ("/..." or "?..."), with the
// device token: a store failure passes on, no token is "signed_out", and
// nothing is sent in either case; a reply without JSON is "bad_response".
Outcome<json::Value> call(Chat chat, std::string method, std::string path, std::optional<json::Value> body);

// The last 50 messages and the unread count.
Outcome<support::History> support_history(Chat chat);
// Sends a text (`check_text` first) and gives the message as sent.
Outcome<support::Message> support_send(Chat chat, std::string content);
// Sends a photo's bytes (`check_photo` first) in Base64; none (a JSON body
// instead of bytes) is "bad_file".
Outcome<support::Message> support_send_photo(Chat chat, std::optional<std::vector<std::uint8_t>> photo);
// Marks the conversation read; whatever JSON the service answers is ignored.
Outcome<void> support_read(Chat chat);
// The unread count.
Outcome<std::uint64_t> support_unread(Chat chat);

}  // namespace support_chat