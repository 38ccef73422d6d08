/*
 * Chooses which camera and framing is on show. Cameras are kept sorted by id with sorted,
 * non-empty framings, and shots() flattens them into the candidates that pick() and
 * other_cam_first() choose from. A beat cuts at once when nothing is on show, otherwise to a live
 * wish after 4 s or onward in the rotation after 16 s. New shots pass through cut(), which stores
 * the shot and restarts both waits.
 */
#include "showdirector/camera.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace showdirector::camera {
namespace {

constexpr Time kMinHold = types::seconds(4);
constexpr Time kRotation = types::seconds(16);
constexpr Time kWishLife = types::seconds(6);

}  // namespace

void Camera::add(CamInfo info) {
  // Unique drops only neighbouring repeats, so the sort comes first: {Hands, Wide, Hands} becomes
  // {Wide, Hands}.
  std::ranges::sort(info.framings);
  const auto duplicates = std::ranges::unique(info.framings);
  info.framings.erase(duplicates.begin(), duplicates.end());
  if (info.framings.empty()) info.framings.push_back(Framing::Wide);
  auto place = std::ranges::lower_bound(cams_, info.id, {}, &CamInfo::id);
  if (place != cams_.end() && place->id == info.id) {
    *place = std::move(info);
  } else {
    cams_.insert(place, std::move(info));
  }
  // A camera added again under the same id may have lost the framing on show; forgetting the shot
  // lets the next beat pick a new one without waiting out the hold.
  if (current_) {
    const auto offers = [&](const CamInfo& cam) {
      return cam.id == current_->cam && std::ranges::find(cam.framings, current_->framing) != cam.framings.end();
    };
    if (std::ranges::none_of(cams_, offers)) current_.reset();
  }
}

std::optional<Shot> Camera::remove(CamId id, Time now) {
  std::erase_if(cams_, [&](const CamInfo& cam) { return cam.id == id; });
  if (!current_ || current_->cam != id) return std::nullopt;
  current_.reset();
  const std::optional<Shot> shot = pick(active_wish(now));
  if (!shot) return std::nullopt;  // the wish stays for a later camera
  wish_.reset();
  return cut(shot, now);
}

std::optional<Shot> Camera::on_beat(Time now, bool quiet) {
  if (cams_.empty()) return std::nullopt;
  if (!current_) {
    const std::optional<Shot> shot = pick(active_wish(now));
    if (!shot) return std::nullopt;
    wish_.reset();
    return cut(shot, now);
  }
  if (quiet) return std::nullopt;
  const Time since = last_cut_ ? types::elapsed(*last_cut_, now) : 0;
  if (last_cut_ && since < kMinHold) return std::nullopt;
  if (const std::optional<Framing> wanted = active_wish(now)) {
    wish_.reset();
    if (*wanted == current_->framing) return std::nullopt;  // the picture already shows it
    return cut(pick(wanted), now);
  }
  if (last_cut_ && since < kRotation) return std::nullopt;
  wish_.reset();
  return cut(other_cam_first(shots()), now);
}

void Camera::wish(Framing framing, std::uint8_t priority, Time now) {
  // Only a live wish of higher priority stands; an equal or higher newcomer replaces it and gets a
  // fresh 6 s.
  if (wish_ && now < wish_->until && wish_->priority > priority) return;
  wish_ = Wish{framing, priority, now + kWishLife};
}

std::optional<Shot> Camera::pick(std::optional<Framing> want) const {
  const std::vector<Shot> all = shots();
  const auto with = [&](Framing framing) {
    std::vector<Shot> matching;
    std::ranges::copy_if(all, std::back_inserter(matching), [&](const Shot& s) { return s.framing == framing; });
    return matching;
  };
  std::vector<Shot> candidates;
  if (want) candidates = with(*want);
  if (candidates.empty()) candidates = with(Framing::Wide);
  if (candidates.empty()) candidates = all;
  return other_cam_first(candidates);
}

// With a shot on show, the rotation leaves that shot out, so the result is a real change, or none
// if nothing else is offered. With camera 1 wide on show and candidates 1 wide, 1 face and 2 wide,
// the rotation holds 1 face and 2 wide, and 2 wide wins for being on another camera.
std::optional<Shot> Camera::other_cam_first(std::span<const Shot> candidates) const {
  if (candidates.empty()) return std::nullopt;
  if (!current_) return candidates.front();
  std::vector<Shot> rotation;
  std::ranges::copy_if(candidates, std::back_inserter(rotation), [&](const Shot& s) { return s > *current_; });
  std::ranges::copy_if(candidates, std::back_inserter(rotation), [&](const Shot& s) { return s < *current_; });
  if (rotation.empty()) return std::nullopt;
  const auto other = std::ranges::find_if(rotation, [&](const Shot& s) { return s.cam != current_->cam; });
  return other != rotation.end() ? *other : rotation.front();
}

std::vector<Shot> Camera::shots() const {
  std::vector<Shot> all;
  for (const CamInfo& cam : cams_) {
    for (Framing framing : cam.framings) all.push_back({cam.id, framing});
  }
  return all;
}

std::optional<Framing> Camera::active_wish(Time now) const {
  if (wish_ && now < wish_->until) return wish_->framing;
  return std::nullopt;
}

std::optional<Shot> Camera::cut(std::optional<Shot> shot, Time now) {
  if (shot) {
    current_ = shot;
    last_cut_ = now;
  }
  return shot;
}

}  // namespace showdirector::camera
