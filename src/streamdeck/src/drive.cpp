// One drive pass of the runner: sync with the shared state, draw the keys
// whose faces changed, read one report and act on the new presses.
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "base/log.hpp"
#include "streamdeck/runner.hpp"

namespace streamdeck {

// Keys left for videos after back, next and the sources: 15 keys with 3 sources leave 10. The
// inner min stops the unsigned subtraction from wrapping on a small deck, and the floor of 1 keeps
// video_pages() from dividing by zero.
std::size_t Runner::per_page() const {
  const Open& open = *open_;
  return std::max<std::size_t>(open.keys - std::min(open.keys, 2 + open.source_keys), 1);
}

// Rounds up: 21 videos at 10 a page give 30 / 10 = 3 pages. An empty list still has one page.
std::size_t Runner::video_pages(const Synced& synced) const {
  return std::max<std::size_t>((synced.videos.size() + per_page() - 1) / per_page(), 1);
}

// Copies what the pass needs; true when the revision moved since the last pass.
bool Runner::sync(Synced& synced) {
  Open& open = *open_;
  std::lock_guard lock(shared_->lock);
  const Shared& s = shared_->state;
  // With a single source there is nothing to switch to, so it gets no key.
  const std::size_t source_keys = s.sources.size() >= 2 ? std::min(open.source_slots, s.sources.size()) : 0;
  const bool revised = open.seen_revision != s.revision;
  synced.videos = s.videos;
  // source_keys must be stored before video_pages() runs, because per_page() reads it. Fewer
  // videos or more source keys can leave video_page past the end, hence the clamp.
  if (source_keys != open.source_keys || revised) {
    open.source_keys = source_keys;
    open.seen_revision = s.revision;
    open.video_page = std::min(open.video_page, video_pages(synced) - 1);
  }
  if (const auto& path = s.air.on_air(); path && clip_id_) synced.on_air = clip_id_(*path);
  synced.guest = s.guest;
  synced.sources = s.sources;
  return revised;
}

std::expected<void, streamdeck::hid::Error> Runner::drive() {
  Open& open = *open_;
  Synced synced;
  // sync() has released the lock, so the layout read here may be newer than synced. The next pass
  // then sees the moved revision and rebuilds once more.
  if (sync(synced)) {
    std::vector<DeckLayoutPage> layout;
    std::size_t page = 0;
    {
      std::lock_guard lock(shared_->lock);
      layout = shared_->state.pages;
      page = shared_->state.page;
    }
    if (pages::has_actions(layout))
      open.user_keys = pages::user_keys(layout[std::min(page, layout.size() - 1)], open.keys, hooks_.lookup_trigger);
    else
      open.user_keys.reset();
    open.last_tick.reset();
  }

  // Clearing the drawn name makes write_key() draw the key again. The interval keeps a missing
  // poster from being asked for on each pass.
  if (clock_->now() - open.retry_at >= kRetryEvery) {
    open.retry_at = clock_->now();
    for (std::size_t k = 0; k < open.keys; ++k)
      if (open.retry[k]) open.drawn[k].reset();
  }

  const std::uint64_t tick = hooks_.ticks();
  if (open.kind.model().face)
    if (auto drawn = draw(synced, tick); !drawn) return drawn;

  std::vector<std::uint8_t> buffer(kReadBuffer);
  const auto read = open.device->read(buffer, kReadTimeoutMs);
  if (!read) return std::unexpected(read.error());
  if (*read == 0) return {};
  const auto bits = open.kind.parse_keys(std::span(buffer).first(*read));
  if (!bits) return {};
  // Counts only keys that went down: 0b0011 before and 0b0110 now leave 0b0100. Holding a key does
  // not repeat it, and a release does nothing.
  const std::uint64_t pressed = *bits & ~open.last_bits;
  open.last_bits = *bits;
  // The bound of 64 matters because shifting a 64-bit value by 64 or more is undefined.
  for (std::size_t key = 0; key < open.keys && key < 64; ++key) {
    if (((pressed >> key) & 1) == 0) continue;
    base::log_info(fmt::format("stream deck key {} pressed", key));
    if (open.user_keys)
      act_user(key, tick);
    else
      act_automatic(key, synced);
  }
  return {};
}

std::vector<Runner::Role> Runner::automatic_roles() const {
  const Open& open = *open_;
  // Sources sit just before the back key: with back_key 10 and 3 sources they take keys 7 to 9.
  // Video indexes may run past the list, so users of a role check them.
  const std::size_t first_source = open.back_key - std::min(open.back_key, open.source_keys);
  std::vector<Role> roles(open.keys);
  std::size_t video = open.video_page * per_page();
  for (std::size_t k = 0; k < open.keys; ++k) {
    if (k == open.back_key)
      roles[k] = {Role::Back, 0};
    else if (k == open.next_key)
      roles[k] = {Role::Next, 0};
    else if (k >= first_source && k < open.back_key)
      roles[k] = {Role::Source, k - first_source};
    else
      roles[k] = {Role::Video, video++};
  }
  return roles;
}

void Runner::act_automatic(std::size_t key, const Synced& synced) {
  Open& open = *open_;
  const std::size_t pages = video_pages(synced);
  const Role role = automatic_roles()[key];
  if (role.kind == Role::Back) {
    // Adding pages first avoids unsigned wrap: page 0 of 3 goes to (0 + 3 - 1) % 3 = 2.
    open.video_page = (open.video_page + pages - 1) % pages;
  } else if (role.kind == Role::Next) {
    open.video_page = (open.video_page + 1) % pages;
  } else if (role.kind == Role::Source) {
    if (role.index < synced.sources.size()) (void)hooks_.switch_source(synced.sources[role.index].id);
  } else if (role.index < synced.videos.size() && !synced.videos[role.index].generating) {
    const DeckItem& item = synced.videos[role.index];
    // The key of the clip on air stops it, so one key both starts and ends a clip.
    if (synced.on_air == item.id)
      hooks_.stop_video();
    else
      hooks_.play_video(item.id, synced.guest);
  }
}

void Runner::act_user(std::size_t key, std::uint64_t tick) {
  Open& open = *open_;
  const auto* entry = std::get_if<pages::Key>(&(*open.user_keys)[key]);
  if (!entry) return;
  open.flash_until[key] = tick + kFlashTicks;
  if (!pages::is_paging(entry->id)) {
    (void)hooks_.fire_trigger(entry->id);
    return;
  }
  // The page moves under the lock, but the hook is called after its release, so a slow listener
  // does not hold up other deck calls.
  std::optional<std::size_t> moved;
  {
    std::lock_guard lock(shared_->lock);
    Shared& s = shared_->state;
    const std::size_t n = std::max<std::size_t>(s.pages.size(), 1);
    // A stored page past the end counts as the last: 7 of 3 pages becomes 2, and next then goes to
    // 0.
    const std::size_t now = std::min(s.page, n - 1);
    const std::size_t next = entry->id == pages::kBack ? (now + n - 1) % n : (now + 1) % n;
    if (next != s.page) {
      s.page = next;
      ++s.revision;
      moved = next;
    }
  }
  if (moved) hooks_.emit_page(*moved);
}

}  // namespace streamdeck
