#pragma once
// The faces of the streamer's real recent gifters, which the practice show's
// invented gifters wear: the stage's list, filled from the web service first
// when it is empty.
#include <chrono>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "api/api.hpp"
#include "recent_gifters/face.hpp"
#include "recent_gifters/store.hpp"

namespace shell {
class App;
}

namespace recent_gifters {

// How long each of the two seeding requests may take.
inline constexpr std::chrono::seconds kSeedTime{5};

// The acceptable faces of the service's recent gifters that have an avatar.
std::vector<Face> faces_from_gifters(const std::vector<api::RecentGifter>& gifters);
// The faces of the user's own gifter clips: their gifter's name (or title;
// "@name" is a handle) and their reference picture.
std::vector<Face> faces_from_jobs(const std::vector<api::Job>& jobs);

// Seeds an empty `list` from the recent gifters, then, still empty, from the
// jobs; each request gets `limit` and is dropped when it runs over. Errors
// change nothing.
boost::asio::awaitable<void> seed_from_service(api::Api api, std::string token, RecentGifters& list,
                                               std::chrono::steady_clock::duration limit);

// The stage's recent gifters (registered as the app's `RecentGifters`),
// seeded first when the list is empty and a token is stored. Blocks on the
// runtime's tasks: call it only from a thread that may wait, never from a
// task of the runtime.
std::vector<Face> practice_faces(shell::App& app, std::chrono::steady_clock::duration limit = kSeedTime);

}  // namespace recent_gifters
