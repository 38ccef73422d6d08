#pragma once
// The registry's commands and the firing of an item by id or alias. A refusal
// is a plain message; events go to every window and back-end listener.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "triggers/triggers.hpp"

namespace shell {
class App;
}

namespace triggers {

// Every item as the front end reads it.
json::Value trigger_list(const Triggers& registry);

// Publishes the owner's list and, when that changed the registry, emits
// "trigger://changed" (after the registry's lock is released).
std::optional<std::string> trigger_publish(shell::App& app, Triggers& registry, const std::string& owner,
                                           std::vector<Trigger> items);

// Runs the item named by `key` on a copy (so its action may publish), then
// emits "trigger://fired" with the key as given; the outcome. False at once,
// with nothing emitted, when no registry is registered.
bool fire_from(shell::App& app, std::string_view key);

}  // namespace triggers
