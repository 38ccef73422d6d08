/*
 * Chooses the active power list and carries the one running power from start to end. Timed shows
 * end in `tick`, when the clock reaches their end; clips end in `on_player_state`, from what the
 * player reports; `stop` ends either kind. Each path builds the stopped state before clearing
 * `running`, because that state is copied out of it. The `Board` methods here take no lock
 * themselves; `links_mutex_` covers just the links pointer.
 */
#include "powers/board.hpp"

#include <algorithm>
#include <limits>

namespace powers::board {
namespace {

constexpr std::size_t kMaxOffered = 200;

// Holds at the maximum instead of wrapping: a wrapped end would lie before the start and finish
// the show on its first tick.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The end of a timed show; none for a clip, which ends with the player.
std::optional<std::uint64_t> end_of(const Show& show) {
  if (const auto* card = std::get_if<Card>(&show)) return saturating_add(card->start, card->ms);
  if (const auto* pulse = std::get_if<Pulse>(&show)) return saturating_add(pulse->start, pulse->ms);
  return std::nullopt;
}

model::PowerState stopped_state(const Running& running) { return {running.id, running.sound, 0, false}; }

}  // namespace

void Board::set_powers(const std::optional<json::Array>& stored) {
  // A stored but empty array still counts as custom and gives an empty list, not the samples or
  // defaults.
  custom = stored.has_value();
  if (stored)
    powers = model::clean(*stored);
  else if (!samples.empty())
    powers = samples;
  else
    powers = model::defaults();
}

const model::Power* Board::find(const std::string& id) const {
  const auto found = std::ranges::find(powers, id, &model::Power::id);
  return found == powers.end() ? nullptr : &*found;
}

Tick Board::tick(std::uint64_t now) {
  if (!running) return {};
  const auto end = end_of(running->show);
  if (!end) return {};
  // The end is exclusive: a card started at 1000 for 2500 ms is still drawn at 3499 and stops at
  // 3500.
  if (now >= *end) {
    Tick tick{stopped_state(*running), std::nullopt};
    running.reset();
    return tick;
  }
  if (const auto* card = std::get_if<Card>(&running->show)) return {std::nullopt, Visual(*card)};
  return {std::nullopt, Visual(std::get<Pulse>(running->show))};
}

std::optional<model::PowerState> Board::on_player_state(const player_engine::PlayerState& state) {
  if (!running) return std::nullopt;
  auto* clip = std::get_if<Clip>(&running->show);
  if (!clip) return std::nullopt;
  if (state.playing && state.path == clip->path) {
    clip->started = true;
    return std::nullopt;
  }
  // Until the clip has been seen playing, other states may belong to whatever played before, so
  // only an error ends it. Once started, any state that is not this path playing ends it.
  if (!state.error && !clip->started) return std::nullopt;
  auto stopped = stopped_state(*running);
  running.reset();
  return stopped;
}

std::optional<model::PowerState> Board::live(std::uint64_t now) const {
  if (!running) return std::nullopt;
  const auto end = end_of(running->show);
  // Zero for a clip, and also for a timed show that is past its end but not yet ticked.
  const std::uint64_t left = end && now < *end ? *end - now : 0;
  return model::PowerState{running->id, running->sound, left, true};
}

std::optional<Stopped> Board::stop() {
  if (!running) return std::nullopt;
  Stopped stopped{stopped_state(*running), std::holds_alternative<Clip>(running->show)};
  running.reset();
  return stopped;
}

std::optional<std::pair<std::vector<model::Power>, std::vector<std::string>>> offer_samples(
    std::vector<model::Power> current, const std::optional<std::vector<std::string>>& offered,
    const std::vector<model::Power>& samples) {
  std::vector<std::string> ids;
  if (offered) {
    ids = *offered;
  } else {
    for (const model::Power& power : current)
      if (power.id.starts_with("sample-")) ids.push_back(power.id);
  }
  const std::size_t before = ids.size();
  for (const model::Power& sample : samples) {
    // An id offered before is skipped even when its power is gone, so a deleted sample does not
    // come back.
    if (std::ranges::find(ids, sample.id) != ids.end()) continue;
    // Recorded even when the list is full or already holds the id.
    ids.push_back(sample.id);
    if (current.size() < model::kMaxPowers && std::ranges::find(current, sample.id, &model::Power::id) == current.end())
      current.push_back(sample);
  }
  // Without an earlier record the result is returned even if nothing was added, so that the ids
  // can be stored.
  if (offered && ids.size() == before) return std::nullopt;
  // Drops from the front, where the oldest ids are: 203 ids lose the first three.
  if (ids.size() > kMaxOffered) ids.erase(ids.begin(), ids.end() - kMaxOffered);
  return std::pair{std::move(current), std::move(ids)};
}

void State::connect(std::shared_ptr<Links> links) {
  std::lock_guard lock(links_mutex_);
  links_ = std::move(links);
}

std::shared_ptr<Links> State::links() const {
  std::lock_guard lock(links_mutex_);
  return links_;
}

}  // namespace powers::board
