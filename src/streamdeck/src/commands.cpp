/*
 * Takes layouts, faces and videos into the shared deck state and reads its status back. Layouts
 * and faces are checked first and refused whole with a message, while unusable video ids are just
 * dropped. Checking and decoding run before the lock is taken, so it is held only to compare and
 * swap. A layout or video change raises the revision, which makes the runner rebuild; a face
 * change shows through its serial instead.
 */
#include "streamdeck/commands.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "base/base64.hpp"
#include "base/text.hpp"

namespace streamdeck {
namespace {

// The base64 length of a 128 x 128 face.
constexpr std::size_t kMostFaceText = 87384;

std::expected<void, std::string> check_pages(const std::vector<DeckLayoutPage>& pages) {
  if (pages.size() > kMostPages)
    return std::unexpected(fmt::format("too many pages: {} sent, {} is the most", pages.size(), kMostPages));
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const auto& slots = pages[p].slots;
    if (slots.size() > kMostKeys)
      return std::unexpected(
          fmt::format("page {}: too many keys: {} sent, {} is the most", p + 1, slots.size(), kMostKeys));
    for (std::size_t k = 0; k < slots.size(); ++k) {
      // An empty slot is a valid blank key, and it still counts as a position in the messages.
      if (!slots[k]) continue;
      const std::size_t id = base::scalar_count(slots[k]->id);
      if (id < 1 || id > kMostIdChars)
        return std::unexpected(fmt::format("page {}, key {}: id must be 1 to {} characters", p + 1, k + 1, kMostIdChars));
      if (base::scalar_count(slots[k]->name) > kMostNameChars)
        return std::unexpected(
            fmt::format("page {}, key {}: name must be at most {} characters", p + 1, k + 1, kMostNameChars));
    }
  }
  return {};
}

struct CheckedFace {
  std::string id;
  std::uint32_t size;
  std::vector<std::uint8_t> rgba;
};

std::expected<std::vector<CheckedFace>, std::string> check_faces(const std::vector<DeckFace>& faces) {
  if (faces.size() > kMostFaces)
    return std::unexpected(fmt::format("too many faces: {} sent, {} is the most", faces.size(), kMostFaces));
  std::vector<CheckedFace> checked;
  checked.reserve(faces.size());
  for (const DeckFace& face : faces) {
    const std::size_t id = base::scalar_count(face.id);
    if (id < 1 || id > kMostIdChars)
      return std::unexpected(fmt::format("face id must be 1 to {} characters", kMostIdChars));
    if (face.size < 1 || face.size > kMostFacePixels)
      return std::unexpected(fmt::format("{}: face must be 1 to {} px", face.id, kMostFacePixels));
    // The text length is tested before decoding, so an oversized face costs no decode. 128 x 128 x
    // 4 is 65536 bytes, which makes 21846 groups of 3, the last one padded, and so 87384
    // characters.
    if (face.rgba.size() > kMostFaceText) return std::unexpected(fmt::format("{}: face is too big", face.id));
    auto rgba = base::base64_decode(face.rgba);
    if (!rgba) return std::unexpected(fmt::format("{}: face is not base64", face.id));
    // Widened before multiplying, at 4 bytes per pixel: a 72 px face needs 20736 bytes.
    const std::size_t want = std::size_t{face.size} * face.size * 4;
    if (rgba->size() != want)
      return std::unexpected(fmt::format("{}: face must be {} bytes, {} sent", face.id, want, rgba->size()));
    checked.push_back({face.id, face.size, std::move(*rgba)});
  }
  return checked;
}

bool is_video_id(const std::string& id) {
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  return !id.empty() && id.size() <= kMostVideoIdChars && std::ranges::all_of(id, allowed);
}

}  // namespace

std::expected<void, std::string> deck_layout(Guarded& deck, std::vector<DeckLayoutPage> pages, std::size_t page) {
  if (auto checked = check_pages(pages); !checked) return checked;
  std::lock_guard lock(deck.lock);
  Shared& s = deck.state;
  // Sending the same layout again leaves the revision alone, so the keys are not rebuilt. The page
  // is stored as sent, even past the last one; the runner clamps it on reading.
  if (s.pages == pages && s.page == page) return {};
  s.pages = std::move(pages);
  s.page = page;
  ++s.revision;
  return {};
}

std::expected<void, std::string> deck_faces(Guarded& deck, const std::vector<DeckFace>& faces) {
  auto checked = check_faces(faces);
  if (!checked) return std::unexpected(checked.error());
  std::lock_guard lock(deck.lock);
  Shared& s = deck.state;
  // Replaces the whole map, so a face not sent this time is dropped. If an id is sent twice, the
  // last entry wins.
  std::map<std::string, Face> next;
  for (CheckedFace& face : *checked) {
    // An unchanged face keeps its serial, so the runner does not redraw its key.
    const auto old = s.faces.find(face.id);
    if (old != s.faces.end() && old->second.size == face.size && *old->second.rgba == face.rgba) {
      next.insert_or_assign(face.id, old->second);
      continue;
    }
    next.insert_or_assign(face.id, Face{std::make_shared<const std::vector<std::uint8_t>>(std::move(face.rgba)),
                                        ++s.face_serial, face.size});
  }
  s.faces = std::move(next);
  return {};
}

void deck_videos(Guarded& deck, std::vector<DeckItem> items, bool guest) {
  // Bad ids go before the cut to kMostVideos, so they take no place from good ones.
  std::erase_if(items, [](const DeckItem& item) { return !is_video_id(item.id); });
  if (items.size() > kMostVideos) items.resize(kMostVideos);
  std::lock_guard lock(deck.lock);
  Shared& s = deck.state;
  if (s.videos == items && s.guest == guest) return;
  s.videos = std::move(items);
  s.guest = guest;
  ++s.revision;
}

DeckStatus deck_status(Guarded& deck) {
  std::lock_guard lock(deck.lock);
  DeckStatus status = deck.state.status;
  // Only the returned copy changes; the shared status stays empty.
  if (status.state.empty()) status.state = "none";
  return status;
}

}  // namespace streamdeck
