#include "support/message.hpp"

#include "api/http.hpp"
#include "crashlog/crashlog.hpp"
#include "json/write.hpp"
#include "support/checks.hpp"
#include "support/errors.hpp"

namespace support {
namespace {

const json::Value* member(const json::Value& value, std::string_view key) {
  const json::Object* object = value.if_object();
  return object ? object->find(key) : nullptr;
}

// The member as text; none when it is missing or not text.
std::optional<std::string> text_of(const json::Value& value, std::string_view key) {
  const json::Value* found = member(value, key);
  if (!found || !found->if_string()) return std::nullopt;
  return std::string(found->if_string()->view());
}

std::optional<std::string> identifier(const json::Value& value) {
  if (const json::Value* id = member(value, "id")) {
    if (const auto* u = id->if_unsigned()) return std::to_string(*u);
    if (const auto* i = id->if_signed()) return std::to_string(*i);
    if (const auto* d = id->if_float()) return json::format_double(*d);  // none for a value JSON cannot hold
    if (id->if_string() && !id->if_string()->view().empty()) return std::string(id->if_string()->view());
  }
  auto local = text_of(value, "localId");
  if (local && local->empty()) return std::nullopt;
  return local;
}

}  // namespace

std::optional<Message> message(const json::Value& value) {
  if (const json::Value* archived = member(value, "archived"); archived && archived->if_bool() && *archived->if_bool())
    return std::nullopt;
  Message read;
  auto id = identifier(value);
  if (!id) return std::nullopt;
  read.id = std::move(*id);
  const std::string type = text_of(value, "type").value_or("text");
  if (type == "text") {
    read.text = text_of(value, "content").value_or("");
  } else if (type == "image") {
    std::string link = text_of(value, "imageUrl").value_or("");
    if (image_link_ok(link)) read.image = std::move(link);
    else read.text = "Photo";
  } else {
    return std::nullopt;
  }
  read.mine = text_of(value, "senderRole") == "client";
  read.at = text_of(value, "dateCreated").value_or("");
  return read;
}

std::optional<History> history(const json::Value& value) {
  const json::Value* messages = member(value, "messages");
  if (!messages || !messages->if_array()) return std::nullopt;
  History read;
  for (const json::Value& item : *messages->if_array())
    if (auto one = message(item)) read.messages.push_back(std::move(*one));
  read.unread = unread(value);
  return read;
}

std::expected<Message, api::ApiError> sent(const json::Value& value) {
  const json::Value* found = member(value, "message");
  if (!found) return std::unexpected(bad_response());
  auto read = message(*found);
  if (!read) return std::unexpected(bad_response());
  return std::move(*read);
}

std::uint64_t unread(const json::Value& value) {
  const json::Value* found = member(value, "unread");
  if (!found) return 0;
  if (const auto* u = found->if_unsigned()) return *u;
  return 0;
}

json::Value to_json(const Message& message) {
  json::Object out;
  out.set("id", message.id);
  out.set("mine", message.mine);
  out.set("text", message.text);
  out.set("at", message.at);
  out.set("image", message.image ? json::Value(*message.image) : json::Value());
  return out;
}

json::Value to_json(const History& history) {
  json::Array messages;
  for (const Message& message : history.messages) messages.push_back(to_json(message));
  json::Object out;
  out.set("messages", std::move(messages));
  out.set("unread", history.unread);
  return out;
}

json::Value client() {
  const std::string_view agent = api::http::kUserAgent;
  json::Object out;
  out.set("platform", std::string("studio-") + std::string(crashlog::kOs));
  out.set("appVersion", agent.substr(agent.find('/') + 1));
  out.set("os", crashlog::kOs);
  return out;
}

}  // namespace support
