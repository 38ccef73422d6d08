// The practice show's events as the page receives them.
#include <type_traits>

#include "base/fnv.hpp"
#include "json/value.hpp"
#include "json/write.hpp"
#include "shell/app.hpp"
#include "show/demo/practice.hpp"

namespace show::demo {
namespace {

// A viewer's id: the FNV-1a hash of the name, never 0 or 1.
std::string user_id(std::string_view name) {
  // Hashes 0 and 1 both become 2, so no viewer shares the "1" that gift frames carry as
  // `anchorUserId`. As text the id keeps all 64 bits, which a JavaScript number could not hold
  // exactly.
  const std::uint64_t hash = base::fnv1a64(name);
  return std::to_string(hash < 2 ? 2 : hash);
}

json::Object user(std::string_view name) {
  json::Object object;
  object.append("id", user_id(name));
  object.append("uniqueId", std::string(name));
  object.append("nickname", nickname(name));
  return object;
}

// A face changes only the nickname and adds a picture. The id and `uniqueId` stay those of the
// sender, so the same viewer's gifts, chats and likes still match. A face without a name shows its
// handle.
json::Object gift_sender(const Gift& gift) {
  if (!gift.face) return user(gift.sender);
  json::Object object;
  object.append("id", user_id(gift.sender));
  object.append("uniqueId", gift.sender);
  object.append("nickname", gift.face->name.empty() ? gift.face->handle : gift.face->name);
  object.append("profilePictureUrl", gift.face->avatar);
  return object;
}

struct Framed {
  std::string type;
  json::Object data;
};

// Everything but a gift needs a `viewer` member. Whatever is not caught as a gift, member, like or
// chat leaves as "social", and there anything but a follow is called "share"; a new item type
// therefore needs its own branch.
Framed framed(const Item& item) {
  return std::visit(
      [](const auto& event) -> Framed {
        using Event = std::decay_t<decltype(event)>;
        json::Object data;
        if constexpr (std::is_same_v<Event, Gift>) {
          data.append("user", gift_sender(event));
          data.append("anchorUserId", "1");
          data.append("giftId", event.gift_id);
          data.append("giftName", event.gift);
          data.append("giftType", 1);
          data.append("diamondCount", event.coins);
          // The whole count goes out in one frame already marked as ended, with no running updates
          // before it.
          data.append("repeatCount", event.count);
          data.append("repeatEnd", true);
          return {"gift", std::move(data)};
        } else {
          data.append("user", user(event.viewer));
          if constexpr (std::is_same_v<Event, Member>) return {"member", std::move(data)};
          if constexpr (std::is_same_v<Event, Like>) {
            data.append("likeCount", event.count);
            return {"like", std::move(data)};
          }
          if constexpr (std::is_same_v<Event, Chat>) {
            data.append("comment", event.comment);
            return {"chat", std::move(data)};
          }
          data.append("action", std::is_same_v<Event, Follow> ? "follow" : "share");
          return {"social", std::move(data)};
        }
      },
      item);
}

}  // namespace

std::string frame(const Item& item) {
  Framed event = framed(item);
  // The type is sent twice, inside the data and around it:
  // {"event":"member","data":{"user":{...},"type":"member"}}. It has to be added before the data
  // is moved into the wrapper.
  event.data.append("type", event.type);
  json::Object wrapped;
  wrapped.append("event", event.type);
  wrapped.append("data", std::move(event.data));
  return json::to_text(json::Value(std::move(wrapped)));
}

void deliver(shell::App& app, const Item& item) {
  // The page receives the frame's text as a JSON string.
  app.emit_to("main", "practice://frame", json::to_text(json::Value(frame(item))));
}

}  // namespace show::demo
