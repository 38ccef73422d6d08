/*
 * Decides what a gift plays: it maps gift names to clip ids or power names, and resolves a list of
 * candidates to a power or a clip file. Names are compared in a normalised form, and an id learned
 * from a heard gift counts for more than the manifest's name. Lookups in the shared lists hold the
 * lists' mutex only briefly and return copies. A separate queue hands out waiting clips by
 * priority and age.
 */
#include "show_out/gift_choice.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "base/fnv.hpp"
#include "base/text.hpp"
#include "library/library.hpp"
#include "show_out/gift_powers.hpp"

namespace show_out::gift_powers {
namespace {

struct Named {
  std::string_view gift;
  std::string_view power;
};
// These fixed pairs come before the coin tiers in power_for, so a Doughnut gives "Coin" whatever
// its value.
constexpr std::array<Named, 7> kNamedGifts{{{"Rose", "Rose"},
                                            {"Finger Heart", "Star"},
                                            {"Doughnut", "Coin"},
                                            {"Hearts", "Diamond"},
                                            {"Money Gun", "Cash Stack"},
                                            {"Galaxy", "Rocket"},
                                            {"Lion", "Lion"}}};

// Power names by coin value: below 100, below 1000, below 10000, the rest.
constexpr std::array<std::string_view, 4> kTier0{"Star", "Coin", "Gift", "Rose"};
constexpr std::array<std::string_view, 4> kTier1{"Diamond", "Cash Stack", "MVP", "Crown"};
constexpr std::array<std::string_view, 3> kTier2{"Rocket", "Trophy", "Dragon"};
constexpr std::array<std::string_view, 3> kTier3{"Lion", "Dragon", "Crown"};

struct Kind {
  std::string_view name;
  std::uint64_t gift_id;
};
constexpr std::array<Kind, 5> kPowerKinds{
    {{"Gloves", 5853}, {"Thunder", 59313}, {"Lion", 6369}, {"Rose", 5655}, {"GG", 6064}}};

// The director's cue names that stand for power names.
constexpr std::array<Named, 6> kCues{{{"show_hype", "Rocket"},
                                      {"show_spark", "Bolt"},
                                      {"show_power", "Thunder"},
                                      {"show_join_wave", "WOW"},
                                      {"show_fast_hands", "Gloves"},
                                      {"show_battle_end", "Trophy"}}};

// " Finger_Heart " becomes "finger heart". Only ASCII letters are lowercased, and trimming comes
// first, so an underscore at either end turns into a space that stays.
std::string normalised(std::string_view name) {
  std::string text(base::trim_unicode(name));
  std::ranges::replace(text, '_', ' ');
  return base::ascii_lowercase(text);
}

// The result points into lists.learned, so it may be used only while the caller holds the lists'
// mutex.
const Learned* learned_as(const Giftq& lists, std::string_view gift_name) {
  const auto found = std::ranges::find_if(lists.learned, [&](const Learned& gift) { return same(gift.name, gift_name); });
  return found == lists.learned.end() ? nullptr : &*found;
}

bool offered(const Giftq& lists, std::uint64_t gift_id) {
  return std::ranges::any_of(lists.clips, [&](const GiftClip& clip) { return clip.id == gift_id; });
}

bool is_file(const std::filesystem::path& path) {
  // With the error code, a missing or unreadable path gives false instead of an exception.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

bool same(std::string_view a, std::string_view b) { return normalised(a) == normalised(b); }

std::optional<std::string> manifest_clip(GiftLists& gifts, std::string_view gift_name) {
  std::lock_guard lock(gifts.mutex);
  const Giftq& lists = gifts.lists;
  // A learned id settles the matter. If "Rose" was learned as 7 and the manifest lists "Rose" only
  // as 9, the answer is nothing, not clip 9.
  if (const Learned* gift = learned_as(lists, gift_name)) {
    if (offered(lists, gift->id)) return cache_id(gift->id);
    return std::nullopt;
  }
  const auto clip = std::ranges::find_if(lists.clips, [&](const GiftClip& c) { return same(c.name, gift_name); });
  if (clip == lists.clips.end()) return std::nullopt;
  return cache_id(clip->id);
}

std::optional<std::string> clip_for(GiftLists& gifts, std::string_view gift_name) {
  std::optional<std::uint64_t> learned_id;
  {
    std::lock_guard lock(gifts.mutex);
    // The id is copied out, so the shipped table is searched without the lock.
    if (const Learned* gift = learned_as(gifts.lists, gift_name)) learned_id = gift->id;
  }
  // The id and the name are alternatives, so a shipped gift is found under another name once its
  // id is learned. With nothing learned, the empty optional equals no id and only the name counts.
  // The result is the power name, not a cache id.
  for (const ShippedGift& shipped : kShippedGifts)
    if (shipped.id == learned_id || same(shipped.gift, gift_name)) return std::string(shipped.power);
  return std::nullopt;
}

std::vector<std::string> clip_ids(GiftLists& gifts, std::string_view gift_name) {
  std::vector<std::string> ids;
  // The shipped clip goes first. Order matters to a consumer such as pick, which takes the first
  // candidate that resolves.
  if (auto shipped = clip_for(gifts, gift_name)) ids.push_back(std::move(*shipped));
  if (auto downloaded = manifest_clip(gifts, gift_name)) ids.push_back(std::move(*downloaded));
  return ids;
}

bool has_clip(GiftLists& gifts, std::string_view gift_name) {
  // clip_for locks the same mutex itself, so it has to run before the lock below is taken.
  if (clip_for(gifts, gift_name)) return true;
  std::lock_guard lock(gifts.mutex);
  const Giftq& lists = gifts.lists;
  if (const Learned* gift = learned_as(lists, gift_name)) return offered(lists, gift->id);
  return std::ranges::any_of(lists.clips, [&](const GiftClip& clip) { return same(clip.name, gift_name); });
}

std::string power_for(std::string_view gift_name, std::uint32_t coins) {
  for (const Named& named : kNamedGifts)
    if (same(named.gift, gift_name)) return std::string(named.power);
  using Names = std::span<const std::string_view>;
  // Each bound belongs to the tier above it: 99 coins use kTier0, 100 use kTier1 and 10000 use
  // kTier3.
  const Names tier = coins < 100     ? Names(kTier0)
                     : coins < 1000  ? Names(kTier1)
                     : coins < 10000 ? Names(kTier2)
                                     : Names(kTier3);
  // Hashing the name gives a gift the same power every time within a tier, with no state to keep.
  // The name is trimmed but not normalised, so another spelling or case can land on a different
  // power.
  return std::string(tier[base::fnv1a64(base::trim_unicode(gift_name)) % tier.size()]);
}

std::optional<std::string> power_clip(shell::App& app, std::string_view kind, const std::filesystem::path& clips_dir) {
  const std::string_view wanted = base::trim_unicode(kind);
  const auto found =
      std::ranges::find_if(kPowerKinds, [&](const Kind& k) { return base::equal_ignoring_ascii_case(k.name, wanted); });
  if (found == kPowerKinds.end()) return std::nullopt;
  std::string id = cache_id(found->gift_id);
  if (library::cached(clips_dir, id)) return id;
  // A miss starts the download and returns nothing at once; a later call finds the clip when it
  // has arrived. Repeated calls are harmless, because fetch_missing skips a gift that is already
  // downloading.
  fetch_missing(app, {id}, clips_dir);
  return std::nullopt;
}

// Blocks the calling thread for about 12 seconds at most, unlike ClipWaits. The cache is checked
// before the deadline, so there is a last look after the final sleep.
std::optional<std::filesystem::path> wait_cached(const std::filesystem::path& clips_dir, const std::string& clip_id) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 12s;
  for (;;) {
    if (auto clip = library::cached(clips_dir, clip_id)) return clip;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(100ms);
  }
}

std::optional<Pick> pick(std::span<const powers::model::Power> powers, std::span<const std::string> candidates,
                         const std::optional<std::filesystem::path>& shipped_dir,
                         const std::optional<std::filesystem::path>& clips_dir) {
  if (candidates.empty()) return std::nullopt;
  // Candidates are tried strictly in order, and any kind of match for an earlier one beats every
  // match for a later one. Within a candidate, powers come before shipped files, and those before
  // cached clips.
  for (const std::string& candidate : candidates) {
    const auto cue = std::ranges::find(kCues, std::string_view(candidate), &Named::gift);
    // A cue is translated only for the search by power name: "show_spark" looks for a power called
    // "Bolt", while the id, shipped and cache searches use the candidate as given.
    const std::string_view power_name = cue == kCues.end() ? std::string_view(candidate) : cue->power;

    if (const auto by_id = std::ranges::find(powers, candidate, &powers::model::Power::id); by_id != powers.end())
      return PowerPick{by_id->id};
    if (const auto by_name = std::ranges::find_if(
            powers, [&](const auto& power) { return base::equal_ignoring_ascii_case(power.name, power_name); });
        by_name != powers.end())
      return PowerPick{by_name->id};

    if (shipped_dir) {
      const auto shipped = std::ranges::find_if(
          kShippedGifts, [&](const ShippedGift& gift) { return base::equal_ignoring_ascii_case(gift.power, candidate); });
      if (shipped != kShippedGifts.end()) {
        std::filesystem::path file = *shipped_dir / (std::to_string(shipped->id) + ".mp4");
        // A shipped gift whose file is absent is no match, and the search goes on.
        if (is_file(file)) return ClipPick{cache_id(shipped->id), std::move(file)};
      }
    }
    if (clips_dir && gift_id_of(candidate))
      if (auto clip = library::cached(*clips_dir, candidate)) return ClipPick{candidate, std::move(*clip)};
  }
  // When nothing resolves, the last candidate is returned as a power id although no such power was
  // found. For {"a", "b"} that is "b", so a caller cannot take the id as known.
  return PowerPick{candidates.back()};
}

std::optional<std::vector<std::string>> ClipQueue::next(std::uint64_t now, bool busy) {
  constexpr std::uint64_t kMaxAge = 10'000'000;
  // Stale entries are dropped even while busy, so they do not pile up behind a long clip. An entry
  // stamped later than now is kept, since the subtraction would wrap, and one exactly kMaxAge old
  // stays as well.
  std::erase_if(entries, [&](const Entry& entry) { return entry.time < now && now - entry.time > kMaxAge; });
  if (busy || entries.empty()) return std::nullopt;
  auto best = entries.begin();
  // The highest priority wins, then the earliest time. From (priority 1, time 5), (2, 9) and (2,
  // 7) the last is taken; on a full tie the strict comparisons keep the entry listed first.
  for (auto at = entries.begin(); at != entries.end(); ++at)
    if (at->priority > best->priority || (at->priority == best->priority && at->time < best->time)) best = at;
  // The ids must be moved out before the erase destroys their entry.
  std::vector<std::string> ids = std::move(best->clip_ids);
  entries.erase(best);
  return ids;
}

}  // namespace show_out::gift_powers
