#pragma once
// The gift-image downloads. They need the web service client, which is not
// in this build: the tasks end at once and nothing is downloaded.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "gift_images/store.hpp"

namespace shell {
class App;
}

namespace gift_images {

// Started as a task on the asynchronous runtime; nobody awaits it.
boost::asio::awaitable<void> prefetch(shell::App& app);

// Gets the picture of one gift id into `store`, from `url` when given; marks
// the download done when it ends.
void spawn(shell::App& app, GiftImages& store, std::uint64_t id, std::optional<std::string> url);

}  // namespace gift_images
