#pragma once
// What a command handler gives back. A result becomes the page's answer: a JSON
// value (null for "nothing"), raw bytes, or a stream of messages. A failure reaches the page as the
// `ApiError` object or as a JSON string holding the text.
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "api/api_error.hpp"
#include "json/value.hpp"
#include "shell/message_stream.hpp"

namespace router {

using Bytes = std::vector<std::uint8_t>;
// An answer the page reads as it is made (`zarnell.stream`), from a task
// command only: once the call is answered, `feed` sends the messages, within
// the command's own task, and ends when the page stops reading (a send fails,
// `open` gives false) or the runtime stops.
struct Stream {
  std::function<boost::asio::awaitable<void>(shell::MessageStream&)> feed;
};
using Output = std::variant<json::Value, Bytes, Stream>;
using Failure = std::variant<api::ApiError, std::string>;
using Result = std::expected<Output, Failure>;

// What an asynchronous handler is: a task on the asynchronous runtime.
using Task = boost::asio::awaitable<Result>;

// The answer of a handler that has nothing to give: JSON null.
inline Result null_answer() { return Output{json::Value{}}; }

// The common outcomes of the modules' handlers as answers: null, a text or a
// JSON value, or the failure they hold (an `ApiError` or a plain text).
template <typename E>
Result to_result(std::expected<void, E> done) {
  if (!done) return std::unexpected(Failure(std::move(done.error())));
  return null_answer();
}
Result to_result(std::expected<std::string, api::ApiError> id);
Result to_result(std::expected<json::Value, api::ApiError> value);
Result to_result(json::Value value);

// The failure of a command whose subsystem is not part of this build yet.
api::ApiError not_built(std::string_view command);

}  // namespace router
