#include "player_engine/state.hpp"

#include "json/value.hpp"
#include "json/write.hpp"

namespace player_engine {

json::Value PlayerState::to_value() const {
  const auto text = [](const std::optional<std::string>& t) { return t ? json::Value(*t) : json::Value(nullptr); };
  json::Object object;
  object.set("playing", playing);
  object.set("path", text(path));
  object.set("error", text(error));
  object.set("plays", plays);
  return json::Value(std::move(object));
}

std::string PlayerState::to_json() const { return json::to_text(to_value()); }

}  // namespace player_engine
