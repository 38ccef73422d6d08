#pragma once
// The front end's live commands: a chatter's photo as a "data:" URL, gift
// records with their local icons, a clip for a gifter, a gifter's clip, a
// handle's live status and the live socket. All but the photo read the
// device token first, so a signed-out user hears so before any argument is
// checked; the web API client checks the rest before anything is sent.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/api.hpp"
#include "library/downloads.hpp"

namespace library {

// A chatter's photo as `photo` fetches it (at most 4 MiB, every redirect
// checked), as a "data:" URL. Reads no token.
Outcome<std::string> live_avatar(Reach reach, std::string url);

// Tells the gift-image store where a gift's icon lives.
using LearnIcon = std::function<void(std::uint64_t id, const std::string& url)>;

// The gift records of the ids, each icon link learned, with "iconPath" the
// local icon file in the clips folder (null when it could not be fetched).
Outcome<std::vector<api::LiveGift>> live_gifts(Reach reach, std::vector<std::uint64_t> ids, LearnIcon learn);

// The icons of the gifts fetched at once into the folder, each "iconPath"
// set by position, each written under its lock in `side_file_locks`; the
// folder then keeps the newest 300 icons.
boost::asio::awaitable<std::vector<api::LiveGift>> gift_icons(api::Api api, std::filesystem::path folder,
                                                              std::vector<api::LiveGift> gifts,
                                                              shell::KeyedLock& side_file_locks);

// Asks for a gifter's clip; after a success only, the job watcher is told
// to poll at once and often.
Outcome<api::LiveQueued> live_generate(Reach reach, api::LiveGenerate request);
Outcome<std::optional<api::Gifter>> live_gifter(Reach reach, std::string tiktok_user_id,
                                                std::optional<std::string> handle);
Outcome<api::LiveStatus> live_status(Reach reach, std::string handle);
Outcome<api::LiveConnect> live_connect(Reach reach, std::optional<std::string> handle);

}  // namespace library
