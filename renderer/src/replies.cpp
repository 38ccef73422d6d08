/*
 * Builds the reply objects and writes them out as lines; the reply functions all go through
 * write_reply, which holds the lock.
 */
#include "renderer/replies.hpp"

#include <cstdio>
#include <mutex>

#include "json/write.hpp"

namespace renderer {
namespace {

// Never deleted, so a thread still replying while the process exits does not meet a destroyed
// mutex.
std::mutex& stdout_lock() {
  static auto* lock = new std::mutex();
  return *lock;
}

json::Value reply_with(std::string key, json::Value value) {
  json::Object object;
  object.set(std::move(key), std::move(value));
  return json::Value(std::move(object));
}

}  // namespace

json::Value error_reply(std::string_view text) { return reply_with("error", json::Value(text)); }
json::Value ready_reply() { return reply_with("ready", true); }
json::Value closed_by_user_reply() { return reply_with("event", "closed_by_user"); }

void write_reply(const json::Value& reply) {
  std::string line = json::to_text(reply);
  // Joined to the text beforehand, so one write under the lock carries the whole line.
  line += '\n';
  std::lock_guard lock(stdout_lock());
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void reply_error(std::string_view text) { write_reply(error_reply(text)); }
void reply_ready() { write_reply(ready_reply()); }

}  // namespace renderer
