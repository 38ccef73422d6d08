/*
 * Ties Control+Shift+digit to the power at that place in the list. shortcuts and slot_of are the
 * two directions of one mapping, counted from 0 in code and from 1 on the key. A pressed shortcut
 * goes from handler into a Queue as a job that calls fire with the slot; press does the firing and
 * logs a refusal.
 */
#include "powers/keys.hpp"

#include <exception>
#include <string>

#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "base/log.hpp"
#include "powers/board.hpp"
#include "powers/powers.hpp"
#include "shell/app.hpp"

namespace powers::keys {
namespace {

void report(int slot, std::string_view why) { base::log_error(fmt::format("power key {}: {}", slot + 1, why)); }

}  // namespace

std::vector<shell::Shortcut> shortcuts() {
  std::vector<shell::Shortcut> keys;
  for (int slot = 0; slot < kSlots; ++slot) keys.push_back({shell::kControl | shell::kShift, std::to_string(slot + 1)});
  return keys;
}

std::optional<int> slot_of(const shell::Shortcut& pressed) {
  if (pressed.modifiers != (shell::kControl | shell::kShift) || pressed.key.size() != 1) return std::nullopt;
  const char digit = pressed.key[0];
  // The key "3" gives slot 2. One character is compared, so the mapping holds for at most nine
  // slots.
  if (digit < '1' || digit > '0' + kSlots) return std::nullopt;
  return digit - '1';
}

void press(board::State& state, int slot) {
  const auto id = id_at(state, static_cast<std::size_t>(slot));
  // A key beyond the end of the list does nothing and logs nothing.
  if (!id) return;
  if (const auto refused = fire_from(state, *id, Source::HotKey)) report(slot, *refused);
}

void press(shell::App& app, int slot) { press(app.state<board::State>(), slot); }

Queue queue_on(boost::asio::any_io_executor executor) {
  return [executor = std::move(executor)](std::function<void()> job) -> std::expected<void, std::string> {
    try {
      // post does not run the job inside this call, so the handler returns before the power fires.
      boost::asio::post(executor, std::move(job));
      return {};
    } catch (const std::exception& error) {
      return std::unexpected(error.what());
    }
  };
}

shell::GlobalShortcuts::Handler handler(Queue queue, std::function<void(int slot)> fire) {
  return [queue = std::move(queue), fire = std::move(fire)](const shell::Shortcut& pressed) {
    const auto slot = slot_of(pressed);
    if (!slot) return;
    // The job holds its own copy of fire and does not depend on the handler still existing.
    if (auto queued = queue([fire, slot = *slot] { fire(slot); }); !queued) report(*slot, queued.error());
  };
}

}  // namespace powers::keys
