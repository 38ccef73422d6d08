#pragma once
// The page's deck commands: each checks what it is sent against fixed
// limits, then stores it in the shared deck state, comparing first so that a
// resend the runner has already drawn changes nothing. A failure is a plain
// message for the user.
#include <expected>
#include <string>
#include <vector>

#include "streamdeck/records.hpp"
#include "streamdeck/shared.hpp"

namespace streamdeck {

inline constexpr std::size_t kMostPages = 5;
inline constexpr std::size_t kMostKeys = 64;
inline constexpr std::size_t kMostIdChars = 128;
inline constexpr std::size_t kMostNameChars = 40;
inline constexpr std::size_t kMostFaces = 64;
inline constexpr std::uint32_t kMostFacePixels = 128;
inline constexpr std::size_t kMostVideos = 500;
inline constexpr std::size_t kMostVideoIdChars = 64;

std::expected<void, std::string> deck_layout(Guarded& deck, std::vector<DeckLayoutPage> pages, std::size_t page);
std::expected<void, std::string> deck_faces(Guarded& deck, const std::vector<DeckFace>& faces);
void deck_videos(Guarded& deck, std::vector<DeckItem> items, bool guest);
DeckStatus deck_status(Guarded& deck);

}  // namespace streamdeck
