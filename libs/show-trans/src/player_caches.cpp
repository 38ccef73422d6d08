// The player's caches: open packs, decoded frames and the buffers for reuse.
#include <algorithm>

#include "show_trans/player/player.hpp"

namespace show_trans::player {
namespace {

// Index entries of an open pack count towards the open-pack budget too.
constexpr std::uint64_t kIndexEntryCost = 16;

template <typename Range, typename Value>
bool contains(const Range& range, const Value& value) {
  return std::ranges::find(range, value) != std::ranges::end(range);
}

}  // namespace

// Moves the clip to the back of lru_, the most recent end. Erasing first keeps each clip in the
// list only once.
void Player::touch(std::size_t clip) {
  std::erase(lru_, clip);
  lru_.push_back(clip);
}

bool Player::pack_failed(std::size_t clip) const {
  return std::ranges::any_of(failed_, [clip](const auto& failure) { return failure.first == clip; });
}

bool Player::preloads(std::size_t clip) const {
  return std::ranges::any_of(preload_, [clip](const auto& entry) { return entry && entry->clip == clip; });
}

// Returns the open pack, or queues a load and returns null. Null can also mean that the load is
// under way or has failed; pack_failed tells these apart. A failed clip is not requested again.
SharedPack Player::want_pack(std::size_t clip) {
  if (const auto open = packs_.find(clip); open != packs_.end()) return open->second;
  if (contains(loading_, clip) || pack_failed(clip)) return nullptr;
  loading_.push_back(clip);
  // A worker that is gone simply never answers.
  workers_->channels().load_requests.send({clip, clips_[clip].pack});
  return nullptr;
}

std::vector<Player::DecodedFrame>::const_iterator Player::find_decoded(std::size_t clip, std::uint32_t frame) const {
  return std::ranges::find(decoded_, FrameKey{clip, frame}, &DecodedFrame::key);
}

// Moves the buffer out and drops its entry, so the caller owns the buffer and should hand it to
// spare_ for reuse.
std::optional<FrameBuffer> Player::take_decoded(std::size_t clip, std::uint32_t frame) {
  const auto found = find_decoded(clip, frame);
  if (found == decoded_.end()) return std::nullopt;
  // find_decoded gives a const iterator, but moving the buffer out needs a mutable one at the same
  // position.
  const auto at = decoded_.begin() + (found - decoded_.cbegin());
  FrameBuffer buffer = std::move(at->buffer);
  decoded_.erase(at);
  return buffer;
}

void Player::ask(std::size_t clip, const SharedPack& pack, std::uint32_t frame) {
  const FrameKey key{clip, frame};
  if (find_decoded(clip, frame) != decoded_.end() || contains(asked_, key)) return;
  // Marks the frame as under way, so that repeated calls on later ticks send one request.
  // drain_decoder clears the mark even after a failure, which lets the frame be asked for again.
  asked_.push_back(key);
  FrameBuffer buffer;
  if (!spare_.empty()) {
    buffer = std::move(spare_.back());
    spare_.pop_back();
  }
  workers_->channels().decode_requests.send({clip, pack, frame, std::move(buffer)});
}

void Player::warm_step() {
  for (std::size_t clip = 0; clip < clips_.size(); ++clip) {
    if (!keep_[clip]) continue;
    const SharedPack pack = want_pack(clip);
    if (pack && clips_[clip].header.frames > 0) ask(clip, pack, 0);
  }
}

// A pack of 1000 data bytes and 60 index entries costs 1000 + 16 * 60 = 1960; a pack that is not
// open costs 0.
std::uint64_t Player::pack_cost(std::size_t clip) const {
  const auto open = packs_.find(clip);
  if (open == packs_.end()) return 0;
  return open->second->data.size() + kIndexEntryCost * open->second->index.size();
}

void Player::evict_packs_over_budget(std::size_t loaded) {
  std::uint64_t total = 0;
  for (const auto& [clip, pack] : packs_) total += pack_cost(clip);
  // The packs on screen, about to be, or kept resident stay whatever they cost.
  const auto evictable = [&](std::size_t clip) {
    return clip != loaded && !(playing_ && playing_->clip == clip) && !keep_[clip] && !preloads(clip);
  };
  // Walks from the least recently used clip and stops once the total fits. The total may stay over
  // budget when only protected packs remain.
  for (auto it = lru_.begin(); total > budgets_.open_packs && it != lru_.end();) {
    if (!evictable(*it)) {
      ++it;
      continue;
    }
    // Subtract before erasing, since pack_cost returns 0 for a pack that is gone. Decode requests
    // under way hold their own shared pointer to the pack.
    total -= pack_cost(*it);
    packs_.erase(*it);
    it = lru_.erase(it);
  }
}

void Player::drain_loader() {
  while (auto reply = workers_->channels().load_replies.try_recv()) {
    std::erase(loading_, reply->clip);
    if (!reply->pack) {
      failed_.emplace_back(reply->clip, std::move(reply->pack.error()));
      continue;
    }
    packs_[reply->clip] = std::move(*reply->pack);
    touch(reply->clip);
    evict_packs_over_budget(reply->clip);
  }
}

bool Player::keeps_decoded(const FrameKey& key) const {
  if (playing_ && playing_->clip == key.clip) {
    // Frames at or behind the shown one are done with.
    const bool behind = shown_ && shown_->clip == key.clip && key.frame <= shown_->frame;
    if (!behind) return true;
  }
  // This also applies to frames already shown: the opening frames of a preloaded clip and frame 0
  // of a resident clip stay decoded.
  return (key.frame < kPreloadFrames && preloads(key.clip)) || (key.frame == 0 && keep_[key.clip]);
}

void Player::drain_decoder() {
  while (auto reply = workers_->channels().decode_replies.try_recv()) {
    std::erase(asked_, FrameKey{reply->clip, reply->frame});
    if (!reply->ok) {
      spare_.push_back(std::move(reply->buffer));
      continue;
    }
    // Keeps one entry per key: an older copy of the same frame gives up its buffer for reuse.
    if (auto replaced = take_decoded(reply->clip, reply->frame)) spare_.push_back(std::move(*replaced));
    decoded_.push_back({{reply->clip, reply->frame}, std::move(reply->buffer)});
  }
  // Runs on every call, even without replies, because a clip that ended or a shown frame that
  // moved on also makes entries useless.
  for (auto it = decoded_.begin(); it != decoded_.end();) {
    if (keeps_decoded(it->key)) {
      ++it;
      continue;
    }
    spare_.push_back(std::move(it->buffer));
    it = decoded_.erase(it);
  }
}

}  // namespace show_trans::player
