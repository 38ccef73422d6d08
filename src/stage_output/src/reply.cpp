/*
 * Turns one line of renderer output into a Reply, testing ready, then error, then the closing
 * event, and stopping at the first that fits.
 */
#include "reply.hpp"

#include "base/text.hpp"
#include "json/parse.hpp"

namespace stage_output {

std::optional<Reply> read_reply(std::string_view line) {
  auto parsed = json::parse(line);
  if (!parsed) return std::nullopt;
  Reply reply;
  const json::Object* object = parsed->if_object();
  // Valid JSON of another type, such as [1], gives a Reply with nothing set.
  if (object == nullptr) return reply;
  if (const json::Value* ready = object->find("ready"); ready && ready->if_bool() && *ready->if_bool()) {
    reply.ready = true;
  } else if (const json::Value* error = object->find("error"); error && error->if_string()) {
    reply.error = base::printable_prefix(*error->if_string(), 160);
  } else if (const json::Value* event = object->find("event");
             event && event->if_string() && *event->if_string() == "closed_by_user") {
    reply.closed_by_user = true;
  }
  return reply;
}

}  // namespace stage_output
