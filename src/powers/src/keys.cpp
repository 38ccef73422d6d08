#include "powers/keys.hpp"

#include <string>

#include "base/thread.hpp"

namespace powers::keys {

std::vector<shell::Shortcut> shortcuts() {
  std::vector<shell::Shortcut> keys;
  for (int slot = 0; slot < kSlots; ++slot) keys.push_back({shell::kControl | shell::kShift, std::to_string(slot + 1)});
  return keys;
}

std::optional<int> slot_of(const shell::Shortcut& pressed) {
  if (pressed.modifiers != (shell::kControl | shell::kShift) || pressed.key.size() != 1) return std::nullopt;
  const char digit = pressed.key[0];
  if (digit < '1' || digit > '0' + kSlots) return std::nullopt;
  return digit - '1';
}

void press(shell::App&, int) {}

Presser::~Presser() {
  std::vector<Press> presses;
  {
    std::lock_guard lock(mutex_);  // a finishing press thread takes it too
    presses.swap(presses_);
  }
  for (Press& press : presses) press.thread.join();
}

void Presser::join_finished() {
  std::erase_if(presses_, [](Press& press) {
    if (!*press.done) return false;
    press.thread.join();
    return true;
  });
}

void Presser::on_key(const shell::Shortcut& pressed) {
  const auto slot = slot_of(pressed);
  if (!slot) return;
  std::lock_guard lock(mutex_);
  join_finished();
  auto done = std::make_shared<bool>(false);
  std::thread thread = base::spawn_thread_or_panic("power-key", [this, slot = *slot, done] {
    fire_(slot);
    std::lock_guard finished(mutex_);
    *done = true;
  });
  presses_.push_back({std::move(thread), std::move(done)});
}

}  // namespace powers::keys
