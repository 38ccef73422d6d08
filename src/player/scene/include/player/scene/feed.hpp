#pragma once
// The live-event tally the scene widgets show: likes, follows and coins
// counted since start, with the last gifts and chat lines, behind its lock;
// it only grows. The studio keeps one for its run with the app's state: the
// stage rules count into it, the player's scene shows read it.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

#include "stagerules/stagerules.hpp"

namespace player::scene {

inline constexpr std::size_t kFeedKept = 12;  // gifts and chat lines

struct FeedGift {
  std::uint64_t id = 0;
  std::filesystem::path picture;  // the gift's picture file in the gift-picture folder
};

struct Feed {
  std::deque<FeedGift> gifts;     // oldest first
  std::deque<std::string> chat;   // oldest first
  std::uint64_t version = 0;      // counts every event that changed the tally
  std::uint64_t likes = 0;
  std::uint64_t follows = 0;
  std::uint64_t coins = 0;
};

struct LockedFeed {
  std::mutex mutex;  // taken before any scene input's lock
  Feed feed;
};

// Counts one live event into `tally`; kinds that show nothing leave it alone.
void count_event(Feed& tally, const stagerules::Event& event, const std::filesystem::path& gift_folder);
// The same on `feed`, under its lock. Any thread.
void feed(LockedFeed& feed, const stagerules::Event& event, const std::filesystem::path& gift_folder);

}  // namespace player::scene
