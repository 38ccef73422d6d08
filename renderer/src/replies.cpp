#include "replies.hpp"

#include <cstdio>
#include <mutex>

#include "json/write.hpp"

namespace scenewright {
namespace {

std::mutex& stdout_lock() {
  static auto* lock = new std::mutex();
  return *lock;
}

void reply_with(std::string key, json::Value value) {
  json::Object object;
  object.set(std::move(key), std::move(value));
  write_reply(json::Value(std::move(object)));
}

}  // namespace

void write_reply(const json::Value& reply) {
  std::string line = json::to_text(reply);
  line += '\n';
  std::lock_guard lock(stdout_lock());
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void reply_error(std::string_view text) { reply_with("error", json::Value(text)); }
void reply_ready() { reply_with("ready", true); }
void reply_closed_by_user() { reply_with("event", "closed_by_user"); }

}  // namespace scenewright
