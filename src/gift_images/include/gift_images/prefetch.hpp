#pragma once
// The gift-image download. It needs the web service client, which is not in
// this build: the task ends at once and nothing is downloaded.
#include <boost/asio/awaitable.hpp>

namespace shell {
class App;
}

namespace gift_images {

// Started as a task on the asynchronous runtime; nobody awaits it.
boost::asio::awaitable<void> prefetch(shell::App& app);

}  // namespace gift_images
