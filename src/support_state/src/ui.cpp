#include "support_state/ui.hpp"

#include <algorithm>
#include <array>
#include <mutex>

namespace support_state {
namespace {

constexpr std::array<std::string_view, 9> kPages = {"create", "library", "remote",  "setup",  "events",
                                                    "soundfx", "sound",  "account", "monitor"};

struct Guarded {
  std::mutex mutex;
  Ui ui;
};

Guarded& UI() {
  static auto* state = new Guarded();  // read by tasks that may outlive static destruction
  return *state;
}

}  // namespace

Ui reduce_ui(std::string_view page, std::string_view activity, bool chat_open) {
  Ui ui;
  if (std::ranges::find(kPages, page) != kPages.end()) ui.page = page;
  if (activity == "creating" || activity == "live") ui.activity = activity;
  ui.chat_open = chat_open;
  return ui;
}

bool store_ui(Ui ui) {
  std::lock_guard lock(UI().mutex);
  const bool was_open = UI().ui.chat_open;
  UI().ui = std::move(ui);
  return was_open;
}

Ui ui_now() {
  std::lock_guard lock(UI().mutex);
  return UI().ui;
}

}  // namespace support_state
