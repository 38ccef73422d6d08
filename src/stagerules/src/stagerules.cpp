/*
 * Turns JSON into rules and events and back, and holds the process-wide hands switch and hook.
 * Entries of a rule list that cannot be read are skipped, while a bad event returns the reader's
 * message. The switch and the installed flag are atomics, so they are read without the mutex that
 * guards the hook itself.
 */
#include "stagerules/stagerules.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "json/read.hpp"
#include "json/write_record.hpp"

namespace stagerules {
namespace {

std::atomic<bool> g_hands{false};
std::atomic<bool> g_hook_installed{false};
std::mutex g_hook_mutex;
std::function<void()> g_hook;  // guarded by g_hook_mutex

constexpr std::size_t kMaxRules = 64;

}  // namespace

std::vector<Rule> read_rules(const json::Value& list) {
  std::vector<Rule> rules;
  const json::Array* entries = list.if_array();
  if (!entries) return rules;
  for (const json::Value& entry : *entries) {
    if (rules.size() == kMaxRules) break;
    if (auto rule = json::read<Rule>(entry)) rules.push_back(std::move(*rule));
  }
  return rules;
}

json::Value event_json(const Event& event) { return json::to_value(event); }

std::expected<Event, std::string> read_event(const json::Value& value) {
  auto event = json::read<Event>(value);
  if (!event) return std::unexpected(std::move(event.error().message));
  return std::move(*event);
}

bool hands_wanted(std::span<const Rule> rules) {
  return std::ranges::any_of(rules, [](const Rule& rule) { return rule.on && rule.when.kind == "hands"; });
}

void set_hands(bool on) { g_hands.store(on); }
bool hands() { return g_hands.load(); }

void set_hands_hook(std::function<void()> hook) {
  std::lock_guard lock(g_hook_mutex);
  // The first non-empty hook stays; an empty one leaves the slot open for a later call.
  if (g_hook) return;
  g_hook = std::move(hook);
  g_hook_installed.store(static_cast<bool>(g_hook));
}

bool hands_hook_installed() { return g_hook_installed.load(); }

}  // namespace stagerules
