/*
 * Adds stage events to the running totals and short histories that widgets draw from. count_event
 * does the counting without locking, and feed wraps it in the feed's mutex for callers that share
 * the tally with a show.
 */
#include "player/scene/feed.hpp"

#include <fmt/format.h>

namespace player::scene {

namespace {

template <typename T>
void push_capped(std::deque<T>& queue, T value) {
  // Drops the oldest entry first, so the queue never grows past kFeedKept.
  if (queue.size() >= kFeedKept) queue.pop_front();
  queue.push_back(std::move(value));
}

}  // namespace

void count_event(Feed& tally, const stagerules::Event& event, const std::filesystem::path& gift_folder) {
  namespace ev = stagerules::event;
  if (const auto* gift = std::get_if<ev::Gift>(&event)) {
    tally.coins += gift->coins;
    push_capped(tally.gifts, FeedGift{gift->gift, gift_folder / fmt::format("{}.img", gift->gift)});
  } else if (std::holds_alternative<ev::Follow>(event)) {
    ++tally.follows;
  } else if (const auto* like = std::get_if<ev::Like>(&event)) {
    tally.likes += like->count;
  } else if (const auto* chat = std::get_if<ev::Chat>(&event)) {
    push_capped(tally.chat, chat->text);
  } else {
    return;
  }
  // Reached just for events that changed the tally; other kinds return above.
  ++tally.version;
}

void feed(LockedFeed& feed, const stagerules::Event& event, const std::filesystem::path& gift_folder) {
  std::lock_guard lock(feed.mutex);
  count_event(feed.feed, event, gift_folder);
}

}  // namespace player::scene
