#pragma once
// The gift-picture tasks on the studio's asynchronous runtime: the start-up
// fetch of the well-known gifts and the download of one battle gift.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "gift_images/store.hpp"

namespace shell {
class App;
}

namespace gift_images {

// Fetches the well-known gifts' pictures into `store` while a device token
// is stored; signed out, it ends without a word. Started as a task on the
// asynchronous runtime; nobody awaits it.
boost::asio::awaitable<void> prefetch(shell::App& app, GiftImages& store);

// Starts a task that gets the picture of one gift id into `store`: from
// `url` when given, else through the gift list of the web service. It marks
// the download done when it ends and calls `placed` when the picture is now
// on disk. The app and the store outlive the runtime's tasks.
void spawn(shell::App& app, GiftImages& store, std::uint64_t id, std::optional<std::string> url,
           std::function<void()> placed);

}  // namespace gift_images
