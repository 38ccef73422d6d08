#include "support_chat/page_commands.hpp"

#include "library/page_commands.hpp"
#include "shell/app.hpp"
#include "support_chat/chat.hpp"
#include "support_chat/picture.hpp"

namespace support_chat {

using namespace support;  // the chat's records, checks and failures, which its commands build on
namespace {

using namespace router;
using namespace router::kinds;

using StudioPtr = std::shared_ptr<library::Zovuzo>;

json::Value chat_json(const History& history) { return to_json(history); }
json::Value chat_json(const Message& message) { return to_json(message); }
json::Value chat_json(std::uint64_t unread) { return json::Value(unread); }

template <typename T>
Result chat_answer(std::expected<T, api::ApiError> outcome) {
  if (!outcome) return std::unexpected(Failure(std::move(outcome.error())));
  if constexpr (std::is_void_v<T>) return null_answer();
  else return Output{chat_json(*outcome)};
}

// Runs the chat command `Body(chat, arguments…)` on the studio, its token
// store read on the blocking pool, and answers its outcome. The chat is named
// before the await: g++ 12 may destroy a temporary inside a co_await
// expression twice.
template <auto Body, typename... Args>
Task chat_task(shell::App& a, StudioPtr s, Args... args) {
  Chat chat{std::move(s), a.runtime().blocking_executor()};
  co_return chat_answer(co_await Body(std::move(chat), std::move(args)...));
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(task_command(
      "support_history", Windows::App,
      [](shell::App& a, StudioPtr s) { return chat_task<&support_chat::support_history>(a, s); }, app,
      ::library::studio_param));
  t.push_back(task_command(
      "support_image", Windows::App,
      [](std::string url, StudioPtr s) -> Task {
        api::Api client = s->api;
        auto picture = co_await support_chat::support_image(std::move(client), std::move(url));
        if (!picture) co_return std::unexpected(Failure(std::move(picture.error())));
        co_return Output{std::move(*picture)};
      },
      arg<Text>("url"), ::library::studio_param));
  t.push_back(task_command(
      "support_read", Windows::App,
      [](shell::App& a, StudioPtr s) { return chat_task<&support_chat::support_read>(a, s); }, app,
      ::library::studio_param));
  t.push_back(task_command(
      "support_send", Windows::App,
      [](std::string content, shell::App& a, StudioPtr s) {
        return chat_task<&support_chat::support_send>(a, s, std::move(content));
      },
      arg<Text>("content"), app, ::library::studio_param));
  t.push_back(task_command(
      "support_send_photo", Windows::App,
      [](shell::App& a, StudioPtr s, RawRequest request) {
        std::optional<std::vector<std::uint8_t>> photo;  // none for a JSON body
        if (auto* bytes = std::get_if<shell::RawBody>(&request.body)) photo = std::move(bytes->bytes);
        return chat_task<&support_chat::support_send_photo>(a, s, std::move(photo));
      },
      app, ::library::studio_param, raw));
  t.push_back(task_command(
      "support_unread", Windows::App,
      [](shell::App& a, StudioPtr s) { return chat_task<&support_chat::support_unread>(a, s); }, app,
      ::library::studio_param));
  return t;
}

}  // namespace support_chat
