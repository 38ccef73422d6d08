#include "gift_images/store.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "api/rules.hpp"
#include "base/debug_quoted.hpp"
#include "base/log.hpp"
#include "base/text.hpp"

namespace gift_images {
namespace {

struct Known {
  std::string_view name;
  std::uint64_t id;
};
constexpr std::array<Known, 7> kKnown{{{"Rose", 5655},
                                       {"Finger Heart", 5487},
                                       {"Doughnut", 5879},
                                       {"Hearts", 5586},
                                       {"Money Gun", 7168},
                                       {"Galaxy", 11046},
                                       {"Lion", 6369}}};

}  // namespace

std::uint64_t id_of(const stage_battle::Gift& gift) {
  if (gift.gift_id != 0) return gift.gift_id;
  const std::string_view name = base::trim_unicode(gift.gift_name);
  for (const Known& known : kKnown)
    if (base::equal_ignoring_ascii_case(name, known.name)) return known.id;
  return 0;
}

bool GiftImages::stored(std::uint64_t id) const {
  std::error_code ignored;
  return std::filesystem::is_regular_file(file_of(id), ignored);
}

std::vector<std::uint64_t> known_ids() {
  std::vector<std::uint64_t> ids;
  for (const Known& known : kKnown) ids.push_back(known.id);
  return ids;
}

std::filesystem::path GiftImages::file_of(std::uint64_t id) const { return dir_ / (std::to_string(id) + ".img"); }

void GiftImages::learn(std::uint64_t id, const std::string& url) {
  if (id == 0 || !api::stage_image_url_ok(url)) return;
  std::lock_guard lock(urls_mutex_);
  if (urls_.size() >= kKeptEntries && !urls_.contains(id)) urls_.clear();
  urls_[id] = url;
}

std::optional<std::string> GiftImages::learned(std::uint64_t id) const {
  std::lock_guard lock(urls_mutex_);
  const auto found = urls_.find(id);
  if (found == urls_.end()) return std::nullopt;
  return found->second;
}

stage_battle::Gift GiftImages::for_stage(const stage_battle::Gift& gift) const {
  stage_battle::Gift copy = gift;
  const std::uint64_t id = id_of(gift);
  if (id != 0 && stored(id)) copy.icon = base::to_valid_utf8(file_of(id).string());
  return copy;
}

void GiftImages::ensure(stage_battle::Gift& gift, const Spawn& spawn) {
  const std::uint64_t id = id_of(gift);
  if (!api::stage_image_url_ok(gift.icon)) gift.icon = learned(id).value_or("");
  bool present = false;
  if (id != 0) {
    learn(id, gift.icon);
    present = stored(id);
    if (gift.icon.empty() && !present) report(id, gift, std::to_string(id));
  } else {
    if (!gift.icon.empty()) return;
    report(id, gift, gift.gift_name);
  }
  if (present || id == 0) return;
  {
    std::lock_guard lock(busy_mutex_);
    if (!busy_.insert(id).second) return;  // a download of it is under way
  }
  spawn(id, gift.icon.empty() ? std::nullopt : std::optional<std::string>(gift.icon));
}

void GiftImages::done(std::uint64_t id) {
  std::lock_guard lock(busy_mutex_);
  busy_.erase(id);
}

void GiftImages::report(std::uint64_t id, const stage_battle::Gift& gift, const std::string& key) {
  std::lock_guard lock(reported_mutex_);
  if (reported_.size() >= kKeptEntries) reported_.clear();
  if (reported_.insert(key).second)
    base::log_info(
        fmt::format("stage gift {} {}: no picture, drawing the gem", id, base::debug_quoted(gift.gift_name)));
}

}  // namespace gift_images
