/*
 * Joins board, stage and service steps into single commands, passing failures back as error
 * values. The coroutines hold references, so `state` and `api` must outlive them.
 */
#include "powers/commands.hpp"

#include "powers/powers.hpp"

namespace powers {

boost::asio::awaitable<std::expected<std::vector<model::Power>, std::string>> save_synced(board::State& state,
                                                                                          json::Array values) {
  auto saved = set(state, values);
  if (!saved) co_return std::unexpected(std::move(saved.error()));
  // This shared pointer keeps the links alive across the suspension, even if others are connected
  // meanwhile.
  auto links = state.links();
  co_await links->refresh();
  // Reloaded because the refresh may have replaced the stored list.
  auto active = power_list(state);
  if (active != *saved) told_list(*links);
  co_return active;
}

boost::asio::awaitable<std::expected<api::PowerChoices, api::ApiError>> power_styles(const api::Api& api) {
  auto catalogue = co_await api.power_styles();
  if (!catalogue) co_return std::unexpected(std::move(catalogue.error()));
  co_return api::power_choices(std::move(*catalogue));
}

std::expected<void, std::string> power_focus_set(player::setup::CameraCtl& ctl, bool on) {
  if (!ctl.set_power_focus(on)) return std::unexpected("save_failed");
  return {};
}

}  // namespace powers
