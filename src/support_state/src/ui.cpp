#include "support_state/ui.hpp"

#include <algorithm>
#include <array>

namespace support_state {
namespace {

constexpr std::array<std::string_view, 9> kPages = {"create", "library", "remote",  "setup",  "events",
                                                    "soundfx", "sound",  "account", "monitor"};

}  // namespace

Ui reduce_ui(std::string_view page, std::string_view activity, bool chat_open) {
  Ui ui;
  if (std::ranges::find(kPages, page) != kPages.end()) ui.page = page;
  if (activity == "creating" || activity == "live") ui.activity = activity;
  ui.chat_open = chat_open;
  return ui;
}

bool UiState::store(Ui ui) {
  std::lock_guard lock(mutex_);
  const bool was_open = ui_.chat_open;
  ui_ = std::move(ui);
  return was_open;
}

Ui UiState::now() const {
  std::lock_guard lock(mutex_);
  return ui_;
}

}  // namespace support_state
