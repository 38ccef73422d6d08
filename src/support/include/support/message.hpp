#pragma once
// The chat as the front end sees it, read from what the web service sends:
// messages the page cannot show are left out, never an error.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_error.hpp"
#include "json/value.hpp"

namespace support {

struct Message {
  std::string id;     // never empty
  bool mine = false;  // the streamer wrote it
  std::string text;   // empty for a shown picture; "Photo" for a picture whose link was refused
  std::string at;     // the service's creation time as it came; empty without one
  std::optional<std::string> image;  // a picture link that passed `image_link_ok`

  bool operator==(const Message&) const = default;
};

struct History {
  std::vector<Message> messages;
  std::uint64_t unread = 0;
};

// One message of the service; none when it is archived, has no identifier
// or is of a kind other than "text" and "image".
std::optional<Message> message(const json::Value& value);

// The service's history reply; none without a "messages" array.
std::optional<History> history(const json::Value& value);

// The message of a send reply ("message"); "bad_response" when it is missing
// or cannot be read.
std::expected<Message, api::ApiError> sent(const json::Value& value);

// The reply's "unread" when it is a non-negative integer, else 0.
std::uint64_t unread(const json::Value& value);

// {"id", "mine", "text", "at", "image"} and {"messages", "unread"}, in that order.
json::Value to_json(const Message& message);
json::Value to_json(const History& history);

// The record that goes with every message sent: "platform", "appVersion"
// (the version the web client names in its user agent), "os".
json::Value client();

}  // namespace support
