// The gift clip lists: the manifest's rules, clip ids and what to fetch ahead.
#include <algorithm>
#include <charconv>

#include "base/text.hpp"
#include "json/parse.hpp"
#include "json/value.hpp"
#include "show_out/gift_powers.hpp"

namespace show_out::gift_powers {
namespace {

// Places in the fetch-ahead list, shared by learned gifts and the rest of the manifest.
constexpr std::size_t kPrefetchCount = 12;
constexpr std::string_view kClipPrefix = "gift-";

// One or more ASCII digits forming an unsigned 64-bit number.
std::optional<std::uint64_t> decimal(std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too big for 64 bits is refused, not cut short: 18446744073709551616 gives nothing.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The entry kept for key `key` and value `entry`, when every rule holds.
std::optional<GiftClip> clip_of(std::string_view key, const json::Value& entry) {
  const auto id = decimal(key);
  // Shipped ids are refused, so a manifest entry can never stand in for a shipped gift.
  if (!id || *id == 0 || is_shipped(*id)) return std::nullopt;
  const json::Object* fields = entry.if_object();
  if (!fields) return std::nullopt;
  const json::Value* name = fields->find("name");
  const json::Value* url = fields->find("url");
  const json::Value* bytes = fields->find("bytes");
  if (!name || !name->if_string() || !url || !url->if_string() || !bytes || !bytes->if_unsigned()) return std::nullopt;
  const std::string_view trimmed = base::trim_unicode(*name->if_string());
  const std::size_t characters = base::scalar_count(trimmed);
  // Counted in Unicode scalars after trimming, so a name of spaces alone has length 0 and is
  // refused.
  if (characters < 1 || characters > 64) return std::nullopt;
  const std::string& link = *url->if_string();
  if (link.size() < 8 || link.size() > 2048 || !link.starts_with("https://")) return std::nullopt;
  const std::uint64_t size = *bytes->if_unsigned();
  if (size < 1 || size > kMaxClipBytes) return std::nullopt;
  return GiftClip{std::string(trimmed), link, *id, size};
}

}  // namespace

bool is_shipped(std::uint64_t gift_id) {
  return std::ranges::any_of(kShippedGifts, [&](const ShippedGift& gift) { return gift.id == gift_id; });
}

std::string cache_id(std::uint64_t gift_id) { return std::string(kClipPrefix) + std::to_string(gift_id); }

// Reverses `cache_id`: "gift-42" gives 42, while "gift-" and "gift-4a" give nothing.
std::optional<std::uint64_t> gift_id_of(std::string_view clip_id) {
  if (!clip_id.starts_with(kClipPrefix)) return std::nullopt;
  return decimal(clip_id.substr(kClipPrefix.size()));
}

// A wrong frame (size, version or missing "clips") refuses the whole text, while a bad entry is
// only skipped. An empty list is therefore a valid result and differs from nullopt.
std::optional<std::vector<GiftClip>> parse_manifest(std::string_view text) {
  if (text.size() > kManifestLimit) return std::nullopt;
  const auto document = json::parse(text);
  if (!document || !document->if_object()) return std::nullopt;
  const json::Value* version = document->if_object()->find("v");
  if (!version || !version->if_unsigned() || *version->if_unsigned() != 1) return std::nullopt;
  const json::Value* clips = document->if_object()->find("clips");
  if (!clips || !clips->if_object()) return std::nullopt;

  std::vector<GiftClip> kept;
  for (const json::Member& member : *clips->if_object()) {
    // Counts the entries kept, not those read, so refused entries use up no places.
    if (kept.size() == kMaxClips) break;
    if (auto clip = clip_of(member.key, member.value)) kept.push_back(std::move(*clip));
  }
  return kept;
}

std::vector<std::uint64_t> Giftq::prefetch() const {
  std::vector<std::uint64_t> taken;
  const auto take = [&](std::uint64_t id) {
    // Both passes below may offer the same id, and it takes one place only, the earlier one.
    if (taken.size() < kPrefetchCount && std::ranges::find(taken, id) == taken.end()) taken.push_back(id);
  };
  // Learned gifts come first, but only those with a clip in the list. With 3 of them, 9 of the 12
  // places are left for the other clips, in list order.
  for (const Learned& gift : learned)
    if (std::ranges::any_of(clips, [&](const GiftClip& clip) { return clip.id == gift.id; })) take(gift.id);
  for (const GiftClip& clip : clips) take(clip.id);
  return taken;
}

}  // namespace show_out::gift_powers
