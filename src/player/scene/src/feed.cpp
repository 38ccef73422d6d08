#include "player/scene/feed.hpp"

#include <fmt/format.h>

namespace player::scene {

LockedFeed FEED;

namespace {

template <typename T>
void push_capped(std::deque<T>& queue, T value) {
  if (queue.size() >= kFeedKept) queue.pop_front();
  queue.push_back(std::move(value));
}

}  // namespace

void count_event(Feed& tally, const stagerules::Event& event, const std::filesystem::path& gift_folder) {
  if (event.kind == "gift") {
    tally.coins += event.coins;
    push_capped(tally.gifts, FeedGift{event.gift_id, gift_folder / fmt::format("{}.img", event.gift_id)});
  } else if (event.kind == "follow") {
    ++tally.follows;
  } else if (event.kind == "like") {
    tally.likes += event.count;
  } else if (event.kind == "chat") {
    push_capped(tally.chat, event.text);
  } else {
    return;
  }
  ++tally.version;
}

void feed(const stagerules::Event& event, const std::filesystem::path& gift_folder) {
  std::lock_guard lock(FEED.mutex);
  count_event(FEED.feed, event, gift_folder);
}

}  // namespace player::scene
