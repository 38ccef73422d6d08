/*
 * Reads the power list, saves a new one and takes in sample rows. Plain reads go through
 * state.reloaded; set cleans its rows, stores them through Links and only then sends the list
 * event. power_samples keeps the samples on the board, offers them to the stored list and sends
 * that event at most once.
 */
#include "base/log.hpp"
#include "powers/powers.hpp"

namespace powers {

std::vector<model::Power> power_list(board::State& state) {
  return state.reloaded([](board::Board& board) { return board.powers; });
}

std::optional<std::string> id_at(board::State& state, std::size_t position) {
  return state.reloaded([position](board::Board& board) -> std::optional<std::string> {
    if (position >= board.powers.size()) return std::nullopt;
    return board.powers[position].id;
  });
}

void told_list(Links& links) { links.emit("power://list", "null"); }

std::expected<std::vector<model::Power>, std::string> set(board::State& state, std::span<const json::Value> values) {
  auto cleaned = model::clean(values);
  auto links = state.links();
  // Without a successful save no event goes out, and the caller gets a fixed code instead of the
  // store's own message.
  if (!links->store_powers(model::to_array(cleaned))) return std::unexpected("save_failed");
  told_list(*links);
  return cleaned;
}

std::vector<model::Power> power_samples(board::State& state, std::span<const json::Value> rows) {
  auto [samples, changed] = state.with([&](board::Board& board) {
    board.samples = model::clean(rows);
    // A custom list is left alone; only the samples beside it are replaced.
    if (board.custom) return std::pair{board.samples, false};
    auto active = board.samples.empty() ? model::defaults() : board.samples;
    const bool differs = active != board.powers;
    board.powers = std::move(active);
    return std::pair{board.samples, differs};
  });

  auto links = state.links();
  if (links->has_stage())
    if (const auto stored = links->stored_powers()) {
      auto current = model::clean(*stored);
      // Counted before current is moved into the offer. An offer that adds no power is still
      // stored, but does not count as a change.
      const std::size_t before = current.size();
      if (auto offer = board::offer_samples(std::move(current), links->powers_offered(), samples)) {
        if (links->store_powers_offered(model::to_array(offer->first), offer->second))
          changed = changed || offer->first.size() > before;
        else
          base::log_error("new sample powers not saved");
      }
    }
  if (changed) told_list(*links);
  // Read after the store, so that powers just added can be in the answer.
  return power_list(state);
}

}  // namespace powers
